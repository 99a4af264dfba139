#include "game/actors/player/PlayerMove.h"

#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerPrefab.h"

#include <cmath>

namespace poseway {

namespace {

// World units the target moves for a drag across the whole touch area.
constexpr float kMetresPerWidth = 4.0f;

}  // namespace

void PlayerMove::SetDragObservable(engine::rx::Observable<ScreenDragInfo> observable) {
    auto& node = GetNode();
    observable.Pairwise()
        .Where([](const auto& pair) { return !pair.second.IsBeginDrag; })
        .Subscribe([this](const auto& pair) { OnDragPair(pair.first, pair.second); })
        .AddTo(node.GetBag());
    _stepping = true;
}

void PlayerMove::Update() {
    if (_stepping) Step(GetWorld().GetTime().GetDeltaTime());
}

void PlayerMove::OnDragPair(const ScreenDragInfo& previous, const ScreenDragInfo& current) {
    glm::vec2 delta = previous.PositionNormalized() - current.PositionNormalized();
    auto& t = Transform();
    float r = (t.GetRotation() * glm::vec3(delta.x, delta.y, 0)).x;
    // On the target, not on the lagging position: a swipe moves the same whatever its speed,
    // and several samples in one frame add up.
    float x = _target.x + kMetresPerWidth * r;
    const auto& h = playerFacade->Prefab().LevelHorizontal();
    if (h.IsOverLeft(x))
        x = h.LeftEdge().x;
    else if (h.IsOverRight(x))
        x = h.RightEdge().x;
    glm::vec3 position = t.GetPosition();
    _target = {x, position.y, position.z};
}

void PlayerMove::Step(float dt) {
    auto& t = Transform();
    // Half the gap per 1/60 s, as the game was tuned, at any frame time.
    float keep = std::exp2(-dt * 60.0f);
    glm::vec3 p = _target * (1.0f - keep) + t.GetPosition() * keep;
    t.SetPosition(p);
    float ratio = playerFacade->Prefab().LevelHorizontal().HorizontalRatio(p);
    _move.OnNext(PlayerMoveInfo(ratio, p));
}

}  // namespace poseway
