/*
 * Checks ragdolls from their JSON description to the way they fall. The tests build a skeleton of
 * nodes, attach a Ragdoll and switch its driver component: while the driver is enabled the bodies
 * follow the bones, and once it is disabled the bodies move the bones. Changes reach the physics
 * only when the world steps, so most tests step before they measure. Other tables check joint
 * limits, the errors for faulty descriptions and loading through the content system.
 */
#include "tests/engine/physics/PhysicsTestSupport.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

using namespace engine;
using namespace physics_test;

namespace {

// Stands in for the model's Animator.
class Driver : public Component {};

// The mannequin's ragdoll as tools/mannequin writes it.
constexpr const char* kMannequin = R"({
  "model": "models/mannequin.gltf",
  "bodies": [
    {"name": "Hips", "bone": "Hips", "shape": "box", "size": [0.34, 0.22, 0.22], "center": [0, 0, 0], "mass": 12},
    {"name": "Chest", "bone": "Chest", "shape": "box", "size": [0.4, 0.42, 0.24], "center": [0, 0.08, 0], "mass": 22},
    {"name": "Head", "bone": "Head", "shape": "capsule", "radius": 0.11, "height": 0.06, "axis": "y", "center": [0, 0.12, 0.01], "mass": 5},
    {"name": "UpperArm.L", "bone": "UpperArm.L", "shape": "capsule", "radius": 0.06, "height": 0.22, "axis": "y", "center": [0, -0.14, 0], "mass": 2.5},
    {"name": "LowerArm.L", "bone": "LowerArm.L", "shape": "capsule", "radius": 0.055, "height": 0.3, "axis": "y", "center": [0, -0.2, 0], "mass": 2},
    {"name": "UpperLeg.L", "bone": "UpperLeg.L", "shape": "capsule", "radius": 0.085, "height": 0.34, "axis": "y", "center": [0, -0.21, 0], "mass": 8},
    {"name": "LowerLeg.L", "bone": "LowerLeg.L", "shape": "capsule", "radius": 0.07, "height": 0.3, "axis": "y", "center": [0, -0.2, 0], "mass": 5},
    {"name": "UpperArm.R", "bone": "UpperArm.R", "shape": "capsule", "radius": 0.06, "height": 0.22, "axis": "y", "center": [0, -0.14, 0], "mass": 2.5},
    {"name": "LowerArm.R", "bone": "LowerArm.R", "shape": "capsule", "radius": 0.055, "height": 0.3, "axis": "y", "center": [0, -0.2, 0], "mass": 2},
    {"name": "UpperLeg.R", "bone": "UpperLeg.R", "shape": "capsule", "radius": 0.085, "height": 0.34, "axis": "y", "center": [0, -0.21, 0], "mass": 8},
    {"name": "LowerLeg.R", "bone": "LowerLeg.R", "shape": "capsule", "radius": 0.07, "height": 0.3, "axis": "y", "center": [0, -0.2, 0], "mass": 5}
  ],
  "joints": [
    {"parent": "Hips", "child": "Chest", "anchor": [0, -0.1, 0], "type": "cone", "swing": 30, "twist": 20},
    {"parent": "Chest", "child": "Head", "anchor": [0, -0.09, 0], "type": "cone", "swing": 40, "twist": 45},
    {"parent": "Chest", "child": "UpperArm.L", "anchor": [0, 0, 0], "type": "cone", "swing": 80, "twist": 45},
    {"parent": "UpperArm.L", "child": "LowerArm.L", "anchor": [0, 0, 0], "type": "hinge", "axis": [1, 0, 0], "low": -140, "high": 0},
    {"parent": "Hips", "child": "UpperLeg.L", "anchor": [0, 0, 0], "type": "cone", "swing": 60, "twist": 30},
    {"parent": "UpperLeg.L", "child": "LowerLeg.L", "anchor": [0, 0, 0], "type": "hinge", "axis": [1, 0, 0], "low": 0, "high": 140},
    {"parent": "Chest", "child": "UpperArm.R", "anchor": [0, 0, 0], "type": "cone", "swing": 80, "twist": 45},
    {"parent": "UpperArm.R", "child": "LowerArm.R", "anchor": [0, 0, 0], "type": "hinge", "axis": [1, 0, 0], "low": -140, "high": 0},
    {"parent": "Hips", "child": "UpperLeg.R", "anchor": [0, 0, 0], "type": "cone", "swing": 60, "twist": 30},
    {"parent": "UpperLeg.R", "child": "LowerLeg.R", "anchor": [0, 0, 0], "type": "hinge", "axis": [1, 0, 0], "low": 0, "high": 140}
  ]
})";

