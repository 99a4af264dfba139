/*
 * Holds the registry behind ComponentCast, and a component's enabled state, destroy token and
 * disable stream. TypeNumber gives each new concrete type the next number and grows the registered
 * cast tables to match; AddCastTable brings a newcomer to the same length, so either may run
 * first.
 */
#include "engine/scene/Component.h"

#include "engine/scene/World.h"

#include <typeindex>
#include <unordered_map>

namespace engine {

namespace {
struct CastTables {
    std::unordered_map<std::type_index, int> numbers;
    std::vector<std::vector<component_detail::CastEntry>*> tables;
};
CastTables& GetCastTables() {
    // Made on first call, so tables can register during static initialisation, whatever the order
    // of source files.
    static CastTables tables;
    return tables;
}
}  // namespace

int component_detail::TypeNumber(const std::type_info& type) {
    auto& t = GetCastTables();
    auto [it, added] = t.numbers.try_emplace(type, static_cast<int>(t.numbers.size()));
    if (added)
        for (auto* entries : t.tables) entries->resize(t.numbers.size());
    return it->second;
}

bool component_detail::AddCastTable(std::vector<CastEntry>& entries) {
    auto& t = GetCastTables();
    t.tables.push_back(&entries);
    entries.resize(t.numbers.size());
    return true;
}

Component::~Component() = default;

World& Component::GetWorld() const { return _node->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    GetWorld().OnEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const { return _enabled && _node->IsActiveInHierarchy() && !_destroying; }

CancellationToken Component::GetDestroyToken() {
    if (!_destroySource) {
        _destroySource = std::make_unique<CancellationSource>();
        // A token first requested during destruction must come out already cancelled.
        if (_destroying) _destroySource->Cancel();
    }
    return _destroySource->Token();
}

rx::Observable<rx::Unit> Component::OnDisableAsObservable() {
    if (!_onDisable) _onDisable = std::make_unique<rx::Subject<rx::Unit>>();
    return _onDisable->AsObservable();
}

}  // namespace engine
