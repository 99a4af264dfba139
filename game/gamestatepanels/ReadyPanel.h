#pragma once
// The panel of the Ready cycle: the level title over the waiting level.
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

#include <string>

namespace poseway {

class ReadyPanel : public engine::Component {
public:
    engine::Ref<engine::Text> title;

    void SetTitle(const std::string& stageLayoutTitle) {
        if (auto* t = title.Get()) t->SetText(stageLayoutTitle);
    }
};

}  // namespace poseway
