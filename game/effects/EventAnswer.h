#pragma once
// How the game answers one kind of event, tuned in content: a template whose
// root holds this beside its burst (a StageEffect played from the world
// effects' pool at the event), the word that pops over the event on the
// overlay, and the camera's kick. The answer grows with the streak it is
// played for, up to maxStreak.
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace poseway {

class EventAnswer : public engine::Component {
public:
    // The word by streak, from a streak of 1; the last holds for longer
    // streaks, and "{0}" in it reads the streak. None: no word.
    std::vector<std::string> words;
    // The word for an answer that breaks the streak (a wall passed off the hole's middle).
    std::string offWord;
    glm::vec4 wordColor{1};
    glm::vec4 offWordColor{1};
    // The word's scale at a streak of 1; the word template sets its font.
    float wordScale = 1;
    // Where the word pops and the burst plays, from the event's place, in world units.
    glm::vec3 wordOffset{0, 2.5f, 0};
    glm::vec3 burstOffset{0};
    // Canvas units the word rises and the seconds it lives.
    float wordRise = 140;
    float wordSeconds = 0.8f;
    // Field of view taken off for a moment, and the seconds it comes back in.
    float punchDegrees = 0;
    float punchSeconds = 0.2f;
    // World units the camera wobbles, and the seconds it dies away in.
    float shake = 0;
    float shakeSeconds = 0.3f;
    // What each step of the streak past the first adds to the word, the burst and the punch.
    float growth = 0;
    int maxStreak = 1;

    // The word for `streak` (1 and up); off-centre answers take offWord.
    std::string WordFor(int streak, bool off) const;
    // 1 at a streak of 1, growing by `growth` a step up to maxStreak.
    float StrengthFor(int streak) const;
};

}  // namespace poseway
