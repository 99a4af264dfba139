/*
 * Tests the path from a glTF file and a JSON controller to posed nodes in a World. A small model
 * is built in code, written to a scratch folder and loaded back; an Animator under test then plays
 * its clips, and bone transforms are compared with values worked out by hand. Two rules run
 * through the numbers: import mirrors x, so glTF x 1 becomes -1, and Play poses at once while the
 * next Step leaves the played time as it is. The last tests feed broken files and check what the
 * error names.
 */
#include "engine/animation/Animation.h"
#include "engine/animation/GltfInclude.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// The fixture model, in glTF's right-handed terms:
//   Root (at (1, 2, 3), turned 30 degrees about y)
//     Arm (1, 0, 0)  -> Hand (1, 0, 0)
//     Foot (0, -1, 0)
//   Skin: one triangle skinned to Root and Arm.
// Clips: "Swing" turns Arm 0 -> 90 degrees about z over 1 s (linear);
// "Steps" moves Hand x 1 -> 2 -> 3 at 0, 0.5, 1 s (step);
// "Kick" moves Foot to (0, -1, 1) and turns Arm 90 degrees, over 1 s.
const glm::vec3 kRootPosition(1, 2, 3);
const glm::quat kRootRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
// Both joints are given this matrix. The import test looks for it with its x offset mirrored: (1,
// -2, -3) in place of (-1, -2, -3).
const glm::mat4 kInverseBind = glm::translate(glm::mat4(1), glm::vec3(-1, -2, -3));

// Builds the fixture model in memory and saves it. Accessor is the base: it stores numbers and
// hands back an index, which Channel and Write put into samplers, mesh attributes and the skin.
// Write adds nodes and meshes to the model each time but refers to mesh 0 and skin 0, so use one
// writer for one Write.
class FixtureWriter {
public:
    tinygltf::Model model;

    FixtureWriter() {
        model.asset.version = "2.0";
        // Accessor appends to buffers[0], so the one shared buffer has to exist before the first
        // call.
        model.buffers.resize(1);
    }

