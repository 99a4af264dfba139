#pragma once
// Picks the render scale from measured frames, so that a frame fits its
// budget (the display's refresh) on a screen with more pixels than the GPU
// can fill in time. It only steps down while a stage plays, after a whole
// second of slow frames and at least a second after the last change; it
// steps up only where a stage ends, after a stage that had time to spare,
// and never back to a scale that proved slow. The picture then never
// flickers between sizes. Not a clock: the caller measures the frames.
#include <cstdint>
#include <vector>

namespace engine {

class RenderScaleGovernor {
public:
    // Judged by time rather than by frames: at 10 frames a second a window of 60 frames would
    // leave a slow screen slow for the first seconds of every run.
    static constexpr float kStep = 0.05f;       // scales are multiples of this, or the floor
    static constexpr double kWindow = 1.0;      // seconds of frames judged together
    static constexpr double kSettle = 0.5;      // seconds of frames ignored after a change or a stage's end
    static constexpr double kLongFrame = 0.25;  // seconds: a held or hidden page, not a slow frame

    struct Change {
        int64_t frame;   // frames counted so far when it changed
        double seconds;  // the frames' intervals summed so far, long ones left out
        float scale;
        bool atStageEnd;
    };

    // Starts at `ceiling`; floor and ceiling within (0, 1], floor <= ceiling.
    RenderScaleGovernor(float floor, float ceiling, double budgetSeconds = 1.0 / 60.0);

    // A displayed frame: `interval` seconds since the last one began, `work` of them spent on it.
    void AddFrame(double interval, double work);
    // A stage ended: the scale may go up here.
    void EndStage();

    float GetScale() const { return _scale; }
    float GetFloor() const { return _floor; }
    float GetCeiling() const { return _ceiling; }
    const std::vector<Change>& GetChanges() const { return _changes; }

private:
    float Snap(float scale) const;
    void Set(float scale, bool atStageEnd);

    float _floor, _ceiling, _scale;
    double _budget;
    float _slowAt = 2;  // the lowest scale that ran slow; none above 1
    int64_t _frames = 0;
    double _seconds = 0;
    double _settle = kSettle;
    int _count = 0;
    double _intervals = 0, _work = 0;
    bool _spare = false;  // the last whole window had time to spare
    std::vector<Change> _changes;
};

}  // namespace engine
