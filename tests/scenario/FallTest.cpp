#include "tests/scenario/SceneFixture.h"

#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerModel.h"
#include "game/actors/player/PlayerModelSelector.h"
#include "game/actors/player/PlayerMove.h"
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/StageRecorder.h"
#include "game/levels/LevelPool.h"

#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>

namespace {

using namespace poseway;

// The fall autoplay in each template: the stage fails at a prop and the runner, a ragdoll then,
// lies still on the course within three seconds.
class FallTest : public SceneFixture, public ::testing::WithParamInterface<int> {
protected:
    static constexpr float kRestSpeed = 0.25f;    // m/s
    static constexpr float kRestTurn = 1.0f;      // rad/s
    static constexpr float kLyingHeight = 0.5f;   // m above the road, for any bone of a body lying on it
    static constexpr float kCourseHalfWidth = 9;  // m, out to the middle of the side strips
    static constexpr float kKickBack = 5;         // m along the course from where it fell
};

TEST_P(FallTest, TheFallenRunnerComesToRestOnTheCourseWithinThreeSeconds) {
    const int templateIndex = GetParam();
    Boot();
    Steps(3);
    for (int i = 0; i < templateIndex; ++i) {
        Director().NextStage();
        Steps(3);
    }
    ASSERT_EQ(World().FindComponent<LevelPool>(true)->TemplateIndexOf(templateIndex), templateIndex);
    StageRecorder recorder(*session);
    auto play = std::make_unique<Autoplay>(*session, Autoplay::Mode::Fall);
    StepUntil([&] { return !recorder.GetStages().empty(); }, 6000);
    ASSERT_EQ(recorder.GetStages().size(), 1u);
    EXPECT_EQ(recorder.GetStages()[0].outcome, "fail");
    play.reset();

    auto* model = Player()->playerModelSelector->GetSelected();
    ASSERT_NE(model, nullptr);
    auto* ragdoll = model->GetNode().GetComponent<engine::Ragdoll>();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_TRUE(ragdoll->IsSimulated());
    // Where it ran: the road's surface and the place of the fall.
    const glm::vec3 fellAt = Player()->Move().Transform().GetPosition();
    Steps(180);
    ASSERT_FALSE(ragdoll->GetBodies().empty());
    for (auto& ref : ragdoll->GetBodies()) {
        auto* body = ref.Get();
        ASSERT_NE(body, nullptr);
        const auto& name = body->GetNode().GetName();
        glm::vec3 p = body->GetNode().GetPosition();
        // At rest: far below a walk, though a limb may still rock a little on the joints.
        EXPECT_LT(glm::length(body->GetVelocity()), kRestSpeed) << name << " still moves";
        EXPECT_LT(glm::length(body->GetAngularVelocity()), kRestTurn) << name << " still turns";
        EXPECT_GT(p.y, fellAt.y) << name << " below the road";
        EXPECT_LT(p.y, fellAt.y + kLyingHeight) << name << " not lying down";
        // The fall's kick throws the body across the road, the further the further out it fell: at the
        // road's edge onto the verge beyond the other one, but not past the course's sides.
        EXPECT_LT(std::abs(p.x), kCourseHalfWidth) << name << " flung off the course";
        EXPECT_LT(std::abs(p.z - fellAt.z), kKickBack) << name << " flung along the course";
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, FallTest, ::testing::Range(0, 5));

}  // namespace
