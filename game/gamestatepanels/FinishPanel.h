#pragma once
// The panel of the Finish cycle: one line saying how the run ended. The rest is scene data.
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

#include <string>

namespace poseway {

class FinishPanel : public engine::Component {
public:
    engine::Ref<engine::Text> text;

    void SetText(const std::string& value) {
        if (auto* t = text.Get()) t->SetText(value);
    }
};

}  // namespace poseway
