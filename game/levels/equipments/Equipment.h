#pragma once
// The kind of a course prop. Nothing reads these yet; content places them.
#include "engine/scene/Component.h"

namespace poseway {

class Equipment : public engine::Component {};
class Barbell : public Equipment {};
class BenchPress : public Equipment {};
class PunchingBall : public Equipment {};
class SandBag : public Equipment {};
class Timber : public Equipment {};

}  // namespace poseway
