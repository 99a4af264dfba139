#pragma once
// Stream operators that need the world: a tick every frame, timers and
// throttling on scaled game time, and streams or subscriptions that end with
// a component or node. Operators without a clock or a scene are in engine/rx.
#include "engine/rx/Observable.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

#include <memory>

namespace engine {

// Update-hook order of the every-frame stream: after Update-phase tasks, before tweens and default hooks.
inline constexpr int kEveryUpdateHookOrder = -200;

// One unit per frame, in the Update hooks. A subscription made during a tick hears the next one.
rx::Observable<rx::Unit> EveryUpdate(World& world);

// One unit once `seconds` of scaled game time have passed (never in the frame of the
// subscription), then completion.
rx::Observable<rx::Unit> Timer(World& world, double seconds);

// Completes the stream when the token fires.
template <class T>
rx::Observable<T> TakeUntilCanceled(rx::Observable<T> source, CancellationToken token) {
    return rx::Observable<T>([source, token](rx::Observer<T> o) {
        if (token.IsCancellationRequested()) {
            o.OnCompleted();
            return rx::Subscription();
        }
        struct State {
            rx::Subscription up;
            int id = -1;
            bool done = false;
        };
        auto st = std::make_shared<State>();
        auto finish = [st, o, token] {
            if (st->done) return;
            st->done = true;
            token.Unregister(st->id);
            st->up.Dispose();
            o.OnCompleted();
        };
        st->up = source.Subscribe(
            [st, o](const T& v) {
                if (!st->done) o.OnNext(v);
            },
            finish);
        if (st->done) {
            st->up.Dispose();
            return rx::Subscription();
        }
        st->id = token.Register(finish);
        return rx::Subscription([st, token] {
            st->done = true;
            token.Unregister(st->id);
            st->up.Dispose();
        });
    });
}

template <class T>
rx::Observable<T> TakeUntilDestroy(rx::Observable<T> source, Component& component) {
    return TakeUntilCanceled(std::move(source), component.GetDestroyToken());
}

template <class T>
rx::Observable<T> TakeUntilDestroy(rx::Observable<T> source, Node& node) {
    return TakeUntilCanceled(std::move(source), node.GetDestroyToken());
}

// Completes when the component is disabled (its node deactivated, or it is destroyed);
// at once if it is not active and enabled now.
template <class T>
rx::Observable<T> TakeUntilDisable(rx::Observable<T> source, Component& component) {
    if (!component.IsActiveAndEnabled()) return rx::Observable<T>::Empty();
    return TakeUntilCanceled(source.TakeUntil(component.OnDisableAsObservable()), component.GetDestroyToken());
}

// Passes a value, then drops every value for `seconds` of scaled game time.
template <class T>
rx::Observable<T> ThrottleFirst(rx::Observable<T> source, World& world, double seconds) {
    const Time* time = &world.GetTime();
    return rx::Observable<T>([source, time, seconds](rx::Observer<T> o) {
        auto open = std::make_shared<double>(-1e300);
        return source.Subscribe(
            [time, seconds, open, o](const T& v) {
                // The clock sums float deltas; a hair short of the gate still opens it.
                if (time->GetTime() + 1e-5 < *open) return;
                *open = time->GetTime() + seconds;
                o.OnNext(v);
            },
            [o] { o.OnCompleted(); });
    });
}

// Ties a subscription to the life of a component or node.
inline void AddTo(rx::Subscription subscription, Component& component) {
    component.GetBag().Add(std::move(subscription));
}
inline void AddTo(rx::Subscription subscription, Node& node) { node.GetBag().Add(std::move(subscription)); }

}  // namespace engine
