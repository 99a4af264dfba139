#pragma once
// The game's screen overlay loaded from content/ui/overlay.json into a world
// with the UI and tweens, wired as the composition root wires it, with a
// cycle director and a level service that the test drives by hand.
#include "game/directors/InputDirector.h"
#include "game/directors/dev/DevDirectors.h"
#include "game/directors/dev/DevPanel.h"
#include "game/gamestatepanels/GameStatePanelPresenter.h"
#include "game/gamestatepanels/ScreensContent.h"
#include "game/inputpanels/FullScreenButtons.h"
#include "game/inputpanels/TouchPanel.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/di/Container.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace screenstest {

using namespace poseway;

// Publishes what it is asked to, like the real director, without the wait
// before Result; Publish sends any message, Result included.
class FakeGameStateDirector final : public IGameStateDirector {
public:
    engine::rx::Observable<CycleMessagePtr> OnChangeCycle() const override { return _cycle.AsObservable(); }
    // The flag marks a retry: false here and in NextStage, true in RetryStage.
    void Ready() override { Publish(ReadyMessage::Create(false)); }
    // The counters rise only when the interface methods are called. A test that sends the same
    // message through Publish leaves them alone, so they show what the panels asked for.
    void StartRun() override {
        ++startRunCalls;
        Publish(std::make_shared<PlayMessage>());
    }
    void NextStage() override {
        ++nextStageCalls;
        Publish(ReadyMessage::Create(false));
    }
    void FailStage(std::shared_ptr<FailMessage> failMessage) override {
        ++failStageCalls;
        Publish(std::move(failMessage));
    }
    void FinishStage(std::shared_ptr<FinishMessage> finishMessage) override { Publish(std::move(finishMessage)); }
    void RetryStage() override {
        ++retryStageCalls;
        Publish(ReadyMessage::Create(true));
    }

    // The type is recorded before delivery, so if a subscriber publishes in turn, `published`
    // still lists the messages in the order they were sent. The message must not be null, since
    // its type is read first.
    void Publish(CycleMessagePtr message) {
        published.push_back(message->Type());
        _cycle.OnNext(message);
    }
    // Builds a default message of the given type. Null sends nothing and records nothing.
    void Publish(CycleMessageType type) {
        switch (type) {
            case CycleMessageType::Ready: Publish(ReadyMessage::Create(false)); break;
            case CycleMessageType::Run: Publish(std::make_shared<PlayMessage>()); break;
            case CycleMessageType::Finish: Publish(std::make_shared<FinishMessage>()); break;
            case CycleMessageType::Result: Publish(ResultMessage::Create()); break;
            case CycleMessageType::Fail: Publish(std::make_shared<FailMessage>()); break;
            case CycleMessageType::Null: break;
        }
    }

    int startRunCalls = 0, nextStageCalls = 0, failStageCalls = 0, retryStageCalls = 0;
    std::vector<CycleMessageType> published;

private:
    engine::rx::Subject<CycleMessagePtr> _cycle;
};

// Says either kind of build, but relays camera changes in both, so that a
// release panel that wired its buttons would show it.
class FakeDevDirector final : public IDevDirector {
public:
    bool development = true;
    bool IsDevelopmentBuild() const override { return development; }
    // Both methods expose the same subject, so whatever a button pushes into CameraChange comes
    // out of OnCameraChange.
    engine::rx::IObserver<engine::rx::Unit>& CameraChange() override { return _changes; }
    engine::rx::Observable<engine::rx::Unit> OnCameraChange() override { return _changes.AsObservable(); }

private:
    engine::rx::Subject<engine::rx::Unit> _changes;
};

// Announces every level it is told to, also one equal to the last.
class FakeLevelService final : public ILevelService {
public:
    engine::rx::Observable<LevelCreatedInfo> OnLevelCreated() const override { return _created.AsObservable(); }
    // Stays at 0 whatever level is announced; the announced index travels inside LevelCreatedInfo
    // alone.
    const engine::rx::ReadOnlyReactiveProperty<int>& LevelIndex() const override { return _index; }
    void CompleteCreateLevel(const LevelCreatedInfo& info) override { _created.OnNext(info); }
    engine::CancellationToken CancellationToken() const override { return _cancel.Token(); }
    const engine::rx::ReadOnlyReactiveProperty<bool>& IsScroll() const override { return _scroll; }

    // A record with no start node and empty remaining fields, enough for screens that need just
    // the index. Code that follows PlayerStartTransform would meet a null.
    void Announce(int levelIndex) { CompleteCreateLevel(LevelCreatedInfo(levelIndex, nullptr, {}, {}, {})); }

private:
    engine::rx::Subject<LevelCreatedInfo> _created;
    engine::rx::ReactiveProperty<int> _index{0};
    engine::rx::ReactiveProperty<bool> _scroll{false};
    engine::CancellationSource _cancel;
};

