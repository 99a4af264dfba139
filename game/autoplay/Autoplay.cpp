/*
 * Plays the game by injecting pointer samples into the event system from a hook in the input
 * phase. OnInput first finishes a pending tap and its pause, then looks for a run, next or retry
 * button, and only then steers. Steering asks DesiredX for a lateral goal that depends on the
 * mode, and closes the gap between the player's target and that goal with a press, a drag start
 * and drag moves on the touch panel. Taps and drags share pointer 0 and _position, so a drag is
 * lifted before a tap begins.
 */
#include "game/autoplay/Autoplay.h"

#include "game/GameSession.h"
#include "game/actors/mate/MateCollision.h"
#include "game/actors/mate/MatePrefab.h"
#include "game/actors/mate/MateView.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPool.h"
#include "game/gamestatepanels/FailPanel.h"
#include "game/gamestatepanels/ResultPanel.h"
#include "game/inputpanels/FullScreenButtons.h"
#include "game/inputpanels/TouchPanel.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPrefab.h"
#include "game/levels/bodypanels/BodyPanels.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace poseway {

namespace {

struct ScreenRect {
    glm::vec2 min, max;
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

// Fills `out` only when it returns true: the node must exist, be active in the hierarchy and have
// a RectTransform.
bool RectOf(const engine::Node* node, ScreenRect& out) {
    if (!node || !node->IsActiveInHierarchy()) return false;
    auto* rt = node->GetComponent<engine::RectTransform>();
    if (!rt) return false;
    auto c = rt->GetWorldCorners();
    out = ScreenRect{c[0], c[2]};
    return true;
}

// How far past a prop's gap the fall autoplay aims.
constexpr float kPastLimit = 0.5f;

template <class R>
engine::Node* NodeOf(const R& ref) {
    auto* p = ref.Get();
    return p ? &p->GetNode() : nullptr;
}

}  // namespace

// Matches exact lower-case names; anything else gives no mode.
std::optional<Autoplay::Mode> Autoplay::ModeNamed(std::string_view name) {
    if (name == "perfect") return Mode::Perfect;
    if (name == "miss") return Mode::Miss;
    if (name == "idle") return Mode::Idle;
    if (name == "fall") return Mode::Fall;
    return std::nullopt;
}

Autoplay::Autoplay(GameSession& session, Mode mode) : _session(session), _mode(mode) {
    _events = session.GetWorld().GetModule<engine::EventSystem>();
    // The order is 50 below the event system's own input hook, so that the samples are there when
    // it runs.
    _hook = session.GetWorld().AddHook(
        engine::FrameHook::Input, [this] { OnInput(); }, engine::EventSystem::kInputHookOrder - 50);
}

void Autoplay::OnInput() {
    // A tap is spread over frames: down in one, up in the next. The ten frames after that only
    // count down, which gives the game time to react before another button or drag is tried.
    if (_tapRelease) {
        _events->InjectPointerUp(0, _position);
        _tapRelease = false;
        _cooldown = 10;
        return;
    }
    if (_cooldown > 0) {
        --_cooldown;
        return;
    }
    if (TryTapButtons()) return;
    Steer();
}

void Autoplay::Tap(const glm::vec2& screen) {
    // Must come before _position changes, since a held drag is lifted at the place where it was
    // last seen.
    Release();
    _position = screen;
    _events->InjectPointerDown(0, screen);
    _tapRelease = true;
}

void Autoplay::Release() {
    // Covers drags only: a tap leaves _pointer at Up and is ended through _tapRelease.
    if (_pointer == Pointer::Up) return;
    _events->InjectPointerUp(0, _position);
    _pointer = Pointer::Up;
}

template <class T>
T* Autoplay::Find(engine::Ref<T>& cache) const {
    // Searches the world only while the cached reference is empty, so a component that is not
    // found is looked for again at the next call.
    if (!cache) cache = engine::Ref<T>(_session.GetWorld().FindComponent<T>(true));
    return cache.Get();
}

const std::vector<engine::Ref<Placement>>& Autoplay::PlacementsOf(LevelPrefab& level) const {
    // The list is gathered once for each level and rebuilt when another level is passed in.
    if (_placementsLevel.Get() != &level) {
        _placementsLevel = engine::Ref<LevelPrefab>(&level);
        _placements.clear();
        for (auto* p : level.GetNode().GetComponentsInChildren<Placement>()) _placements.emplace_back(p);
    }
    return _placements;
}

bool Autoplay::TryTapButtons() {
    auto& world = _session.GetWorld();
    auto* screen = world.GetModule<engine::Screen>();
    ScreenRect whole{{0, 0}, {static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight())}};
    auto tapIfClickable = [&](engine::Node* node) {
        ScreenRect rect{};
        // A button whose centre is still off the screen, as on a panel sliding in, is left alone
        // until it arrives.
        if (!RectOf(node, rect) || !whole.Contains(rect.Center())) return false;
        auto* button = node->GetComponent<engine::Button>();
        // A node without a Button component still counts as tappable; only a button that is not
        // interactable is refused.
        if (button && !button->IsInteractable()) return false;
        Tap(rect.Center());
        return true;
    };
    if (auto* buttons = Find(_buttons); buttons && tapIfClickable(NodeOf(buttons->runStartButton))) return true;
    if (auto* result = Find(_result);
        result && result->GetNode().IsActiveInHierarchy() && tapIfClickable(NodeOf(result->nextButton)))
        return true;
    if (auto* fail = Find(_fail);
        fail && fail->GetNode().IsActiveInHierarchy() && tapIfClickable(NodeOf(fail->retryButton)))
        return true;
    return false;
}

