#pragma once
// Turns elapsed time into a count of fixed steps, the one policy for both the
// displayed frames (steps of the simulation) and the frames themselves (steps
// of physics). What is left of a step waits for the next call; a span longer
// than the cap drops its rest rather than catching up. It runs nothing itself.
namespace engine {

class FixedClock {
public:
    // `slack` absorbs the rounding of summed deltas, so that 60 steps of 1/60 s are not 59.
    FixedClock(double step, int maxSteps, double slack) : _step(step), _maxSteps(maxSteps), _slack(slack) {}

    // Adds `elapsed` (nothing when it is negative or not a number) and returns the steps due
    // now, at most the cap.
    int Advance(double elapsed);

    double GetStep() const { return _step; }
    int GetMaxSteps() const { return _maxSteps; }

private:
    double _step;
    int _maxSteps;
    double _slack;
    double _accumulator = 0;
};

}  // namespace engine
