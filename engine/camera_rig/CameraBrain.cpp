#include "engine/camera_rig/CameraBrain.h"

#include "engine/camera_rig/VirtualCamera.h"
#include "engine/camera_rig/internal/VirtualCameraRegistry.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/tween/Ease.h"

namespace engine {

namespace {

// Changes faster than blends end nest blends; past this depth the oldest part freezes.
constexpr int kMaxBlendDepth = 8;

// The camera's pose while it is enabled, else the last one it had.
const CameraPose& Sample(const Ref<VirtualCamera>& camera, CameraPose& last) {
    if (VirtualCamera* c = camera.Get(); c && c->IsActiveAndEnabled()) last = c->GetPose();
    return last;
}

}  // namespace

// A blend from a camera, or from a blend that was still under way, to a camera.
struct CameraBrain::Blend {
    Ref<VirtualCamera> fromCamera;
    std::unique_ptr<Blend> fromBlend;
    CameraPose fromLast;
    Ref<VirtualCamera> to;
    CameraPose toLast;
    float elapsed = 0;
    float duration = 0;

    bool IsDone() const { return elapsed >= duration; }

    int Depth() const { return fromBlend ? 1 + fromBlend->Depth() : 1; }

    void Advance(float deltaTime) {
        elapsed += deltaTime;
        if (!fromBlend) return;
        fromBlend->Advance(deltaTime);
        if (fromBlend->IsDone()) {
            fromCamera = fromBlend->to;
            fromLast = fromBlend->toLast;
            fromBlend.reset();
        }
    }

    CameraPose Evaluate() {
        CameraPose from = fromBlend ? fromBlend->Evaluate() : Sample(fromCamera, fromLast);
        const CameraPose& target = Sample(to, toLast);
        return LerpPose(from, target, EvaluateEase(Ease::InOutSine, elapsed / duration));
    }

    // Drops the nested blends below `depth`, keeping what they showed last.
    void Freeze(int depth, const CameraPose& shown) {
        if (!fromBlend) return;
        if (depth <= 1) {
            fromLast = shown;
            fromCamera.Reset();
            fromBlend.reset();
            return;
        }
        fromBlend->Freeze(depth - 1, shown);
    }
};

CameraBrain::CameraBrain() = default;
CameraBrain::~CameraBrain() = default;

void CameraBrain::OnEnable() {
    _hook = GetWorld().AddHook(
        FrameHook::LateUpdate,
        [self = Ref<CameraBrain>(this)] {
            if (CameraBrain* brain = self.Get(); brain && brain->IsActiveAndEnabled())
                brain->UpdateBrain(brain->GetWorld().GetTime().GetDeltaTime());
        },
        kHookOrder);
}

void CameraBrain::OnDisable() {
    _hook.Dispose();
    // Back on, the brain cuts to the live camera rather than blending from a stale pose.
    _blend.reset();
    _live.Reset();
    _hasPose = false;
}

void CameraBrain::ChangeLive(VirtualCamera* next) {
    if (next && _hasPose && blendTime > 0) {
        auto blend = std::make_unique<Blend>();
        if (_blend) {
            blend->fromBlend = std::move(_blend);
        } else {
            blend->fromCamera = _live;
            blend->fromLast = _pose;
        }
        blend->to = next;
        blend->toLast = next->GetPose();
        blend->duration = blendTime;
        if (blend->Depth() > kMaxBlendDepth) blend->Freeze(kMaxBlendDepth - 1, _pose);
        _blend = std::move(blend);
    } else {
        _blend.reset();
    }
    _live = next;
}

void CameraBrain::SetKick(const glm::vec3& offset, float fieldOfView) {
    _kickOffset = offset;
    _kickFieldOfView = fieldOfView;
}

void CameraBrain::UpdateBrain(float deltaTime) {
    auto& registry = GetWorld().AttachModule<VirtualCameraRegistry>();
    registry.UpdateCameras(GetWorld().GetFrameCount(), deltaTime);

    VirtualCamera* next = registry.FindLive();
    if (next != _live.Get()) {
        // The frame of the change shows where the blend starts.
        ChangeLive(next);
    } else if (_blend) {
        _blend->Advance(deltaTime);
        if (_blend->IsDone()) _blend.reset();
    }

    CameraPose pose;
    if (_blend) {
        pose = _blend->Evaluate();
    } else if (VirtualCamera* live = _live.Get()) {
        pose = live->GetPose();
    } else {
        _updated.OnNext({});  // nothing live: the camera stays where it is
        return;
    }
    _pose = pose;
    pose.position += pose.rotation * _kickOffset;
    pose.lens.fieldOfView += _kickFieldOfView;
    // A still camera leaves its node untouched, so that nothing downstream sees a change.
    Node& node = GetNode();
    if (node.GetPosition() != pose.position) node.SetPosition(pose.position);
    if (node.GetRotation() != pose.rotation) node.SetRotation(pose.rotation);
    if (auto* camera = GetComponent<Camera>()) ApplyLens(pose.lens, *camera);
    _hasPose = true;
    _updated.OnNext({});
}

}  // namespace engine