// The parent is null for the topmost bone, and local is the offset from the parent's origin.
struct Bone {
    const char* name;
    const char* parent;
    glm::vec3 local;
};

// The mannequin's skeleton at rest; Spine, Neck, hands and feet carry no body.
const Bone kBones[] = {
    {"Hips", nullptr, {0, 0.95f, 0}},
    {"Spine", "Hips", {0, 0.10f, 0}},
    {"Chest", "Spine", {0, 0.20f, 0}},
    {"Neck", "Chest", {0, 0.27f, 0}},
    {"Head", "Neck", {0, 0.09f, 0}},
    {"UpperArm.L", "Chest", {-0.25f, 0.23f, 0}},
    {"LowerArm.L", "UpperArm.L", {0, -0.30f, 0}},
    {"Hand.L", "LowerArm.L", {0, -0.27f, 0}},
    {"UpperArm.R", "Chest", {0.25f, 0.23f, 0}},
    {"LowerArm.R", "UpperArm.R", {0, -0.30f, 0}},
    {"Hand.R", "LowerArm.R", {0, -0.27f, 0}},
    {"UpperLeg.L", "Hips", {-0.10f, -0.06f, 0}},
    {"LowerLeg.L", "UpperLeg.L", {0, -0.44f, 0}},
    {"Foot.L", "LowerLeg.L", {0, -0.38f, 0}},
    {"UpperLeg.R", "Hips", {0.10f, -0.06f, 0}},
    {"LowerLeg.R", "UpperLeg.R", {0, -0.44f, 0}},
    {"Foot.R", "LowerLeg.R", {0, -0.38f, 0}},
};

// Handles into a world that owns the nodes and components; they hold only as long as that world
// does.
struct Mannequin {
    Node* root = nullptr;
    Driver* driver = nullptr;
    Ragdoll* ragdoll = nullptr;
    std::map<std::string, Node*> bones;
};

// Builds the skeleton under a root placed at the given point, with an enabled driver on the root,
// so the figure starts out driven.
Mannequin BuildMannequin(World& world, const glm::vec3& at) {
    Mannequin m;
    m.root = &Place(world, "Model", at);
    for (const Bone& b : kBones) {
        // Relies on kBones listing each parent before its children. For a parent not yet made, the
        // map would insert a null pointer and the bone would lose its place in the skeleton.
        Node* parent = b.parent ? m.bones[b.parent] : m.root;
        Node& bone = world.CreateNode(b.name, parent);
        bone.SetLocalPosition(b.local);
        m.bones[b.name] = &bone;
    }
    m.driver = &m.root->AddComponent<Driver>();
    // As content does it: fields first, then Awake.
    world.BeginBatch();
    m.ragdoll = &m.root->AddComponent<Ragdoll>();
    m.ragdoll->ragdoll = std::make_shared<const RagdollDesc>(RagdollDesc::Parse(kMannequin, "mannequin.ragdoll.json"));
    m.ragdoll->driver = Ref<Component>(m.driver);
    world.EndBatch();
    return m;
}

