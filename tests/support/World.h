// A headless world for tests: an engine stepped by hand in fixed frames, a seeded random
// source and a capture of every log line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace yktest {

class LogCapture final : public engine::LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(engine::LogLevel level, std::string_view text) override;

    const std::vector<std::pair<engine::LogLevel, std::string>>& Lines() const { return _lines; }
    // Lines containing `text` (at `level` when given).
    size_t Count(std::string_view text) const;
    size_t Count(engine::LogLevel level, std::string_view text = {}) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear() { _lines.clear(); }

private:
    std::vector<std::pair<engine::LogLevel, std::string>> _lines;
};

class World {
public:
    static constexpr double Step = 1.0 / 60.0;

    explicit World(uint32_t seed = 20261223);

    engine::Engine& Engine() { return _engine; }
    LogCapture& Log() { return _log; }

    // One frame of `dt` seconds.
    void Tick(double dt = Step) { _engine.Tick(dt); }
    void Frames(int count) { _engine.Advance(count, Step); }
    // Whole frames of 1/60 s covering `seconds` of unscaled time.
    void Advance(double seconds);

private:
    LogCapture _log;
    engine::Engine _engine;
};

}  // namespace yktest
