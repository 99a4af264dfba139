/*
 * Ties the asset kind "sound" to Sound::Load, its loader.
 */
#include "engine/audio/SoundCue.h"

#include "engine/content/ContentRegistry.h"

namespace engine {

void RegisterAudioContent(ContentRegistry& r) { r.Asset<Sound>("sound", Sound::Load); }

}  // namespace engine