TEST(Ragdoll, WhileItsDriverIsEnabledTheBodiesFollowTheBones) {
    World world;
    AddGround(world);
    Mannequin m = BuildMannequin(world, {0, 0, 0});
    // Of the 17 bones, 11 have a body; the spine, neck, hands and feet only follow along.
    EXPECT_EQ(m.ragdoll->GetBodies().size(), 11u);
    EXPECT_NE(m.bones["Head"]->GetComponent<CapsuleCollider>(), nullptr);
    RunSeconds(world, 1);
    EXPECT_FALSE(m.ragdoll->IsSimulated());
    EXPECT_FLOAT_EQ(m.bones["Hips"]->GetPosition().y, 0.95f) << "nothing falls while driven";

    m.root->SetPosition({5, 0, 3});
    // A single step must be enough to bring the bodies to the moved bones.
    RunSteps(world, 1);
    auto hit = world.AttachModule<PhysicsWorld>().Raycast({5, 5, 3}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->GetNode(), m.bones["Head"]);
    // The head bone stands at 0.95 + 0.10 + 0.20 + 0.27 + 0.09 = 1.61. Its capsule is centred 0.12
    // higher and reaches up by half its height of 0.06 and its radius of 0.11, to 1.87. The ray
    // passes 0.01 beside the centre, which lowers the hit by less than half a millimetre, within
    // the tolerance.
    EXPECT_NEAR(hit->point.y, 1.61f + 0.12f + 0.03f + 0.11f, 1e-3f);
}

TEST(Ragdoll, DisabledDriverMakesItFallAndRestOnTheGroundInOnePiece) {
    World world;
    AddGround(world);
    Mannequin m = BuildMannequin(world, {0, 0, 0});
    // A slight lean, so that it topples instead of folding straight down.
    m.root->SetEulerAngles({8, 0, 3});
    RunSteps(world, 2);
    // The distance from each bone to its parent while still driven, as the measure for the fallen
    // figure. Bones without a body are included, so they too must keep their place.
    std::map<std::string, float> lengths;
    for (const Bone& b : kBones)
        if (b.parent) lengths[b.name] = glm::distance(m.bones[b.name]->GetPosition(), m.bones[b.parent]->GetPosition());

    // Disabling the driver is all it takes to go limp; the ragdoll notices by itself.
    m.driver->SetEnabled(false);
    RunSeconds(world, 6);
    EXPECT_TRUE(m.ragdoll->IsSimulated());
    glm::vec3 hips = m.bones["Hips"]->GetPosition();
    // The hips started at about 0.95, so below 0.4 the figure can no longer be standing.
    EXPECT_LT(hips.y, 0.4f) << "it fell";
    for (const Bone& b : kBones) {
        glm::vec3 p = m.bones[b.name]->GetPosition();
        EXPECT_GT(p.y, 0.0f) << b.name << " is above the ground";
        EXPECT_LT(glm::distance(p, hips), 1.2f) << b.name << " stays with the body";
        if (b.parent) {
            float d = glm::distance(p, m.bones[b.parent]->GetPosition());
            // Joints may give a little under load, hence the three centimetres.
            EXPECT_NEAR(d, lengths[b.name], 0.03f) << b.name << " stays joined to " << b.parent;
        }
    }
    for (auto& body : m.ragdoll->GetBodies()) {
        EXPECT_LT(glm::length(body->GetVelocity()), 0.1f) << body->GetNode().GetName() << " is at rest";
    }
}

TEST(Ragdoll, ImpulseRightAfterDisablingTheDriverThrowsIt) {
    World world;
    AddGround(world);
    Mannequin m = BuildMannequin(world, {2, 0, 0});
    RunSteps(world, 2);
    // As a model falling at x = 2 does it: driver off, then at once the impulse.
    m.driver->SetEnabled(false);
    m.ragdoll->AddImpulse({-20 * 2.0f, 25, -10});
    RunSeconds(world, 0.25f);
    glm::vec3 hips = m.bones["Hips"]->GetPosition();
    // The hips began at x = 2, y = 0.95 and z = 0. Falling could not have raised them, so the
    // height shows that the impulse was not lost in the change from driven to limp.
    EXPECT_GT(hips.y, 1.3f);
    EXPECT_LT(hips.x, 1.2f);
    EXPECT_LT(hips.z, -0.2f);
}

