// The five playback operations shared by scheduled events and the event timer component.
#pragma once

namespace K7v {

class IPlayable {
public:
    virtual ~IPlayable() = default;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    virtual void Finish() = 0;
};

}  // namespace K7v
