/*
 * Turns the world's frame loop into streams. The first EveryUpdate call attaches one UpdateStream
 * module, and later calls share its subject. Timer builds on that stream, and each subscription to
 * it keeps its own deadline.
 */
#include "engine/scene/SceneStreams.h"

#include "engine/rx/Subject.h"

namespace engine {
namespace {

// One subject per world, ticked by one Update hook, so that subscribing and
// disposing during a tick follow the subject's rules.
class UpdateStream final : public WorldModule {
public:
    explicit UpdateStream(World& world) {
        _hook = world.AddHook(
            FrameHook::Update, [this] { _tick.OnNext({}); }, kEveryUpdateHookOrder);
    }

    rx::Observable<rx::Unit> AsObservable() const { return _tick.AsObservable(); }

private:
    rx::Subject<rx::Unit> _tick;
    // Declared after the subject, so it is destroyed first and the hook never outlives what its
    // callback uses.
    rx::Subscription _hook;
};

}  // namespace

rx::Observable<rx::Unit> EveryUpdate(World& world) { return world.AttachModule<UpdateStream>().AsObservable(); }

rx::Observable<rx::Unit> Timer(World& world, double seconds) {
    World* w = &world;
    return rx::Observable<rx::Unit>([w, seconds](rx::Observer<rx::Unit> o) {
        const double due = w->GetTime().GetTime() + seconds;
        const int64_t frame = w->GetFrameCount();
        auto tick = std::make_shared<rx::Subscription>();
        *tick = EveryUpdate(*w).Subscribe([w, due, frame, o, tick](const rx::Unit&) {
            // Both tests must pass: with zero seconds, a subscription made in frame 10 still waits
            // for frame 11.
            if (w->GetFrameCount() <= frame || w->GetTime().GetTime() + 1e-5 < due) return;
            tick->Dispose();
            o.OnNext({});
            o.OnCompleted();
        });
        return rx::Subscription([tick] { tick->Dispose(); });
    });
}

}  // namespace engine
