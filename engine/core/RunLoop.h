// The frame driver of a program: pumps the platform's events, feeds Engine::Tick fixed steps (a
// headless run, a test) or real time (a window), hands the frames that fall on a screenshot's game
// time to a capture hook, paces the frames and stops after N frames, S seconds, a quit request or
// the window's closing.
//
// Design note. Run() is one loop for both clocks; each frame goes through these steps in order:
//   1. stop?      frame or time limit reached, quit requested, last capture taken
//   2. events     the platform's pump (a window); false when the user closed it
//   3. step       the fixed step, or the real time since the last frame clamped to MaxStep
//   4. plan       the captures due by the end of this frame, and whether the frame is drawn
//   5. frame      BeforeFrame(plan), Engine::Tick(step), AfterFrame(plan)
//   6. pacing     what happens between this frame and the next
// A real-clock frame is always drawn and is followed by a short sleep; a fixed-step frame is drawn
// only when a capture needs it, so a long headless run stays fast. Drawing only when something
// changed is a decision of step 4 (FramePlan::Draw), and a frame-rate cap that sleeps out the rest
// of a frame's budget belongs to step 6 (Pace); neither needs the other steps to change.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;

enum class eRunClock : int32_t { Fixed = 0, Real = 1 };

// Why Run() returned.
enum class eRunStop : int32_t { FrameLimit = 0, TimeLimit = 1, Quit = 2, Closed = 3, CapturesTaken = 4 };

struct RunLoopOptions {
    eRunClock Clock = eRunClock::Fixed;
    // The step of a fixed-clock frame; also the nominal frame of a real-clock run when a time
    // limit is rounded to whole frames.
    double FixedStep = 1.0 / 60.0;
    // A stalled window (dragged, minimised) must not hand the game one enormous frame.
    double MaxStep = 0.1;
    std::optional<int64_t> MaxFrames;
    // Seconds of unscaled time; a frame counts when more than half of it falls inside.
    std::optional<double> MaxSeconds;
    // Ends the run once every capture has been taken (a headless run made for its pictures).
    bool StopAfterLastCapture = false;
    // Real clock: seconds slept after each frame, so that a window does not spin a core.
    double FrameSleep = 0.001;
    // Real clock: frames per second at most (0: no cap). A frame that took less than its share
    // sleeps out the rest of it, so a still screen on a machine without vsync costs little.
    double MaxFrameRate = 0.0;
};

// A picture wanted at a moment of game time (scaled time since the engine started).
struct RunCapture {
    std::string Name;
    double At = 0.0;
};

// What one frame is about to do; the hooks read it.
struct FramePlan {
    int64_t Index = 0;  // frames of this run before this one
    double Step = 0.0;  // unscaled seconds fed to Tick
    bool Draw = false;
    std::vector<RunCapture> Captures;  // due by the end of this frame, in order of time
};

struct RunResult {
    eRunStop Reason = eRunStop::FrameLimit;
    int64_t Frames = 0;
    double Seconds = 0.0;  // unscaled time run
    // Real clock: frames whose work (hooks and Tick) took longer than a frame's share of the
    // frame-rate cap (of FixedStep without one): those a pupil sees as a stutter.
    int64_t SlowFrames = 0;
};

class RunLoop {
public:
    explicit RunLoop(Engine& engine, RunLoopOptions options = {});

    // ---- the platform's part, all optional ----
    // Handles pending events; false once the user closed the window. Unset: no events.
    std::function<bool()> PumpEvents;
    // Seconds on a steady clock (real clock only). Unset: the system's steady clock.
    std::function<double()> Now;
    // Sleeps for the given seconds. Unset: the calling thread sleeps.
    std::function<void(double)> Sleep;
    // Before Tick: point the renderer at the plan's captures and turn drawing on or off.
    std::function<void(const FramePlan&)> BeforeFrame;
    // After Tick: collect what the renderer wrote.
    std::function<void(const FramePlan&)> AfterFrame;

    // Asks for a capture of the frame in which game time reaches `at`.
    void CaptureAt(std::string name, double at);
    size_t PendingCaptures() const { return _captures.size() - _nextCapture; }

    const RunLoopOptions& Options() const { return _options; }

    // Runs frames until one of the stop conditions holds.
    RunResult Run();

private:
    std::optional<eRunStop> StopReason(int64_t frames, double elapsed) const;
    double NextStep();
    FramePlan Plan(int64_t index, double step);
    void Pace();
    double Clock() const;

    Engine& _engine;
    RunLoopOptions _options;
    std::vector<RunCapture> _captures;  // sorted by time; taken ones stay before _nextCapture
    size_t _nextCapture = 0;
    double _last = 0.0;
    double _grid = 0.0;  // where the frame-rate cap's current share began
    int64_t _slowFrames = 0;
};

}  // namespace engine
