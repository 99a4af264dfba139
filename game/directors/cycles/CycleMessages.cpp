/*
 * Gives the name of a cycle type, as the log prints it.
 */
#include "game/directors/cycles/CycleMessages.h"

namespace poseway {

const char* ToString(CycleMessageType type) {
    switch (type) {
        case CycleMessageType::Null: return "Null";
        case CycleMessageType::Ready: return "Ready";
        case CycleMessageType::Run: return "Run";
        case CycleMessageType::Finish: return "Finish";
        case CycleMessageType::Result: return "Result";
        case CycleMessageType::Fail: return "Fail";
    }
    // Reached only by a number outside the enum, such as a cast 9.
    return "Null";
}

}  // namespace poseway
