/*
 * Ties the names that content uses to the C++ types they build: one component and two timeline
 * clips. A name changed here must change in the content too.
 */
#include "game/standalone/StandaloneContent.h"

#include "game/standalone/FacebookHelper.h"
#include "game/standalone/NewPlayableAsset.h"
#include "game/standalone/NewPlayableAsset1.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/timeline/ClipRegistry.h"
#include "engine/timeline/Timeline.h"

namespace poseway {

void RegisterStandaloneContent(engine::ContentRegistry& r) {
    r.Component<FacebookHelper>("FacebookHelper");
    auto& clips = engine::GetClipRegistry(r);
    // The clip's three node references are bound by member pointer, each under its own field name.
    clips.Clip<NewPlayableAsset>("NewPlayableAsset")
        .Field("actor", &NewPlayableAsset::actor)
        .Field("left", &NewPlayableAsset::left)
        .Field("right", &NewPlayableAsset::right);
    clips.Clip<NewPlayableAsset1>("NewPlayableAsset1");
}

}  // namespace poseway
