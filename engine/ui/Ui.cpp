/*
 * Binds the names used in content to the overlay's component types and the members they fill, so
 * canvases, rectangles, images, texts, buttons and canvas groups can be described as data. It
 * makes one chain of calls on the registry per type and keeps no state of its own. Each component
 * field is registered as optional under the same name as its member, so renaming a member does not
 * rename the key that content uses.
 */
#include "engine/ui/Ui.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiContent(ContentRegistry& r) {
    // Text::Fill does arithmetic on this enum: value % 3 picks left, centre or right, and value /
    // 3 picks upper, middle or lower. A value of 7 gives column 1 and row 2, which is lower
    // centre.
    r.Enum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                        {"UpperCenter", TextAnchor::UpperCenter},
                        {"UpperRight", TextAnchor::UpperRight},
                        {"MiddleLeft", TextAnchor::MiddleLeft},
                        {"MiddleCenter", TextAnchor::MiddleCenter},
                        {"MiddleRight", TextAnchor::MiddleRight},
                        {"LowerLeft", TextAnchor::LowerLeft},
                        {"LowerCenter", TextAnchor::LowerCenter},
                        {"LowerRight", TextAnchor::LowerRight}});
    r.Component<Canvas>("Canvas")
        .Optional("referenceResolution", &Canvas::referenceResolution)
        .Optional("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Optional("sortOrder", &Canvas::sortOrder);
    r.Component<RectTransform>("RectTransform")
        .Optional("anchorMin", &RectTransform::anchorMin)
        .Optional("anchorMax", &RectTransform::anchorMax)
        .Optional("pivot", &RectTransform::pivot)
        .Optional("anchoredPosition", &RectTransform::anchoredPosition)
        .Optional("sizeDelta", &RectTransform::sizeDelta);
    r.Component<Image>("Image")
        .Optional("color", &Image::color)
        .Optional("texture", &Image::texture)
        .Optional("raycastTarget", &Image::raycastTarget);
    // Text's constructor turns raycastTarget off, so a label lets taps through unless the flag is
    // set afterwards. fitWithin refers to a RectTransform, and Fill uses that rectangle as the
    // plate only while its node is active in the hierarchy.
    r.Component<Text>("Text")
        .Optional("text", &Text::text)
        .Optional("fontSize", &Text::fontSize)
        .Optional("color", &Text::color)
        .Optional("alignment", &Text::alignment)
        .Optional("bold", &Text::bold)
        .Optional("fitWithin", &Text::fitWithin)
        .Optional("raycastTarget", &Text::raycastTarget);
    r.Component<Button>("Button")
        .Optional("interactable", &Button::interactable)
        .Optional("targetGraphic", &Button::targetGraphic)
        .Optional("normalColor", &Button::normalColor)
        .Optional("pressedColor", &Button::pressedColor)
        .Optional("disabledColor", &Button::disabledColor);
    r.Component<CanvasGroup>("CanvasGroup")
        .Optional("alpha", &CanvasGroup::alpha)
        .Optional("interactable", &CanvasGroup::interactable)
        .Optional("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace engine
