/*
 * Ties the "social settings" asset kind to SocialSettings::Load, which parses and checks the file.
 */
#include "engine/social/Social.h"

#include "engine/content/ContentRegistry.h"
#include "engine/social/OfflineSocialSdk.h"

namespace engine {

void RegisterSocialContent(ContentRegistry& r) {
    r.Asset<SocialSettings>("social settings", [](const AssetContext& ctx) { return SocialSettings::Load(ctx); });
}

}  // namespace engine
