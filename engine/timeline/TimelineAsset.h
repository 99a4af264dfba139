#pragma once
// A checked timeline: the names it binds to scene nodes, and tracks of clips
// in time order that never overlap. Loaded from a JSON file (the "timeline"
// asset kind) and shared by every director that plays it; never changed.
//   {"bindings": ["actor", "left"],
//    "tracks": [{"name": "Slide", "clips": [
//      {"type": "NewPlayableAsset", "start": 0, "duration": 2, "hold": true, "actor": "@actor", ...}]}]}
// A held clip stays active after its end, with its local time running on,
// until the next clip on its track starts.
#include "engine/timeline/PlayableAsset.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AssetContext;
class ClipRegistry;

struct TimelineClip {
    std::string type;
    double start = 0;
    double duration = 0;
    bool hold = false;
    std::shared_ptr<const PlayableAsset> asset;

    double GetEnd() const { return start + duration; }
};

struct TimelineTrack {
    std::string name;
    std::vector<TimelineClip> clips;
};

class TimelineAsset {
public:
    TimelineAsset(std::string path, std::vector<std::string> bindings, std::vector<TimelineTrack> tracks);

    // Throws ContentError naming the file, the JSON path and what was expected.
    static std::shared_ptr<const TimelineAsset> Load(const AssetContext& ctx, const ClipRegistry& clips);

    const std::string& GetPath() const { return _path; }
    const std::vector<std::string>& GetBindings() const { return _bindings; }
    const std::vector<TimelineTrack>& GetTracks() const { return _tracks; }
    // The end of the last clip.
    double GetDuration() const { return _duration; }

private:
    std::string _path;
    std::vector<std::string> _bindings;
    std::vector<TimelineTrack> _tracks;
    double _duration = 0;
};

}  // namespace engine
