/*
 * Plays a timeline by moving one clock and telling clip behaviours what that means for them.
 * PrepareFrame does the central work: it builds the graph of clip instances when there is none,
 * picks at most one clip per track for the current time, and sends the pause, play and per-frame
 * callbacks. Play, Evaluate and Update all go through it, while Stop and a changed binding discard
 * the graph so that the next prepare builds a new one. SetTime only moves the clock; clips notice
 * at the next prepare.
 */
#include "engine/timeline/PlayableDirector.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/timeline/TimelineAsset.h"

#include <algorithm>
#include <cmath>

namespace engine {

PlayableDirector::~PlayableDirector() = default;

void PlayableDirector::Awake() {
    if (playOnAwake && timeline) Play();
}

void PlayableDirector::OnDestroy() { Stop(); }

double PlayableDirector::GetDuration() const { return timeline ? timeline->GetDuration() : 0.0; }

void PlayableDirector::SetTime(double time) { _time = std::clamp(time, 0.0, GetDuration()); }

void PlayableDirector::SetBinding(const std::string& name, Node* node) {
    bindings[name] = Ref<Node>(node);
    // Clips resolve their nodes when their instances are created, so existing instances would keep
    // the old node.
    DestroyGraph();
}

Node* PlayableDirector::ResolveBinding(const std::string& name) const {
    auto it = bindings.find(name);
    return it == bindings.end() ? nullptr : it->second.Get();
}

// Continues from the current time, so it also resumes after Pause; clips due now start within this
// call.
void PlayableDirector::Play() {
    if (!timeline || _playing) return;
    _playing = true;
    PrepareFrame(0);
}

void PlayableDirector::Pause() {
    if (!_playing) return;
    _playing = false;
    for (auto& track : _graph)
        for (auto& inst : track) {
            if (!inst.active) continue;
            // The graph stays, and clearing the flag makes the next prepare send OnBehaviourPlay
            // again.
            inst.active = false;
            if (auto* b = inst.playable.GetBehaviour()) b->OnBehaviourPause(inst.playable, FrameData{});
        }
}

void PlayableDirector::Stop() {
    Pause();
    // Also pauses clips that Evaluate activated while the director was not playing, which Pause
    // skips.
    DestroyGraph();
    _time = 0;
}

void PlayableDirector::Evaluate() {
    if (timeline) PrepareFrame(0);
}

void PlayableDirector::Update() {
    if (!_playing) return;
    double dt = GetWorld().GetTime().GetDeltaTime();
    double duration = GetDuration();
    _time += dt;
    if (_time >= duration) {
        switch (wrapMode) {
            case DirectorWrapMode::Hold: _time = duration; break;
            // Keeps the overshoot: with a duration of 4, a time of 4.5 wraps to 0.5. A zero
            // duration is kept away from fmod, which would give NaN.
            case DirectorWrapMode::Loop: _time = duration > 0 ? std::fmod(_time, duration) : 0.0; break;
            case DirectorWrapMode::None:
                _time = duration;
                // Clips get a last frame at the exact end before Stop; returning afterwards keeps
                // the prepare below from rebuilding the graph.
                PrepareFrame(dt);
                Stop();
                return;
        }
    }
    PrepareFrame(dt);
}

void PlayableDirector::BuildGraph() {
    _graphTimeline = timeline;
    for (auto& name : timeline->GetBindings())
        if (!ResolveBinding(name))
            Log::Warning("PlayableDirector on {0}: binding \"{1}\" of {2} has no node", GetNode().GetName(), name,
                         timeline->GetPath());
    for (auto& track : timeline->GetTracks()) {
        auto& instances = _graph.emplace_back();
        for (auto& clip : track.clips) {
            Instance inst{&clip, clip.asset->CreatePlayable(*this)};
            inst.playable.SetDuration(clip.duration);
            instances.push_back(std::move(inst));
        }
    }
    // A flag is needed because a timeline without tracks leaves _graph empty. Start callbacks wait
    // for this second pass, when every instance exists.
    _hasGraph = true;
    for (auto& track : _graph)
        for (auto& inst : track)
            if (auto* b = inst.playable.GetBehaviour()) b->OnGraphStart(inst.playable);
}

void PlayableDirector::DestroyGraph() {
    if (!_hasGraph) return;
    // Pausing first: a clip that was playing hears Pause before the graph stops.
    for (auto& track : _graph)
        for (auto& inst : track) {
            auto* b = inst.playable.GetBehaviour();
            if (inst.active && b) b->OnBehaviourPause(inst.playable, FrameData{});
            inst.active = false;
        }
    for (auto& track : _graph)
        for (auto& inst : track)
            if (auto* b = inst.playable.GetBehaviour()) b->OnGraphStop(inst.playable);
    _graph.clear();
    _graphTimeline.reset();
    _hasGraph = false;
}

void PlayableDirector::PrepareFrame(double deltaTime) {
    // A timeline swapped in by code gets fresh clip instances.
    if (_hasGraph && _graphTimeline != timeline) DestroyGraph();
    if (!_hasGraph) BuildGraph();
    FrameData frame{deltaTime};
    for (auto& track : _graph) {
        // The latest clip started is the candidate; it is active within its span, or after it when held.
        Instance* current = nullptr;
        // The last match in list order wins, so this relies on clips being ordered by start.
        for (auto& inst : track)
            if (inst.clip->start <= _time) current = &inst;
        // The end itself still counts as inside. An earlier clip does not come back: with a held
        // clip over 0 to 5 and an unheld one over 1 to 2, nothing is active at 3.
        if (current && _time > current->clip->GetEnd() && !current->clip->hold) current = nullptr;
        // The outgoing clip pauses before the new one plays, so a track never has two active
        // clips.
        for (auto& inst : track) {
            if (&inst == current || !inst.active) continue;
            inst.active = false;
            if (auto* b = inst.playable.GetBehaviour()) b->OnBehaviourPause(inst.playable, frame);
        }
        if (!current) continue;
        // Set before the callbacks so that they read the right local time: a clip starting at 2
        // sees 1.5 when the clock is at 3.5.
        current->playable.SetTime(_time - current->clip->start);
        auto* b = current->playable.GetBehaviour();
        if (!current->active) {
            current->active = true;
            if (b) b->OnBehaviourPlay(current->playable, frame);
        }
        if (b) b->PrepareFrame(current->playable, frame);
    }
}

}  // namespace engine
