// The mannequin as the build wrote it into the content directory, read back
// through the engine the way the game reads it, and checked by the Khronos
// glTF validator.
#include "engine/animation/Animation.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/wait.h>

using namespace engine;

namespace {

const char* kModel = "models/mannequin.gltf";

class MannequinTest : public ::testing::Test {
protected:
    // The tests load through this registry, so both kinds of content are registered before any
    // load.
    MannequinTest() : loader(registry, POSEWAY_TEST_CONTENT_DIR) {
        RegisterAnimationContent(registry);
        RegisterPhysicsContent(registry);
    }

    std::shared_ptr<const ModelAsset> Model() { return loader.LoadAsset<ModelAsset>(kModel); }

    // The model under a node that carries an Animator with the given controller, held still.
    Animator& MakeFigure(const std::string& controller) {
        Node& figure = world.CreateNode("Figure");
        InstantiateModel(world, *Model(), &figure);
        auto& animator = figure.AddComponent<Animator>();
        animator.controller = loader.LoadAsset<AnimatorController>(controller);
        // With speed 0 the clip time stays where Play puts it, so stepping the world doesn't move
        // the pose on.
        animator.SetSpeed(0);
        return animator;
    }

    static glm::vec3 At(Animator& a, const char* node) { return a.GetNode().FindDescendant(node)->GetPosition(); }
    // Measured in the hips' own frame, so where the hips are and how they are turned drops out.
    // That is why the walk test checks the hips' height apart.
    static glm::vec3 FromHips(Animator& a, const char* node) {
        return a.GetNode().FindDescendant("Hips")->InverseTransformPoint(At(a, node));
    }

    ContentRegistry registry;
    ContentLoader loader;
    World world;
};

TEST_F(MannequinTest, HasTheBodyAndClipsTheGameNeeds) {
    auto model = Model();
    for (const char* name : {"Hips", "Spine", "Chest", "Neck", "Head", "RibMuscle.L", "RibMuscle.R", "UpperArm.L",
                             "LowerArm.L", "Hand.L", "UpperArm.R", "LowerArm.R", "Hand.R", "UpperLeg.L", "LowerLeg.L",
                             "Foot.L", "UpperLeg.R", "LowerLeg.R", "Foot.R"})
        EXPECT_GE(model->FindNode(name), 0) << name;

    ASSERT_EQ(model->meshes.size(), 1u);
    const auto& mesh = *model->meshes[0];
    ASSERT_TRUE(mesh.IsSkinned());
    const auto joints = model->skins.at(0).joints.size();
    for (size_t v = 0; v < mesh.weights.size(); ++v) {
        const auto& w = mesh.weights[v];
        ASSERT_NEAR(w.x + w.y + w.z + w.w, 1, 1e-5f) << "vertex " << v;
        // Only the first of the four joint slots is checked against the skin's joint count.
        ASSERT_LT(mesh.joints[v].x, joints);
    }

    for (const char* name : {"MusclePose", "Walk", "FootFlutter", "Run", "Dance"}) {
        const auto* clip = model->FindClip(name);
        ASSERT_NE(clip, nullptr) << name;
        // rfind with position 0 matches only at the start, so this is a prefix test: RibMuscle.L
        // would be found at 0 and fail.
        for (const auto& ch : clip->channels)
            EXPECT_EQ(ch.node.rfind("RibMuscle", 0), std::string::npos)
                << name << " must leave the rib muscles to the game";
    }
    for (const auto& ch : model->FindClip("MusclePose")->channels) {
        // Exact lookup of floats works here because quarters have an exact binary form.
        std::set<float> keys(ch.times.begin(), ch.times.end());
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
            EXPECT_TRUE(keys.count(t)) << ch.node << " has no key at " << t;
    }
}

TEST_F(MannequinTest, EveryFaceIsAFrontFaceFromOutside) {
    // Front faces turn counter-clockwise on screen; in left-handed numbers their edges' cross points inwards.
    const auto& mesh = *Model()->meshes.at(0);
    int outward = 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // The cross product's direction follows the winding a, b, c; its length doesn't matter, as
        // only the sign of the dot product below is used. A face whose normals point along +z
        // passes if its cross points to -z. A face with no area gives 0 and counts as wrong.
        glm::vec3 edges = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        if (glm::dot(edges, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]) >= 0) ++outward;
    }
    EXPECT_EQ(outward, 0) << "of " << mesh.indices.size() / 3 << " faces";
}

