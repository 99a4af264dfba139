#pragma once
// A word that pops over a place on the overlay and rises away: it swells
// past its size, settles, rises and fades. Played from a pool by the answers
// to the game's events; idle once IsPlaying turns false.
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

#include <string>

namespace poseway {

class PopWord : public engine::Component {
public:
    engine::Ref<engine::Text> text;
    // A darker copy behind the word, so that it reads over the bright course; optional.
    engine::Ref<engine::Text> shadow;

    struct Look {
        std::string word;
        glm::vec4 color{1};
        float scale = 1;
        float rise = 140;  // canvas units
        float seconds = 0.8f;
    };

    // Starts at `anchoredPosition` in its parent's rectangle; shows in this frame.
    void Play(const glm::vec2& anchoredPosition, const Look& look);
    bool IsPlaying() const { return _elapsed < _look.seconds; }
    const Look& GetLook() const { return _look; }

    void Update();

protected:
    void Awake() override;

private:
    void Apply();

    Look _look;
    glm::vec2 _start{0};
    float _elapsed = 0;
    float _shadowAlpha = 1;
};

}  // namespace poseway