// Picks the x to steer for, or nothing when the pointer should stay up. The panels, props and
// mates are searched in that order and share bestZ, so a later search replaces the goal only under
// its own distance rule.
std::optional<float> Autoplay::DesiredX() const {
    auto* pool = Find(_players);
    auto* levels = Find(_levels);
    if (!pool || !levels || _mode == Mode::Idle) return std::nullopt;
    auto* player = pool->GetPlayer();
    auto* level = dynamic_cast<LevelPrefabDev*>(levels->GetCurrentLevel());
    if (!player || !level) return std::nullopt;
    glm::vec3 p = player->Move().Transform().GetPosition();
    const auto& h = level->GetLevelHorizontal();
    // The nearest panel ahead, or a fail trigger nearer still.
    float bestZ = std::numeric_limits<float>::max();
    std::optional<float> x;
    for (auto& ref : level->GetBodyPanels()) {
        auto* panel = ref.Get();
        if (!panel) continue;
        float z = panel->GetNode().GetPosition().z;
        // Things up to 0.3 behind the player still count, so the goal is held while passing
        // through. With the player at z 10, a panel at 9.8 is kept and one at 9.6 is dropped.
        if (z < p.z - 0.3f || z >= bestZ) continue;
        bestZ = z;
        float hole = panel->CorrectPosePosition().x;
        if (_mode != Mode::Miss) {
            x = hole;
        } else {
            // Aims away from the hole, toward the side with more road. On a road from -2 to 2 with
            // length 4, a hole at -1 gives 0.8, and a hole at 1.5 gives -0.3.
            float side = hole < h.LerpX(0.5f) ? 1.0f : -1.0f;
            x = std::clamp(hole + side * 0.45f * h.Length(), h.LeftEdge().x, h.RightEdge().x);
        }
    }
    if (_mode == Mode::Perfect || _mode == Mode::Fall) {
        for (auto& ref : PlacementsOf(*level)) {
            auto* placement = ref.Get();
            if (!placement || !placement->leftLimit || !placement->rightLimit) continue;
            float z = placement->GetNode().GetPosition().z;
            // bestZ still holds the nearest panel, so a prop takes over only when it stands before
            // that panel.
            if (z < p.z - 0.3f || z >= bestZ) continue;
            bestZ = z;
            float left = placement->leftLimit->GetPosition().x, right = placement->rightLimit->GetPosition().x;
            if (_mode == Mode::Perfect) {
                x = (left + right) * 0.5f;
            } else {
                // Just past the limit with more road beside it: clearly outside, and no further, since the
                // fall's kick grows with the distance from the road's middle.
                float leftEdge = h.LeftEdge().x, rightEdge = h.RightEdge().x;
                // On a road from -2 to 2 with limits at -0.5 and 1, the left side has more room
                // and the goal is max(-1, -1.25) = -1. With the left limit at -1.6 and the right
                // at 1.8 the midpoint wins, -1.8, which keeps the goal on the road.
                x = left - leftEdge > rightEdge - right ? std::max(left - kPastLimit, (leftEdge + left) * 0.5f)
                                                        : std::min(right + kPastLimit, (right + rightEdge) * 0.5f);
            }
        }
    }
    if (_mode == Mode::Perfect || _mode == Mode::Fall) {
        // A mate on the way, when there is room to win it and still reach the next obstacle's place.
        const float room = 4.0f;
        float mateZ = std::numeric_limits<float>::max();
        static const std::vector<engine::Ref<MatePrefab>> kNoMates;
        auto* view = Find(_mates);
        for (auto& ref : view ? view->GetInstances() : kNoMates) {
            auto* mate = ref.Get();
            if (!mate) continue;
            auto* collision = mate->mateCollision.Get();
            if (!collision || !collision->IsTriggerActive()) continue;
            float z = mate->GetNode().GetPosition().z;
            // With the next obstacle at z 20, a mate at 15 is taken and one at 17 is passed by.
            // With no obstacle ahead bestZ is still the largest float, so distance excludes none.
            // Among those left the nearest wins.
            if (z < p.z - 0.3f || z > bestZ - room || z >= mateZ) continue;
            mateZ = z;
            x = mate->GetNode().GetPosition().x;
        }
    }
    return x;
}