    // Appends the floats to the shared buffer with a view and an accessor of their own and returns
    // the accessor's index. The components argument is the number of floats in one element and
    // must match the type: 9 floats as VEC3 give a count of 3. Since only 4-byte floats are
    // stored, each offset stays a multiple of 4.
    int Accessor(const std::vector<float>& v, int type, int components) {
        auto& data = model.buffers[0].data;
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = data.size();
        view.byteLength = v.size() * 4;
        // The bytes are copied as they lie in memory. glTF wants little-endian data, so this
        // relies on a little-endian machine.
        const auto* p = reinterpret_cast<const unsigned char*>(v.data());
        data.insert(data.end(), p, p + v.size() * 4);
        model.bufferViews.push_back(view);
        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(model.bufferViews.size() - 1);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.type = type;
        a.count = v.size() / components;
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size() - 1);
    }

    // Adds one animated property of one node, with a sampler of its own. The values hold one
    // element per time: four floats in the order x, y, z, w for "rotation", three for other paths.
    // Sampler indices count within the given animation, accessor indices across the whole model.
    void Channel(tinygltf::Animation& anim, int node, const char* path, const char* interpolation,
                 const std::vector<float>& times, const std::vector<float>& values) {
        tinygltf::AnimationSampler s;
        s.input = Accessor(times, TINYGLTF_TYPE_SCALAR, 1);
        bool rotation = std::string(path) == "rotation";
        s.output = Accessor(values, rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, rotation ? 4 : 3);
        s.interpolation = interpolation;
        anim.samplers.push_back(s);
        tinygltf::AnimationChannel c;
        c.sampler = static_cast<int>(anim.samplers.size() - 1);
        c.target_node = node;
        c.target_path = path;
        anim.channels.push_back(c);
    }

    void Write(const std::filesystem::path& file) {
        // Returns an index and not a reference, because a later push_back may move the nodes in
        // memory.
        auto node = [&](const char* name, glm::vec3 t) {
            tinygltf::Node n;
            n.name = name;
            n.translation = {t.x, t.y, t.z};
            model.nodes.push_back(n);
            return static_cast<int>(model.nodes.size() - 1);
        };
        int root = node("Root", kRootPosition);
        // glTF stores a quaternion as x, y, z, w, so w goes last here, unlike in glm's
        // constructor.
        model.nodes[root].rotation = {kRootRotation.x, kRootRotation.y, kRootRotation.z, kRootRotation.w};
        int arm = node("Arm", {1, 0, 0});
        int hand = node("Hand", {1, 0, 0});
        int foot = node("Foot", {0, -1, 0});
        int meshNode = node("Body", {0, 0, 0});
        model.nodes[root].children = {arm, foot};
        model.nodes[arm].children = {hand};
        model.scenes.resize(1);
        // Two scene roots: the mesh node stands beside the skeleton, not inside it. The import
        // test still expects to find both below one instance node.
        model.scenes[0].nodes = {root, meshNode};

        tinygltf::Primitive prim;
        // One vertex on each axis, so that a mirrored x shows in the first vertex alone. The
        // primitive has no index accessor, and the import test expects 0, 1, 2 to be filled in.
        prim.attributes["POSITION"] = Accessor({1, 0, 0, 0, 1, 0, 0, 0, 1}, TINYGLTF_TYPE_VEC3, 3);
        prim.attributes["NORMAL"] = Accessor({1, 0, 0, 1, 0, 0, 1, 0, 0}, TINYGLTF_TYPE_VEC3, 3);
        // These number entries of the skin's joint list, not nodes. With the weights below,
        // vertices 0 and 2 follow Root fully and vertex 1 follows Arm.
        prim.attributes["JOINTS_0"] = Accessor({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4, 4);
        prim.attributes["WEIGHTS_0"] = Accessor({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, TINYGLTF_TYPE_VEC4, 4);
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        tinygltf::Mesh mesh;
        mesh.name = "Body";
        mesh.primitives.push_back(prim);
        model.meshes.push_back(mesh);
        model.nodes[meshNode].mesh = 0;
        model.nodes[meshNode].skin = 0;

        tinygltf::Skin skin;
        // The order matters: joint 0 is Root and joint 1 is Arm, both in the vertex data above and
        // in the import test.
        skin.joints = {root, arm};
        std::vector<float> ibm;
        // glm keeps a matrix as 16 floats in a row, column by column, which is also glTF's layout,
        // so no transposing is needed.
        for (int j = 0; j < 2; ++j) ibm.insert(ibm.end(), &kInverseBind[0][0], &kInverseBind[0][0] + 16);
        skin.inverseBindMatrices = Accessor(ibm, TINYGLTF_TYPE_MAT4, 16);
        model.skins.push_back(skin);

        // The sine and cosine of 45 degrees, half of the 90 degree turn: (0, 0, s, s) is 90
        // degrees about z.
        const float s = std::sqrt(0.5f);
        tinygltf::Animation swing;
        swing.name = "Swing";
        Channel(swing, arm, "rotation", "LINEAR", {0, 1}, {0, 0, 0, 1, 0, 0, s, s});
        tinygltf::Animation steps;
        steps.name = "Steps";
        // The clips last one second, so in these tests a normalized time and a time in seconds are
        // the same number.
        Channel(steps, hand, "translation", "STEP", {0, 0.5f, 1}, {1, 0, 0, 2, 0, 0, 3, 0, 0});
        tinygltf::Animation kick;
        kick.name = "Kick";
        Channel(kick, foot, "translation", "LINEAR", {0, 1}, {0, -1, 0, 0, -1, 1});
        // Both keys are equal, so Arm stays at 90 degrees for the whole clip. A layer that lets
        // Kick reach Arm then has a known turn at any time.
        Channel(kick, arm, "rotation", "LINEAR", {0, 1}, {0, 0, s, s, 0, 0, s, s});
        // The case ClipNotInModel expects the clip names listed in this order.
        model.animations = {swing, steps, kick};

        model.buffers[0].uri = file.stem().string() + ".bin";
        tinygltf::TinyGLTF writer;
        // The flags keep the buffer in the .bin file named above and write indented JSON, not the
        // binary form. ASSERT_TRUE needs a function that returns void, which is why this is done
        // in Write and not in the constructor.
        ASSERT_TRUE(writer.WriteGltfSceneToFile(&model, file.string(), false, false, true, false));
    }
};

// Swing does not loop, so a normalized time of 1 is its end pose, 90 degrees. Feet starts with
// weight 0 and lets just Foot through, although Kick also turns Arm; the layer tests use this to
// see that the mask holds. The parameter "pace" starts at 1 and scales the state Steps alone.
const char* kController = R"({
  "model": "models/fixture.gltf",
  "parameters": [{"name": "run", "type": "bool"}, {"name": "pace", "type": "float", "default": 1}],
  "layers": [
    {"name": "Base", "states": [
      {"name": "Swing", "clip": "Swing", "loop": false},
      {"name": "Steps", "clip": "Steps", "speedParameter": "pace"}]},
    {"name": "Feet", "weight": 0, "blending": "override", "mask": ["Foot"],
     "states": [{"name": "Kick", "clip": "Kick"}]}
  ]})";

