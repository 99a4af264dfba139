#include "game/GameContent.h"

#include "game/GameLifetimeScope.h"
#include "game/directors/GameStarter.h"
#include "game/levels/Markers.h"
#include "game/levels/equipments/Equipment.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/content/ContentRegistry.h"

namespace poseway {

void RegisterGameContent(engine::ContentRegistry& r) {
    r.Component<GameLifetimeScope>("GameLifetimeScope");
    r.Component<GameStarter>("GameStarter");
    r.Component<MateMarker>("MateMarker");
    r.Component<ShadowMarker>("ShadowMarker");
    r.Component<FadeOutTrigger>("FadeOutTrigger");
    r.Component<PassedByTrigger>("PassedByTrigger");
    r.Component<VisibleTrigger>("VisibleTrigger");
    r.Component<Placement>("Placement").Field("leftLimit", &Placement::leftLimit).Field("rightLimit", &Placement::rightLimit);
    r.Component<Barbell>("Barbell");
    r.Component<BenchPress>("BenchPress");
    r.Component<PunchingBall>("PunchingBall");
    r.Component<SandBag>("SandBag");
    r.Component<Timber>("Timber");
}

}  // namespace poseway
