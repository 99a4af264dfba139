#pragma once
// Timelines: scene data that plays clips on tracks against nodes of the scene,
// prepared once a frame by a PlayableDirector. Not an animation system, a
// blend graph or an editor: clips do their own work in their behaviours.
// Headers: PlayableDirector (the player component), TimelineAsset (the checked
// data), PlayableAsset / PlayableBehaviour / Playable (what a clip type writes),
// ExposedReference (a clip's bound node), ClipRegistry (clip types by name).
namespace engine {

class ContentRegistry;
class ClipRegistry;

// The "timeline" asset kind, the PlayableDirector component and its wrap modes.
void RegisterTimelineContent(ContentRegistry& registry);

// The clip types that timeline files may name; register game clips here.
ClipRegistry& GetClipRegistry(ContentRegistry& registry);

}  // namespace engine