// Gives each test a scratch content folder with the fixture model and controller, and a registry
// that knows the animation content types. Tests either call the asset loaders directly through
// Context or go through a ContentLoader on the same folder.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at once apart. The name of a
        // parameterised test has a slash in it, so its folder lies one level deeper, which
        // create_directories copes with.
        root =
            std::filesystem::temp_directory_path() / ("poseway-animation-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "models");
        FixtureWriter().Write(root / "models/fixture.gltf");
        Write("controllers/fixture.json", kController);
        RegisterAnimationContent(registry);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void Write(const std::string& path, const std::string& text) {
        // An ofstream does not make missing folders, and without this the write would fail
        // silently.
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    // Fills in by hand the folder, the path below it and the full path, so that a loader can be
    // called without a ContentLoader.
    AssetContext Context(const std::string& path) const {
        return AssetContext{root.string(), path, (root / path).string(), nullptr};
    }

    // A posed figure: the model under a node that carries the Animator.
    Animator& MakeFigure(World& world, std::shared_ptr<const AnimatorController> controller = nullptr) {
        auto model = LoadModelAsset(Context("models/fixture.gltf"));
        // Without a controller argument each figure loads one for itself. Pass one in when figures
        // have to share it, as the test of figures playing alike does.
        if (!controller) controller = LoadAnimatorController(Context("controllers/fixture.json"));
        Node& figure = world.CreateNode("Figure");
        // The model goes in before the Animator. Many tests call Play with no Step first, so the
        // nodes must be there by then.
        InstantiateModel(world, *model, &figure);
        auto& animator = figure.AddComponent<Animator>();
        animator.controller = controller;
        return animator;
    }

    std::filesystem::path root;
    ContentRegistry registry;
};

glm::quat ArmRotationAt(float degrees) {
    // The clip turns about glTF's z; mirrored, that is about -z.
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, -1));
}

// A quaternion and its negative are the same rotation, hence the absolute value. The dot product
// is the cosine of half the angle between them, so 1e-5 lets about half a degree through. Both
// arguments have to be of unit length.
void ExpectQuatNear(const glm::quat& a, const glm::quat& b) {
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << "rotations differ";
}

TEST_F(AnimationTest, ImportMirrorsRightHandedDataIntoTheWorld) {
    auto model = LoadModelAsset(Context("models/fixture.gltf"));
    // A right-handed point worked out in glTF's own terms ends at -x.
    glm::mat4 rootRh = glm::translate(glm::mat4(1), kRootPosition) * glm::mat4_cast(kRootRotation);
    // In Root's space Hand is at Arm's 1 plus its own 1, so x is 2. Turned 30 degrees about y that
    // is (1.732, 0, -1), and with the root's position (2.732, 2, 2). The world should then have
    // (-2.732, 2, 2).
    glm::vec3 handRh = glm::vec3(rootRh * glm::vec4(2, 0, 0, 1));
    World world;
    Node& instance = InstantiateModel(world, *model);
    Node* hand = instance.FindDescendant("Hand");
    ASSERT_NE(hand, nullptr);
    glm::vec3 hand3 = hand->GetPosition();
    EXPECT_NEAR(hand3.x, -handRh.x, 1e-5f);
    EXPECT_NEAR(hand3.y, handRh.y, 1e-5f);
    EXPECT_NEAR(hand3.z, handRh.z, 1e-5f);

    const auto& mesh = *model->meshes.at(0);
    EXPECT_EQ(mesh.positions.at(0), glm::vec3(-1, 0, 0));
    EXPECT_EQ(mesh.normals.at(0), glm::vec3(-1, 0, 0));
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
    // Seen from outside the face still turns counter-clockwise, as the renderer's front faces do:
    // in left-handed numbers its edges' cross product points inwards.
    glm::vec3 edges = glm::cross(mesh.positions[1] - mesh.positions[0], mesh.positions[2] - mesh.positions[0]);
    // Worked out: the edges are (1, 1, 0) and (1, 0, 1), their cross product is (1, -1, -1), and
    // its dot product with the normal (-1, 0, 0) is -1.
    EXPECT_LT(glm::dot(edges, mesh.normals[0]), 0);
    EXPECT_EQ(model->skins.at(0).inverseBind.at(0), glm::translate(glm::mat4(1), glm::vec3(1, -2, -3)));

    auto* source = instance.FindDescendant("Body")->GetComponent<MeshSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->joints.size(), 2u);
    // The joints must be nodes of this instance, so that posing it moves its own mesh.
    EXPECT_EQ(source->joints[1].Get(), instance.FindDescendant("Arm"));
    EXPECT_EQ(source->skinRoot.Get(), &instance);
    EXPECT_EQ(source->mesh->joints.at(1), glm::uvec4(1, 0, 0, 0));
}

struct SampleCase {
    Interpolation interpolation;
    float time;
    float expected;
};

class SampleTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleTest, StepHoldsAndLinearBlends) {
    const auto& c = GetParam();
    AnimationChannel ch;
    ch.path = AnimationPath::Translation;
    ch.interpolation = c.interpolation;
    ch.times = {0, 1, 2};
    // The gaps differ, 10 and then 20, so blending the wrong pair of keys shows: at 1.5 linear
    // gives 10 + 0.5 * 20 = 20, while step holds 10. A time outside the keys takes the nearest
    // end: -1 gives 0 and 5 gives 30.
    ch.values = {glm::vec4(0), glm::vec4(10, 0, 0, 0), glm::vec4(30, 0, 0, 0)};
    EXPECT_NEAR(ch.SampleVector(c.time).x, c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SampleTest,
    ::testing::Values(SampleCase{Interpolation::Linear, 0.25f, 2.5f}, SampleCase{Interpolation::Linear, 1.5f, 20},
                      SampleCase{Interpolation::Step, 0.25f, 0}, SampleCase{Interpolation::Step, 0.999f, 0},
                      SampleCase{Interpolation::Step, 1.0f, 10}, SampleCase{Interpolation::Step, 1.5f, 10},
                      SampleCase{Interpolation::Linear, -1, 0}, SampleCase{Interpolation::Step, 5, 30}));

TEST_F(AnimationTest, LinearRotationsTakeTheShortArcAndStepClipsJump) {
    World world;
    Animator& animator = MakeFigure(world);
    Node* arm = animator.GetNode().FindDescendant("Arm");
    Node* hand = animator.GetNode().FindDescendant("Hand");
    // Half of the 90 degree swing, and shown without a Step.
    animator.Play("Swing", 0, 0.5f);
    ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(45));

    // The keys are at 0, 0.5 and 1, so 0.4 still holds the first x, 1, which is -1 after
    // mirroring, and 0.6 holds the second.
    animator.Play("Steps", 0, 0.4f);
    EXPECT_NEAR(hand->GetLocalPosition().x, -1, 1e-5f);
    animator.Play("Steps", 0, 0.6f);
    EXPECT_NEAR(hand->GetLocalPosition().x, -2, 1e-5f) << "a step key holds until the next";
    // Nodes the new state does not animate go back to rest.
    ExpectQuatNear(arm->GetLocalRotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(AnimationTest, PlayJumpsAtOnceAndSpeedZeroHolds) {
    World world;
    Animator& animator = MakeFigure(world);
    Node* arm = animator.GetNode().FindDescendant("Arm");
    animator.SetSpeed(0);
    animator.Play("Swing", 0, 0.5f);
    ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(45));
    // Read after the first pose, so that one more write of the same rotation in the ten steps
    // below would raise it.
    uint64_t version = arm->GetTransformVersion();
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(45));
    EXPECT_FLOAT_EQ(animator.GetCurrentNormalizedTime(0), 0.5f);
    EXPECT_EQ(arm->GetTransformVersion(), version) << "a held pose is not written again";

    animator.SetSpeed(1);
    world.Step(0.1f);
    world.Step(0.1f);
    // Both steps count here, 0.5 + 0.1 + 0.1 = 0.7, because the frame in which Play keeps its time
    // went by during the held steps. 0.7 * 90 gives the 63 degrees below.
    EXPECT_NEAR(animator.GetCurrentNormalizedTime(0), 0.7f, 1e-4f);
    ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(63));
}

TEST_F(AnimationTest, PlayedTimeIsShownInTheFrameItWasPlayed) {
    World world;
    Animator& animator = MakeFigure(world);
    Node* arm = animator.GetNode().FindDescendant("Arm");
    world.Step(0.1f);
    // Played every frame at the same time, the pose does not creep on.
    for (int i = 0; i < 3; ++i) {
        animator.Play("Swing", 0, 0.5f);
        world.Step(0.1f);
        // Had the step added its 0.1 s to the played time, the arm would stand at 0.6 * 90 = 54
        // degrees.
        ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(45));
    }
}

TEST_F(AnimationTest, SpeedParameterScalesItsState) {
    World world;
    Animator& animator = MakeFigure(world);
    const int pace = Animator::StringToHash("pace");
    animator.Play("Steps", 0, 0);
    animator.SetFloat(pace, 2);
    world.Step(0.1f);
    EXPECT_NEAR(animator.GetCurrentNormalizedTime(0), 0, 1e-6f) << "the played frame keeps its time";
    world.Step(0.1f);
    // The second step advances by 0.1 s times a pace of 2, over a clip of 1 s: 0.2.
    EXPECT_NEAR(animator.GetCurrentNormalizedTime(0), 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(animator.GetFloat(pace), 2);
}

TEST_F(AnimationTest, DisabledAnimatorLeavesNodesAlone) {
    World world;
    Animator& animator = MakeFigure(world);
    Node* arm = animator.GetNode().FindDescendant("Arm");
    animator.Play("Swing", 0, 0.5f);
    animator.SetEnabled(false);
    // A turn about x, which no pose of Swing has, so that any write by the animator would show.
    const glm::quat limp = glm::angleAxis(1.0f, glm::vec3(1, 0, 0));
    arm->SetLocalRotation(limp);
    // Play poses at once on an enabled animator; on a disabled one neither it nor the steps after
    // it may touch the arm.
    animator.Play("Swing", 0, 1);
    for (int i = 0; i < 5; ++i) world.Step(0.1f);
    ExpectQuatNear(arm->GetLocalRotation(), limp);

    animator.SetEnabled(true);
    world.Step(0.1f);
    // The dot product is 1 for equal rotations. The check asks just that the arm has left the limp
    // turn, not which pose it took.
    EXPECT_GT(std::abs(glm::dot(arm->GetLocalRotation(), limp) - 1), 1e-3f) << "enabled again, it poses";
}

TEST_F(AnimationTest, OverrideLayerBlendsOnlyItsMaskByWeight) {
    World world;
    Animator& animator = MakeFigure(world);
    Node* foot = animator.GetNode().FindDescendant("Foot");
    Node* arm = animator.GetNode().FindDescendant("Arm");
    // With speed 0 both layers stay at their played times, so the weight is the one thing that
    // changes below.
    animator.SetSpeed(0);
    animator.Play("Swing", 0, 0.5f);
    animator.Play("Kick", 1, 1.0f);
    // Taken with Kick already played at its end, where the foot would be at z 1. Weight 0 must
    // leave exactly the rest position.
    const glm::vec3 rest = foot->GetLocalPosition();
    EXPECT_EQ(rest, glm::vec3(0, -1, 0)) << "weight 0 changes nothing";
    ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(45));

    animator.SetLayerWeight(1, 1);
    world.Step(0.1f);
    EXPECT_NEAR(foot->GetLocalPosition().z, 1, 1e-5f) << "weight 1 takes the layer's pose";
    ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(45));  // Arm is outside the mask

    animator.SetLayerWeight(1, 0.5f);
    world.Step(0.1f);
    // Halfway between the rest z of 0 and Kick's z of 1.
    EXPECT_NEAR(foot->GetLocalPosition().z, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(1), 0.5f);
}

