/*
 * Names the fields of the sound bank that content can fill: the ten cues as plain fields, the
 * pitch settings and the mute button as optional ones. AtLeast and AtMost apply to the field named
 * just before them, so each pair must stay directly under its own field.
 */
#include "game/audio/GameAudioContent.h"

#include "game/audio/GameSounds.h"

#include "engine/content/ContentRegistry.h"

namespace poseway {

void RegisterGameAudioContent(engine::ContentRegistry& r) {
    r.Component<GameSounds>("GameSounds")
        .Field("tap", &GameSounds::tap)
        .Field("runStart", &GameSounds::runStart)
        .Field("pass", &GameSounds::pass)
        .Field("wallStop", &GameSounds::wallStop)
        .Field("crash", &GameSounds::crash)
        .Field("followerDown", &GameSounds::followerDown)
        .Field("mateWon", &GameSounds::mateWon)
        .Field("finish", &GameSounds::finish)
        .Field("fireworks", &GameSounds::fireworks)
        .Field("resultPanel", &GameSounds::resultPanel)
        .Optional("passPitchStep", &GameSounds::passPitchStep)
        .AtLeast(0)
        .AtMost(12)
        .Optional("passPitchStepsMax", &GameSounds::passPitchStepsMax)
        .AtLeast(0)
        .AtMost(24)
        .Optional("muteButtonPrefab", &GameSounds::muteButtonPrefab);
}

}  // namespace poseway
