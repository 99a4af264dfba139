#pragma once
// Cancellation sources and the tokens they hand out. A token can also fire
// when a scene node is destroyed (Node::GetDestroyToken()).
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace engine {

struct OperationCanceled : std::runtime_error {
    OperationCanceled() : std::runtime_error("operation canceled") {}
};

class CancellationToken {
    friend class CancellationSource;
    struct State {
        bool cancelled = false;
        std::vector<std::pair<int, std::function<void()>>> callbacks;
        int nextId = 0;
    };

public:
    // A token that never fires.
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const { return _state && _state->cancelled; }
    bool CanBeCanceled() const { return static_cast<bool>(_state); }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw OperationCanceled();
    }
    // Runs `f` on cancellation (at once if already cancelled). Returns an id for Unregister.
    int Register(std::function<void()> f) const;
    void Unregister(int id) const;

private:
    explicit CancellationToken(std::shared_ptr<State> s) : _state(std::move(s)) {}
    std::shared_ptr<State> _state;
};

class CancellationSource {
public:
    CancellationSource() : _state(std::make_shared<CancellationToken::State>()) {}
    CancellationSource(const CancellationSource&) = delete;
    CancellationSource& operator=(const CancellationSource&) = delete;
    CancellationSource(CancellationSource&&) = default;
    CancellationSource& operator=(CancellationSource&&) = default;

    CancellationToken Token() const { return CancellationToken(_state); }
    void Cancel();
    bool IsCancellationRequested() const { return _state->cancelled; }

private:
    std::shared_ptr<CancellationToken::State> _state;
};

}  // namespace engine