// The pose of a layer is kept and not sampled again while its state, time and
// weight hold; what it writes must still follow every change.
TEST_F(AnimationTest, KeptPoseStillRestoresMovedBonesAndFollowsLayerChanges) {
    World world;
    Animator& animator = MakeFigure(world);
    Node* arm = animator.GetNode().FindDescendant("Arm");
    Node* foot = animator.GetNode().FindDescendant("Foot");
    animator.SetSpeed(0);
    animator.Play("Swing", 0, 0.5f);
    animator.Play("Kick", 1, 1.0f);

    // Someone else moves the arm; the same time played again puts it back.
    arm->SetLocalRotation(glm::angleAxis(1.0f, glm::vec3(1, 0, 0)));
    // State and time are the same as before, so an animator that took this for nothing to do would
    // leave the arm where it was pushed.
    animator.Play("Swing", 0, 0.5f);
    ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(45));

    // Over the kept base, the upper layer's weight and then another base time.
    animator.SetLayerWeight(1, 1);
    world.Step(0.1f);
    EXPECT_NEAR(foot->GetLocalPosition().z, 1, 1e-5f);
    ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(45));
    // Playing the base again must pose the layer above it too: the arm goes to 90 degrees while
    // the foot stays at Kick's z of 1.
    animator.Play("Swing", 0, 1.0f);
    ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(90));
    EXPECT_NEAR(foot->GetLocalPosition().z, 1, 1e-5f);
    animator.SetLayerWeight(1, 0);
    world.Step(0.1f);
    // Compared exactly, not nearly: at weight 0 the foot gets its rest position back with no trace
    // of the blend.
    EXPECT_EQ(foot->GetLocalPosition(), glm::vec3(0, -1, 0));

    // A new controller is sampled afresh.
    animator.Play("Steps", 0, 1.0f);
    Node* hand = animator.GetNode().FindDescendant("Hand");
    // A time of exactly 1 shows the last key, x 3 mirrored to -3, and does not wrap round to the
    // first.
    EXPECT_NEAR(hand->GetLocalPosition().x, -3, 1e-5f);
    animator.controller = LoadAnimatorController(Context("controllers/fixture.json"));
    animator.Play("Steps", 0, 0.0f);
    EXPECT_NEAR(hand->GetLocalPosition().x, -1, 1e-5f);
}

