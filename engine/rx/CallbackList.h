#pragma once
// A plain list of callbacks of one argument type: add, remove all, invoke all.
// Listeners added during an invocation are called from the next one on.
#include <functional>
#include <vector>

namespace engine::rx {

template <class... A>
class CallbackList {
public:
    void AddListener(std::function<void(A...)> f) { _listeners.push_back(std::move(f)); }
    void RemoveAllListeners() { _listeners.clear(); }
    void Invoke(A... args) const {
        auto snapshot = _listeners;
        for (auto& f : snapshot) f(args...);
    }
    size_t Count() const { return _listeners.size(); }

private:
    std::vector<std::function<void(A...)>> _listeners;
};

}  // namespace engine::rx
