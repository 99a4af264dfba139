#pragma once
// The kinds of runner, as components report them about themselves.
#include <cstdint>

namespace poseway {

enum class ActorType : int32_t { Null = 0, Player = 1, Mate = 2, Doppel = 3 };

}  // namespace poseway
