/*
 * Drives an offline login SDK through its callbacks and loads its settings from JSON. The first
 * test needs no files: callbacks fill local counters and a result list, which are compared after
 * the calls. The fixture registers the settings type, writes text to a temporary folder and loads
 * it through a ContentLoader, so registration has to come before Load.
 */
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/social/OfflineSocialSdk.h"
#include "engine/social/Social.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

TEST(OfflineSocialSdkTest, InitialisesAtOnceAndAnswersEachLoginOnceWithWhatWasAsked) {
    OfflineSocialSdk sdk;
    int completed = 0, hidden = 0;
    std::vector<LoginResult> results;
    sdk.LogInWithReadPermissions({"email"}, [&](const LoginResult& r) { results.push_back(r); });
    // The callback has already run when the login call returns. ASSERT stops the test here, since
    // the next check indexes the list.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].error.empty()) << "a login before initialising fails";

    sdk.Init([&] { ++completed; }, [&](bool) { ++hidden; });
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(hidden, 0);
    EXPECT_FALSE(sdk.IsLoggedIn());
    sdk.SetLoggedIn(true);
    EXPECT_TRUE(sdk.IsLoggedIn());

    sdk.LogInWithReadPermissions({"public_profile", "email"}, [&](const LoginResult& r) { results.push_back(r); });
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[1].error.empty());
    EXPECT_FALSE(results[1].cancelled);
    EXPECT_NE(results[1].rawResult.find("public_profile,email"), std::string::npos);
    // The request made before Init is recorded too, although it failed.
    std::vector<std::vector<std::string>> requests = {{"email"}, {"public_profile", "email"}};
    EXPECT_EQ(sdk.GetLoginRequests(), requests);
}

class SocialSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs in separate folders.
        root = std::filesystem::temp_directory_path() / ("poseway-social-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "social");
        RegisterSocialContent(registry);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::shared_ptr<const SocialSettings> Load(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the loader reads it.
        std::ofstream(root / "social/settings.json") << text;
        ContentLoader loader(registry, root.string());
        return loader.LoadAsset<SocialSettings>("social/settings.json");
    }
    std::filesystem::path root;
    ContentRegistry registry;
};

TEST_F(SocialSettingsTest, SettingsComeFromContentAndBadOnesAreRefused) {
    auto settings = Load(R"({"appId": "1234567890", "loggedIn": true})");
    OfflineSocialSdk sdk(*settings);
    EXPECT_EQ(sdk.GetAppId(), "1234567890");
    EXPECT_TRUE(sdk.IsLoggedIn());

    try {
        // The app id has to be a JSON string; the same digits as a number are refused.
        Load(R"({"appId": 1234567890})");
        ADD_FAILURE() << "expected a ContentError";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file, "social/settings.json");
        EXPECT_EQ(e.where, "/appId");
        EXPECT_EQ(e.expected, "expected a string, found the number 1234567890");
    }
}

}  // namespace
