#pragma once
// Live components of one type in the order they came, so that a system walks a
// list each frame rather than the scene tree. The components add and remove
// themselves (from OnEnable or Awake, say); Fill takes in those that came first.
#include "engine/scene/World.h"

#include <algorithm>
#include <vector>

namespace engine {

template <class T>
class ComponentList {
public:
    const std::vector<T*>& Get() const { return _items; }
    void Add(T& c) {
        if (std::find(_items.begin(), _items.end(), &c) == _items.end()) _items.push_back(&c);
    }
    void Remove(T& c) {
        if (auto it = std::find(_items.begin(), _items.end(), &c); it != _items.end()) _items.erase(it);
    }
    void Set(T& c, bool on) { on ? Add(c) : Remove(c); }
    // Adds those in the active part of the scene that `keep` takes, depth first.
    template <class Keep>
    void Fill(World& world, Keep keep) {
        for (T* c : world.FindComponents<T>(false))
            if (keep(*c)) Add(*c);
    }

private:
    std::vector<T*> _items;
};

}  // namespace engine
