/*
 * Builds a world with a screen, an event system, an overlay and one canvas, so that a test can add
 * rectangles and click on them. The constructor attaches the modules before it creates the canvas,
 * and the getters then look them up in the world on each call.
 */
#pragma once
// A world with the overlay installed and helpers to build a small UI in code.
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

#include <string>

namespace uitest {

struct UiTestWorld {
    engine::World world;
    // Points at a node created in the world, so it is valid only as long as that node exists.
    engine::Node* canvasNode = nullptr;

    explicit UiTestWorld(int width = 1080, int height = 1920) {
        world.AttachModule<engine::Screen>(width, height);
        world.AttachModule<engine::EventSystem>();
        world.AttachModule<engine::Overlay>();
        canvasNode = &world.CreateNode("Canvas");
        canvasNode->AddComponent<engine::Canvas>();
    }

    engine::Screen& GetScreen() { return *world.GetModule<engine::Screen>(); }
    engine::EventSystem& Events() { return *world.GetModule<engine::EventSystem>(); }
    engine::Overlay& GetOverlay() { return *world.GetModule<engine::Overlay>(); }
    engine::Canvas& GetCanvas() { return *canvasNode->GetComponent<engine::Canvas>(); }

    // A rectangle given by its bottom-left corner and size in the parent's units, from the parent's bottom-left.
    engine::Node& AddRect(engine::Node& parent, const std::string& name, glm::vec2 min, glm::vec2 size) {
        engine::Node& n = world.CreateNode(name, &parent);
        auto& rt = n.AddComponent<engine::RectTransform>();
        // Both anchors at one point mean sizeDelta is the whole size, with nothing added from the
        // parent's.
        rt.anchorMin = rt.anchorMax = glm::vec2(0);
        // With the pivot at the bottom-left, anchoredPosition places that corner.
        rt.pivot = glm::vec2(0);
        rt.anchoredPosition = min;
        rt.sizeDelta = size;
        return n;
    }
    engine::Node& AddImage(engine::Node& parent, const std::string& name, glm::vec2 min, glm::vec2 size) {
        engine::Node& n = AddRect(parent, name, min, size);
        n.AddComponent<engine::Image>();
        return n;
    }

    void Frame() { world.Step(1.0f / 60); }
    // Press and release are both queued before the single step, so a click also advances the world
    // by 1/60 second.
    void Click(glm::vec2 at) {
        Events().InjectPointerDown(0, at);
        Events().InjectPointerUp(0, at);
        Frame();
    }
};

}  // namespace uitest
