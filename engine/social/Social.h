#pragma once
// The social login SDK seam: initialise, login state, and a login request with
// read permissions, attached to a world as its SocialSdk module. Not a network
// client, a friends list or a share dialog. Headers: OfflineSocialSdk (the
// only implementation here: no network, for tests and offline play).
#include "engine/scene/World.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class ContentRegistry;

struct LoginResult {
    std::string error;  // empty on success
    bool cancelled = false;
    std::string rawResult;
};

class SocialSdk : public WorldModule {
public:
    using InitCallback = std::function<void()>;
    // Told whether the game is shown (false while the SDK covers it).
    using HideCallback = std::function<void(bool isGameShown)>;
    using ResultCallback = std::function<void(const LoginResult&)>;

    virtual void Init(InitCallback onInitComplete, HideCallback onHide) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsLoggedIn() const = 0;
    // Calls `onResult` once with the outcome.
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, ResultCallback onResult) = 0;
};

// The "social settings" asset kind (SocialSettings, read by OfflineSocialSdk).
void RegisterSocialContent(ContentRegistry& registry);

}  // namespace engine