// The composition root's registrations of the screens, in the game's order.
inline void RegisterScreens(engine::di::ContainerBuilder& builder) {
    using engine::di::Container;
    builder.RegisterEntryPoint<GameStatePanelPresenter, IGameStateDirector, ILevelService, ReadyPanel, RunPanel,
                               FinishPanel, ResultPanel, FailPanel>();
    builder.RegisterComponentInHierarchy<ReadyPanel>();
    builder.RegisterComponentInHierarchy<RunPanel>();
    builder.RegisterComponentInHierarchy<FinishPanel>();
    builder.RegisterComponentInHierarchy<ResultPanel>();
    builder.RegisterComponentInHierarchy<FailPanel>();
    builder.RegisterComponentInHierarchy<DevPanel>(
        [](DevPanel& c, Container& r) { c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<IDevDirector>()); });
    builder.RegisterComponentInHierarchy<FullScreenButtons>([](FullScreenButtons& c, Container& r) {
        c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<ILevelService>());
    });
    builder.RegisterComponentInHierarchy<TouchPanel>(
        [](TouchPanel& c, Container& r) { c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<IInputDirector>()); });
}

// An absolute path from the build's definition, so the tests do not depend on the working
// directory.
inline std::string ContentRoot() { return std::string(POSEWAY_SOURCE_DIR) + "/content"; }

struct ScreensTestWorld {
    // Members are destroyed in reverse order: the subscription goes first, then the container,
    // then the fakes, and the world last. Keep the fakes and the world above the container, which
    // refers to them.
    engine::World world;
    engine::ContentRegistry registry;
    FakeGameStateDirector director;
    FakeLevelService levels;
    InputDirector input;
    FakeDevDirector dev;
    // Owned by the world; this is just a pointer to the template's root.
    engine::Node* overlay = nullptr;
    std::unique_ptr<engine::di::Container> container;
    // Grows from construction on. Drag does not clear it, so a test with several drags clears it
    // in between.
    std::vector<ScreenDragInfo> samples;
    engine::rx::Subscription sampleSubscription;

    // `development` stands for the build's flag.
    explicit ScreensTestWorld(bool development = true, int width = 1080, int height = 1920) {
        world.AttachModule<engine::Screen>(width, height);
        world.AttachModule<engine::EventSystem>();
        world.AttachModule<engine::Overlay>();
        world.AttachModule<engine::TweenRunner>();
        // The overlay's images name textures, which the render facility loads.
        engine::RegisterRenderContent(registry);
        engine::RegisterUiContent(registry);
        RegisterScreensContent(registry);
        engine::ContentLoader loader(registry, ContentRoot());
        overlay = &engine::Instantiate(world, *loader.LoadTemplate("ui/overlay.json"));

        engine::di::ContainerBuilder builder(world);
        builder.RegisterInstance<IGameStateDirector>(director);
        builder.RegisterInstance<ILevelService>(levels);
        builder.RegisterInstance<IInputDirector>(input);
        dev.development = development;
        builder.RegisterInstance<IDevDirector>(dev);
        RegisterScreens(builder);
        container = builder.Build();
        sampleSubscription = input.OnDragScreen().Subscribe([this](const ScreenDragInfo& s) { samples.push_back(s); });
    }

    engine::EventSystem& Events() { return *world.GetModule<engine::EventSystem>(); }
    engine::Screen& GetScreen() { return *world.GetModule<engine::Screen>(); }

    engine::Node& Find(const std::string& path) {
        engine::Node* n = overlay;
        size_t start = 0;
        while (n && start <= path.size()) {
            size_t slash = path.find('/', start);
            n = n->FindDescendant(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        if (!n) throw std::runtime_error("no node " + path + " in the overlay");
        return *n;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = Find(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }
    bool IsShown(const std::string& path) { return Find(path).IsActiveInHierarchy(); }
    // The centre of a node's rectangle in screen pixels.
    glm::vec2 CentreOf(const std::string& path) { return Get<engine::RectTransform>(path).GetScreenRect().GetCenter(); }

    void Frame(float dt = 1.0f / 60) { world.Step(dt); }
    // Runs frames of `dt` until `seconds` more have passed.
    void Run(float seconds, float dt = 0.05f) {
        // The number of frames is rounded to the nearest whole one: 1 second at 0.05 gives 20
        // frames, and 0.12 seconds gives 2. Use RunUntil to land on an exact time.
        for (int i = 0, n = static_cast<int>(seconds / dt + 0.5f); i < n; ++i) Frame(dt);
    }
    // Runs frames of at most `dt` until the world's clock reads `seconds`.
    void RunUntil(double seconds, float dt = 0.05f) {
        // The last frame is shortened to fit: from 0 to 0.12 the steps are 0.05, 0.05 and 0.02.
        // The small margin keeps float rounding from adding a tiny extra frame, and a time already
        // reached runs none.
        while (world.GetTime().GetTime() + 1e-6 < seconds)
            Frame(static_cast<float>(std::min<double>(dt, seconds - world.GetTime().GetTime())));
    }
    // Press and lift are both queued before the one frame, which handles them together.
    void Click(glm::vec2 at) {
        Events().InjectPointerDown(0, at);
        Events().InjectPointerUp(0, at);
        Frame();
    }
    // Presses at the first point, moves through the others and lifts at the last, one frame each.
    void Drag(const std::vector<glm::vec2>& path) {
        // The path needs at least one point. With n points this runs n + 1 frames, as the lift has
        // a frame of its own at the last point.
        Events().InjectPointerDown(0, path.front());
        Frame();
        for (size_t i = 1; i < path.size(); ++i) {
            Events().InjectPointerMove(0, path[i]);
            Frame();
        }
        Events().InjectPointerUp(0, path.back());
        Frame();
    }
};

}  // namespace screenstest
