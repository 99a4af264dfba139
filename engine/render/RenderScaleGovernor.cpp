#include "engine/render/RenderScaleGovernor.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A window this much over the budget is slow: a frame missed now and then is not.
constexpr double kSlow = 1.15;
// Work under this share of the budget leaves room for a step up.
constexpr double kSpare = 0.5;

}  // namespace

RenderScaleGovernor::RenderScaleGovernor(float floor, float ceiling, double budgetSeconds)
    : _floor(floor), _ceiling(ceiling), _scale(ceiling), _budget(budgetSeconds) {}

// Down to a multiple of the step, within the bounds.
float RenderScaleGovernor::Snap(float scale) const {
    float snapped = std::floor(scale / kStep + 1e-4f) * kStep;
    return std::clamp(snapped, _floor, _ceiling);
}

void RenderScaleGovernor::Set(float scale, bool atStageEnd) {
    _settle = kSettle;
    _count = 0;
    _intervals = _work = 0;
    _spare = false;
    if (scale == _scale) return;
    _scale = scale;
    _changes.push_back({_frames, _seconds, scale, atStageEnd});
}

void RenderScaleGovernor::AddFrame(double interval, double work) {
    ++_frames;
    if (!(interval >= 0) || interval > kLongFrame) {
        _count = 0;
        _intervals = _work = 0;
        return;
    }
    _seconds += interval;
    if (_settle > 0) {
        _settle -= interval;
        return;
    }
    _intervals += interval;
    _work += work;
    ++_count;
    // The slack keeps 60 frames of a 60 Hz display one window, whatever their sum's rounding.
    if (_intervals < kWindow - 1e-6) return;
    double meanInterval = _intervals / _count, meanWork = _work / _count;
    _count = 0;
    _intervals = _work = 0;
    _spare = meanInterval <= _budget * kSlow && meanWork <= _budget * kSpare;
    if (meanInterval <= _budget * kSlow || _scale <= _floor) {
        return;
    }
    // Filling pixels goes by the square of the scale; at least one step down.
    _slowAt = std::min(_slowAt, _scale);
    float wanted = _scale * static_cast<float>(std::sqrt(_budget / meanInterval));
    Set(std::min(Snap(wanted), Snap(_scale - kStep)), false);
}

void RenderScaleGovernor::EndStage() {
    bool up = _spare && _scale < _ceiling;
    float next = Snap(_scale + kStep + 1e-4f);
    if (up && next < _slowAt) {
        Set(next, true);
    } else {
        // What the stage's end costs (the next one built) is not a slow frame.
        _settle = kSettle;
        _count = 0;
        _intervals = _work = 0;
    }
}

}  // namespace engine
