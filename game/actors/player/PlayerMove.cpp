#include "game/actors/player/PlayerMove.h"

#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerPrefab.h"


namespace poseway {

void PlayerMove::SetDragObservable(engine::rx::Observable<ScreenDragInfo> observable) {
    auto& node = GetNode();
    observable.Pairwise()
        .Where([](const auto& pair) { return !pair.second.IsBeginDrag; })
        .Subscribe([this](const auto& pair) { OnDragPair(pair.first, pair.second); })
        .AddTo(node.GetBag());
    _stepping = true;
}

void PlayerMove::Update() {
    if (_stepping) Step();
}

void PlayerMove::OnDragPair(const ScreenDragInfo& previous, const ScreenDragInfo& current) {
    glm::vec2 delta = previous.PositionNormalized() - current.PositionNormalized();
    auto& t = Transform();
    float r = (t.GetRotation() * glm::vec3(delta.x, delta.y, 0)).x;
    glm::vec3 position = t.GetPosition();
    float x = position.x + 4.0f * r;
    const auto& h = playerFacade->Prefab().LevelHorizontal();
    if (h.IsOverLeft(x))
        x = h.LeftEdge().x;
    else if (h.IsOverRight(x))
        x = h.RightEdge().x;
    _target = {x, position.y, position.z};
}

void PlayerMove::Step() {
    auto& t = Transform();
    glm::vec3 p = (_target + t.GetPosition()) * 0.5f;
    t.SetPosition(p);
    float ratio = playerFacade->Prefab().LevelHorizontal().HorizontalRatio(p);
    _move.OnNext(PlayerMoveInfo(ratio, p));
}

}  // namespace poseway
