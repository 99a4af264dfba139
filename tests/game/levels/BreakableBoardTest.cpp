/*
 * Follows a breakable board from standing whole, through being broken, to its removal, with real
 * physics and tween modules. The fixture builds a board by hand, steps the world in frames of 0.02
 * s and works out from velocity changes what force the pieces felt. Together the tests pin down a
 * timeline counted from BreakDown: two frames of shove, colliders gone at half a second, the node
 * gone at two and a half. Others check that repeated breaks and Endure leave that timeline alone
 * and that early destruction ends it. The last test breaks the board loaded from the game's
 * content.
 */
#include "game/GameContent.h"
#include "game/levels/BreakableBoard.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace poseway;

constexpr float kStep = 0.02f;  // one fixed physics step per frame
// Known here so that ForcesX can turn a change of velocity back into a force.
constexpr float kPieceMass = 2;

class BreakableBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.AttachModule<engine::PhysicsWorld>();
        world.AttachModule<engine::TweenRunner>();
    }

    // Pieces far apart so that they never touch, a child that is only a
    // collider, and a body one level down that is not a piece.
    BreakableBoard& BuildBoard(bool withPieces, engine::Node* parent = nullptr) {
        // Inside the batch nothing wakes until EndBatch, so the board's component first runs with
        // all its children in place.
        world.BeginBatch();
        auto& board = world.CreateNode("Board", parent);
        // The whole collider overlaps the pieces: left on, it would push them about.
        board.AddComponent<engine::BoxCollider>().size = {12, 2, 1};
        if (withPieces) {
            for (float x : {-3.0f, 3.0f}) {
                auto& piece = world.CreateNode("Piece", &board);
                piece.SetLocalPosition({x, 0, 0});
                piece.AddComponent<engine::BoxCollider>().size = {1, 1, 0.2f};
                auto& body = piece.AddComponent<engine::Rigidbody>();
                body.mass = kPieceMass;
                body.useGravity = false;
                // Held still until the break, which has to clear this flag and turn gravity on.
                body.isKinematic = true;
                // Plain pointers, appended by each build with pieces. They dangle once the board
                // is removed, so a test that builds more than one board clears the list between
                // rounds.
                pieces.push_back(&piece);
            }
            auto& loose = world.CreateNode("ColliderOnly", &board);
            loose.AddComponent<engine::BoxCollider>();
            colliderOnly = &loose;
            auto& holder = world.CreateNode("Holder", &board);
            holder.SetLocalPosition({0, 5, 0});
            // Set up like a piece, so a break that reached this deep would show as a cleared
            // kinematic flag and a changed position.
            auto& deep = world.CreateNode("Deep", &holder);
            auto& deepBody = deep.AddComponent<engine::Rigidbody>();
            deepBody.useGravity = false;
            deepBody.isKinematic = true;
            grandchild = &deep;
        }
        auto& component = board.AddComponent<BreakableBoard>();
        world.EndBatch();
        boardNode = &board;
        // A board on the course has long started before anything breaks it.
        Run(1);
        return component;
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Step(kStep);
    }
    // Rounds to whole frames, since dividing by 0.02f does not come out exact; 2.4 s makes 120
    // frames.
    void RunSeconds(double seconds) { Run(static_cast<int>(std::lround(seconds / kStep))); }

    // The force each frame pushed a piece with along x, read from its change of velocity.
    std::vector<float> ForcesX(engine::Node& piece, int frames, const std::function<void(int)>& afterFrame = {}) {
        std::vector<float> forces;
        auto* body = piece.GetComponent<engine::Rigidbody>();
        float before = body->GetVelocity().x;
        for (int i = 0; i < frames; ++i) {
            Run(1);
            float now = body->GetVelocity().x;
            // Force is mass times velocity change over time: a change of -0.16 in one 0.02 s frame
            // at mass 2 reads as -16.
            forces.push_back((now - before) * kPieceMass / kStep);
            before = now;
            // Called after the reading, so whatever it does can first show in the next frame's
            // force.
            if (afterFrame) afterFrame(i);
        }
        return forces;
    }

    // The shove lasts two frames; after it the sideways speed must stay as it is, about -0.22 for
    // a piece of mass 2 that started at rest. At least three readings are needed to see a frame
    // without force. A failed size check leaves only this helper, not the calling test.
    static void ExpectShove(const std::vector<float>& forces) {
        ASSERT_GE(forces.size(), 3u);
        EXPECT_NEAR(forces[0], -16, 0.01f);
        EXPECT_NEAR(forces[1], -6, 0.01f);
        for (size_t i = 2; i < forces.size(); ++i) EXPECT_NEAR(forces[i], 0, 0.01f) << "frame " << i;
    }

    engine::World world;
    // Turns false when the node is destroyed, which is how the tests see the removal.
    engine::Ref<engine::Node> boardNode;
    std::vector<engine::Node*> pieces;
    engine::Node* colliderOnly = nullptr;
    engine::Node* grandchild = nullptr;
};

