#pragma once
// Plays a timeline on a node: binds the timeline's names to scene nodes,
// builds one clip instance per clip when it starts, and once a frame advances
// its time by the scaled frame time and prepares every active clip. Not a
// blender: each track has at most one active clip.
#include "engine/scene/Component.h"
#include "engine/timeline/ExposedReference.h"
#include "engine/timeline/Playable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class TimelineAsset;
struct TimelineClip;

// What happens when the time reaches the timeline's end.
enum class DirectorWrapMode {
    Hold,  // stay at the end, still preparing the active clips every frame
    Loop,  // go on from the start
    None,  // prepare the end once, then stop
};

class PlayableDirector : public Component, private IExposedResolver {
public:
    ~PlayableDirector() override;

    std::shared_ptr<const TimelineAsset> timeline;
    bool playOnAwake = true;
    DirectorWrapMode wrapMode = DirectorWrapMode::Hold;
    // Binding name of the timeline -> node of the scene ("@id" in the scene file).
    std::map<std::string, Ref<Node>> bindings;

    // Builds the clip instances if needed and prepares the frame at the current time.
    void Play();
    // Pauses the active clips; Play goes on from here.
    void Pause();
    // Ends the clip instances and goes back to time 0.
    void Stop();
    // Prepares the frame at the current time, playing or not (scrubbing).
    void Evaluate();
    bool IsPlaying() const { return _playing; }

    double GetTime() const { return _time; }
    // Clamped to [0, duration]; prepared by the next frame or Evaluate.
    void SetTime(double time);
    double GetDuration() const;

    // Rebinding ends the current clip instances; the next frame builds them anew.
    void SetBinding(const std::string& name, Node* node);

    void Update();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Instance {
        const TimelineClip* clip;
        Playable playable;
        bool active = false;
    };

    Node* ResolveBinding(const std::string& name) const override;
    void BuildGraph();
    void DestroyGraph();
    void PrepareFrame(double deltaTime);

    std::vector<std::vector<Instance>> _graph;  // per track
    std::shared_ptr<const TimelineAsset> _graphTimeline;
    bool _hasGraph = false;
    bool _playing = false;
    double _time = 0;
};

}  // namespace engine
