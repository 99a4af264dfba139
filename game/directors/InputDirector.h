#pragma once
// The relay of drag samples from the touch panel to the player.
#include "game/inputpanels/ScreenDragInfo.h"

#include "engine/rx/Subject.h"

namespace poseway {

class IInputDirector {
public:
    virtual ~IInputDirector() = default;
    virtual engine::rx::Observable<ScreenDragInfo> OnDragScreen() const = 0;
    virtual void DragScreen(const ScreenDragInfo& info) = 0;
};

class InputDirector final : public IInputDirector {
public:
    engine::rx::Observable<ScreenDragInfo> OnDragScreen() const override { return _screenDragSubject.AsObservable(); }
    void DragScreen(const ScreenDragInfo& info) override { _screenDragSubject.OnNext(info); }

private:
    engine::rx::Subject<ScreenDragInfo> _screenDragSubject;
};

}  // namespace poseway