// Held where it is, a layer keeps its time as Play would keep it; anywhere else,
// or with a change pending, Hold poses at once as Play does.
TEST_F(AnimationTest, HoldKeepsTheLayerWhereItIsAndPlaysAnywhereElse) {
    // One way to call Hold and the pose it must give. The hook is a plain function pointer, so the
    // lambdas in the table cannot capture anything.
    struct Case {
        const char* what;
        void (*before)(Animator&);  // after the first pose, before the hold
        const char* state;
        float time;
        float armDegrees, footZ;  // at once and after two frames
    };
    // The base starts from Swing at 0.5 in each row. At 0.75 the arm is at 0.75 * 90 = 67.5
    // degrees; Steps does not move the arm, so it goes back to rest; and with weight 1 the foot
    // shows the end of Kick, played at 1.
    const Case cases[] = {
        {"where it is", [](Animator&) {}, "Swing", 0.5f, 45, 0},
        {"at another time", [](Animator&) {}, "Swing", 0.75f, 67.5f, 0},
        {"in another state", [](Animator&) {}, "Steps", 0.5f, 0, 0},
        {"with a weight changed", [](Animator& a) { a.SetLayerWeight(1, 1); }, "Swing", 0.5f, 45, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        Animator& animator = MakeFigure(world);
        Node* arm = animator.GetNode().FindDescendant("Arm");
        Node* foot = animator.GetNode().FindDescendant("Foot");
        animator.Play("Kick", 1, 1.0f);
        animator.Play("Swing", 0, 0.5f);
        world.Step(0.1f);
        c.before(animator);
        animator.Hold(c.state, 0, c.time);
        ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(c.armDegrees));
        // The foot is checked just here. Layer 1 is not held and the speed is not 0, so Kick runs
        // on in the steps that follow.
        EXPECT_NEAR(foot->GetLocalPosition().z, c.footZ, 1e-5f);
        world.Step(0.1f);
        animator.Hold(c.state, 0, c.time);
        world.Step(0.1f);
        // Each of the two steps has a Hold before it. Without the second Hold the time would have
        // moved on by 0.1.
        EXPECT_NEAR(animator.GetCurrentNormalizedTime(0), c.time, 1e-6f);
        EXPECT_EQ(animator.GetCurrentStateName(0), c.state);
        ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(c.armDegrees));
    }
}

// An upper layer that turns a bone of the base: each change of either layer
// shows in that bone, the turn the layer leaves too.
TEST_F(AnimationTest, TurnsOfAnUpperLayerFollowItsWeightOverTheBase) {
    // Here the mask lets Arm through, so both layers drive the same bone, unlike in the fixture
    // controller.
    Write("controllers/arms.json", R"({
      "model": "models/fixture.gltf",
      "layers": [
        {"name": "Base", "states": [{"name": "Swing", "clip": "Swing", "loop": false}]},
        {"name": "Arms", "weight": 0, "blending": "override", "mask": ["Arm"],
         "states": [{"name": "Kick", "clip": "Kick"}]}
      ]})");
    World world;
    Animator& animator = MakeFigure(world, LoadAnimatorController(Context("controllers/arms.json")));
    Node* arm = animator.GetNode().FindDescendant("Arm");
    animator.SetSpeed(0);
    animator.Play("Kick", 1, 0);
    struct Step {
        float swing, weight;  // the base's normalized time, the upper layer's weight
        float degrees;        // the arm's turn then: Kick holds it at 90
    };
    // Both turns are about one axis, so weight 0.5 gives their mean: (45 + 90) / 2 = 67.5, (90 +
    // 90) / 2 = 90 and (0 + 90) / 2 = 45. The last two rows repeat the first two after other
    // values, so a pose wrongly kept from a row in between would show.
    const Step steps[] = {{0.5f, 0, 45}, {0.5f, 1, 90}, {0.5f, 0.5f, 67.5f}, {1, 0.5f, 90},
                          {0, 0.5f, 45}, {0, 0, 0},     {0.5f, 0, 45},       {0.5f, 1, 90}};
    for (const Step& step : steps) {
        // The weight is set first, so that the Play on the base already poses with it.
        animator.SetLayerWeight(1, step.weight);
        animator.Play("Swing", 0, step.swing);
        world.Step(0.1f);
        SCOPED_TRACE(testing::Message() << "base at " << step.swing << ", upper layer weight " << step.weight);
        ExpectQuatNear(arm->GetLocalRotation(), ArmRotationAt(step.degrees));
        // A plain average of the 45 and 90 degree quaternions has a length of about 0.98, so a
        // blend that is not normalized fails here.
        EXPECT_NEAR(glm::length(arm->GetLocalRotation()), 1, 1e-6f);
    }
}