TEST_F(MannequinTest, EdgeAndMiddlePosesPutTheHandsApart) {
    Animator& a = MakeFigure("controllers/player.json");
    struct Sample {
        glm::vec3 left, right, head;
    };
    std::vector<Sample> s;
    for (float r : {0.0f, 0.5f, 1.0f}) {
        // The ratio is the clip's normalised time, 0 to 1. Positions are read straight after, with
        // no world step between, so the test needs Play to pose the nodes at once.
        a.Play("MusclePose", 0, r);
        s.push_back({At(a, "Hand.L"), At(a, "Hand.R"), At(a, "Head")});
    }
    // The three pairs are 0 with 0.5, 0 with 1, and 0.5 with 1. One hand being more than 0.3 apart
    // is enough for a pair.
    for (size_t i = 0; i < s.size(); ++i)
        for (size_t j = i + 1; j < s.size(); ++j)
            EXPECT_GT(std::max(glm::distance(s[i].left, s[j].left), glm::distance(s[i].right, s[j].right)), 0.3f)
                << "poses " << i << " and " << j << " of 0, 0.5, 1";
    // The left edge's pose raises the left hand over the head; the right edge's reaches out to the right.
    EXPECT_GT(s[0].left.y, s[0].head.y);
    EXPECT_GT(s[2].right.x, 0.8f);
}

TEST_F(MannequinTest, EveryKeyPoseIsItsOwnSilhouette) {
    Animator& a = MakeFigure("controllers/player.json");
    const std::vector<float> ratios = {0, 0.25f, 0.5f, 0.75f, 1};
    const char* ends[] = {"Hand.L", "Hand.R", "Foot.L", "Foot.R", "Head"};
    std::vector<std::vector<glm::vec3>> poses;
    for (float r : ratios) {
        a.Play("MusclePose", 0, r);
        auto& p = poses.emplace_back();
        for (const char* e : ends) p.push_back(At(a, e));
    }
    for (size_t i = 0; i < poses.size(); ++i) {
        for (size_t j = i + 1; j < poses.size(); ++j) {
            // The largest distance among the five points. A pair of poses fails only if hands,
            // feet and head all lie within 0.2 of each other, and five poses make ten pairs.
            float apart = 0;
            for (size_t k = 0; k < poses[i].size(); ++k)
                apart = std::max(apart, glm::distance(poses[i][k], poses[j][k]));
            EXPECT_GT(apart, 0.2f) << "poses at " << ratios[i] << " and " << ratios[j] << " look alike";
        }
    }
}

TEST_F(MannequinTest, WalkAtARatioIsThePlayersWholePoseThere) {
    Animator& pose = MakeFigure("controllers/player.json");
    Animator& walk = MakeFigure("controllers/mate.json");
    // Ratios such as 0.1 and 0.4 lie between the quarter keys, so the two clips must agree in the
    // blend between keys as well.
    for (float r : {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f}) {
        pose.Play("MusclePose", 0, r);
        walk.Play("Walk", 0, r);
        for (const char* end : {"Hand.L", "Hand.R", "Head", "Foot.L", "Foot.R"})
            EXPECT_LT(glm::distance(FromHips(pose, end), FromHips(walk, end)), 0.02f) << end << " at " << r;
        EXPECT_NEAR(At(walk, "Hips").y, At(pose, "Hips").y, 0.01f) << "hips at " << r;
    }
}

TEST_F(MannequinTest, FootLayerMovesTheFeetOnly) {
    Animator& a = MakeFigure("controllers/player.json");
    a.Play("MusclePose", 0, 0.5f);
    a.Play("FootFlutter", 1, 0.2f);
    const glm::vec3 foot = At(a, "Foot.L"), hand = At(a, "Hand.L");
    a.SetLayerWeight(1, 1);
    // The step brings in the layer's new weight; at speed 0 no clip moves on, so any change comes
    // from the layer.
    world.Step(0.02f);
    EXPECT_GT(glm::distance(At(a, "Foot.L"), foot), 0.05f);
    EXPECT_LT(glm::distance(At(a, "Hand.L"), hand), 1e-5f);
}

