#include "game/standalone/FacebookHelper.h"

#include "engine/core/Log.h"
#include "engine/social/Social.h"

#include <string>
#include <vector>

namespace poseway {

void FacebookHelper::Awake() {
    // A second helper initialises again; the SDK copes with that.
    Init(GetWorld());
}

void FacebookHelper::Init(engine::World& world) {
    engine::Log::Info("FacebookHelper.Init...");
    auto* sdk = world.GetModule<engine::SocialSdk>();
    if (!sdk) {
        engine::Log::Warning("FacebookHelper: no social SDK on this world");
        return;
    }
    sdk->Init([] {}, [](bool) {});
}

void FacebookHelper::Login(engine::World& world) {
    auto* sdk = world.GetModule<engine::SocialSdk>();
    if (!sdk || !sdk->IsInitialized()) return;
    if (!sdk->IsLoggedIn()) return;
    std::vector<std::string> permissions{"public_profile", "email", "user_friends"};
    sdk->LogInWithReadPermissions(permissions, &FacebookHelper::HandleResult);
}

void FacebookHelper::HandleResult(const engine::LoginResult& result) {
    // The game does not depend on a login: the outcome is looked at and left alone.
    [[maybe_unused]] bool failed = !result.error.empty() || result.cancelled;
    [[maybe_unused]] const std::string& raw = result.rawResult;
}

}  // namespace poseway
