/*
 * Keeps one shadow figure in step with the player and moves it from marker to marker. A level
 * notice resets the marker state and builds the figure; from then on Mirror runs at each update,
 * copying the player and deciding visibility, while fade-out reports travel through a subject to
 * MoveNextMarker. Both work on _shadowInstance and do nothing while it is null, which is how a
 * level without a figure, or one past its last marker, is handled.
 */
#include "game/actors/shadow/ShadowView.h"

#include "game/actors/mate/MatePrefab.h"
#include "game/actors/mate/MateView.h"
#include "game/actors/shadow/ShadowModel.h"
#include "game/actors/shadow/ShadowPrefab.h"
#include "game/machines/MainCamera.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneStreams.h"
#include "engine/scene/World.h"

namespace poseway {

void ShadowView::LevelCreatedInitialize(const InitializeShadowInfo& info) {
    _levelHorizontal = info.LevelHorizontal();
    _currentMarkerIndex = 0;
    _shadowMarkers = info.ShadowMarkers();
    // Cleared ahead of the early returns, so that a level without a marker or template leaves no
    // old figure for Mirror to drive.
    _shadowInstance = nullptr;
    auto* first = _shadowMarkers.empty() ? nullptr : _shadowMarkers[0].Get();
    if (!first) {
        engine::Log::Warning("ShadowView: level without a shadow marker");
        return;
    }
    if (!shadowPrefab) {
        engine::Log::Warning("ShadowView has no shadow template");
        return;
    }
    auto& node = engine::Instantiate(GetWorld(), *shadowPrefab, &first->GetNode());
    auto* figure = node.GetComponent<ShadowPrefab>();
    if (!figure) {
        engine::Log::Warning("ShadowView: the shadow template has no ShadowPrefab");
        GetWorld().Destroy(node);
        return;
    }
    _shadowInstance = figure;
    // The observer goes through a reference and checks it at each report, instead of relying on
    // the view still being there.
    engine::Ref<ShadowView> self(this);
    figure->Initialize(0, replaceMaterial,
                       engine::rx::Observer<ShadowPrefab*>{[self](ShadowPrefab* const& f) {
                                                               if (auto* view = self.Get())
                                                                   view->_moveNextMarker.OnNext(f);
                                                           },
                                                           {}});
}

void ShadowView::Start() {
    engine::EveryUpdate(GetWorld()).Subscribe([this](const engine::rx::Unit&) { Mirror(); }).AddTo(GetNode().GetBag());
    _moveNextMarker.AsObservable().Subscribe([this](ShadowPrefab* const& f) { MoveNextMarker(f); }).AddTo(GetBag());
}

namespace {

// Where a box stands in the main camera's picture, on a square viewport (any will do: only whether
// two rectangles meet counts). The camera keeps its matrices, so mapping every corner is cheap.
struct Picture {
    const engine::Camera& camera;

    struct Rect {
        // Starts inside out, so the first corner projected sets both bounds.
        glm::vec2 lo{1e9f}, hi{-1e9f};
        bool inFront = true;
        bool Meets(const Rect& o) const {
            // The comparisons are strict: rectangles that only share an edge do not meet.
            return inFront && o.inFront && lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
        }
    };

    Rect Of(const glm::vec3& feet, const ShadowView::Box& box) const {
        Rect r;
        // Four corners of an upright flat box at the feet's depth. For kFigureBox with the feet at
        // x 2, y 0 these are x 1.5 and 2.5, each at y 0 and 2.
        for (float dx : {-box.halfWidth, box.halfWidth})
            for (float y : {box.bottom, box.top}) {
                glm::vec3 s = camera.WorldToScreenPoint(feet + glm::vec3(dx, y, 0), {1, 1});
                // One corner not in front of the camera rules out the whole rectangle, and Meets
                // then answers false.
                r.inFront = r.inFront && s.z > 0;
                r.lo = glm::min(r.lo, glm::vec2(s));
                r.hi = glm::max(r.hi, glm::vec2(s));
            }
        return r;
    }
};

}  // namespace

void ShadowView::Mirror() {
    auto* figure = _shadowInstance.Get();
    auto* player = _playerTransform.Get();
    if (!figure || !player) return;
    glm::vec3 p = player->GetPosition();
    auto& root = figure->GetNode();
    glm::vec3 own = root.GetPosition();
    // Only x follows the player; y and z stay where the marker put them.
    root.SetPosition({p.x, own.y, own.z});
    root.SetRotation(player->GetRotation());
    figure->SetPose(_levelHorizontal.HorizontalRatio(p));
    // Both conditions must hold. With the figure at z 10, a player at 8.5 leaves a gap of 1.5 and
    // the body may show; at 9 the gap is 1 and it is hidden. The position is read again so that
    // the overlap test uses the x just set.
    if (auto* model = figure->GetModel())
        model->SetVisible(own.z - p.z >= kHideDepth && !Overlaps(root.GetPosition(), p));
}

bool ShadowView::Overlaps(const glm::vec3& figureFeet, const glm::vec3& playerFeet) {
    // The camera is kept between frames and looked up again only when it is gone or switched off.
    if (!_camera || !_camera->IsActiveAndEnabled()) _camera = engine::Ref<engine::Camera>(FindMainCamera(GetWorld()));
    auto* camera = _camera.Get();
    // Without a camera only the depth rule can hide the figure.
    if (!camera) return false;
    const Picture picture{*camera};
    const Picture::Rect figure = picture.Of(figureFeet, kFigureBox);
    if (figure.Meets(picture.Of(playerFeet, kFigureBox))) return true;
    if (auto* mates = _mates.Get())
        for (auto& ref : mates->GetInstances())
            if (auto* mate = ref.Get(); mate && figure.Meets(picture.Of(mate->GetNode().GetPosition(), kMateBox)))
                return true;
    return false;
}

void ShadowView::MoveNextMarker(ShadowPrefab* reporter) {
    auto* figure = _shadowInstance.Get();
    // A report from a figure that has since been replaced must not move the current one on.
    if (!figure || figure != reporter) return;
    ++_currentMarkerIndex;
    auto& root = figure->GetNode();
    auto* marker = _currentMarkerIndex < static_cast<int>(_shadowMarkers.size())
                       ? _shadowMarkers[static_cast<size_t>(_currentMarkerIndex)].Get()
                       : nullptr;
    // With three markers the third report makes the index 3, which is past the end, so the figure
    // is removed. An empty marker reference ends it in the same way.
    if (!marker) {
        GetWorld().Destroy(root);
        _shadowInstance = nullptr;
        return;
    }
    root.SetParent(&marker->GetNode(), true);
    auto* player = _playerTransform.Get();
    // Comes after the change of parent, because the zero y and z are meant from the new marker.
    root.SetLocalPosition({player ? player->GetPosition().x : 0.0f, 0, 0});
    // A jump, not a move: its volume must not sweep through the course between the two markers.
    if (auto* trigger = figure->GetTrigger()) trigger->SkipSweep();
    figure->SetPose(_levelHorizontal.HorizontalRatio(root.GetPosition()));
}

}  // namespace poseway
