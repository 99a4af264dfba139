/*
 * Turns a streak into the word and the strength that an answer plays with.
 */
#include "game/effects/EventAnswer.h"

#include <algorithm>

namespace poseway {

std::string EventAnswer::WordFor(int streak, bool off) const {
    if (off) return offWord;
    if (words.empty()) return {};
    // With three words, a streak of 5 takes the third, yet "{0}" still reads 5.
    size_t i = static_cast<size_t>(std::clamp(streak, 1, static_cast<int>(words.size()))) - 1;
    std::string word = words[i];
    if (auto at = word.find("{0}"); at != std::string::npos) word.replace(at, 3, std::to_string(streak));
    return word;
}

float EventAnswer::StrengthFor(int streak) const {
    int steps = std::clamp(streak, 1, std::max(maxStreak, 1)) - 1;
    // With growth 0.1 and maxStreak 5, a streak of 8 counts four steps and gives 1.4.
    return 1 + growth * static_cast<float>(steps);
}

}  // namespace poseway
