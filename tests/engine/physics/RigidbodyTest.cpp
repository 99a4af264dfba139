/*
 * Steps small worlds and checks what physics makes of them: resting heights, pushes, moved nodes,
 * ray hits and a scene read from content. A test places nodes, adds colliders and mostly a
 * Rigidbody, runs some steps, then reads node positions and body velocities. The expected numbers
 * follow from a ground whose top is at y = 0 and from box sizes given in full, so a box of size 1
 * rests with its centre at 0.5. Settings changed between steps have to show in the next one.
 */
#include "tests/engine/physics/PhysicsTestSupport.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>
#include <filesystem>
#include <fstream>

using namespace engine;
using namespace physics_test;

namespace {

// A shape to drop, and the height at which the node's origin, not the shape's lowest point, should
// come to rest.
struct RestCase {
    const char* name;
    std::function<void(Node&)> addShape;
    glm::vec3 scale;
    float restHeight;
};

class RestTest : public ::testing::TestWithParam<RestCase> {};

TEST_P(RestTest, FallsUnderGravityAndRestsOnAStaticBox) {
    const auto& c = GetParam();
    World world;
    AddGround(world);
    Node& node = Place(world, "Body", {0, 3, 0});
    node.SetLocalScale(c.scale);
    c.addShape(node);
    auto& body = node.AddComponent<Rigidbody>();

    // In 0.3 s the body drops about 0.44, to y = 2.56, and reaches about -2.9 m/s. Even the shapes
    // that extend 1 below the origin are still clear of the ground.
    RunSeconds(world, 0.3f);
    // Free fall: 3 - g t^2 / 2 at t = 0.3 s.
    EXPECT_NEAR(node.GetPosition().y, 3 - 0.5f * 9.81f * 0.09f, 0.05f);
    EXPECT_LT(body.GetVelocity().y, -2.5f);

    RunSeconds(world, 4);
    EXPECT_NEAR(node.GetPosition().y, c.restHeight, 0.05f);
    EXPECT_NEAR(node.GetPosition().x, 0, 0.05f);
    EXPECT_LT(glm::length(body.GetVelocity()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RestTest,
                         ::testing::Values(RestCase{"Box",
                                                    [](Node& n) {
                                                        AddBox(n, {1, 1, 1});
                                                    },
                                                    {1, 1, 1},
                                                    0.5f},
                                           RestCase{"ScaledBox",
                                                    [](Node& n) {
                                                        // The size is that of the first case, but the node's
                                                        // scale of 2 has to reach the collider: half of 1 *
                                                        // 2 is a rest height of 1.
                                                        AddBox(n, {1, 1, 1});
                                                    },
                                                    {2, 2, 2},
                                                    1.0f},
                                           RestCase{"Sphere", [](Node& n) { AddSphere(n, 0.5f); }, {1, 1, 1}, 0.5f},
                                           RestCase{"StandingCapsule",
                                                    [](Node& n) {
                                                        auto& c = n.AddComponent<CapsuleCollider>();
                                                        c.radius = 0.3f;
                                                        // The height includes the round ends, so the origin
                                                        // rests at half of 2. Were the radius added on top,
                                                        // it would rest at 1.3.
                                                        c.height = 2;
                                                    },
                                                    {1, 1, 1},
                                                    1.0f},
                                           RestCase{"BoxOffCentre",
                                                    [](Node& n) {
                                                        auto& b = AddBox(n, {1, 1, 1});
                                                        // Raises the box by half its height, which puts its
                                                        // bottom face level with the node's origin: rest
                                                        // height 0.
                                                        b.center = {0, 0.5f, 0};
                                                    },
                                                    {1, 1, 1},
                                                    0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ForceCase {
    const char* name;
    ForceMode mode;
    float velocityAfterOneStep;  // a push of 4 along x on 2 kg
};

class ForceTest : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceTest, ModesChangeVelocityByTheirRuleAndOnlyOnce) {
    const auto& c = GetParam();
    World world;
    Node& node = Place(world, "Body", {0, 0, 0});
    AddSphere(node, 0.5f);
    auto& body = node.AddComponent<Rigidbody>();
    body.mass = 2;
    body.useGravity = false;
    RunSteps(world, 1);

    body.AddForce({4, 0, 0}, c.mode);
    RunSteps(world, 1);
    EXPECT_NEAR(body.GetVelocity().x, c.velocityAfterOneStep, 1e-4f);
    // With the step above this makes 50. The position check counts all 50 at full speed, since the
    // new velocity already moves the body in the step that applies the push.
    RunSteps(world, 49);
    EXPECT_NEAR(body.GetVelocity().x, c.velocityAfterOneStep, 1e-4f) << "a push lasts one step";
    EXPECT_NEAR(node.GetPosition().x, c.velocityAfterOneStep * 50 * kDt, 0.01f);
}

// Force and Impulse divide by the mass, Acceleration and VelocityChange do not; Force and
// Acceleration also multiply by the step's length. So Impulse gives 4 / 2 = 2 and VelocityChange
// gives 4, whatever kDt is.
INSTANTIATE_TEST_SUITE_P(Modes, ForceTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 4 * kDt / 2},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 4 * kDt},
                                           ForceCase{"Impulse", ForceMode::Impulse, 2},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rigidbody, ImpulseBeforeTheFirstStepIsKept) {
    World world;
    Node& node = Place(world, "Body", {0, 0, 0});
    AddBox(node, {1, 1, 1});
    auto& body = node.AddComponent<Rigidbody>();
    body.useGravity = false;
    // No step has run yet, so the impulse has to be held until the body is first simulated. The
    // expected speed of 3 relies on a default mass of 1.
    body.AddImpulse({0, 0, 3});
    RunSteps(world, 1);
    EXPECT_NEAR(body.GetVelocity().z, 3, 1e-4f);
}

// A push counts at the next step, if the body is simulated then; a kinematic body's is dropped.
TEST(Rigidbody, APushCountsAtTheNextStepOnlyIfTheBodyIsSimulatedThen) {
    struct Case {
        const char* what;
        void (*before)(Rigidbody&);  // before the push
        void (*after)(Rigidbody&);   // after it, then one more step
        float velocity;
    };
    // In the first two cases the body is out of the simulation when pushed but back in it for the
    // next step, so the impulse counts. In the third it is still kinematic during that step, and
    // the push must not be saved for its release.
    const Case cases[] = {
        {"switched off when pushed, then on", [](Rigidbody& b) { b.SetEnabled(false); },
         [](Rigidbody& b) { b.SetEnabled(true); }, 3},
        {"kinematic when pushed, simulated before the step", [](Rigidbody& b) { b.isKinematic = true; },
         [](Rigidbody& b) { b.isKinematic = false; }, 3},
        {"kinematic for the step after the push", [](Rigidbody& b) { b.isKinematic = true; },
         [](Rigidbody& b) {
             // Uses up the push's own step while the body is kinematic; releasing it first would
             // repeat the second case.
             RunSteps(b.GetWorld(), 1);
             b.isKinematic = false;
         },
         0},
    };
    for (const Case& c : cases) {
        World world;
        Node& node = Place(world, "Body", {0, 0, 0});
        AddBox(node, {1, 1, 1});
        auto& body = node.AddComponent<Rigidbody>();
        body.useGravity = false;
        RunSteps(world, 1);
        c.before(body);
        RunSteps(world, 1);
        body.AddImpulse({0, 0, 3});
        c.after(body);
        RunSteps(world, 2);
        EXPECT_NEAR(body.GetVelocity().z, c.velocity, 1e-4f) << c.what;
    }
}

// The pusher goes from x = -3 to 0 in 60 moves of 0.05. Both boxes are 1 wide, so they meet with
// the pusher at -1, when i = 40, and the last 20 moves shove the box about 1 along.
TEST(Rigidbody, KinematicFollowsItsNodeAndPushesDynamicBodies) {
    World world;
    AddGround(world);
    Node& pusher = Place(world, "Pusher", {-3, 0.5f, 0});
    AddBox(pusher, {1, 1, 1});
    pusher.AddComponent<Rigidbody>().isKinematic = true;
    Node& box = Place(world, "Box", {0, 0.5f, 0});
    AddBox(box, {1, 1, 1});
    box.AddComponent<Rigidbody>();
    RunSeconds(world, 0.5f);

    for (int i = 1; i <= 60; ++i) {
        pusher.SetPosition({-3 + 0.05f * i, 0.5f, 0});
        RunSteps(world, 1);
        ASSERT_NEAR(pusher.GetPosition().x, -3 + 0.05f * i, 1e-5f) << "physics never moves a kinematic node";
        ASSERT_NEAR(pusher.GetPosition().y, 0.5f, 1e-5f);
    }
    // The pusher's front reached x = 0.5: the box was shoved ahead of it.
    EXPECT_GT(box.GetPosition().x, 0.9f);
    // A kinematic body's velocity comes from how far its node moved over a step: 0.05 in kDt
    // seconds.
    EXPECT_NEAR(pusher.GetComponent<Rigidbody>()->GetVelocity().x, 0.05f / kDt, 0.01f);
}

// With nothing dynamic in the world Bullet is not stepped: the velocity a
// kinematic body moves with must still be reported when asked, and kept when
// it is let go (asked or not).
TEST(Rigidbody, KinematicMotionIsItsVelocityWithNothingDynamicAround) {
    World world;
    AddGround(world);
    // Two like limbs, too far apart in z to touch. Velocities are read from the first before
    // release and not from the second, which covers both ways of letting go.
    Rigidbody* bodies[2];
    for (int k = 0; k < 2; ++k) {
        Node& limb = Place(world, "Limb" + std::to_string(k), {0, 2, 2.0f * k});
        AddBox(limb, {0.2f, 0.6f, 0.2f});
        bodies[k] = &limb.AddComponent<Rigidbody>();
        bodies[k]->isKinematic = true;
        bodies[k]->useGravity = false;
    }
    RunSteps(world, 2);
    for (int i = 1; i <= 10; ++i) {
        for (int k = 0; k < 2; ++k) {
            bodies[k]->GetNode().SetPosition({0.05f * i, 2, 2.0f * k});
            bodies[k]->GetNode().SetRotation(glm::angleAxis(0.02f * i, glm::vec3(0, 1, 0)));
        }
        RunSteps(world, 1);
    }
    EXPECT_NEAR(bodies[0]->GetVelocity().x, 0.05f / kDt, 1e-3f);
    EXPECT_NEAR(bodies[0]->GetAngularVelocity().y, 0.02f / kDt, 1e-3f);

    // The nodes are at x = 0.5 after the tenth move, and five free steps of 0.05 take them to
    // 0.75. The boxes are centred on their nodes, so the spin does not shift the origins.
    for (auto* body : bodies) body->isKinematic = false;
    RunSteps(world, 5);
    for (auto* body : bodies)
        EXPECT_NEAR(body->GetNode().GetPosition().x, 0.5f + 5 * 0.05f, 1e-3f)
            << body->GetNode().GetName() << " flies on as it moved";
}

TEST(Rigidbody, StaticColliderFollowsItsNode) {
    World world;
    Node& ground = AddGround(world);
    Node& node = Place(world, "Body", {0, 0.5f, 0});
    AddBox(node, {1, 1, 1});
    node.AddComponent<Rigidbody>();
    RunSeconds(world, 1);
    // Lowers the ground's top from 0 to -2, so the box must settle at -2 + 0.5 = -1.5. If the move
    // did not reach the collider, the body would stay at 0.5.
    ground.SetPosition({0, -2.5f, 0});
    RunSeconds(world, 2);
    EXPECT_NEAR(node.GetPosition().y, -1.5f, 0.05f);
}

TEST(Rigidbody, SleepsAtRestAndFallsWhenItsGroundGoes) {
    World world;
    Node& ground = AddGround(world);
    Node& node = Place(world, "Body", {0, 0.5f, 0});
    AddBox(node, {1, 1, 1});
    auto& body = node.AddComponent<Rigidbody>();
    RunSeconds(world, 4);
    EXPECT_TRUE(body.IsSleeping());
    // Bullet does not move a sleeping body, so taking away the collider under it has to wake it. A
    // second of free fall then brings it to about -4.4.
    world.DestroyImmediate(*ground.GetComponent<BoxCollider>());
    RunSeconds(world, 1);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_LT(node.GetPosition().y, -2);
}

TEST(Rigidbody, SettingsChangedAtRunTimeTakeEffect) {
    World world;
    Node& node = Place(world, "Piece", {0, 5, 0});
    AddBox(node, {0.5f, 0.5f, 0.5f});
    auto& body = node.AddComponent<Rigidbody>();
    body.isKinematic = true;
    RunSeconds(world, 0.5f);
    EXPECT_FLOAT_EQ(node.GetPosition().y, 5);

    // Letting go must neither give the body a speed nor let gravity act for even a step, or it
    // would leave y = 5.
    body.isKinematic = false;
    body.useGravity = false;
    RunSeconds(world, 0.5f);
    EXPECT_NEAR(node.GetPosition().y, 5, 1e-4f);

    body.useGravity = true;
    RunSeconds(world, 0.5f);
    EXPECT_LT(node.GetPosition().y, 4);
}

TEST(Rigidbody, DestroyingTheColliderAloneLetsTheBodyFallThroughTheGround) {
    World world;
    AddGround(world);
    Node& node = Place(world, "Body", {0, 0.5f, 0});
    auto& box = AddBox(node, {1, 1, 1});
    auto& body = node.AddComponent<Rigidbody>();
    RunSeconds(world, 1);
    ASSERT_NEAR(node.GetPosition().y, 0.5f, 0.05f);
    // The reference box dangles from here on and must not be used. The Rigidbody has to outlive
    // its only collider and remain the same object.
    world.DestroyImmediate(box);
    RunSeconds(world, 1);
    EXPECT_LT(node.GetPosition().y, -2);
    EXPECT_EQ(node.GetComponent<Rigidbody>(), &body);
}

TEST(Rigidbody, MovingTheNodeOfADynamicBodyMovesTheBody) {
    World world;
    Node& node = Place(world, "Body", {0, 10, 0});
    AddSphere(node, 0.5f);
    auto& body = node.AddComponent<Rigidbody>();
    RunSeconds(world, 0.5f);
    // A write to the node between steps has to move the simulated body too, or the next step would
    // put the node back near x = 0. The speed, about -4.9 m/s by now, carries on, so y ends
    // slightly below 20.
    node.SetPosition({7, 20, 0});
    RunSteps(world, 1);
    EXPECT_NEAR(node.GetPosition().x, 7, 1e-4f);
    EXPECT_NEAR(node.GetPosition().y, 20, 0.2f);
    EXPECT_LT(body.GetVelocity().y, -4) << "the jump keeps the fall's speed";
}

// Both fall freely; the parent's write must not carry the child a second time.
TEST(Rigidbody, DynamicChildOfADynamicParentKeepsItsOwnWorldPose) {
    World world;
    Node& parent = Place(world, "Parent", {5, 10, 0});
    parent.SetEulerAngles({0, 90, 0});
    AddSphere(parent, 0.5f);
    parent.AddComponent<Rigidbody>();
    Node& child = world.CreateNode("Child", &parent);
    // The parent's quarter turn about y takes local +z to world +x, so the child starts at x = 5 +
    // 3 = 8.
    child.SetLocalPosition({0, 0, 3});
    AddSphere(child, 0.5f);
    child.AddComponent<Rigidbody>();
    glm::vec3 start = child.GetPosition();
    ASSERT_NEAR(start.x, 8, 1e-4f);
    RunSeconds(world, 1);
    EXPECT_NEAR(child.GetPosition().x, start.x, 1e-3f);
    // Both start at the same height and fall for the same time. A child also carried by its
    // parent's writes would drop about twice as far.
    EXPECT_NEAR(child.GetPosition().y, parent.GetPosition().y, 1e-3f);
    EXPECT_NEAR(child.GetPosition().y, 10 - 0.5f * 9.81f, 0.1f);
}

// The centre of mass is the colliders' centre, not the node's origin.
TEST(Rigidbody, TurnsAboutTheCentreOfItsColliders) {
    World world;
    Node& node = Place(world, "Body", {0, 0, 0});
    AddBox(node, {1, 1, 1}).center = {2, 0, 0};
    auto& body = node.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.angularDrag = 0;
    RunSteps(world, 1);
    body.SetAngularVelocity({0, 3.14159265f, 0});
    // Pi radians a second for one second, with no drag, is half a turn. The origin starts 2 to the
    // left of the box's centre and ends 2 to the right, at x = 4.
    RunSeconds(world, 1);
    EXPECT_NEAR(node.TransformPoint({2, 0, 0}).x, 2, 0.02f) << "the box stays where it is";
    EXPECT_NEAR(node.GetPosition().x, 4, 0.05f) << "the node's origin swings round it";
}

TEST(Raycast, FindsTheNearestColliderAndTriggersOnlyWhenAsked) {
    World world;
    Node& ground = AddGround(world);
    Node& gate = Place(world, "Gate", {0, 2, 0});
    AddBox(gate, {1, 1, 1}, true);
    auto& physics = world.AttachModule<PhysicsWorld>();
    RunSteps(world, 1);

    auto solid = physics.Raycast({0, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(solid);
    EXPECT_EQ(&solid->collider->GetNode(), &ground);
    EXPECT_NEAR(solid->distance, 10, 1e-3f);
    EXPECT_NEAR(solid->normal.y, 1, 1e-3f);

    auto any = physics.Raycast({0, 10, 0}, {0, -1, 0}, 100, true);
    ASSERT_TRUE(any);
    EXPECT_EQ(&any->collider->GetNode(), &gate);
    EXPECT_NEAR(any->point.y, 2.5f, 1e-3f);

    EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, 1, 0}, 100, true));
    EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 5)) << "the ground is beyond reach";

