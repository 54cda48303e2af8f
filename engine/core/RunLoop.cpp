// The frame driver shared by windowed and headless runs.
#include "engine/core/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// A capture is due when its time falls before the end of the frame; the slack absorbs the
// rounding of summed steps, so a picture at 0.5 s lands on frame 30 of 1/60 s and not on 31.
constexpr double CaptureSlack = 1e-6;
}  // namespace

RunLoop::RunLoop(Engine& engine, RunLoopOptions options) : _engine(engine), _options(options) {}

void RunLoop::CaptureAt(std::string name, double at) {
    RunCapture capture{std::move(name), at};
    // After the ones of the same time, so pictures of one moment keep the order they were asked in.
    const auto place = std::upper_bound(_captures.begin() + static_cast<std::ptrdiff_t>(_nextCapture), _captures.end(),
                                        capture, [](const RunCapture& a, const RunCapture& b) { return a.At < b.At; });
    _captures.insert(place, std::move(capture));
}

double RunLoop::Clock() const {
    if (Now) return Now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

RunResult RunLoop::Run() {
    const double unscaledAtStart = _engine.UnscaledTimeSinceStart();
    _last = Clock();
    _grid = _last;
    _slowFrames = 0;
    const double budget = _options.MaxFrameRate > 0.0 ? 1.0 / _options.MaxFrameRate : _options.FixedStep;
    RunResult result;
    for (int64_t frame = 0;; ++frame) {
        const double elapsed = _engine.UnscaledTimeSinceStart() - unscaledAtStart;
        // 1. Stop?
        if (const std::optional<eRunStop> stop = StopReason(frame, elapsed)) {
            result.Reason = *stop;
            result.Frames = frame;
            result.Seconds = elapsed;
            result.SlowFrames = _slowFrames;
            return result;
        }
        // 2. Events, before the step is measured, so that the time spent handling them counts.
        if (PumpEvents && !PumpEvents()) {
            result.Reason = eRunStop::Closed;
            result.Frames = frame;
            result.Seconds = elapsed;
            result.SlowFrames = _slowFrames;
            return result;
        }
        // 3. and 4.
        const FramePlan plan = Plan(frame, NextStep());
        // 5. The frame.
        const double began = _options.Clock == eRunClock::Real ? Clock() : 0.0;
        if (BeforeFrame) BeforeFrame(plan);
        _engine.Tick(plan.Step);
        if (AfterFrame) AfterFrame(plan);
        if (_options.Clock == eRunClock::Real && Clock() - began > budget) ++_slowFrames;
        // 6. Between frames.
        Pace();
    }
}

std::optional<eRunStop> RunLoop::StopReason(int64_t frames, double elapsed) const {
    if (_options.MaxFrames && frames >= *_options.MaxFrames) return eRunStop::FrameLimit;
    if (_options.MaxSeconds && elapsed + _options.FixedStep * 0.5 >= *_options.MaxSeconds) return eRunStop::TimeLimit;
    if (_engine.QuitRequested()) return eRunStop::Quit;
    if (_options.StopAfterLastCapture && PendingCaptures() == 0) return eRunStop::CapturesTaken;
    return std::nullopt;
}

double RunLoop::NextStep() {
    if (_options.Clock == eRunClock::Fixed) return _options.FixedStep;
    const double now = Clock();
    const double step = std::clamp(now - _last, 0.0, _options.MaxStep);
    _last = now;
    return step;
}

FramePlan RunLoop::Plan(int64_t index, double step) {
    FramePlan plan;
    plan.Index = index;
    plan.Step = step;
    const double end = _engine.TimeSinceStart() + step * static_cast<double>(_engine.TimeScale()) + CaptureSlack;
    for (; _nextCapture < _captures.size() && _captures[_nextCapture].At <= end; ++_nextCapture)
        plan.Captures.push_back(_captures[_nextCapture]);
    // A window shows every frame; a fixed-step run draws only the frames it keeps.
    plan.Draw = _options.Clock == eRunClock::Real || !plan.Captures.empty();
    return plan;
}

void RunLoop::Pace() {
    if (_options.Clock != eRunClock::Real) return;
    double wait = _options.FrameSleep;
    // The frame began when its step was measured (_last).
    if (_options.MaxFrameRate > 0.0) {
        // Frames keep to a grid of shares of the rate: a sleep that runs a little long is made
        // up by the next one, so the rate holds (sleeping a share past each frame's start would
        // lose the overrun every frame). A frame late by more than a share starts a new grid.
        const double share = 1.0 / _options.MaxFrameRate;
        const double now = Clock();
        const double next = _grid + share;
        if (now > next + share) {
            _grid = now;
        } else {
            _grid = next;
            wait = std::max(wait, next - now);
        }
    }
    if (wait <= 0.0) return;
    if (Sleep)
        Sleep(wait);
    else
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

}  // namespace engine
