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

void ShadowView::Mirror() {
    auto* figure = _shadowInstance.Get();
    auto* player = _playerTransform.Get();
    if (!figure || !player) return;
    glm::vec3 p = player->GetPosition();
    auto& root = figure->GetNode();
    glm::vec3 own = root.GetPosition();
    root.SetPosition({p.x, own.y, own.z});
    root.SetRotation(player->GetRotation());
    figure->SetPose(_levelHorizontal.HorizontalRatio(p));
    if (auto* model = figure->GetModel())
        model->SetVisible(own.z - p.z >= kHideDepth && !OverlapsOnScreen(root.GetPosition(), p, kFigureBox) &&
                          !OverlapsAMate(root.GetPosition()));
}

bool ShadowView::OverlapsAMate(const glm::vec3& figureFeet) {
    auto* mates = _mates.Get();
    if (!mates) return false;
    for (auto& ref : mates->GetInstances())
        if (auto* mate = ref.Get(); mate && OverlapsOnScreen(figureFeet, mate->GetNode().GetPosition(), kMateBox))
            return true;
    return false;
}

bool ShadowView::OverlapsOnScreen(const glm::vec3& figureFeet, const glm::vec3& otherFeet, const Box& other) {
    if (!_camera || !_camera->IsActiveAndEnabled()) _camera = engine::Ref<engine::Camera>(FindMainCamera(GetWorld()));
    auto* camera = _camera.Get();
    if (!camera) return false;
    struct Rect {
        glm::vec2 lo{1e9f}, hi{-1e9f};
        bool inFront = true;
    };
    auto onScreen = [camera](const glm::vec3& feet, const Box& box) {
        Rect r;
        for (float dx : {-box.halfWidth, box.halfWidth})
            for (float y : {box.bottom, box.top}) {
                // Any square viewport will do: only whether the two rectangles meet counts.
                glm::vec3 s = camera->WorldToScreenPoint(feet + glm::vec3(dx, y, 0), {1, 1});
                r.inFront = r.inFront && s.z > 0;
                r.lo = glm::min(r.lo, glm::vec2(s));
                r.hi = glm::max(r.hi, glm::vec2(s));
            }
        return r;
    };
    Rect a = onScreen(figureFeet, kFigureBox), b = onScreen(otherFeet, other);
    return a.inFront && b.inFront && a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y;
}

void ShadowView::MoveNextMarker(ShadowPrefab* reporter) {
    auto* figure = _shadowInstance.Get();
    if (!figure || figure != reporter) return;
    ++_currentMarkerIndex;
    auto& root = figure->GetNode();
    auto* marker = _currentMarkerIndex < static_cast<int>(_shadowMarkers.size())
                       ? _shadowMarkers[static_cast<size_t>(_currentMarkerIndex)].Get()
                       : nullptr;
    if (!marker) {
        GetWorld().Destroy(root);
        _shadowInstance = nullptr;
        return;
    }
    root.SetParent(&marker->GetNode(), true);
    auto* player = _playerTransform.Get();
    root.SetLocalPosition({player ? player->GetPosition().x : 0.0f, 0, 0});
    // A jump, not a move: its volume must not sweep through the course between the two markers.
    if (auto* trigger = figure->GetTrigger()) trigger->SkipSweep();
    figure->SetPose(_levelHorizontal.HorizontalRatio(root.GetPosition()));
}

}  // namespace poseway