// Figures of one controller that play alike share samples and poses; each
// must still end up bit for bit as it would alone, and no figure may take a
// pose made for other times, weights, layers below or rest poses.
TEST_F(AnimationTest, FiguresPlayingAlikePoseAsTheyWouldAlone) {
    struct Figure {
        const char* name;
        const char* state;
        float time;        // normalized, played every frame on layer 0
        float kickWeight;  // layer 1, Kick advancing with the frames
        float restTurn;    // radians about x on the arm before the first pose
    };
    const Figure figures[] = {
        {"first", "Swing", 0.25f, 0, 0},
        {"same as first", "Swing", 0.25f, 0, 0},
        {"another time", "Swing", 0.5f, 0, 0},
        {"kick over first", "Swing", 0.25f, 1, 0},
        {"kick over another time", "Swing", 0.5f, 1, 0},
        {"half a kick", "Swing", 0.25f, 0.5f, 0},
        {"half a kick again", "Swing", 0.25f, 0.5f, 0},
        {"another state", "Steps", 0.25f, 0.5f, 0},
        {"other rest", "Swing", 0.25f, 0.5f, 0.5f},
    };
    // Loaded once and passed to all figures, since sharing depends on having the same controller.
    auto controller = LoadAnimatorController(Context("controllers/fixture.json"));
    World shared;
    std::vector<Animator*> together;
    std::vector<std::unique_ptr<World>> worlds;
    std::vector<Animator*> alone;
    auto make = [&](World& world, const Figure& f) {
        Animator& a = MakeFigure(world, controller);
        // Has to come before the first Play, because the rest pose is what the arm has when the
        // animator first poses it.
        if (f.restTurn != 0)
            a.GetNode().FindDescendant("Arm")->SetLocalRotation(glm::angleAxis(f.restTurn, glm::vec3(1, 0, 0)));
        a.SetLayerWeight(1, f.kickWeight);
        a.Play("Kick", 1, 0);
        return &a;
    };
    for (const auto& f : figures) {
        together.push_back(make(shared, f));
        // Held by pointer, so that growing the vector does not move a World whose nodes and
        // animators are already in use.
        worlds.push_back(std::make_unique<World>());
        // Built by the same function, in the same order of calls, so any difference later comes
        // from sharing a world.
        alone.push_back(make(*worlds.back(), f));
    }
    auto same = [](const Node& a, const Node& b) {
        // Compares bytes, which is stricter than ==: 0 and -0 count as different, and so does the
        // last bit of a blend.
        return std::memcmp(&a.GetLocalPosition(), &b.GetLocalPosition(), sizeof(glm::vec3)) == 0 &&
               std::memcmp(&a.GetLocalRotation(), &b.GetLocalRotation(), sizeof(glm::quat)) == 0 &&
               std::memcmp(&a.GetLocalScale(), &b.GetLocalScale(), sizeof(glm::vec3)) == 0;
    };
    for (int frame = 0; frame < 4; ++frame) {
        for (size_t i = 0; i < std::size(figures); ++i) {
            // The base time goes back and forth, 0.25, 0.35, 0.25, 0.35 for the first figure,
            // while Kick keeps advancing. Old base times thus come up again over a new upper
            // layer, where a stale shared pose would be noticed.
            const float t = figures[i].time + 0.1f * static_cast<float>(frame % 2);
            together[i]->Play(figures[i].state, 0, t);
            alone[i]->Play(figures[i].state, 0, t);
            worlds[i]->Step(0.1f);
        }
        // One step for the shared world, after all its figures have played. The single worlds have
        // each had one step of the same length.
        shared.Step(0.1f);
        for (size_t i = 0; i < std::size(figures); ++i)
            for (const char* bone : {"Arm", "Hand", "Foot"})
                EXPECT_TRUE(
                    same(*together[i]->GetNode().FindDescendant(bone), *alone[i]->GetNode().FindDescendant(bone)))
                    << figures[i].name << ", " << bone << ", frame " << frame;
    }
}

TEST_F(AnimationTest, ParametersByIdWithDefaults) {
    World world;
    Animator& animator = MakeFigure(world);
    const int run = Animator::StringToHash("run");
    EXPECT_EQ(run, Animator::StringToHash("run"));
    EXPECT_NE(run, Animator::StringToHash("pace"));
    // "run" has no default in the controller and starts as false; "pace" is given 1 there.
    EXPECT_FALSE(animator.GetBool(run));
    animator.SetBool(run, true);
    EXPECT_TRUE(animator.GetBool(run));
    EXPECT_FLOAT_EQ(animator.GetFloat(Animator::StringToHash("pace")), 1);
    // Starts here, so that the two bad calls below account for all the lines it counts.
    LogCapture capture;
    animator.SetBool(Animator::StringToHash("missing"), true);
    // "run" is a bool, so this is the mistyped call. It must warn and leave the value true, as the
    // last check shows.
    animator.SetFloat(run, 1);
    EXPECT_EQ(capture.Lines().size(), 2u) << "unknown or mistyped parameters are warned about";
    EXPECT_TRUE(animator.GetBool(run));
}

TEST_F(AnimationTest, TemplateBuildsTheModelOnceAndAnimatesIt) {
    Write("figure.json", R"({"name": "Figure", "components": [
        {"type": "Model", "model": "models/fixture.gltf"},
        {"type": "Animator", "controller": "controllers/fixture.json", "speed": 0}]})");
    ContentLoader loader(registry, root.string());
    auto tmpl = loader.LoadTemplate("figure.json");
    World world;
    Node& figure = Instantiate(world, *tmpl);
    // Checked before any step: Instantiate itself has to build the model as the one child, and
    // Play below already needs its nodes.
    ASSERT_EQ(figure.GetChildCount(), 1u);
    auto* model = figure.GetComponent<Model>();
    ASSERT_NE(model->GetInstance(), nullptr);
    EXPECT_NE(model->GetInstance()->FindDescendant("Hand"), nullptr);
    EXPECT_NE(figure.GetComponentInChildren<MeshSource>(), nullptr);

    auto* animator = figure.GetComponent<Animator>();
    EXPECT_FLOAT_EQ(animator->GetSpeed(), 0);
    animator->Play("Swing", 0, 1);
    ExpectQuatNear(figure.FindDescendant("Arm")->GetLocalRotation(), ArmRotationAt(90));

    Instantiate(world, *tmpl);
    // Compares pointers. The path loaded once more, after two figures were made from it, must give
    // the very asset that the first figure holds.
    EXPECT_EQ(loader.LoadAsset<ModelAsset>("models/fixture.gltf"), model->model) << "a model is loaded once";
    world.Step(0.1f);
    EXPECT_EQ(figure.GetChildCount(), 1u) << "the model is built once";
}

