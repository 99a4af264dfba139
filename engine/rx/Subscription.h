#pragma once
// A subscription ends when it is disposed or destroyed; a bag ends many at once.
#include <functional>
#include <vector>

namespace engine::rx {

struct Unit {
    bool operator==(const Unit&) const = default;
};

class SubscriptionBag;

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> dispose) : _dispose(std::move(dispose)) {}
    Subscription(Subscription&& o) noexcept : _dispose(std::move(o._dispose)) { o._dispose = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Dispose();
            _dispose = std::move(o._dispose);
            o._dispose = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Dispose(); }

    void Dispose() {
        if (auto d = std::move(_dispose)) {
            _dispose = nullptr;
            d();
        }
    }
    bool IsDisposed() const { return !_dispose; }
    // Hands the subscription to a bag that ends it with its owner.
    void AddTo(SubscriptionBag& bag);

private:
    std::function<void()> _dispose;
};

class SubscriptionBag {
public:
    SubscriptionBag() = default;
    SubscriptionBag(const SubscriptionBag&) = delete;
    SubscriptionBag& operator=(const SubscriptionBag&) = delete;
    ~SubscriptionBag() { Dispose(); }

    void Add(Subscription s) {
        if (_disposed) {
            s.Dispose();
            return;
        }
        _items.push_back(std::move(s));
    }
    // Ends every subscription; later additions end at once.
    void Dispose() {
        _disposed = true;
        Clear();
    }
    // Ends every subscription and stays usable.
    void Clear() {
        auto items = std::move(_items);
        _items.clear();
        for (auto& s : items) s.Dispose();
    }
    bool IsDisposed() const { return _disposed; }
    size_t Count() const { return _items.size(); }

private:
    std::vector<Subscription> _items;
    bool _disposed = false;
};

inline void Subscription::AddTo(SubscriptionBag& bag) { bag.Add(std::move(*this)); }

}  // namespace engine::rx
