#pragma once
// The developer director: a working relay of camera-change clicks in
// development builds, a do-nothing version otherwise.
#include "engine/rx/Subject.h"

namespace poseway {

class IDevDirector {
public:
    virtual ~IDevDirector() = default;
    virtual engine::rx::IObserver<engine::rx::Unit>& CameraChange() = 0;
    virtual engine::rx::Observable<engine::rx::Unit> OnCameraChange() = 0;
};

class ConcreteDevDirector final : public IDevDirector {
public:
    engine::rx::IObserver<engine::rx::Unit>& CameraChange() override { return _s1; }
    engine::rx::Observable<engine::rx::Unit> OnCameraChange() override { return _s1.AsObservable(); }

private:
    engine::rx::Subject<engine::rx::Unit> _s1;
};

class EmptyDevDirector final : public IDevDirector {
public:
    // Swallows whatever is pushed into it.
    engine::rx::IObserver<engine::rx::Unit>& CameraChange() override;
    // Completes at once on subscription and never delivers.
    engine::rx::Observable<engine::rx::Unit> OnCameraChange() override {
        return engine::rx::Observable<engine::rx::Unit>::Empty();
    }
};

}  // namespace poseway
