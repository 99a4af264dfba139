/*
 * Resolves a graphic's tint from the button it refers to, or white, which leaves the colour
 * unchanged.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Button.h"

namespace engine {

glm::vec4 Graphic::GetTint() const {
    Button* b = _tintSource.Get();
    return b ? b->GetCurrentTint() : glm::vec4(1);
}

void Graphic::SetTintSource(Button* button) { _tintSource = Ref<Button>(button); }

}  // namespace engine
