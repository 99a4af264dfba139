#pragma once
// A plain list of callbacks of one argument type: add one, invoke all, lower
// `order` first and in the order added among equals. Each addition lasts until
// its subscription ends, which is safe after the list is gone. Listeners added
// during an invocation are called from the next one on; one ended during it is
// not called afterwards.
#include "engine/rx/Subscription.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace engine::rx {

template <class... A>
class CallbackList {
    struct Listener {
        std::function<void(A...)> fn;
        int order = 0;
        bool active = true;
    };
    using Listeners = std::vector<std::shared_ptr<Listener>>;
    // The listeners, and the copy an invocation walks, kept so that a step
    // does not allocate one; a nested invocation makes its own.
    struct State {
        Listeners listeners;
        Listeners snapshot;
        bool invoking = false;
    };

public:
    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    Subscription AddListener(std::function<void(A...)> f, int order = 0) {
        auto listener = std::make_shared<Listener>(Listener{std::move(f), order});
        auto& listeners = _state->listeners;
        auto pos = std::upper_bound(listeners.begin(), listeners.end(), order,
                                    [](int o, const auto& l) { return o < l->order; });
        listeners.insert(pos, listener);
        return Subscription([list = std::weak_ptr<State>(_state), weak = std::weak_ptr<Listener>(listener)] {
            auto l = weak.lock();
            if (!l) return;
            l->active = false;
            if (auto state = list.lock()) std::erase(state->listeners, l);
        });
    }
    void Invoke(A... args) const {
        // Held, so that a listener may end the list itself.
        std::shared_ptr<State> state = _state;
        if (state->invoking) {
            auto snapshot = state->listeners;
            for (auto& l : snapshot)
                if (l->active) l->fn(args...);
            return;
        }
        state->invoking = true;
        state->snapshot.assign(state->listeners.begin(), state->listeners.end());
        struct Done {
            State& s;
            ~Done() {
                s.snapshot.clear();
                s.invoking = false;
            }
        } done{*state};
        for (auto& l : state->snapshot)
            if (l->active) l->fn(args...);
    }
    size_t Count() const { return _state->listeners.size(); }

private:
    // Shared with the subscriptions, which may outlive the list.
    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace engine::rx