// One broken file and the error it must cause. The file is compared exactly, the place as a prefix
// and the expectation as a part of the message, so wording around them may change without breaking
// a case.
struct BadFile {
    const char* name;
    const char* path;  // the file written
    const char* text;
    const char* file;  // the file the error names
    const char* where;
    const char* expected;
};

class BadAnimationContentTest : public AnimationTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadAnimationContentTest, NamesFilePlaceAndExpectation) {
    const auto& c = GetParam();
    Write(c.path, c.text);
    // A case that breaks the model still needs a sound controller that leads to it. The load then
    // runs from figure.json to bad.json to broken.gltf, and the error has to name the last of
    // these.
    if (std::string(c.path) != "controllers/bad.json")
        Write("controllers/bad.json",
              R"({"model": "models/broken.gltf", "layers": [{"name": "B", "states": [{"name": "A", "clip": "A"}]}]})");
    Write("figure.json",
          R"({"name": "F", "components": [{"type": "Animator", "controller": "controllers/bad.json"}]})");
    ContentLoader loader(registry, root.string());
    try {
        loader.LoadTemplate("figure.json");
        FAIL() << "expected a ContentError";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file, c.file) << e.what();
        EXPECT_EQ(e.where.rfind(c.where, 0), 0u) << e.what();
        EXPECT_NE(e.expected.find(c.expected), std::string::npos) << e.what();
    }
}

// Used as the ending of the test's name, for which GoogleTest takes letters, digits and
// underscores and wants no repeats. The name also becomes part of the scratch folder's path.
std::string Name(const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; }

// Places inside readable JSON are given as a path of keys and indices, such as /layers/0/mask/0.
// Text that does not parse has no such path, so BadJson expects a line number, and the broken
// model just "/". A key that is absent is reported at the object that lacks it, a wrong value at
// the key itself.
INSTANTIATE_TEST_SUITE_P(
    Files, BadAnimationContentTest,
    ::testing::Values(
        BadFile{
            "ClipNotInModel", "controllers/bad.json",
            R"({"model": "models/fixture.gltf", "layers": [{"name": "Base", "states": [{"name": "A", "clip": "Walk"}]}]})",
            "controllers/bad.json", "/layers/0/states/0/clip", "Swing, Steps, Kick"},
        BadFile{"StateWithoutClip", "controllers/bad.json",
                R"({"model": "models/fixture.gltf", "layers": [{"name": "Base", "states": [{"name": "A"}]}]})",
                "controllers/bad.json", "/layers/0/states/0", "\"clip\""},
        BadFile{
            "WeightNotANumber", "controllers/bad.json",
            R"({"model": "models/fixture.gltf", "layers": [{"name": "Base", "weight": "1", "states": [{"name": "A", "clip": "Swing"}]}]})",
            "controllers/bad.json", "/layers/0/weight", "expected a number"},
        BadFile{
            "MaskNamesMissingNode", "controllers/bad.json",
            R"({"model": "models/fixture.gltf", "layers": [{"name": "Base", "mask": ["Tail"], "states": [{"name": "A", "clip": "Swing"}]}]})",
            "controllers/bad.json", "/layers/0/mask/0", "Tail"},
        BadFile{
            "UnknownBlending", "controllers/bad.json",
            R"({"model": "models/fixture.gltf", "layers": [{"name": "Base", "blending": "additive", "states": [{"name": "A", "clip": "Swing"}]}]})",
            "controllers/bad.json", "/layers/0/blending", "override"},
        BadFile{
            "MisspeltKey", "controllers/bad.json",
            R"({"model": "models/fixture.gltf", "layers": [{"name": "Base", "wieght": 1, "states": [{"name": "A", "clip": "Swing"}]}]})",
            "controllers/bad.json", "/layers/0/wieght", "expected one of"},
        BadFile{
            "MissingModel", "controllers/bad.json",
            R"({"model": "models/none.gltf", "layers": [{"name": "Base", "states": [{"name": "A", "clip": "Swing"}]}]})",
            "controllers/bad.json", "/model", "does not exist"},
        BadFile{"ModelNotGltf", "models/broken.gltf", "this is not a model", "models/broken.gltf", "/", "glTF"},
        BadFile{"BadJson", "controllers/bad.json", "{\"model\": ", "controllers/bad.json", "line 1", "JSON"}),
    Name);

}  // namespace
