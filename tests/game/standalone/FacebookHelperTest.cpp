/*
 * Checks a component that initialises the social SDK when it is added to a node, and a static
 * login that requests permissions only when the SDK is initialised and a user is logged in. Both
 * reach the SDK through the world's module, so the tests read the outcome from the same offline
 * SDK's counters and recorded requests, and from the captured log.
 */
#include "game/standalone/FacebookHelper.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/social/OfflineSocialSdk.h"

#include <gtest/gtest.h>

using namespace engine;
using poseway::FacebookHelper;

namespace {

// The game's boot attaches the SDK the same way: as the world's SocialSdk module.
OfflineSocialSdk& AttachSdk(World& world, SocialSettings settings = {}) {
    return static_cast<OfflineSocialSdk&>(world.AttachModule<SocialSdk, OfflineSocialSdk>(std::move(settings)));
}

TEST(FacebookHelperTest, EachHelperCreatedInitialisesTheSdkAndLogsWithoutTheAppId) {
    World world;
    // This app id is the string the last loop looks for in each logged line.
    auto& sdk = AttachSdk(world, {"424242424242", false});
    LogCapture log;
    world.CreateNode("Social").AddComponent<FacebookHelper>();
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(sdk.GetInitCount(), 1);
    EXPECT_EQ(log.Count("FacebookHelper.Init..."), 1);

    // A second helper is not guarded against.
    world.CreateNode("Social2").AddComponent<FacebookHelper>();
    EXPECT_EQ(sdk.GetInitCount(), 2);
    EXPECT_EQ(log.Count("FacebookHelper.Init..."), 2);
    for (auto& line : log.Texts()) EXPECT_EQ(line.find("424242424242"), std::string::npos) << line;
}

struct LoginCase {
    const char* name;
    bool initialised;
    bool loggedIn;
    bool requests;
};

TEST(FacebookHelperTest, LoginAsksForReadPermissionsOnlyOnceInitialisedAndLoggedIn) {
    for (auto& c :
         {LoginCase{"before initialisation", false, true, false}, LoginCase{"no user logged in", true, false, false},
          LoginCase{"initialised and logged in", true, true, true}}) {
        SCOPED_TRACE(c.name);
        World world;
        auto& sdk = AttachSdk(world);
        // The login state is set apart from initialisation, so each of the first two cases lacks
        // exactly one condition.
        sdk.SetLoggedIn(c.loggedIn);
        if (c.initialised) world.CreateNode("Social").AddComponent<FacebookHelper>();
        FacebookHelper::Login(world);
        if (!c.requests) {
            EXPECT_TRUE(sdk.GetLoginRequests().empty());
            continue;
        }
        // There is one inner list per login call, so this checks that a single request was made as
        // well as the order of its permissions.
        std::vector<std::vector<std::string>> expected = {{"public_profile", "email", "user_friends"}};
        EXPECT_EQ(sdk.GetLoginRequests(), expected);
    }
}

TEST(FacebookHelperTest, WithoutAnSdkOnTheWorldInitWarnsAndLoginDoesNothing) {
    World world;
    LogCapture log;
    world.CreateNode("Social").AddComponent<FacebookHelper>();
    FacebookHelper::Login(world);
    EXPECT_EQ(log.Count("FacebookHelper.Init..."), 1);
    // The Init line comes first and the warning second, with nothing added by Login. The ASSERT
    // also guards the index below.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1].level, LogLevel::Warning);
}

}  // namespace
