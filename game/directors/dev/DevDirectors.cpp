/*
 * Gives builds without developer tools an observer that discards camera changes.
 */
#include "game/directors/dev/DevDirectors.h"

namespace poseway {

namespace {
class IgnoringObserver final : public engine::rx::IObserver<engine::rx::Unit> {
public:
    void OnNext(const engine::rx::Unit&) override {}
};
}  // namespace

engine::rx::IObserver<engine::rx::Unit>& EmptyDevDirector::CameraChange() {
    // One stateless instance serves every caller, and the returned reference outlives the
    // director.
    static IgnoringObserver ignore;
    return ignore;
}

}  // namespace poseway
