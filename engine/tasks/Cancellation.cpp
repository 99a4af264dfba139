/*
 * Runs callbacks kept in state that a source shares with its tokens, once, on the first Cancel.
 */
#include "engine/tasks/Cancellation.h"

#include <algorithm>

namespace engine {

int CancellationToken::Register(std::function<void()> f) const {
    if (!_state) return -1;
    if (_state->cancelled) {
        f();
        return -1;
    }
    int id = _state->nextId++;
    _state->callbacks.emplace_back(id, std::move(f));
    return id;
}

void CancellationToken::Unregister(int id) const {
    if (!_state || id < 0) return;
    std::erase_if(_state->callbacks, [id](auto& c) { return c.first == id; });
}

void CancellationSource::Cancel() {
    if (_state->cancelled) return;
    _state->cancelled = true;
    // Moved out first, so a callback that calls Unregister cannot change the list being looped
    // over.
    auto callbacks = std::move(_state->callbacks);
    _state->callbacks.clear();
    for (auto& [id, f] : callbacks) f();
}

}  // namespace engine