void Autoplay::Steer() {
    auto* touch = Find(_touch);
    ScreenRect area{};
    bool hasArea = touch && RectOf(NodeOf(touch->raycastTarget), area);
    auto* pool = Find(_players);
    auto* player = pool ? pool->GetPlayer() : nullptr;
    auto desired = DesiredX();
    // Losing the panel, the player or the goal lifts a held drag, so no press is left hanging.
    if (!hasArea || !player || !desired) {
        Release();
        return;
    }
    auto& move = player->Move();
    auto& t = move.Transform();
    // A pair moves the target by 4 times the drag, turned by the player's rotation.
    float sx = (t.GetRotation() * glm::vec3(1, 0, 0)).x;
    // Sideways drags hardly act along x at this rotation, and the division below would blow up;
    // the pointer stays as it is.
    if (std::abs(sx) < 1e-3f) return;
    float width = area.max.x - area.min.x;
    // Solves that relation for the drag. With sx -1, a width of 400 and a goal 1 unit to the right
    // of the target, it gives 1 / 4 * 400 = 100 pixels to the right.
    float pixels = -((*desired - move.GetTarget().x) / 4.0f / sx) * width;
    bool settled = std::abs(move.GetTarget().x - *desired) < 0.02f;
    // Once on the goal, a drag is held still and no new press is made. A fresh press goes on, so
    // that it becomes a drag.
    if (settled && _pointer != Pointer::Pressed) return;
    if (_pointer == Pointer::Up) {
        // Press on the side that leaves room for the way to go.
        const float margin = 0.08f * width;
        // A drag to the left starts near the right edge and the other way round, 8 percent of the
        // width in.
        _position = {pixels < 0 ? area.max.x - margin : area.min.x + margin, area.Center().y};
        _events->InjectPointerDown(0, _position);
        _pointer = Pointer::Pressed;
        return;
    }
    if (_pointer == Pointer::Pressed) {
        // Past the drag threshold, vertically: the begin sample moves nothing.
        _position.y += 15;
        _events->InjectPointerMove(0, _position);
        _pointer = Pointer::Dragging;
        return;
    }
    float lo = area.min.x + 2, hi = area.max.x - 2;
    // A way longer than the panel takes several strokes. On a panel from 0 to 400, a press at 32
    // that needs 500 pixels stops at 398, and the rest is worked out anew from the target in later
    // frames.
    float nextX = std::clamp(_position.x + pixels, lo, hi);
    if (std::abs(nextX - _position.x) < 0.5f) {
        Release();  // out of room: lift and press again on the other side
        return;
    }
    _position.x = nextX;
    _events->InjectPointerMove(0, _position);
}

}  // namespace poseway
