#pragma once
// Thin wrapper over the social login SDK: initialises it when created and
// offers a login request for a user who is already logged in. Nothing in the
// game calls it or depends on a login.
#include "engine/scene/Component.h"

namespace engine {
struct LoginResult;
}

namespace poseway {

class FacebookHelper : public engine::Component {
public:
    // The world stands for the platform: its SocialSdk module is the SDK.
    static void Init(engine::World& world);
    static void Login(engine::World& world);

protected:
    void Awake() override;

private:
    static void HandleResult(const engine::LoginResult& result);
};

}  // namespace poseway