TEST(Ragdoll, ImpulseOnOneBodyMovesThatLimbFirst) {
    World world;
    Mannequin m = BuildMannequin(world, {0, 0, 0});
    // Without gravity or ground, the impulse is the only thing that can move the figure.
    world.AttachModule<PhysicsWorld>().SetGravity({0, 0, 0});
    // Goes limp by direct call this time, with the driver left enabled.
    m.ragdoll->SetSimulated(true);
    RunSteps(world, 1);
    m.ragdoll->GetBody("LowerArm.L")->AddImpulse({0, 0, 6});
    RunSeconds(world, 0.1f);
    EXPECT_GT(m.bones["LowerArm.L"]->GetPosition().z, 0.05f);
    // Five joints lie between the left forearm and the right shin, so hardly any of the push may
    // have arrived after a tenth of a second. The sign is left open because the body may recoil
    // either way.
    EXPECT_LT(std::abs(m.bones["LowerLeg.R"]->GetPosition().z), 0.02f);
}

TEST(Ragdoll, DriverEnabledAgainHoldsTheBodiesWhereTheBonesAre) {
    World world;
    Mannequin m = BuildMannequin(world, {0, 0, 0});
    RunSteps(world, 1);
    m.driver->SetEnabled(false);
    RunSeconds(world, 0.3f);
    float fallen = m.bones["Hips"]->GetPosition().y;
    // Ends the test if the figure has hardly dropped, since the comparison below would then prove
    // nothing.
    ASSERT_LT(fallen, 0.8f);
    m.driver->SetEnabled(true);
    RunSeconds(world, 1);
    EXPECT_FALSE(m.ragdoll->IsSimulated());
    // The driver here moves no bones, so the figure must stay at the height it had fallen to and
    // not spring back to its rest pose.
    EXPECT_NEAR(m.bones["Hips"]->GetPosition().y, fallen, 1e-4f);
}

