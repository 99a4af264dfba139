#pragma once
// Reuse of costly objects: Rent hands out an idle one or makes a new one,
// Return keeps it for the next Rent, Dispose ends the idle ones. For pools of
// scene nodes use NodePool, which hides returned nodes and destroys them.
// Not a memory allocator, and it does not own what is rented out.
#include "engine/core/Log.h"

#include <algorithm>
#include <concepts>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class ObjectPool {
public:
    struct Callbacks {
        std::function<T()> create;
        std::function<void(T&)> onRent, onReturn, onDispose;
        // An idle object that fails this is dropped instead of rented (destroyed behind the pool's back).
        std::function<bool(const T&)> isAlive;
    };

    explicit ObjectPool(Callbacks callbacks) : _callbacks(std::move(callbacks)) {}
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ~ObjectPool() { Dispose(); }

    // The most recently returned idle object, or a new one.
    T Rent() {
        while (!_idle.empty()) {
            T item = std::move(_idle.back());
            _idle.pop_back();
            if (_callbacks.isAlive && !_callbacks.isAlive(item)) continue;
            return Hand(std::move(item));
        }
        ++_created;
        return Hand(_callbacks.create());
    }

    void Return(T item) {
        if constexpr (std::equality_comparable<T>) {
            if (std::find(_idle.begin(), _idle.end(), item) != _idle.end()) {
                Log::Warning("ObjectPool: an object was returned twice");
                return;
            }
        }
        if (_active > 0) --_active;
        if (_callbacks.onReturn) _callbacks.onReturn(item);
        if (_disposed) {
            if (_callbacks.onDispose) _callbacks.onDispose(item);
            return;
        }
        _idle.push_back(std::move(item));
    }

    // Ends the idle objects; from now on a returned object is ended at once.
    void Dispose() {
        _disposed = true;
        auto idle = std::move(_idle);
        _idle.clear();
        if (_callbacks.onDispose)
            for (auto& item : idle) _callbacks.onDispose(item);
    }

    // Objects made by the pool so far.
    int GetCreatedCount() const { return _created; }
    // Rented and not yet returned.
    int GetActiveCount() const { return _active; }
    // Idle, waiting for a Rent.
    int GetInactiveCount() const { return static_cast<int>(_idle.size()); }

private:
    T Hand(T item) {
        ++_active;
        if (_callbacks.onRent) _callbacks.onRent(item);
        return item;
    }

    Callbacks _callbacks;
    std::vector<T> _idle;
    int _created = 0;
    int _active = 0;
    bool _disposed = false;
};

}  // namespace engine
