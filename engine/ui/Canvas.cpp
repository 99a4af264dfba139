/*
 * Turns the screen size into a canvas's scale and root frame, and keeps the world's enabled
 * canvases in scene order. Enabling or disabling a canvas reports it to the CanvasList, when one
 * is attached. The list sorts lazily: adding a canvas only marks it unsorted, and Get sorts when
 * that mark is set or the hierarchy version has moved since the last sort.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
glm::vec2 ScreenSize(const Component& c) {
    if (auto* screen = c.GetWorld().GetModule<Screen>()) return {screen->GetWidth(), screen->GetHeight()};
    return {1080, 1920};
}
}  // namespace

float Canvas::GetScaleFactor() const {
    glm::vec2 screen = ScreenSize(*this);
    glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1));
    // Blending in log space keeps a 2x wider and 2x shorter screen at scale 1 for a 0.5 match.
    float logW = std::log2(screen.x / ref.x);
    float logH = std::log2(screen.y / ref.y);
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With a 1080x1920 reference, a 2160x1920 screen and a match of 0.5, logW is 1 and logH 0, so
    // the scale is 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * t);
}

RectFrame Canvas::GetFrame() const {
    glm::vec2 screen = ScreenSize(*this);
    float s = GetScaleFactor();
    RectFrame f;
    f.origin = screen * 0.5f;
    f.scale = glm::vec2(s);
    // Canvas units, not pixels: a 2160x3840 screen at scale 2 gives 1080x1920, and a rect starting
    // at (-540, -960).
    glm::vec2 size = screen / s;
    f.rect = Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
    f.canvasScale = s;
    f.inCanvas = true;
    return f;
}

RectTransform& Canvas::GetRectTransform() {
    if (auto* rt = GetComponent<RectTransform>()) return *rt;
    return GetNode().AddComponent<RectTransform>();
}

void Canvas::Awake() { GetRectTransform(); }

void Canvas::OnEnable() {
    if (auto* list = GetWorld().GetModule<CanvasList>()) list->Set(*this, true);
}

void Canvas::OnDisable() {
    if (auto* list = GetWorld().GetModule<CanvasList>()) list->Set(*this, false);
}

CanvasList::CanvasList(World& world) : _world(world), _sortedAtHierarchy(world.GetHierarchyVersion()) {
    // Depth first is scene order already.
    world.ForEachComponent<Canvas>([&](Canvas* c) {
        if (c->IsEnabled()) _items.emplace_back(c);
    });
}

void CanvasList::Set(Canvas& canvas, bool on) {
    std::erase_if(_items, [](const Ref<Canvas>& r) { return !r; });
    auto it = std::find_if(_items.begin(), _items.end(), [&](const Ref<Canvas>& r) { return r.Get() == &canvas; });
    // A canvas the constructor already took in may still get its OnEnable; the search above keeps
    // it from being listed twice.
    if (on && it == _items.end()) {
        _items.emplace_back(canvas);
        _sorted = false;
    } else if (!on && it != _items.end()) {
        // Taking one out keeps the rest in order.
        _items.erase(it);
    }
}

const std::vector<Ref<Canvas>>& CanvasList::Get() {
    if (!_sorted || _sortedAtHierarchy != _world.GetHierarchyVersion()) Sort();
    return _items;
}

namespace {

int Depth(const Node* n) {
    int d = 0;
    for (; n->GetParent(); n = n->GetParent()) ++d;
    return d;
}

size_t ComponentIndex(const Component& c) {
    const auto& all = c.GetNode().GetAllComponents();
    return static_cast<size_t>(std::find_if(all.begin(), all.end(), [&](auto& p) { return p.get() == &c; }) -
                               all.begin());
}

// Whether a depth-first walk of the scene meets `a` before `b`: a node's own components
// come before its children, siblings in order.
bool BeforeInScene(const Canvas& a, const Canvas& b) {
    const Node* na = &a.GetNode();
    const Node* nb = &b.GetNode();
    if (na == nb) return ComponentIndex(a) < ComponentIndex(b);
    int da = Depth(na), db = Depth(nb);
    // Lift the deeper node to the other's depth. If it lands on the other node, that one is its
    // ancestor and comes first.
    for (; da > db; --da) {
        na = na->GetParent();
        if (na == nb) return false;
    }
    for (; db > da; --db) {
        nb = nb->GetParent();
        if (nb == na) return true;
    }
    // Now at equal depth on different branches: climb together until both are siblings. Two roots
    // share the null parent, so the loop ends there too.
    while (na->GetParent() != nb->GetParent()) {
        na = na->GetParent();
        nb = nb->GetParent();
    }
    return na->GetSiblingIndex() < nb->GetSiblingIndex();
}

}  // namespace

void CanvasList::Sort() {
    // Dead handles go first, since the comparison below dereferences the handles it is given.
    std::erase_if(_items, [](const Ref<Canvas>& r) { return !r; });
    // Insertion, in place: there are a few canvases, and sorting must not allocate mid-run.
    for (size_t i = 1; i < _items.size(); ++i)
        for (size_t j = i; j > 0 && BeforeInScene(*_items[j], *_items[j - 1]); --j) std::swap(_items[j], _items[j - 1]);
    _sorted = true;
    _sortedAtHierarchy = _world.GetHierarchyVersion();
}

}  // namespace engine