// While its figure is animated a ragdoll's limbs set off no triggers (the
// figure carries its own); limp, they are heard like any body, entering from
// where they lie; driven again, they fall silent without leaving.
TEST(Ragdoll, LimbsSetOffTriggersOnlyWhileLimp) {
    World world;
    // Without gravity the limp limbs stay inside the gate instead of dropping out of it.
    world.AttachModule<PhysicsWorld>().SetGravity({0, 0, 0});
    std::vector<std::string> log;
    Node& gate = Place(world, "Gate", {0, 1, 3});
    // The box reaches from z = 2.75 to 3.25 and is wide and tall enough to take in the whole
    // figure.
    AddBox(gate, {3, 4, 0.5f}, true);
    gate.AddComponent<Recorder>(log);
    Mannequin m = BuildMannequin(world, {0, 0, 0});
    // Moves from z = 0 to 6 in strides of 0.2, so the figure stops inside the gate at about 2.8,
    // 3.0 and 3.2 and cannot skip over it.
    for (int i = 0; i <= 30; ++i) {
        m.root->SetPosition({0, 0, 0.2f * static_cast<float>(i)});
        RunSteps(world, 1);
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(log.empty()) << "driven through the gate: " << log.front();

    // Still for a step, so that it does not go limp moving.
    m.root->SetPosition({0, 0, 3});
    RunSteps(world, 2);
    m.driver->SetEnabled(false);
    RunSteps(world, 1);
    // Looks for three limbs spread over the body and leaves the order of the entries open.
    for (const char* limb : {"Head", "Hips", "LowerLeg.L"})
        EXPECT_NE(std::find(log.begin(), log.end(), std::string("Gate<") + limb), log.end()) << limb;
    size_t heard = log.size();

    m.driver->SetEnabled(true);
    // Lets the bodies become driven before the figure moves away; limp bodies leaving the gate
    // would be written down.
    RunSteps(world, 1);
    m.root->SetPosition({0, 0, 10});
    RunSteps(world, 2);
    // The log also records exits, so an unchanged size means that neither an entry nor an exit was
    // heard.
    EXPECT_EQ(log.size(), heard) << "driven again: " << log.back();
}

// A limb's collider changed while its figure is animated is the one it falls with.
TEST(Ragdoll, ColliderChangedWhileDrivenIsTakenWhenItGoesLimp) {
    World world;
    world.AttachModule<PhysicsWorld>().SetGravity({0, 0, 0});
    Mannequin m = BuildMannequin(world, {0, 0, 0});
    RunSteps(world, 2);
    // Grows the head from 0.11 while it is still driven; the steps that follow give the change
    // time to be lost if only the limp state looked at it.
    m.bones["Head"]->GetComponent<CapsuleCollider>()->radius = 0.2f;
    RunSteps(world, 2);
    m.driver->SetEnabled(false);
    RunSteps(world, 1);
    // The head's capsule is centred at z = 0.01, so this ray meets its very top.
    auto hit = world.AttachModule<PhysicsWorld>().Raycast({0, 5, 0.01f}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->GetNode(), m.bones["Head"]);
    // The capsule is a ball now, its top the new radius above its centre.
    EXPECT_NEAR(hit->point.y, m.bones["Head"]->GetPosition().y + 0.12f + 0.2f, 1e-3f);
}

// So does the trigger it meets in its first limp step.
TEST(Ragdoll, ColliderChangedWhileDrivenMeetsTriggersInItsFirstLimpStep) {
    World world;
    world.AttachModule<PhysicsWorld>().SetGravity({0, 0, 0});
    std::vector<std::string> log;
    // Just clear of the head as built, within reach of the grown one.
    Node& gate = Place(world, "Gate", {0, 1.75f, 0.35f});
    // The gate's near face is at z = 0.30. The head is centred at z = 0.01, so with radius 0.11 it
    // reaches 0.12, and with radius 0.4 it reaches 0.41. The chest ends at about y = 1.54, under
    // the gate's lower edge at 1.60, so only the head can touch it.
    AddBox(gate, {2, 0.3f, 0.1f}, true);
    gate.AddComponent<Recorder>(log);
    Mannequin m = BuildMannequin(world, {0, 0, 0});
    RunSteps(world, 2);
    m.bones["Head"]->GetComponent<CapsuleCollider>()->radius = 0.4f;
    RunSteps(world, 2);
    m.driver->SetEnabled(false);
    RunSteps(world, 1);
    // The whole log is compared, so an entry heard while still driven, or a second one for the
    // head, would fail as well.
    EXPECT_EQ(log, std::vector<std::string>{"Gate<Head"});
}

// Whatever happens to a limp figure's bodies, its limbs keep hanging together as it falls.
TEST(Ragdoll, LimpLimbsStayJoinedThroughChangesToTheirBodies) {
    // A disturbance applied in mid-fall; what names it in the failure messages.
    struct Change {
        const char* what;
        void (*apply)(Mannequin&);
    };
    const Change changes[] = {
        {"nothing", [](Mannequin&) {}},
        {"a limb's Rigidbody switched off and on again",
         [](Mannequin& m) {
             auto* body = m.bones["LowerArm.L"]->GetComponent<Rigidbody>();
             // Off and on with no step between, so the joints must survive a switch that no step
             // gets to see.
             body->SetEnabled(false);
             body->SetEnabled(true);
         }},
        {"a limb's collider moved on its bone",
         [](Mannequin& m) {
             // Raises the shin's capsule by 3 cm from -0.2, while the joint must stay where the
             // bone is.
             m.bones["LowerLeg.R"]->GetComponent<CapsuleCollider>()->center = {0, -0.17f, 0};
         }},
        {"driven again for a step, then limp again",
         [](Mannequin& m) {
             m.driver->SetEnabled(true);
             // The step makes the bodies really change to driven and back; without it the two
             // switches could cancel out unseen.
             RunSteps(m.root->GetWorld(), 1);
             m.driver->SetEnabled(false);
         }},
    };
    for (const Change& change : changes) {
        // Each change gets a world of its own, so no bodies from the previous case lie in the way.
        World world;
        AddGround(world);
        Mannequin m = BuildMannequin(world, {0, 0, 0});
        m.root->SetEulerAngles({8, 0, 3});
        RunSteps(world, 2);
        std::map<std::string, float> lengths;
        for (const Bone& b : kBones)
            if (b.parent)
                lengths[b.name] = glm::distance(m.bones[b.name]->GetPosition(), m.bones[b.parent]->GetPosition());
        m.driver->SetEnabled(false);
        // Lets the figure fall for 0.06 s, so that the change meets bodies already in motion.
        RunSteps(world, 3);
        change.apply(m);
        RunSeconds(world, 3);
        EXPECT_LT(m.bones["Hips"]->GetPosition().y, 0.4f) << change.what << ": it fell";
        for (const Bone& b : kBones) {
            if (!b.parent) continue;
            EXPECT_NEAR(glm::distance(m.bones[b.name]->GetPosition(), m.bones[b.parent]->GetPosition()),
                        lengths[b.name], 0.03f)
                << change.what << ": " << b.name << " stays joined to " << b.parent;
        }
    }
}

struct JointCase {
    const char* name;
    const char* joint;      // from "Arm" to "Lever", at the lever's bone
    glm::vec3 spin;         // the lever's angular velocity, radians per second
    glm::vec3 measureAxis;  // in the arm's space
    bool tilt;              // the angle between the two y axes, else the turn about measureAxis
    float limit;            // degrees the lever gets to, and no further
};

class JointTest : public ::testing::TestWithParam<JointCase> {};

// A heavy arm and a light lever spun against the joint: it turns up to the
// limit the description gives, in the sense glm::angleAxis gives it.
TEST_P(JointTest, LimitsHoldInTheDescribedSense) {
    const auto& c = GetParam();
    // The arm outweighs the lever a thousand to one and so hardly turns when the lever hits its
    // limit. Angular drag is zero so that the spin is not braked before it gets there. The lever's
    // box hangs from its bone, with its top end at the joint.
    std::string text = std::string(R"({"angularDrag": 0, "bodies": [
        {"name": "Arm", "bone": "Arm", "shape": "box", "size": [0.2, 0.2, 0.2], "mass": 1000},
        {"name": "Lever", "bone": "Lever", "shape": "box", "size": [0.1, 0.5, 0.1], "center": [0, -0.25, 0], "mass": 1}],
        "joints": [)") +
                       c.joint + "]}";
    World world;
    world.AttachModule<PhysicsWorld>().SetGravity({0, 0, 0});
    Node& root = Place(world, "Rig", {0, 2, 0});
    Node& arm = world.CreateNode("Arm", &root);
    Node& lever = world.CreateNode("Lever", &arm);
    lever.SetLocalPosition({0, -0.1f, 0});
    world.BeginBatch();
    auto& ragdoll = root.AddComponent<Ragdoll>();  // no driver: simulated
    ragdoll.ragdoll = std::make_shared<const RagdollDesc>(RagdollDesc::Parse(text, "joint.ragdoll.json"));
    world.EndBatch();
    RunSteps(world, 1);
    ragdoll.GetBody("Lever")->SetAngularVelocity(c.spin);

    float extreme = 0;
    // These 75 steps last 1.5 s. At 4 radians per second, about 229 degrees, the widest limit of
    // 60 degrees is reached in roughly 0.26 s.
    for (int i = 0; i < 75; ++i) {
        RunSteps(world, 1);
        // The lever's rotation as seen from the arm, so that any turn of the arm itself drops out.
        glm::quat rel = glm::inverse(arm.GetRotation()) * lever.GetRotation();
        float angle;
        if (c.tilt) {
            // The y part of the turned y axis is the cosine of the tilt. Rounding can push it just
            // past 1, where acos gives NaN, hence the clamp. This angle has no sign.
            angle = glm::degrees(std::acos(std::clamp((rel * glm::vec3(0, 1, 0)).y, -1.0f, 1.0f)));
        } else {
            // For a turn about the axis, the vector part holds the sine of half the angle and w
            // its cosine, so the result is doubled and keeps its sign: at -20 degrees, atan2 of
            // -0.174 and 0.985 gives -10.
            angle = glm::degrees(2 * std::atan2(glm::dot(glm::vec3(rel.x, rel.y, rel.z), c.measureAxis), rel.w));
        }
        // Keeps the farthest angle with its sign, because the lever may bounce back from the limit
        // before the run ends.
        if (std::abs(angle) > std::abs(extreme)) extreme = angle;
    }
    EXPECT_NEAR(extreme, c.limit, 6) << "the lever reached " << extreme << " degrees";
}

// The first two cases share one joint and differ only in the direction of the spin, so mixed-up
// signs would show as 20 and -60. The swing case measures tilt, since a cone limits it alike in
// every direction. The twist case spins the lever about its own length, which leaves its tilt at
// zero.
INSTANTIATE_TEST_SUITE_P(
    Joints, JointTest,
    ::testing::Values(
        JointCase{"HingeUpToHigh",
                  R"({"parent": "Arm", "child": "Lever", "type": "hinge", "axis": [1, 0, 0], "low": -20, "high": 60})",
                  {4, 0, 0},
                  {1, 0, 0},
                  false,
                  60},
        JointCase{"HingeDownToLow",
                  R"({"parent": "Arm", "child": "Lever", "type": "hinge", "axis": [1, 0, 0], "low": -20, "high": 60})",
                  {-4, 0, 0},
                  {1, 0, 0},
                  false,
                  -20},
        JointCase{"HingeAboutZ",
                  R"({"parent": "Arm", "child": "Lever", "type": "hinge", "axis": [0, 0, 1], "low": 0, "high": 45})",
                  {0, 0, 4},
                  {0, 0, 1},
                  false,
                  45},
        JointCase{"ConeSwing",
                  R"({"parent": "Arm", "child": "Lever", "type": "cone", "swing": 35, "twist": 10})",
                  {0, 0, 4},
                  {0, 0, 1},
                  true,
                  35},
        JointCase{"ConeTwist",
                  R"({"parent": "Arm", "child": "Lever", "type": "cone", "swing": 35, "twist": 25})",
                  {0, 4, 0},
                  {0, 1, 0},
                  false,
                  25}),
    [](const auto& info) { return std::string(info.param.name); });

// A faulty description with the place the error must name, as a path into the JSON, and a part of
// what it must say was expected.
struct BadRagdoll {
    const char* name;
    std::string text;
    const char* where;
    const char* expected;
};

// Two sound bodies without the enclosing braces, so that WithJoint can add a joint behind them and
// the joint is the only thing that can be wrong.
constexpr const char* kTwoBodies = R"("bodies": [{"name": "A", "bone": "A", "shape": "sphere", "radius": 1},
                                                 {"name": "B", "bone": "B", "shape": "sphere", "radius": 1}])";

