/*
 * Gives the crowd's tests a fixture that writes a fresh content folder, loads templates from it
 * and steps a world by fixed frames. SetUp keeps a set order: files first, then the game's and the
 * crowd's component types, then the test's own Animator, and the loader last. A test loads a
 * template by path, hands it to a pool or a view, and advances time with Run or RunSeconds.
 * TearDown releases the loader before it deletes the folder.
 */
#pragma once
// A small world for the crowd's tests: the crowd's templates written as
// content files into a scratch folder, a controller with the states the
// crowd plays (no clips to sample, only times), and stand-ins for a body
// panel. Followers, mates and the shadow meet volumes through real physics.
#include "game/GameContent.h"
#include "game/actors/CrowdContent.h"
#include "game/levels/LevelHorizontalInfo.h"
#include "game/levels/bodypanels/IPoseJudge.h"

#include "engine/animation/Animation.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Render.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace crowd_test {

using namespace poseway;

constexpr float kDt = 0.02f;  // one fixed physics step per frame

// Layer 0 holds "MusclePose" and "Walk", layer 1 the foot; every clip lasts one second.
inline std::shared_ptr<const engine::AnimatorController> TestController() {
    // Built once, on the first call, and shared from then on. The clip is static too, because the
    // states keep its address and the controller outlives the lambda.
    static const auto controller = [] {
        static engine::AnimationClip clip{"Clip", 1.0f, {}};
        auto c = std::make_shared<engine::AnimatorController>();
        c->path = "test.controller.json";
        engine::AnimatorLayer base;
        base.name = "Base";
        base.states = {{"MusclePose", "Clip", &clip, 1, false, -1}, {"Walk", "Clip", &clip, 1, true, -1}};
        engine::AnimatorLayer foot;
        foot.name = "Foot";
        // The foot starts at weight 0, so a test that reads a higher weight on layer 1 knows that
        // something raised it.
        foot.weight = 0;
        foot.states = {{"FootFlutter", "Clip", &clip, 1, true, -1}};
        c->layers = {base, foot};
        return c;
    }();
    return controller;
}

// The content's Animator, with the test controller already set.
class TestAnimator : public engine::Animator {
public:
    // Setting the controller here lets the templates name the type Animator without giving a
    // controller.
    TestAnimator() { controller = TestController(); }
};

// A body panel whose hole is at `holeX`, within `thresholdX`.
class TestJudge : public engine::Component, public IPoseJudge {
public:
    float holeX = 0;
    float thresholdX = 0.4f;
    int panelIndex = 0;
    // Only x counts, and the bound itself is outside. With the default 0.4 a runner at x = 1 fits
    // a hole at 1.1 (0.1 away) but not one at -1 (2 away).
    bool IsInCorrectPosition(const glm::vec3& p) const override { return std::abs(p.x - holeX) < thresholdX; }
    int PanelIndex() const override { return panelIndex; }
    glm::vec3 HolePosition() const override { return {holeX, 0, GetNode().GetPosition().z}; }
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is written out
    // before the loader asks for it.
    std::ofstream(path) << text;
}

