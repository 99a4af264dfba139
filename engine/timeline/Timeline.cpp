/*
 * Makes timelines usable from content files: it registers the wrap modes, the timeline asset kind
 * and the director component, and supplies the reader for the director's map of bindings. Clip
 * types live in an extension of the content registry, which the asset loader consults on each
 * load.
 */
#include "engine/timeline/Timeline.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/timeline/ClipRegistry.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineAsset.h"

namespace engine {

using NodeBindings = std::map<std::string, Ref<Node>>;

// A director's bindings read as a JSON object of binding names to "@id" node references.
template <>
Producer<NodeBindings> ParseField<NodeBindings>(const nlohmann::json& v, const std::string& where, ParseContext& ctx) {
    if (!v.is_object())
        ctx.Fail(where, "expected an object of binding names to node references (\"@id\"), found " + DescribeJson(v));
    std::vector<std::pair<std::string, Producer<Ref<Node>>>> items;
    for (auto& [name, ref] : v.items()) items.emplace_back(name, ParseField<Ref<Node>>(ref, where + "/" + name, ctx));
    // The nodes are looked up only when this runs, with the resolver it is handed. The items are
    // captured by copy because the producer outlives this call.
    return [items](const ReferenceResolver& r) {
        NodeBindings out;
        for (auto& [name, produce] : items) out[name] = produce(r);
        return out;
    };
}

ClipRegistry& GetClipRegistry(ContentRegistry& registry) { return registry.GetExtension<ClipRegistry>(); }

void RegisterTimelineContent(ContentRegistry& r) {
    r.Enum<DirectorWrapMode>(
        {{"Hold", DirectorWrapMode::Hold}, {"Loop", DirectorWrapMode::Loop}, {"None", DirectorWrapMode::None}});
    // Held as a pointer rather than a copy, so clip types registered after this call are found
    // too.
    const ClipRegistry* clips = &GetClipRegistry(r);
    r.Asset<TimelineAsset>("timeline", [clips](const AssetContext& ctx) { return TimelineAsset::Load(ctx, *clips); });
    r.Component<PlayableDirector>("PlayableDirector")
        .Field("timeline", &PlayableDirector::timeline)
        .Optional("playOnAwake", &PlayableDirector::playOnAwake)
        .Optional("wrapMode", &PlayableDirector::wrapMode)
        .Optional("bindings", &PlayableDirector::bindings);
}

}  // namespace engine
