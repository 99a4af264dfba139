/*
 * Binds each screen component type to a name and its public members to field names, so that the
 * content loader can create and fill them from scene data. All of it goes into the one registry
 * passed in, with one chain of calls per component. Only scene data is bound here: the directors,
 * pools and services of components such as TouchPanel and RunProgress come through their Construct
 * methods. The strings are the contract with the content and the compiler does not check them
 * against the members, so renaming one means changing the content with it.
 */
#include "game/gamestatepanels/ScreensContent.h"

#include "game/directors/dev/DevPanel.h"
#include "game/gamestatepanels/FailPanel.h"
#include "game/gamestatepanels/FinishPanel.h"
#include "game/gamestatepanels/ReadyPanel.h"
#include "game/gamestatepanels/ResultPanel.h"
#include "game/gamestatepanels/RunPanel.h"
#include "game/gamestatepanels/RunProgress.h"
#include "game/inputpanels/FullScreenButtons.h"
#include "game/inputpanels/TouchPanel.h"
#include "game/machines/Billboard.h"
#include "game/machines/DestroyAwake.h"
#include "game/machines/PosLateTraceXZ.h"
#include "game/machines/PosRotTrace.h"
#include "game/machines/PosTraceXZ.h"
#include "game/machines/PosTraceZ.h"
#include "game/machines/SwitchOnOff.h"
#include "game/machines/WorldLabelGuard.h"
#include "game/machines/ui/PopWord.h"
#include "game/machines/ui/PopWordLayer.h"
#include "game/machines/ui/TextPop.h"
#include "game/standalone/SimpleSafeArea.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"

namespace poseway {

void RegisterScreensContent(engine::ContentRegistry& r) {
    r.Component<TouchPanel>("TouchPanel").Field("raycastTarget", &TouchPanel::raycastTarget);
    r.Component<FullScreenButtons>("FullScreenButtons").Field("runStartButton", &FullScreenButtons::runStartButton);

    r.Component<ReadyPanel>("ReadyPanel").Field("title", &ReadyPanel::title);
    r.Component<RunPanel>("RunPanel");
    r.Component<RunProgress>("RunProgress")
        .Field("fill", &RunProgress::fill)
        .Field("wallsText", &RunProgress::wallsText)
        .Field("matesText", &RunProgress::matesText);
    r.Component<FinishPanel>("FinishPanel").Field("text", &FinishPanel::text);
    // text1 and text2 bind nodes, since the entrance scales them, while stageText binds a Text
    // directly; content must point each at the matching kind.
    r.Component<ResultPanel>("ResultPanel")
        .Field("nextButton", &ResultPanel::nextButton)
        .Field("text1", &ResultPanel::text1)
        .Field("text2", &ResultPanel::text2)
        .Field("stageText", &ResultPanel::stageText);
    r.Component<FailPanel>("FailPanel")
        .Field("retryButton", &FailPanel::retryButton)
        .Field("background", &FailPanel::background)
        .Field("failText", &FailPanel::failText);

    // The canvas, four buttons and cursorRect use Field and the other seven use Optional, so a new
    // member has to be put on one side on purpose.
    r.Component<DevPanel>("DevPanel")
        .Field("canvas", &DevPanel::canvas)
        .Field("retryButton", &DevPanel::retryButton)
        .Field("nextButton", &DevPanel::nextButton)
        .Field("failButton", &DevPanel::failButton)
        .Field("cameraChangeButton", &DevPanel::cameraChangeButton)
        .Optional("addHairEnemyButton", &DevPanel::addHairEnemyButton)
        .Optional("addHairPlayerButton", &DevPanel::addHairPlayerButton)
        .Field("cursorRect", &DevPanel::cursorRect)
        .Optional("cursorImageTransform", &DevPanel::cursorImageTransform)
        .Optional("cursorButton", &DevPanel::cursorButton)
        .Optional("cursorCanvasGroup", &DevPanel::cursorCanvasGroup)
        .Optional("frameTimeText", &DevPanel::frameTimeText)
        .Optional("contentErrorText", &DevPanel::contentErrorText);

    r.Component<Billboard>("Billboard").Optional("inverse", &Billboard::inverse);
    r.Component<DestroyAwake>("DestroyAwake");
    // From here to SwitchOnOff the field name is the same, but each line binds its own class's
    // target, so a copied line needs its type changed in both places as well as its name.
    r.Component<PosTraceXZ>("PosTraceXZ").Field("target", &PosTraceXZ::target);
    r.Component<PosLateTraceXZ>("PosLateTraceXZ").Field("target", &PosLateTraceXZ::target);
    r.Component<PosTraceZ>("PosTraceZ").Field("target", &PosTraceZ::target);
    r.Component<PosRotTrace>("PosRotTrace").Field("target", &PosRotTrace::target);
    r.Component<SwitchOnOff>("SwitchOnOff").Field("target", &SwitchOnOff::target);
    r.Component<WorldLabelGuard>("WorldLabelGuard");
    r.Component<TextPop>("TextPop").Optional("finishOnDestroy", &TextPop::finishOnDestroy);
    r.Component<PopWord>("PopWord").Field("text", &PopWord::text).Optional("shadow", &PopWord::shadow);
    // popPrefab holds a template rather than a scene reference, and TemplateWith names PopWord,
    // registered just above, as the component that goes with it.
    r.Component<PopWordLayer>("PopWordLayer").Field("popPrefab", &PopWordLayer::popPrefab).TemplateWith<PopWord>();
    r.Component<SimpleSafeArea>("SimpleSafeArea")
        .Optional("pre_w", &SimpleSafeArea::pre_w)
        .Optional("pre_h", &SimpleSafeArea::pre_h);
}

}  // namespace poseway