TEST_F(MannequinTest, ControllersPlayTheirStatesOnThisModel) {
    struct Case {
        const char* path;
        const char* base;
    };
    for (auto c : {Case{"controllers/player.json", "MusclePose"}, Case{"controllers/follower.json", "MusclePose"},
                   Case{"controllers/shadow.json", "MusclePose"}, Case{"controllers/silhouette.json", "MusclePose"},
                   Case{"controllers/mate.json", "Walk"}}) {
        auto controller = loader.LoadAsset<AnimatorController>(c.path);
        // Compares pointers: the controller must hold the very model object the loader gives for
        // kModel, not an equal copy.
        EXPECT_EQ(controller->model, Model()) << c.path;
        EXPECT_GE(controller->FindState(0, c.base), 0) << c.path;
        ASSERT_GE(controller->layers.size(), 2u) << c.path;
        EXPECT_EQ(controller->layers[1].mask.size(), 4u) << c.path << ": the foot layer drives the lower legs and feet";
    }
    auto player = loader.LoadAsset<AnimatorController>("controllers/player.json");
    for (const char* p : {"run", "runMultiplier", "dance", "randomizer"})
        EXPECT_GE(player->FindParameter(Animator::StringToHash(p)), 0) << p;
}

TEST_F(MannequinTest, RagdollBodiesAndJointsNameTheModelsBones) {
    // Read as plain JSON and not through the loader, so the bone and body names are checked as
    // written.
    std::ifstream in(std::string(POSEWAY_TEST_CONTENT_DIR) + "/models/mannequin.ragdoll.json");
    ASSERT_TRUE(in);
    auto ragdoll = nlohmann::json::parse(in);
    auto model = Model();
    EXPECT_EQ(ragdoll["model"], kModel);
    std::set<std::string> bodies;
    for (auto& b : ragdoll["bodies"]) {
        EXPECT_GE(model->FindNode(b["bone"].get<std::string>()), 0) << b["bone"];
        EXPECT_GT(b["mass"].get<float>(), 0);
        bodies.insert(b["name"]);
    }
    EXPECT_GE(bodies.size(), 11u);
    // The hips are the root, which no joint names as its child, so they are put in by hand.
    std::set<std::string> jointed = {"Hips"};
    for (auto& j : ragdoll["joints"]) {
        EXPECT_TRUE(bodies.count(j["parent"])) << j["parent"];
        EXPECT_TRUE(bodies.count(j["child"])) << j["child"];
        // insert reports false for a name already there, so a body that is the child of two joints
        // fails, and so do hips hung from another body.
        EXPECT_TRUE(jointed.insert(j["child"].get<std::string>()).second) << j["child"] << " has one parent joint";
    }
    EXPECT_EQ(jointed, bodies) << "every body hangs from the hips through joints";
}

}  // namespace

namespace {

// How far each joint's child body is turned from its parent body, joint by joint.
std::vector<glm::quat> JointTurns(const Ragdoll& ragdoll) {
    std::vector<glm::quat> turns;
    for (const auto& joint : ragdoll.ragdoll->joints) {
        const Node& parent = ragdoll.GetBody(joint.parent)->GetNode();
        const Node& child = ragdoll.GetBody(joint.child)->GetNode();
        // The child's rotation seen from the parent, so turning the whole figure changes nothing.
        // Results are in the order of the joints list, which lets two calls be compared index by
        // index.
        turns.push_back(glm::inverse(parent.GetRotation()) * child.GetRotation());
    }
    return turns;
}

}  // namespace