    // Sees where nodes are now, without waiting for a step.
    ground.SetPosition({0, -3.5f, 0});
    // The ground's top is now at -3, so the ray from y = 10 travels 13.
    auto moved = physics.Raycast({0, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->distance, 13, 1e-3f);
}

TEST(Raycast, NamesTheHitColliderOfABodyWithSeveral) {
    World world;
    Node& node = Place(world, "Body", {0, 0, 0});
    AddBox(node, {1, 1, 1}).center = {-2, 0, 0};
    // Both boxes belong to one body, so a hit has to be traced back to the box that was struck.
    // The ray at x = 2 goes through the middle of this one.
    auto& right = AddBox(node, {1, 1, 1});
    right.center = {2, 0, 0};
    node.AddComponent<Rigidbody>().isKinematic = true;
    auto& physics = world.AttachModule<PhysicsWorld>();
    // No step has run in this world, so the query itself has to take in the colliders and the
    // body.
    auto hit = physics.Raycast({2, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &right);
    EXPECT_EQ(right.GetAttachedRigidbody(), node.GetComponent<Rigidbody>());
}

class PhysicsContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs at the same time from sharing a folder and
        // deleting each other's files.
        root =
            std::filesystem::temp_directory_path() / ("poseway-physics-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root);
        RegisterPhysicsContent(registry);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // The stream is a temporary that closes at the end of the statement, so the text is written
    // out before a loader opens the file.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

    std::filesystem::path root;
    ContentRegistry registry;
};

TEST_F(PhysicsContentTest, GroundFromContentStopsAFallingBody) {
    // The ground's top is at -0.5 + 0.5 = 0, so the ball of radius 0.25 rests at 0.25. The gate
    // lies across its path from y = 0.8 to 1.2; if isTrigger were lost in loading, the ball would
    // be stopped there.
    Write("scene.json", R"({"name": "Scene", "children": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Ball", "position": [0, 4, 0], "components": [
            {"type": "SphereCollider", "radius": 0.25},
            {"type": "Rigidbody", "mass": 3, "drag": 0.1}]},
        {"name": "Gate", "position": [0, 1, 0], "components": [
            {"type": "CapsuleCollider", "isTrigger": true, "radius": 0.2, "height": 3, "direction": "X"}]}]})");
    ContentLoader loader(registry, root.string());
    World world;
    Node& scene = Instantiate(world, *loader.LoadTemplate("scene.json"));
    auto* gate = scene.FindChild("Gate")->GetComponent<CapsuleCollider>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->direction, Axis::X);
    EXPECT_TRUE(gate->isTrigger);
    RunSeconds(world, 4);
    Node* ball = scene.FindChild("Ball");
    EXPECT_NEAR(ball->GetPosition().y, 0.25f, 0.05f);
    EXPECT_FLOAT_EQ(ball->GetComponent<Rigidbody>()->mass, 3);
}

}  // namespace
