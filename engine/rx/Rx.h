#pragma once
// Event streams and reactive values: synchronous, in subscription order, on
// the frame loop's one thread. Subscribing or disposing during a delivery is
// safe. Not thread-safe and not a scheduler: timing operators that need the
// clock live with the scene (engine/scene/SceneStreams.h).
#include "engine/rx/CallbackList.h"
#include "engine/rx/Observable.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Subscription.h"
