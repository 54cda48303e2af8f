// The headless test world.
#include "tests/support/World.h"

#include <cmath>

#include "engine/core/Random.h"

namespace yktest {

// The log is given this object's own address, so the destructor has to take it out again.
LogCapture::LogCapture() {
    engine::Log::AddSink(this);
}
LogCapture::~LogCapture() {
    engine::Log::RemoveSink(this);
}

void LogCapture::Write(engine::LogLevel level, std::string_view text) {
    _lines.emplace_back(level, std::string(text));
}

size_t LogCapture::Count(std::string_view text) const {
    size_t n = 0;
    for (const auto& [level, line] : _lines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

size_t LogCapture::Count(engine::LogLevel level, std::string_view text) const {
    size_t n = 0;
    for (const auto& [l, line] : _lines)
        if (l == level && line.find(text) != std::string::npos) ++n;
    return n;
}

// _log is declared before _engine, so the capture is already registered while the engine is
// constructed and stays registered until the engine is destroyed.
World::World(uint32_t seed) : _engine(engine::EngineOptions{seed, true}) {
    engine::Random::InitState(seed);
}

// Rounds to the nearest frame, since truncating could lose one when the division lands just below
// a whole number: 0.5 s gives 30 frames.
void World::Advance(double seconds) {
    const int frames = static_cast<int>(std::llround(seconds / Step));
    _engine.Advance(frames, Step);
}

}  // namespace yktest
