// Sound recipes: a small text format that describes a clip as tones, noise bursts and note
// sequences, synthesised into an AudioClip. The game's sounds are made this way, so no audio
// file is shipped.
//
//   rate 44100                      sample rate (default 44100)
//   length 0.3                      seconds (default: the end of the last sound)
//   tempo 120                       beats per minute; `beats N` then sets the length in beats
//   loop                            tails wrap to the start, so the clip loops without a click
//   volume 0.8                      final gain; the mix is kept below clipping
//   tone START DUR WAVE FREQ [FREQ_END [GAIN [ATTACK [RELEASE]]]]     times in seconds
//   notes START WAVE GAIN ATTACK RELEASE : NOTE/BEATS ... [xCOUNT]   START in beats
//
// WAVE is sine, triangle, square, saw or noise. NOTE is a name with octave (C4, F#5, Bb3), a
// chord of names joined by '+' (C4+E4+G4), or r for a rest. A '#' that begins a word starts
// a comment.
#pragma once

#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {

class SoundRecipe {
public:
    // The clip, or null with `error` set to what is wrong and on which line.
    static AudioClipPtr Synthesize(std::string_view text, std::string name, std::string* error = nullptr);
    // Frequency in Hz of a note name such as "A4" (440) or "C#5"; 0 when it is not one.
    static double NoteFrequency(std::string_view note);
};

}  // namespace engine
