#pragma once
// What content says about one sound to play: the clip, its volume and the
// range its pitch is picked from each time. In JSON:
//   {"clip": "sounds/pass.wav", "volume": 0.6, "pitch": [0.97, 1.03]}
// Only the clip is required; volume is 1 and pitch [1, 1] otherwise.
#include "engine/audio/Sound.h"

#include <memory>

namespace engine {

struct SoundCue {
    std::shared_ptr<const Sound> clip;
    float volume = 1;
    float pitchMin = 1, pitchMax = 1;

    bool IsSet() const { return clip != nullptr; }
};

// The sound asset kind and the SoundCue field type, for content.
class ContentRegistry;
void RegisterAudioContent(ContentRegistry& registry);

}  // namespace engine

#include "engine/content/FieldCodec.h"

namespace engine {

template <>
struct FieldCodec<SoundCue> {
    static constexpr bool custom = true;
    // Pitch outside this range is a mistake, not a sound effect.
    static constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;

    static Producer<SoundCue> Parse(const nlohmann::json& v, const std::string& where, ParseContext& ctx) {
        if (!v.is_object())
            ctx.Fail(where, "expected a sound cue {\"clip\": ..., \"volume\": ..., \"pitch\": [min, max]}, found " +
                                DescribeJson(v));
        SoundCue cue;
        bool haveClip = false;
        for (auto& item : v.items()) {
            const std::string at = where + "/" + item.key();
            if (item.key() == "clip") {
                cue.clip = std::static_pointer_cast<const Sound>(ctx.LoadAsset(typeid(Sound), item.value(), at));
                haveClip = true;
            } else if (item.key() == "volume") {
                cue.volume = ParseFloat(item.value(), at, ctx);
                if (!(cue.volume >= 0 && cue.volume <= 1))
                    ctx.Fail(at, "expected a volume from 0 to 1, found " + DescribeJson(item.value()));
            } else if (item.key() == "pitch") {
                const auto& p = item.value();
                if (!p.is_array() || p.size() != 2)
                    ctx.Fail(at, "expected a pitch range [min, max], found " + DescribeJson(p));
                cue.pitchMin = ParseFloat(p[0], at + "/0", ctx);
                cue.pitchMax = ParseFloat(p[1], at + "/1", ctx);
                if (!(cue.pitchMin >= kMinPitch && cue.pitchMax <= kMaxPitch && cue.pitchMin <= cue.pitchMax))
                    ctx.Fail(at, "expected min <= max, both from 0.25 to 4, found " + DescribeJson(p));
            } else {
                ctx.Fail(at, "expected a field of a sound cue (clip, volume, pitch), found unknown field " +
                                 Quote(item.key()));
            }
        }
        if (!haveClip) ctx.Fail(where, "expected field \"clip\" of a sound cue, which is missing");
        return Constant(cue);
    }
};

}  // namespace engine
