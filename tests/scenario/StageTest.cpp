#include "scenario/SceneFixture.h"

#include "game/actors/player/PlayerCollision.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPool.h"
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/StageRecorder.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPrefab.h"
#include "game/levels/bodypanels/BodyPanels.h"

namespace {

using namespace poseway;

class StageTest : public SceneFixture {
protected:
    void Play(Autoplay::Mode mode, int stages, int maxFrames = 20000) {
        Boot();
        recorder = std::make_unique<StageRecorder>(*session);
        autoplay = std::make_unique<Autoplay>(*session, mode);
        for (int i = 0; i < maxFrames && static_cast<int>(recorder->GetStages().size()) < stages; ++i) {
            autoplay->BeforeFrame();
            session->Step(kDt);
        }
    }
    std::unique_ptr<StageRecorder> recorder;
    std::unique_ptr<Autoplay> autoplay;
};

TEST_F(StageTest, PerfectPlayPassesEveryPanelOfEveryTemplate) {
    Play(Autoplay::Mode::Perfect, 5);
    ASSERT_EQ(recorder->GetStages().size(), 5u);
    for (auto& s : recorder->GetStages()) {
        EXPECT_EQ(s.outcome, "finish") << "level " << s.levelIndex;
        EXPECT_EQ(s.bodyPanelIndex, 10) << "level " << s.levelIndex;
    }
}

}  // namespace