// The crowd's templates, as the game's content would lay them out.
class CrowdContentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time in separate folders. The
        // name of a parametrised test contains a slash, so its folder lies one level deeper.
        _root =
            std::filesystem::temp_directory_path() / ("poseway-crowd-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_root / "shaders");
        for (const char* f : {"unlit.vert", "unlit.frag"})
            std::filesystem::copy_file(std::filesystem::path(POSEWAY_SOURCE_DIR) / "content/shaders" / f,
                                       _root / "shaders" / f, std::filesystem::copy_options::overwrite_existing);
        WriteFile(_root / "indicator.json",
                  R"({"shader": "unlit", "properties": {"_Color": [0.2, 0.9, 0.4, 0.8]}, "blend": "alpha"})");
        WriteFile(_root / "body.json", R"({"shader": "unlit", "properties": {"_Color": [1, 1, 1, 1]}})");
        WriteFile(_root / "face.json", R"({"shader": "unlit", "properties": {"_Color": [1, 0.8, 0.6, 1]}})");
        WriteFile(_root / "shadow.json",
                  R"({"shader": "unlit", "properties": {"_Color": [0.1, 0.1, 0.2, 0.45]}, "blend": "alpha"})");
        // The one body weighs 2, which the fail test relies on when it turns an impulse into a
        // velocity. Its bone Hips is the child of that name in doppel_model.json.
        WriteFile(
            _root / "doppel.ragdoll.json",
            R"({"bodies": [{"name": "Hips", "bone": "Hips", "shape": "sphere", "radius": 0.2, "mass": 2}], "joints": []})");
        // Centre 0.9 and height 1.8 put the foot of the box at the node's origin, and a depth of
        // 0.6 leaves a gap between followers standing one unit apart.
        WriteFile(_root / "doppel.json", R"({"name": "Doppel", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 1.8, 0.6], "center": [0, 0.9, 0]},
            {"type": "DoppelPrefab", "models": ["doppel_model.json"]}]})");
        WriteFile(_root / "doppel_model.json", R"({"id": "m", "name": "DoppelModel", "components": [
            {"type": "Animator"},
            {"type": "Ragdoll", "ragdoll": "doppel.ragdoll.json", "driver": "@m"},
            {"type": "DoppelModel", "bodyAnimator": "@m"}],
          "children": [{"name": "Hips", "position": [0, 1, 0]}]})");
        // The volume sits on a child of its own and is one unit wide, so scaling that child's x by
        // 4 makes it as wide as the course without stretching the model.
        WriteFile(_root / "mate.json", R"({"id": "root", "name": "Mate", "components": [
            {"type": "MatePrefab", "models": ["mate_model.json"], "indicator": "@ind", "mateCollision": "@col"}],
          "children": [
            {"id": "col", "name": "Collision", "components": [
              {"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 0.5], "center": [0, 1, 0]},
              {"type": "MateCollision", "matePrefab": "@root", "mateIndicator": "@ind"}]},
            {"id": "ind", "name": "Indicator", "position": [0, 2.5, 0], "components": [
              {"type": "MeshRenderer", "material": "indicator.json"},
              {"type": "MateIndicator"}]}]})");
        WriteFile(_root / "mate_model.json", R"({"id": "m", "name": "MateModel", "components": [
            {"type": "Animator"}, {"type": "MateModel", "bodyAnimator": "@m"}]})");
        WriteFile(_root / "shadow_figure.json", R"({"name": "Shadow", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 1.8, 0.6], "center": [0, 0.9, 0]},
            {"type": "ShadowPrefab", "models": ["shadow_model.json"]}]})");
        WriteFile(_root / "shadow_model.json", R"({"id": "m", "name": "ShadowModel", "components": [
            {"type": "Animator"},
            {"type": "MeshRenderer", "materials": ["body.json", "face.json"]},
            {"type": "ShadowModel", "bodyAnimator": "@m"}],
          "children": [{"name": "Cap", "components": [{"type": "MeshRenderer", "material": "body.json"}]}]})");

        RegisterGameContent(_registry);
        RegisterCrowdContent(_registry);
        // Comes after the game's registrations so that Animator in the templates above means
        // TestAnimator.
        _registry.Component<TestAnimator>("Animator");
        _loader = std::make_unique<engine::ContentLoader>(_registry, _root.string());
    }
    void TearDown() override {
        _loader.reset();
        std::filesystem::remove_all(_root);
    }

    // Templates are read on first load, so a test may add its own files.
    const std::filesystem::path& ContentRoot() const { return _root; }
    std::shared_ptr<const engine::Template> Load(const std::string& path) { return _loader->LoadTemplate(path); }
    template <class A>
    std::shared_ptr<const A> LoadAsset(const std::string& path) {
        return _loader->LoadAsset<A>(path);
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    // Rounds to the nearest frame, so a division that lands just off a whole number loses no step:
    // 1.9 s is 95 frames and 0.52 s is 26.
    void RunSeconds(double seconds) { Run(static_cast<int>(std::lround(seconds / kDt))); }

    // A course 4 units wide.
    LevelHorizontalInfo horizontal{{-2, 0, 0}, {2, 0, 0}};
    engine::World world;

private:
    std::filesystem::path _root;
    engine::ContentRegistry _registry;
    std::unique_ptr<engine::ContentLoader> _loader;
};

}  // namespace crowd_test
