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

public:
    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    Subscription AddListener(std::function<void(A...)> f, int order = 0) {
        auto listener = std::make_shared<Listener>(Listener{std::move(f), order});
        auto pos = std::upper_bound(_listeners->begin(), _listeners->end(), order,
                                    [](int o, const auto& l) { return o < l->order; });
        _listeners->insert(pos, listener);
        return Subscription([list = std::weak_ptr<Listeners>(_listeners), weak = std::weak_ptr<Listener>(listener)] {
            auto l = weak.lock();
            if (!l) return;
            l->active = false;
            if (auto listeners = list.lock()) std::erase(*listeners, l);
        });
    }
    void Invoke(A... args) const {
        auto snapshot = *_listeners;
        for (auto& l : snapshot)
            if (l->active) l->fn(args...);
    }
    size_t Count() const { return _listeners->size(); }

private:
    // Shared with the subscriptions, which may outlive the list.
    std::shared_ptr<Listeners> _listeners = std::make_shared<Listeners>();
};

}  // namespace engine::rx