TEST_F(BreakableBoardTest, WholeBoardStaysPutUntilBroken) {
    BuildBoard(true);
    RunSeconds(1);
    for (auto* piece : pieces) EXPECT_EQ(piece->GetPosition(), glm::vec3(piece->GetLocalPosition()));
    EXPECT_TRUE(boardNode->GetComponent<engine::BoxCollider>()->IsEnabled());
}

TEST_F(BreakableBoardTest, PiecesAreShovedLeftWith16Then6ThenNothing) {
    auto& board = BuildBoard(true);
    board.BreakDown();
    // This and the flags below hold right after the call, before any frame has run.
    EXPECT_FALSE(boardNode->GetComponent<engine::BoxCollider>()->IsEnabled());
    // Up to 0.4 s: the shove is still on, but spent.
    for (auto* piece : pieces) {
        auto* body = piece->GetComponent<engine::Rigidbody>();
        EXPECT_TRUE(body->useGravity);
        EXPECT_FALSE(body->isKinematic);
    }
    ExpectShove(ForcesX(*pieces[0], 20));
    // Both pieces alike, and gravity pulls them down.
    EXPECT_FLOAT_EQ(pieces[1]->GetComponent<engine::Rigidbody>()->GetVelocity().x,
                    pieces[0]->GetComponent<engine::Rigidbody>()->GetVelocity().x);
    // Free fall of 0.4 s at 9.81 would give about -3.9, so the bound of -3 is met with some room.
    EXPECT_LT(pieces[0]->GetComponent<engine::Rigidbody>()->GetVelocity().y, -3.0f);
    // A body below a piece is no piece of its own.
    EXPECT_TRUE(grandchild->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_EQ(grandchild->GetPosition(), glm::vec3(0, 5, 0));
}

TEST_F(BreakableBoardTest, BreakingAgainChangesNothing) {
    auto& board = BuildBoard(true);
    board.BreakDown();
    board.BreakDown();
    // AttachModule hands back the runner attached in SetUp; a new one would count zero. One active
    // entry means the second break started nothing more.
    EXPECT_EQ(world.AttachModule<engine::TweenRunner>().GetActiveCount(), 1);
    // Broken again in the middle of the shove, the force is not reset to 16.
    ExpectShove(ForcesX(*pieces[0], 10, [&](int) { board.BreakDown(); }));
    EXPECT_EQ(world.AttachModule<engine::TweenRunner>().GetActiveCount(), 1);
    // Nor is the board's removal put off.
    RunSeconds(2.4);
    // The ten frames above and these 2.4 s end 2.6 s after the first break. Had the latest call
    // restarted the wait, the board would stand until about 2.7 s.
    EXPECT_FALSE(boardNode);
}

TEST_F(BreakableBoardTest, PiecesLoseTheirCollidersAtHalfASecondAndFallThroughTheGround) {
    auto& ground = world.CreateNode("Ground");
    // The top of the ground lies at -3 and a piece reaches half a unit down, so upright pieces
    // that still collided would come to rest at -2.5. Ending below -10 shows they went through.
    ground.SetLocalPosition({0, -4, 0});
    ground.AddComponent<engine::BoxCollider>().size = {100, 2, 100};

    auto& board = BuildBoard(true);
    board.BreakDown();
    RunSeconds(0.4);
    for (auto* piece : pieces) EXPECT_NE(piece->GetComponent<engine::Collider>(), nullptr);
    EXPECT_NE(colliderOnly->GetComponent<engine::Collider>(), nullptr);

    RunSeconds(0.2);
    for (auto* piece : pieces) {
        EXPECT_EQ(piece->GetComponent<engine::Collider>(), nullptr);
        EXPECT_NE(piece->GetComponent<engine::Rigidbody>(), nullptr) << "only the collider goes";
    }
    // A child without a body loses its collider all the same.
    EXPECT_EQ(colliderOnly->GetComponent<engine::Collider>(), nullptr);

    // Without colliders nothing holds them up.
    RunSeconds(1.8);
    // It is now 2.4 s after the break, just before the removal, so the piece pointers are still
    // valid.
    ASSERT_TRUE(boardNode);
    for (auto* piece : pieces) EXPECT_LT(piece->GetPosition().y, -10.0f);
}

TEST_F(BreakableBoardTest, BoardIsRemovedWithItsPiecesTwoAndAHalfSecondsAfterTheBreak) {
    // The second round has no children at all: switching off the big collider and the timed
    // removal must not depend on finding pieces.
    for (bool withPieces : {true, false}) {
        SCOPED_TRACE(withPieces ? "with pieces" : "without pieces");
        auto& board = BuildBoard(withPieces);
        board.BreakDown();
        EXPECT_FALSE(boardNode->GetComponent<engine::BoxCollider>()->IsEnabled());
        RunSeconds(2.4);
        ASSERT_TRUE(boardNode);
        // A Ref rather than a plain pointer, because it is read after the removal. In the round
        // without pieces it is null from the start.
        engine::Ref<engine::Node> piece = withPieces ? pieces[0] : nullptr;
        RunSeconds(0.2);
        EXPECT_FALSE(boardNode);
        EXPECT_FALSE(piece);
        EXPECT_EQ(world.AttachModule<engine::TweenRunner>().GetActiveCount(), 0);
        pieces.clear();
    }
}

// Endure leaves a whole board whole and starts no timed step. Called after a break, it must not
// cut the shove short either.
TEST_F(BreakableBoardTest, EnduringChangesNothing) {
    auto& board = BuildBoard(true);
    board.Endure();
    RunSeconds(0.5);
    EXPECT_FALSE(board.IsBroken());
    EXPECT_TRUE(pieces[0]->GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_EQ(world.AttachModule<engine::TweenRunner>().GetActiveCount(), 0);

    board.BreakDown();
    board.Endure();
    ExpectShove(ForcesX(*pieces[0], 5));
}

// Destroyed at 1 s, by itself or with its course segment: the removal at 2.5 s never comes.
TEST_F(BreakableBoardTest, DestroyedBoardRunsNoLaterStep) {
    for (bool withSegment : {false, true}) {
        SCOPED_TRACE(withSegment ? "with its segment" : "the component alone");
        auto& segment = world.CreateNode("Segment");
        auto& board = BuildBoard(true, &segment);
        board.BreakDown();
        RunSeconds(1);
        if (withSegment)
            world.Destroy(segment);
        else
            world.DestroyImmediate(board);
        // One frame lets either way of destroying take effect before the count is read; a sequence
        // left behind would still be counted.
        Run(1);
        EXPECT_EQ(world.AttachModule<engine::TweenRunner>().GetActiveCount(), 0);
        // Runs to about 3 s after the break, past the time of the removal.
        RunSeconds(2);
        if (!withSegment) {
            // The node the removal would have taken is still there.
            ASSERT_TRUE(boardNode);
            EXPECT_NE(pieces[0]->GetComponent<engine::Rigidbody>(), nullptr);
            // This round destroyed only the component, so its segment and board go by hand before
            // the next round builds its own.
            world.DestroyImmediate(segment);
        }
        pieces.clear();
    }
}

// The game's own board: its pieces are the children that carry bodies.
TEST(BreakableBoardTemplateTest, ContentBoardBreaksIntoItsPieces) {
    engine::ContentRegistry registry;
    RegisterGameContent(registry);
    registry.Component<BreakableBoard>("BreakableBoard");
    // Reads the template from the source tree, so an edit to that content file is tested here too.
    engine::ContentLoader loader(registry, std::string(POSEWAY_SOURCE_DIR) + "/content");
    engine::World world;
    world.AttachModule<engine::PhysicsWorld>();
    world.AttachModule<engine::TweenRunner>();

    auto tmpl = loader.LoadTemplate("templates/breakable_board.json");
    ASSERT_NE(tmpl, nullptr);
    engine::Ref<engine::Node> board = engine::Instantiate(world, *tmpl);
    ASSERT_TRUE(board);
    auto* component = board->GetComponent<BreakableBoard>();
    ASSERT_NE(component, nullptr);
    // Gathers only direct children with a body, the same rule by which the fixture's grandchild is
    // no piece.
    std::vector<engine::Rigidbody*> bodies;
    for (const auto& child : board->GetChildren())
        if (auto* body = child->GetComponent<engine::Rigidbody>()) bodies.push_back(body);
    ASSERT_GE(bodies.size(), 2u);

    for (int i = 0; i < 10; ++i) world.Step(kStep);
    for (auto* body : bodies) EXPECT_EQ(body->GetVelocity(), glm::vec3(0));
    EXPECT_TRUE(board->GetComponent<engine::BoxCollider>()->IsEnabled());

    component->BreakDown();
    for (int i = 0; i < 10; ++i) world.Step(kStep);
    for (auto* body : bodies) {
        EXPECT_LT(body->GetVelocity().x, 0.0f);
        EXPECT_LT(body->GetVelocity().y, 0.0f);
    }
    // With the 10 frames above these 120 make 2.6 s since the break, past the removal. The
    // pointers in bodies are dead by the end.
    for (int i = 0; i < 120; ++i) world.Step(kStep);
    EXPECT_FALSE(board);
}

}  // namespace
