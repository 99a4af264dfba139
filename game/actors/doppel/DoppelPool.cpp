#include "game/actors/doppel/DoppelPool.h"

#include "game/actors/doppel/DoppelPrefab.h"
#include "game/actors/doppel/DoppelTransformStrategy.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneStreams.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cstring>

namespace poseway {

DoppelPool::DoppelPool() = default;
DoppelPool::~DoppelPool() = default;

void DoppelPool::Start() {
    _defeated = _onDefeat.AddListener([this](DoppelPrefab& defeated) {
        auto it = std::find_if(_instances.begin(), _instances.end(),
                               [&](const engine::Ref<DoppelPrefab>& d) { return d.Get() == &defeated; });
        if (it != _instances.end()) _instances.erase(it);
        _knockDown.OnNext(defeated.GetNode().GetPosition());
    });
    engine::EveryUpdate(GetWorld())
        .Where([this](const engine::rx::Unit&) { return _strategy != nullptr; })
        .Subscribe([this](const engine::rx::Unit&) { CopySlots(); })
        .AddTo(GetNode().GetBag());
}

void DoppelPool::CopySlots() {
    // Slots go by list position: when one falls, those behind move up a slot at once.
    int slots = _strategy->GetSlotCount();
    // The followers hang below this node: one inverse of its matrix places them all, as each would alone.
    const glm::mat4 toPool = glm::inverse(GetNode().GetLocalToWorld());
    for (size_t i = 0; i < _instances.size() && static_cast<int>(i) < slots; ++i) {
        auto* doppel = _instances[i].Get();
        if (!doppel) continue;
        const glm::vec3& p = _strategy->GetPosition(static_cast<int>(i));
        if (engine::Node& node = doppel->GetNode(); node.GetParent() == &GetNode()) {
            // A slot that holds (most do, most frames) leaves the follower's transform version alone,
            // so its bones and bodies are not worked out again. Compared by bits: -0 is set as -0.
            const glm::vec3 local(toPool * glm::vec4(p, 1));
            if (std::memcmp(&local, &node.GetLocalPosition(), sizeof local) != 0) node.SetLocalPosition(local);
        } else {
            doppel->SetPosition(p);
        }
        doppel->SetPose(_strategy->GetPositionRatio(static_cast<int>(i)));
    }
}

void DoppelPool::AddDoppel() {
    if (!_strategy || !doppelPrefab) {
        engine::Log::Warning("DoppelPool.AddDoppel before any level");
        return;
    }
    int n = static_cast<int>(_instances.size());
    // Slots fill from the front: with 3 followers and 5 slots the new one takes slot 3, and with 5
    // followers it is refused.
    if (n >= _strategy->GetSlotCount()) {
        engine::Log::Warning("DoppelPool.AddDoppel: all {0} slots taken", n);
        return;
    }
    float r = _playerHorizontalRatio.Value();
    auto& node = engine::Instantiate(GetWorld(), *doppelPrefab, &GetNode());
    auto* doppel = node.GetComponent<DoppelPrefab>();
    if (!doppel) {
        engine::Log::Warning("DoppelPool: the follower template has no DoppelPrefab");
        GetWorld().Destroy(node);
        return;
    }
    // The callbacks hold a Ref instead of this, so a follower that outlives the pool finds null
    // and its report is dropped.
    engine::Ref<DoppelPool> self(this);
    doppel->Initialize(
        0,
        [self](IMateTrigger* mate) {
            if (auto* pool = self.Get()) pool->_mateTrigger.OnNext(mate);
        },
        [self](DoppelPrefab& defeated) {
            if (auto* pool = self.Get()) pool->_onDefeat.Invoke(defeated);
        },
        _playerHorizontalRatio);
    doppel->SetPositionAndRotation(_strategy->GetPosition(n), _strategy->GetRotation());
    // The player's pose for the first frame; the slot's own from the next copy on.
    doppel->SetPose(r);
    _instances.emplace_back(doppel);
}

// Goes by child node, not by list, so that followers already out of _instances but still falling
// are removed too. The strategy is stopped but kept, so GetStrategy still answers afterwards.
void DoppelPool::ClearDoppel() {
    for (auto& child : GetNode().GetChildren()) GetWorld().Destroy(*child);
    _instances.clear();
    if (_strategy) _strategy->Dispose();
}

void DoppelPool::LevelCreatedInitialize(const InitializeDoppelInfo& info) {
    if (_strategy) _strategy->Dispose();
    _strategy = std::make_unique<DoppelTransformStrategy>(
        GetWorld(), info.PlayerStartTransform(), info.LevelHorizontal(), info.MaxDoppelCount(), _playerHorizontalRatio);
    _playerHorizontalRatio.SetValue(0.5f);
}

void DoppelPool::ToRagdollAll() {
    auto instances = std::move(_instances);
    _instances.clear();
    for (auto& ref : instances)
        if (auto* doppel = ref.Get(); doppel && !doppel->IsDefeated()) {
            doppel->ForceDefeat();
            _knockDown.OnNext(doppel->GetNode().GetPosition());
        }
}

void DoppelPool::FanOut() {
    if (_strategy) _strategy->FanOut();
}

void DoppelPool::OnDestroy() {
    _mateTrigger.OnCompleted();
    _knockDown.OnCompleted();
    _playerHorizontalRatio.Complete();
    _strategy.reset();
}

}  // namespace poseway
