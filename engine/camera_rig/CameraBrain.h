#pragma once
// The brain sits on the node of the real render Camera and drives it from the
// virtual cameras: the live one is the enabled camera of highest priority
// (ties: the most recently activated or re-prioritised). When the live camera
// changes, the brain blends position, rotation and lens from the previous
// camera to the new one with an ease in-out; the previous camera keeps
// updating during the blend. Runs in the late-frame hooks, after everything
// else has moved, and writes its own node's transform and the Camera's lens.
#include "engine/camera_rig/CameraPose.h"
#include "engine/core/Handle.h"
#include "engine/rx/Subscription.h"
#include "engine/scene/Component.h"

#include <memory>

namespace engine {

class VirtualCamera;

class CameraBrain : public Component {
public:
    // Seconds a change of live camera takes; 0 cuts.
    float blendTime = 0.5f;

    CameraBrain();
    ~CameraBrain() override;

    VirtualCamera* GetLiveCamera() const { return _live.Get(); }
    bool IsBlending() const { return _blend != nullptr; }
    // What the brain wrote last; meaningful once a camera has been live.
    const CameraPose& GetPose() const { return _pose; }
    bool HasPose() const { return _hasPose; }

    // One late-frame step; the hook calls it, after the late-frame callbacks and tasks.
    void UpdateBrain(float deltaTime);

    // Added to what the brain writes, for shakes and punches: an offset in the
    // camera's own axes (x right, y up, z forward) and degrees of field of view.
    // Blends and GetPose never see it, so a kick cannot leak into a blend.
    void SetKick(const glm::vec3& offset, float fieldOfView);
    // After each step, once the camera stands where this frame films from:
    // for what must judge the frame's picture as it will be drawn.
    rx::Observable<rx::Unit> OnUpdated() const { return _updated.AsObservable(); }

    // Order of the brain's hook among the late-frame hooks: after the others.
    static constexpr int kHookOrder = 1000;

    struct Blend;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ChangeLive(VirtualCamera* next);

    Ref<VirtualCamera> _live;
    std::unique_ptr<Blend> _blend;
    CameraPose _pose;
    bool _hasPose = false;
    rx::Subject<rx::Unit> _updated;
    glm::vec3 _kickOffset{0};
    float _kickFieldOfView = 0;
    rx::Subscription _hook;
};

}  // namespace engine
