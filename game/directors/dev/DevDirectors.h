#pragma once
// The developer director: a working relay of camera-change clicks in
// development builds, a do-nothing version otherwise. The composition root
// picks one by the build's flag; whoever needs to know the kind of build asks it.
#include "engine/rx/Subject.h"

namespace poseway {

class IDevDirector {
public:
    virtual ~IDevDirector() = default;
    virtual bool IsDevelopmentBuild() const = 0;
    virtual engine::rx::IObserver<engine::rx::Unit>& CameraChange() = 0;
    virtual engine::rx::Observable<engine::rx::Unit> OnCameraChange() = 0;
};

class ConcreteDevDirector final : public IDevDirector {
public:
    bool IsDevelopmentBuild() const override { return true; }
    engine::rx::IObserver<engine::rx::Unit>& CameraChange() override { return _s1; }
    engine::rx::Observable<engine::rx::Unit> OnCameraChange() override { return _s1.AsObservable(); }

private:
    engine::rx::Subject<engine::rx::Unit> _s1;
};

class EmptyDevDirector final : public IDevDirector {
public:
    bool IsDevelopmentBuild() const override { return false; }
    // Swallows whatever is pushed into it.
    engine::rx::IObserver<engine::rx::Unit>& CameraChange() override;
    // Completes at once on subscription and never delivers.
    engine::rx::Observable<engine::rx::Unit> OnCameraChange() override {
        return engine::rx::Observable<engine::rx::Unit>::Empty();
    }
};

}  // namespace poseway