std::string WithJoint(const std::string& joint) {
    return std::string("{") + kTwoBodies + R"(, "joints": [)" + joint + "]}";
}

class BadRagdollTest : public ::testing::TestWithParam<BadRagdoll> {};

TEST_P(BadRagdollTest, IsRefusedWithItsPlace) {
    const auto& c = GetParam();
    try {
        RagdollDesc::Parse(c.text, "bad.ragdoll.json");
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file, "bad.ragdoll.json");
        // The place must match exactly, while the wording below only has to contain the given
        // part.
        EXPECT_EQ(e.where, c.where) << e.what();
        EXPECT_NE(e.expected.find(c.expected), std::string::npos) << e.what();
    }
}

// A wrong value is reported at its own field, but a missing one at the object that lacks it, as
// there is no field to point to. Where two entries clash, as with two bodies on one bone, the
// later one is named.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRagdollTest,
    ::testing::Values(
        BadRagdoll{"NoBodies", R"({"bodies": []})", "/bodies", "array of bodies"},
        BadRagdoll{"UnknownShape", R"({"bodies": [{"name": "A", "bone": "A", "shape": "cube"}]})", "/bodies/0/shape",
                   "\"box\""},
        BadRagdoll{"MissingSize", R"({"bodies": [{"name": "A", "bone": "A", "shape": "box"}]})", "/bodies/0",
                   "\"size\""},
        BadRagdoll{"NegativeMass",
                   R"({"bodies": [{"name": "A", "bone": "A", "shape": "sphere", "radius": 1, "mass": -1}]})",
                   "/bodies/0/mass", "above 0"},
        BadRagdoll{"MisspeltField", R"({"bodies": [{"name": "A", "bone": "A", "shape": "sphere", "raduis": 1}]})",
                   "/bodies/0/raduis", "unknown field"},
        BadRagdoll{"TwoBodiesOnOneBone",
                   R"({"bodies": [{"name": "A", "bone": "X", "shape": "sphere", "radius": 1},
                                  {"name": "B", "bone": "X", "shape": "sphere", "radius": 1}]})",
                   "/bodies/1/bone", "one body per bone"},
        BadRagdoll{"JointToNoBody", R"({"bodies": [{"name": "A", "bone": "A", "shape": "sphere", "radius": 1}],
                                       "joints": [{"parent": "A", "child": "Z", "type": "cone", "swing": 10, "twist": 10}]})",
                   "/joints/0/child", "the name of a body"},
        BadRagdoll{"UnknownJointType", WithJoint(R"({"parent": "A", "child": "B", "type": "ball"})"), "/joints/0/type",
                   "\"cone\" or \"hinge\""},
        BadRagdoll{
            "HingeLimitsCrossed",
            WithJoint(R"({"parent": "A", "child": "B", "type": "hinge", "axis": [1, 0, 0], "low": 10, "high": -10})"),
            "/joints/0/low", "no greater than high"},
        BadRagdoll{
            "BadCapsuleAxis",
            R"({"bodies": [{"name": "A", "bone": "A", "shape": "capsule", "radius": 1, "height": 3, "axis": "w"}]})",
            "/bodies/0/axis", "\"x\", \"y\" or \"z\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ragdoll, FromContentWithItsAssetAndDriver) {
    // The process id keeps test runs at the same time out of each other's directory.
    auto root = std::filesystem::temp_directory_path() / ("poseway-ragdoll-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "models");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the loader reads it.
    std::ofstream(root / "models/two.ragdoll.json") << R"({"bodies": [
        {"name": "Hips", "bone": "Hips", "shape": "box", "size": [0.3, 0.2, 0.2], "mass": 10},
        {"name": "Leg", "bone": "Leg", "shape": "capsule", "radius": 0.07, "height": 0.66, "center": [0, -0.4, 0], "mass": 5}],
      "joints": [{"parent": "Hips", "child": "Leg", "type": "hinge", "axis": [1, 0, 0], "low": -45, "high": 45}]})";
    // The driver "@body" names the node whose id is "body", the ragdoll's own. The turn of 15
    // degrees makes the figure topple once it is limp.
    std::ofstream(root / "model.json") << R"({"name": "Model", "children": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
        {"id": "body", "name": "Body", "rotation": [0, 0, 15], "components": [
            {"type": "Driver"},
            {"type": "Ragdoll", "ragdoll": "models/two.ragdoll.json", "driver": "@body"}],
         "children": [{"name": "Hips", "position": [0, 1, 0], "children": [{"name": "Leg", "position": [0, -0.1, 0]}]}]}]})";
    ContentRegistry registry;
    RegisterPhysicsContent(registry);
    // Driver exists only in this test, so it must be registered before the content can name it.
    registry.Component<Driver>("Driver");
    ContentLoader loader(registry, root.string());
    World world;
    Node& model = Instantiate(world, *loader.LoadTemplate("model.json"));
    // The files can go already, because the description has been read and the nodes are made.
    std::filesystem::remove_all(root);

    Node* body = model.FindChild("Body");
    auto* ragdoll = body->GetComponent<Ragdoll>();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_NE(ragdoll->GetBody("Leg"), nullptr);
    EXPECT_NE(body->FindDescendant("Leg")->GetComponent<CapsuleCollider>(), nullptr);
    // Measured after the lean, so it is about 0.97 and not 1. The half second that follows must
    // not change it while the driver is enabled.
    float standing = body->FindDescendant("Hips")->GetPosition().y;
    RunSeconds(world, 0.5f);
    EXPECT_NEAR(body->FindDescendant("Hips")->GetPosition().y, standing, 1e-5f);
    body->GetComponent<Driver>()->SetEnabled(false);
    RunSeconds(world, 3);
    EXPECT_LT(body->FindDescendant("Hips")->GetPosition().y, 0.3f);
}

}  // namespace
