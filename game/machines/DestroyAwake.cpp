/*
 * Destroys the component's own node from within Awake, so nothing may use the component after that
 * call.
 */
#include "game/machines/DestroyAwake.h"

#include "engine/scene/World.h"

namespace poseway {

void DestroyAwake::Awake() { GetWorld().DestroyImmediate(GetNode()); }

}  // namespace poseway