TEST_F(MannequinTest, GoingLimpFromAnyPoseKeepsEveryJointInTheFirstFrameThenRestsInOnePiece) {
    for (float r : {0.0f, 0.125f, 0.25f, 0.5f, 0.75f, 0.875f, 1.0f}) {
        // A world for each pose, in place of the fixture's, so that bodies from an earlier fall
        // aren't lying about.
        World limp;
        Node& ground = limp.CreateNode("Ground");
        // The box is 1 high and centred at -0.5, so its top is at y = 0.
        ground.SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {20, 1, 20};
        Node& figure = limp.CreateNode("Figure");
        InstantiateModel(limp, *Model(), &figure);
        auto& animator = figure.AddComponent<Animator>();
        animator.controller = loader.LoadAsset<AnimatorController>("controllers/player.json");
        animator.SetSpeed(0);
        limp.BeginBatch();
        auto& ragdoll = figure.AddComponent<Ragdoll>();
        ragdoll.ragdoll = loader.LoadAsset<RagdollDesc>("models/mannequin.ragdoll.json");
        ragdoll.driver = Ref<Component>(animator);
        limp.EndBatch();
        animator.Play("MusclePose", 0, r);
        // Three steps under the animator let the bodies take the pose before the joints are
        // measured.
        for (int i = 0; i < 3; ++i) limp.Step(1 / 60.0f);
        auto held = JointTurns(ragdoll);

        // The animator is the ragdoll's driver; turning it off is what makes the ragdoll simulate,
        // as the assert below confirms.
        animator.SetEnabled(false);
        limp.Step(1 / 60.0f);
        ASSERT_TRUE(ragdoll.IsSimulated());
        auto fell = JointTurns(ragdoll);
        for (size_t j = 0; j < held.size(); ++j) {
            // The turn that leads from the held joint to the fallen one, as an angle: a joint that
            // kept its turn gives 0. Four degrees in a step of 1/60 s is 240 degrees a second.
            float moved = glm::degrees(glm::angle(glm::inverse(held[j]) * fell[j]));
            const auto& joint = ragdoll.ragdoll->joints[j];
            EXPECT_LT(moved, 4.0f) << joint.parent << " to " << joint.child << " at " << r;
        }
        // And from any pose it comes to rest on the ground in one piece.
        for (int i = 0; i < 300; ++i) limp.Step(1 / 60.0f);
        glm::vec3 hips = figure.FindDescendant("Hips")->GetPosition();
        for (const auto& body : ragdoll.GetBodies()) {
            EXPECT_LT(glm::length(body->GetVelocity()), 0.3f) << body->GetNode().GetName() << " at " << r;
            EXPECT_LT(glm::distance(body->GetNode().GetPosition(), hips), 1.2f)
                << body->GetNode().GetName() << " at " << r;
            // The ground's top is at 0, so a body's origin may lie less than 0.05 below it.
            EXPECT_GT(body->GetNode().GetPosition().y, -0.05f) << body->GetNode().GetName() << " at " << r;
        }
    }
}

namespace {

// The validator is an npm package (npm ci --prefix tools/gltf-validate):
// without it the check is skipped, not failed; with it any error fails.
class GltfValidatorTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GltfValidatorTest, FindsNoErrorInTheWrittenModel) {
    const std::filesystem::path tool = std::filesystem::path(POSEWAY_SOURCE_DIR) / "tools/gltf-validate";
    if (!std::filesystem::exists(tool / "node_modules/gltf-validator"))
        GTEST_SKIP() << "the glTF validator is not installed: npm ci --prefix " << tool.string();
    const auto model = std::filesystem::path(POSEWAY_TEST_CONTENT_DIR) / "models" / GetParam();
    // Single quotes keep paths with spaces whole, and 2>&1 puts the tool's error output into the
    // text shown on failure.
    const std::string cmd = "node '" + (tool / "validate.js").string() + "' '" + model.string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // pclose gives a wait status, not an exit code; the W macros take it apart, and a shell ended
    // by a signal fails the assert.
    const int raw = pclose(p);
    ASSERT_TRUE(WIFEXITED(raw)) << out;
    // 127 is the shell's code for a command it can't find.
    if (WEXITSTATUS(raw) == 127) GTEST_SKIP() << "node is not installed";
    EXPECT_EQ(WEXITSTATUS(raw), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Models, GltfValidatorTest, ::testing::Values("mannequin.gltf", "figure.gltf"),
                         [](const auto& info) { return std::filesystem::path(info.param).stem().string(); });

}  // namespace
