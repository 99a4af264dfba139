#pragma once
// The social SDK with no network: it initialises at once, has a user logged in
// only when told so, grants whatever is asked, and records every request, so
// tests can see what the game asked for. Not a fake of any real service.
#include "engine/social/Social.h"

#include <memory>

namespace engine {

struct AssetContext;

// Scene data for the SDK; a file of the "social settings" kind:
//   {"appId": "...", "loggedIn": false}   (both optional)
// The application id is handed on, never logged.
struct SocialSettings {
    std::string appId;
    bool loggedIn = false;

    // Throws ContentError naming the file, the JSON path and what was expected.
    static std::shared_ptr<const SocialSettings> Load(const AssetContext& ctx);
};

class OfflineSocialSdk : public SocialSdk {
public:
    explicit OfflineSocialSdk(SocialSettings settings = {});

    void Init(InitCallback onInitComplete, HideCallback onHide) override;
    bool IsInitialized() const override { return _initialized; }
    bool IsLoggedIn() const override { return _loggedIn; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, ResultCallback onResult) override;

    void SetLoggedIn(bool loggedIn) { _loggedIn = loggedIn; }
    const std::string& GetAppId() const { return _settings.appId; }
    int GetInitCount() const { return _initCount; }
    // The permission lists of every login request, in order.
    const std::vector<std::vector<std::string>>& GetLoginRequests() const { return _loginRequests; }

private:
    SocialSettings _settings;
    bool _initialized = false;
    bool _loggedIn = false;
    int _initCount = 0;
    std::vector<std::vector<std::string>> _loginRequests;
};

}  // namespace engine
