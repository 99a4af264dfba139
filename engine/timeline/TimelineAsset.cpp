/*
 * Turns a timeline's JSON file into an asset that no longer changes, checking the data on the way
 * so that a director need not. Load reads the bindings before the tracks, because they fill the id
 * table of the parse context that "@name" references in clip fields are resolved against. Tracks
 * and clips follow in file order, and the clip registry supplies the asset object and the field
 * list for each clip type. The first failed check ends the load with the JSON path of the value at
 * fault.
 */
#include "engine/timeline/TimelineAsset.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/JsonText.h"
#include "engine/core/Text.h"
#include "engine/timeline/ClipRegistry.h"

#include <algorithm>
#include <set>

namespace engine {

using nlohmann::json;

TimelineAsset::TimelineAsset(std::string path, std::vector<std::string> bindings, std::vector<TimelineTrack> tracks)
    : _path(std::move(path)), _bindings(std::move(bindings)), _tracks(std::move(tracks)) {
    // Takes the largest end over all tracks: tracks ending at 2 and 5 seconds give 5. Without
    // clips the duration stays 0, and a clip's hold adds nothing to it.
    for (auto& track : _tracks)
        for (auto& clip : track.clips) _duration = std::max(_duration, clip.GetEnd());
}

namespace {

void CheckKeys(const json& object, const std::string& where, const std::set<std::string>& keys, const char* what,
               const ParseContext& ctx) {
    for (auto& [key, _] : object.items()) {
        if (keys.count(key)) continue;
        std::string known;
        // The set is sorted, so the message lists the names alphabetically, such as "clips, name"
        // for a track, whatever order the caller wrote them in.
        for (auto& k : keys) known += (known.empty() ? "" : ", ") + k;
        ctx.Fail(where + "/" + key, std::string("expected a field of ") + what + " (" + known +
                                        "), found unknown field " + Quote(key) +
                                        DidYouMean(key, std::vector<std::string>(keys.begin(), keys.end())));
    }
}

std::vector<std::string> ParseBindings(const json& doc, ParseContext& ctx) {
    std::vector<std::string> names;
    // Bindings are optional; a timeline without them simply declares no names.
    if (!doc.contains("bindings")) return names;
    auto& list = doc["bindings"];
    if (!list.is_array()) ctx.Fail("/bindings", "expected an array of binding names, found " + DescribeJson(list));
    for (size_t i = 0; i < list.size(); ++i) {
        auto where = "/bindings/" + std::to_string(i);
        auto& name = list[i];
        if (!name.is_string() || name.get<std::string>().empty())
            ctx.Fail(where, "expected a non-empty string binding name, found " + DescribeJson(name));
        // Clip fields name bindings as "@name", so they resolve like ids in a scene file.
        if (!ctx.ids.emplace(name.get<std::string>(), static_cast<int>(i)).second)
            ctx.Fail(where, "expected a unique binding name, found \"" + name.get<std::string>() + "\" used twice");
        // One entry per name keeps nodeTypes in step with the index stored in ids: the third name
        // gets index 2 and entry 2.
        ctx.nodeTypes.emplace_back();
        names.push_back(name.get<std::string>());
    }
    return names;
}

double ParseTime(const json& clip, const char* key, const std::string& where, bool positive, ParseContext& ctx) {
    // A missing field is reported at the clip's own path, since the field has no place in the file
    // to point to.
    if (!clip.contains(key))
        ctx.Fail(where, std::string("expected field \"") + key + "\" of the clip, which is missing");
    auto& v = clip[key];
    auto at = where + "/" + key;
    if (!v.is_number()) ctx.Fail(at, "expected a number of seconds, found " + DescribeJson(v));
    return ReadDouble(
        v, ctx.file, at,
        positive ? NumberRule::Above(0, "more than 0 seconds") : NumberRule::AtLeast(0, "0 or more seconds"));
}

TimelineClip ParseClip(const json& c, const std::string& where, const ClipRegistry& clips, ParseContext& ctx) {
    if (!c.is_object()) ctx.Fail(where, "expected a clip object, found " + DescribeJson(c));
    if (!c.contains("type") || !c["type"].is_string()) ctx.Fail(where + "/type", "expected a clip type name (string)");
    TimelineClip clip;
    clip.type = c["type"].get<std::string>();
    // Find gives null for an unknown type. The use of info further down relies on Fail throwing
    // here.
    const ClipTypeInfo* info = clips.Find(clip.type);
    if (!info)
        ctx.Fail(where + "/type", "expected a known clip type, found unknown type " + Quote(clip.type) +
                                      DidYouMean(clip.type, clips.Names()));
    clip.start = ParseTime(c, "start", where, false, ctx);
    // A clip of no length is allowed: it is over as soon as it starts.
    clip.duration = ParseTime(c, "duration", where, false, ctx);
    // Without the field, hold stays false. ParseField returns a producer, which can run at once
    // because a bool refers to no node.
    if (c.contains("hold"))
        clip.hold = ParseField<bool>(c["hold"], where + "/hold", ctx)(timeline_detail::NoReferences{});

    auto asset = info->create();
    // Fills the new asset from the fields that its clip type declares; the predicate picks out the
    // keys reserved for the clip itself. Values are applied without node references because one
    // asset is shared by many directors, each with its own bindings.
    ParseFields(
        c, where, info->name, info->fields, ctx,
        [](const std::string& key, const json&) { return ClipRegistry::IsReservedKey(key); },
        [&](const FieldDescOf<PlayableAsset>::Applier& apply) { apply(*asset, timeline_detail::NoReferences{}); });
    // From here on the asset is reachable only through a pointer to const, so its fields must be
    // filled before this.
    clip.asset = std::move(asset);
    return clip;
}

TimelineTrack ParseTrack(const json& t, const std::string& where, const ClipRegistry& clips, ParseContext& ctx) {
    if (!t.is_object()) ctx.Fail(where, "expected a track object, found " + DescribeJson(t));
    CheckKeys(t, where, {"name", "clips"}, "a track", ctx);
    TimelineTrack track;
    if (t.contains("name"))
        track.name = ParseField<std::string>(t["name"], where + "/name", ctx)(timeline_detail::NoReferences{});
    if (!t.contains("clips")) ctx.Fail(where, "expected field \"clips\" of the track, which is missing");
    auto& list = t["clips"];
    if (!list.is_array()) ctx.Fail(where + "/clips", "expected an array of clips, found " + DescribeJson(list));
    // Comparing each clip with just the one before it is enough: starts never precede the previous
    // end and durations are never negative, so ends never go backwards along the track. After a
    // clip over 0 to 2 seconds, a start of 2 passes and 1.5 fails.
    for (size_t i = 0; i < list.size(); ++i) {
        auto cw = where + "/clips/" + std::to_string(i);
        auto clip = ParseClip(list[i], cw, clips, ctx);
        // One clip at a time per track: the director picks the latest one started.
        if (!track.clips.empty() && clip.start < track.clips.back().GetEnd())
            ctx.Fail(cw + "/start", "expected a start at or after the previous clip's end (" +
                                        json(track.clips.back().GetEnd()).dump() + "), found " +
                                        DescribeJson(list[i]["start"]));
        track.clips.push_back(std::move(clip));
    }
    return track;
}

}  // namespace

std::shared_ptr<const TimelineAsset> TimelineAsset::Load(const AssetContext& asset, const ClipRegistry& clips) {
    ContentLoader& loader = *asset.loader;
    json doc = ParseJsonText(loader.ReadText(asset.path, asset.path, "/"), asset.path);
    ParseContext ctx{loader.GetRegistry(), loader, asset.path, {}, {}, {}};
    if (!doc.is_object()) ctx.Fail("/", "expected a timeline object, found " + DescribeJson(doc));
    // The root passes an empty path because CheckKeys adds the slash itself, giving "/speed" for
    // an unknown field "speed".
    CheckKeys(doc, "", {"bindings", "tracks"}, "a timeline", ctx);
    auto bindings = ParseBindings(doc, ctx);
    // The list must be present but may be empty, which gives a timeline of duration 0.
    if (!doc.contains("tracks")) ctx.Fail("/", "expected field \"tracks\" of the timeline, which is missing");
    auto& list = doc["tracks"];
    if (!list.is_array()) ctx.Fail("/tracks", "expected an array of tracks, found " + DescribeJson(list));
    std::vector<TimelineTrack> tracks;
    for (size_t i = 0; i < list.size(); ++i)
        tracks.push_back(ParseTrack(list[i], "/tracks/" + std::to_string(i), clips, ctx));
    return std::make_shared<const TimelineAsset>(asset.path, std::move(bindings), std::move(tracks));
}

}  // namespace engine
