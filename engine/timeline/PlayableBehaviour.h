#pragma once
// What a clip does while its timeline plays: one behaviour per clip instance,
// told when the graph starts and stops, when the clip starts and pauses, and
// once a frame while the clip is active. Every callback does nothing by default.
namespace engine {

class Playable;

struct FrameData {
    // Scaled time since the last prepared frame (0 when evaluated in place).
    double deltaTime = 0;
};

class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    virtual void OnGraphStart(const Playable&) {}
    virtual void OnGraphStop(const Playable&) {}
    virtual void OnBehaviourPlay(const Playable&, const FrameData&) {}
    virtual void OnBehaviourPause(const Playable&, const FrameData&) {}
    virtual void PrepareFrame(const Playable&, const FrameData&) {}
};

}  // namespace engine
