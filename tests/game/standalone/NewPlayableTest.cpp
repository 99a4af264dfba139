/*
 * Tests a timeline clip that sets an actor's x between two nodes according to the clip's progress
 * and leaves y and z alone. The asset turns its exposed names into nodes through a resolver and
 * creates a playable, whose behaviour then moves the actor when a frame is prepared. Most tests
 * prepare single frames by hand; the last one loads a scene from JSON and lets a director play the
 * shipped timeline as the world steps.
 */
#include "game/standalone/NewPlayableAsset.h"
#include "game/standalone/NewPlayableAsset1.h"
#include "game/standalone/NewPlayableBehaviour.h"
#include "game/standalone/StandaloneContent.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/scene/World.h"
#include "engine/timeline/Timeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace engine;
using namespace poseway;

namespace {

// Resolves names from a plain map. An unknown name gives null, and find is used because operator[]
// would insert an entry and cannot be called in a const method.
class MapResolver : public IExposedResolver {
public:
    std::map<std::string, Node*> nodes;
    Node* ResolveBinding(const std::string& name) const override {
        auto it = nodes.find(name);
        return it == nodes.end() ? nullptr : it->second;
    }
};

class NewPlayableTest : public ::testing::Test {
protected:
    void SetUp() override {
        actor = &world.CreateNode("Actor");
        left = &world.CreateNode("Left");
        right = &world.CreateNode("Right");
        // The y and z differ from those the tests give the edge nodes, so a behaviour that copied
        // them would be noticed.
        actor->SetPosition({9, 1.5f, 7});
        resolver.nodes = {{"a", actor}, {"l", left}, {"r", right}};
        asset.actor = {"a"};
        asset.left = {"l"};
        asset.right = {"r"};
    }
    // Prepares one frame of a fresh clip instance at `time` of `duration`.
    void Prepare(Playable& playable, double time, double duration) {
        // Time and duration must be set before PrepareFrame, since the actor's place depends on
        // their ratio: 1 of 2 is half-way.
        playable.SetTime(time);
        playable.SetDuration(duration);
        playable.GetBehaviour()->PrepareFrame(playable, FrameData{});
    }

    World world;
    // The world owns the nodes; these pointers are filled in by SetUp for each test.
    Node *actor, *left, *right;
    MapResolver resolver;
    NewPlayableAsset asset;
};

// lx and rx are the edges' x, and x is where the actor should end up. For 3 to -1 at 0.5 of 2,
// progress is 0.25 and x is 3 - 4 * 0.25 = 2.
struct SlideCase {
    float lx, rx;
    double time, duration;
    float x;
};

TEST_F(NewPlayableTest, ActorSlidesFromLeftXToRightXAndHoldsAtTheEnd) {
    for (auto& c : {SlideCase{-2, 2, 0, 2, -2},    // start: at the left node
                    SlideCase{-2, 2, 1, 2, 0},     // half-way: the midpoint
                    SlideCase{-2, 2, 2, 2, 2},     // end: at the right node
                    SlideCase{-2, 2, 3.5, 2, 2},   // held past the end: stays right
                    SlideCase{3, -1, 0.5, 2, 2},   // left to the right of right: slides leftwards
                    SlideCase{-2, 2, 0, 0, 2}}) {  // no length: finished at once, at the right node
        SCOPED_TRACE(testing::Message() << c.lx << " -> " << c.rx << " at " << c.time);
        left->SetPosition({c.lx, 5, 5});
        right->SetPosition({c.rx, -5, -5});
        Playable playable = asset.CreatePlayable(resolver);
        ASSERT_NE(playable.GetBehaviour<NewPlayableBehaviour>(), nullptr);
        Prepare(playable, c.time, c.duration);
        EXPECT_FLOAT_EQ(actor->GetPosition().x, c.x);
        EXPECT_FLOAT_EQ(actor->GetPosition().y, 1.5f) << "only x is driven";
        EXPECT_FLOAT_EQ(actor->GetPosition().z, 7.0f) << "only x is driven";
    }
}

TEST_F(NewPlayableTest, LimitsThatMoveDuringTheClipAreFollowed) {
    left->SetPosition({0, 0, 0});
    right->SetPosition({4, 0, 0});
    Playable playable = asset.CreatePlayable(resolver);
    Prepare(playable, 1, 2);
    EXPECT_FLOAT_EQ(actor->GetPosition().x, 2);
    // Only the edge moves; the playable and its time stay the same. The midpoint goes from 2 to 5,
    // which shows that the edges are read at each prepared frame and not fixed when the playable
    // is created.
    right->SetPosition({10, 0, 0});
    Prepare(playable, 1, 2);
    EXPECT_FLOAT_EQ(actor->GetPosition().x, 5);
}

TEST_F(NewPlayableTest, SetTargetAimsABehaviourAndTheEmptyClipHasNone) {
    left->SetPosition({1, 0, 0});
    right->SetPosition({3, 0, 0});
    Playable playable(std::make_unique<NewPlayableBehaviour>());
    // The nodes are given directly here, with no asset or resolver involved: half-way from 1 to 3
    // is 2.
    playable.GetBehaviour<NewPlayableBehaviour>()->SetTarget(actor, left, right);
    Prepare(playable, 1, 2);
    EXPECT_FLOAT_EQ(actor->GetPosition().x, 2);

    EXPECT_EQ(NewPlayableAsset1().CreatePlayable(resolver).GetBehaviour(), nullptr);
}

// The example timeline, played by a director from a scene file.
TEST_F(NewPlayableTest, ExampleTimelineSlidesTheBoundActorThereAndBack) {
    // The process id keeps test processes running at the same time out of each other's directory.
    auto root = std::filesystem::temp_directory_path() / ("poseway-standalone-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "timelines");
    std::filesystem::copy_file(std::string(POSEWAY_SOURCE_DIR) + "/content/timelines/slide.json",
                               root / "timelines/slide.json", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(root / "scene.json") << R"({"children": [
        {"id": "runner", "position": [0, 1, 3]},
        {"id": "leftEdge", "position": [-2, 0, 0]},
        {"id": "rightEdge", "position": [2, 0, 0]},
        {"name": "Slide", "components": [{"type": "PlayableDirector", "timeline": "timelines/slide.json",
          "bindings": {"actor": "@runner", "left": "@leftEdge", "right": "@rightEdge"}}]}]})";
    ContentRegistry registry;
    // Types are registered before the load, because the scene names its component by a type
    // string.
    RegisterTimelineContent(registry);
    RegisterStandaloneContent(registry);
    ContentLoader loader(registry, root.string());
    World scene;
    Node& top = Instantiate(scene, *loader.LoadTemplate("scene.json"));
    Node& runner = top.GetChild(0);

    // Out over [0, 2], held during the marker [2, 3], back over [3, 5].
    std::vector<float> expected = {-2, -1, 0, 1, 2, 2, 2, 1, 0, -1, -2, -2};
    std::vector<float> seen;
    for (size_t i = 0; i < expected.size(); ++i) {
        // The first sample is taken before any step, so sample i falls at i * 0.5 seconds: sample
        // 4 is at 2 s on the right edge, samples 4 to 6 span the hold, and sample 10 is at 5 s,
        // back on the left.
        if (i > 0) scene.Step(0.5f);
        seen.push_back(runner.GetPosition().x);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_FLOAT_EQ(runner.GetPosition().y, 1);
    std::filesystem::remove_all(root);
}

}  // namespace
