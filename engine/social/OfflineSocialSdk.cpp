/*
 * Answers login calls locally, running the completion callback before the call returns. Settings
 * read from a JSON asset seed the login state, Init must come before a login can succeed, and a
 * login then grants the whole list it was given. A request made before Init is still recorded, but
 * it ends in an error and leaves the login state as it was.
 */
#include "engine/social/OfflineSocialSdk.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/FieldCodec.h"
#include "engine/content/JsonText.h"

namespace engine {

// _settings is declared before _loggedIn, so it already holds the moved value when its flag is
// read here.
OfflineSocialSdk::OfflineSocialSdk(SocialSettings settings)
    : _settings(std::move(settings)), _loggedIn(_settings.loggedIn) {}

void OfflineSocialSdk::Init(InitCallback onInitComplete, HideCallback) {
    // Nothing to reach, so initialising is done before the call returns; the game is never hidden.
    ++_initCount;
    // Set before the callback runs, so a login requested from inside it succeeds.
    _initialized = true;
    if (onInitComplete) onInitComplete();
}

void OfflineSocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions, ResultCallback onResult) {
    _loginRequests.push_back(permissions);
    LoginResult result;
    if (!_initialized) {
        result.error = "not initialised";
    } else {
        std::string granted;
        // Joins with commas and no spaces: "a" and "b" give "a,b", and an empty list gives an
        // empty string.
        for (auto& p : permissions) granted += (granted.empty() ? "" : ",") + p;
        result.rawResult = nlohmann::json{{"offline", true}, {"granted_permissions", granted}}.dump();
        _loggedIn = true;
    }
    if (onResult) onResult(result);
}

std::shared_ptr<const SocialSettings> SocialSettings::Load(const AssetContext& asset) {
    ContentLoader& loader = *asset.loader;
    auto doc = ParseJsonText(loader.ReadText(asset.path, asset.path, "/"), asset.path);
    ParseContext ctx{loader.GetRegistry(), loader, asset.path, {}, {}, {}};
    if (!doc.is_object()) ctx.Fail("/", "expected a social settings object, found " + DescribeJson(doc));
    // Neither field refers to a node, but the parsed producers take a resolver to yield their
    // values.
    struct NoReferences : ReferenceResolver {
        Node* ResolveNode(int) const override { return nullptr; }
    } none;
    auto settings = std::make_shared<SocialSettings>();
    for (auto& [key, value] : doc.items()) {
        if (key == "appId")
            settings->appId = ParseField<std::string>(value, "/appId", ctx)(none);
        else if (key == "loggedIn")
            settings->loggedIn = ParseField<bool>(value, "/loggedIn", ctx)(none);
        else
            ctx.Fail("/" + key,
                     "expected a field of social settings (appId, loggedIn), found unknown field \"" + key + "\"");
    }
    return settings;
}

}  // namespace engine
