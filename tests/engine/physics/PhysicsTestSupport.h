#pragma once
// Small helpers shared by the physics tests: a world stepped in fixed steps,
// volumes made in one line, and a handler that writes down what it heard.
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"

#include <string>
#include <vector>

namespace physics_test {

using namespace engine;

constexpr float kDt = 0.02f;

inline void RunSteps(World& world, int steps) {
    for (int i = 0; i < steps; ++i) world.Step(kDt);
}

inline void RunSeconds(World& world, float seconds) { RunSteps(world, static_cast<int>(seconds / kDt + 0.5f)); }

// Writes "T<V" when V enters trigger node T and "T>V" when it leaves.
class Recorder : public Component, public ITriggerHandler {
public:
    explicit Recorder(std::vector<std::string>& log) : _log(log) {}
    void OnTriggerEnter(Collider& other) override {
        _log.push_back(GetNode().GetName() + "<" + other.GetNode().GetName());
    }
    void OnTriggerExit(Collider& other) override {
        _log.push_back(GetNode().GetName() + ">" + other.GetNode().GetName());
    }

private:
    std::vector<std::string>& _log;
};

inline Node& Place(World& world, const std::string& name, const glm::vec3& position) {
    Node& n = world.CreateNode(name);
    n.SetPosition(position);
    return n;
}

inline BoxCollider& AddBox(Node& node, const glm::vec3& size, bool trigger = false) {
    auto& c = node.AddComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return c;
}

inline SphereCollider& AddSphere(Node& node, float radius, bool trigger = false) {
    auto& c = node.AddComponent<SphereCollider>();
    c.radius = radius;
    c.isTrigger = trigger;
    return c;
}

// A static ground whose top face is at y = 0.
inline Node& AddGround(World& world) {
    Node& ground = Place(world, "Ground", {0, -0.5f, 0});
    AddBox(ground, {40, 1, 40});
    return ground;
}

}  // namespace physics_test
