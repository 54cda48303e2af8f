// The recipe parser and synthesiser.
#include "engine/audio/SoundRecipe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

namespace engine {

namespace {

enum class eWave : int32_t { Sine, Triangle, Square, Saw, Noise };

// The defaults serve the tone command, whose last four values may be left out. The notes command
// fills the fields by position, so their order must not change.
struct Voice {
    double Start = 0.0;  // seconds
    double Duration = 0.0;
    eWave Wave = eWave::Sine;
    double Freq = 440.0;
    double FreqEnd = 440.0;
    double Gain = 1.0;
    double Attack = 0.005;
    double Release = 0.05;
};

// An unknown word leaves the wave as it was and returns false.
bool ParseWave(const std::string& word, eWave& wave) {
    if (word == "sine")
        wave = eWave::Sine;
    else if (word == "triangle")
        wave = eWave::Triangle;
    else if (word == "square")
        wave = eWave::Square;
    else if (word == "saw")
        wave = eWave::Saw;
    else if (word == "noise")
        wave = eWave::Noise;
    else
        return false;
    return true;
}

// One cycle of the sine and of the softened square, fine enough that reading between two entries
// stays within a hundred-thousandth of the wave (a 16-bit sample's step is three times that): the
// clips are made as the game starts, and a library call per sample of every voice was most of it.
constexpr int32_t WaveSteps = 4096;
// Each table has one entry more than its steps, a copy of the cycle's start up to rounding, so
// that Read can always look at the next entry.
struct WaveTables {
    std::array<float, WaveSteps + 1> Sine{};
    std::array<float, WaveSteps + 1> Square{};
};

const WaveTables& Waves() {
    // Built on the first call and shared from then on.
    static const WaveTables tables = [] {
        WaveTables t;
        for (int32_t i = 0; i <= WaveSteps; ++i) {
            const double s = std::sin(2.0 * 3.14159265358979323846 * i / WaveSteps);
            t.Sine[static_cast<size_t>(i)] = static_cast<float>(s);
            // Softened edges keep the square and the saw from sounding harsh to small ears.
            t.Square[static_cast<size_t>(i)] = static_cast<float>(std::tanh(6.0 * s) * 0.7);
        }
        return t;
    }();
    return tables;
}

double Read(const std::array<float, WaveSteps + 1>& wave, double frac) {
    const double at = frac * WaveSteps;
    // Blends two neighbouring entries by the part after the point. The cap keeps the next index
    // inside the table even if rounding brings the fraction up to 1.
    const auto i = std::min(static_cast<int32_t>(at), WaveSteps - 1);
    const double a = wave[static_cast<size_t>(i)];
    return a + (wave[static_cast<size_t>(i) + 1] - a) * (at - i);
}

double Sample(eWave wave, double phase, uint32_t& noise) {
    // The phase counts whole cycles, so only its fraction picks the place in the wave: 3.25 reads
    // the sine at a quarter cycle, its peak.
    const double frac = phase - std::floor(phase);
    switch (wave) {
        case eWave::Sine:
            return Read(Waves().Sine, frac);
        case eWave::Triangle:
            // Rises from -1 to 1 over the first half cycle and falls back over the second.
            return frac < 0.5 ? 4.0 * frac - 1.0 : 3.0 - 4.0 * frac;
        case eWave::Square:
            return Read(Waves().Square, frac);
        case eWave::Saw:
            return (2.0 * frac - 1.0) * 0.6;
        case eWave::Noise:
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits of the state are scaled to the range from -1 up to, but not
            // including, 1. The caller keeps the state, so the sequence runs on from sample to
            // sample.
            return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
    return 0.0;
}

void Render(const Voice& v, std::vector<float>& out, int32_t rate, bool wrap, uint32_t& noise) {
    const auto first = static_cast<int64_t>(std::llround(v.Start * rate));
    const auto count = static_cast<int64_t>(std::llround(v.Duration * rate));
    const auto total = static_cast<int64_t>(out.size());
    if (total == 0) return;
    // The lower bounds keep the divisions below from dividing by zero, and a release longer than
    // the voice is cut to its length.
    const double attack = std::max(v.Attack, 0.001);
    const double release = std::clamp(v.Release, 0.001, std::max(v.Duration, 0.001));
    const double perSample = 1.0 / rate;
    const double perDuration = v.Duration > 0.0 ? 1.0 / v.Duration : 0.0;
    const double perAttack = 1.0 / attack;
    const double perRelease = 1.0 / release;
    double phase = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * perSample;
        const double freq = v.Freq + (v.FreqEnd - v.Freq) * (t * perDuration);
        // Attack ramp, then an exponential-like fade over the release at the end: every voice
        // starts and ends at zero, so nothing clicks.
        double env = std::min(1.0, t * perAttack);
        const double left = v.Duration - t;
        // The fade is the square of the time left: with a release of 0.05 s and 0.025 s to go, the
        // gain is 0.25, not 0.5.
        if (left < release) env *= std::max(0.0, left * perRelease) * std::max(0.0, left * perRelease);
        const double s = Sample(v.Wave, phase, noise) * env * v.Gain;
        // The phase is summed step by step because the frequency may slide; multiplying time by
        // the current frequency would give the wrong pitch during a slide.
        phase += freq * perSample;
        int64_t at = first + i;
        // In a looping recipe, sound past the end is added to the beginning, so a tail rings on
        // across the seam. Otherwise it is cut off.
        if (at >= total) {
            if (!wrap) break;
            at %= total;
        }
        out[static_cast<size_t>(at)] += static_cast<float>(s);
    }
}

std::string LineError(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

double SoundRecipe::NoteFrequency(std::string_view note) {
    if (note.size() < 2) return 0.0;
    static constexpr int Semitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // Clearing this bit turns a lower-case letter into its capital, so a4 and A4 are the same
    // note.
    const char letter = static_cast<char>(note[0] & ~0x20);
    if (letter < 'A' || letter > 'G') return 0.0;
    int semitone = Semitones[letter - 'A'];
    size_t i = 1;
    if (note[i] == '#')
        ++semitone, ++i;
    else if (note[i] == 'b')
        --semitone, ++i;
    // Exactly one digit from 0 to 8 must be left. The length is tested first, so a note such as F#
    // without an octave is refused before the digit is read.
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '8') return 0.0;
    const int octave = note[i] - '0';
    // A4 gives (4 + 1) * 12 + 9 = 69, the 440 Hz reference, and C4 gives 60, about 261.6 Hz. A
    // flat on C drops to -1 and lands on the B of the octave below.
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Reads every line into a list of voices first and mixes them only afterwards, so rate, length,
// loop and volume may stand anywhere in the text. A failure returns null and fills the error if
// one was given; success leaves the error as it was.
AudioClipPtr SoundRecipe::Synthesize(std::string_view text, std::string name, std::string* error) {
    auto fail = [&](const std::string& what) -> AudioClipPtr {
        if (error) *error = what;
        return nullptr;
    };
    int32_t rate = 44100;
    double length = -1.0;
    double beats = -1.0;
    double tempo = 120.0;
    double volume = 1.0;
    bool wrap = false;
    std::vector<Voice> voices;

    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // A comment starts with a '#' that begins a word, so sharps such as F#5 stay notes.
        for (size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1))
            if (hash == 0 || std::isspace(static_cast<unsigned char>(line[hash - 1]))) {
                line.erase(hash);
                break;
            }
        std::istringstream words(line);
        std::string cmd;
        if (!(words >> cmd)) continue;
        if (cmd == "rate") {
            if (!(words >> rate) || rate < 8000 || rate > 96000) return fail(LineError(lineNo, "bad rate"));
        } else if (cmd == "length") {
            if (!(words >> length) || length <= 0.0) return fail(LineError(lineNo, "bad length"));
        } else if (cmd == "tempo") {
            if (!(words >> tempo) || tempo <= 0.0) return fail(LineError(lineNo, "bad tempo"));
        } else if (cmd == "beats") {
            if (!(words >> beats) || beats <= 0.0) return fail(LineError(lineNo, "bad beat count"));
        } else if (cmd == "loop") {
            wrap = true;
        } else if (cmd == "volume") {
            if (!(words >> volume) || volume < 0.0) return fail(LineError(lineNo, "bad volume"));
        } else if (cmd == "tone") {
            Voice v;
            std::string wave;
            if (!(words >> v.Start >> v.Duration >> wave >> v.Freq) || !ParseWave(wave, v.Wave) || v.Duration <= 0.0)
                return fail(LineError(lineNo, "tone needs START DUR WAVE FREQ"));
            v.FreqEnd = v.Freq;
            // Values missing at the end of the line keep what is already there, so a tone with
            // only a start frequency holds that pitch.
            words >> v.FreqEnd >> v.Gain >> v.Attack >> v.Release;
            voices.push_back(v);
        } else if (cmd == "notes") {
            double start = 0.0, gain = 1.0, attack = 0.01, release = 0.05;
            std::string wave, colon;
            eWave w = eWave::Sine;
            if (!(words >> start >> wave >> gain >> attack >> release >> colon) || !ParseWave(wave, w) || colon != ":")
                return fail(LineError(lineNo, "notes needs START WAVE GAIN ATTACK RELEASE :"));
            std::vector<std::pair<std::string, double>> seq;
            int repeat = 1;
            std::string item;
            while (words >> item) {
                if (item[0] == 'x' && item.size() > 1 && std::isdigit(static_cast<unsigned char>(item[1]))) {
                    try {
                        // The count applies to the whole line wherever it stands, and the last one
                        // given wins. x0 becomes 1, while a number too large for an int fails the
                        // recipe.
                        repeat = std::clamp(std::stoi(item.substr(1)), 1, 1000);
                    } catch (...) {
                        return fail(LineError(lineNo, "bad repeat " + item));
                    }
                    continue;
                }
                const auto slash = item.find('/');
                if (slash == std::string::npos) return fail(LineError(lineNo, "note without /BEATS: " + item));
                double len = 0.0;
                try {
                    len = std::stod(item.substr(slash + 1));
                } catch (...) {
                    len = 0.0;
                }
                if (len <= 0.0) return fail(LineError(lineNo, "bad beats in " + item));
                seq.emplace_back(item.substr(0, slash), len);
            }
            // Start and note lengths on this line are in beats, unlike a tone's seconds. The tempo
            // read so far is used, so a tempo line must come before the notes it should affect.
            const double beat = 60.0 / tempo;
            double at = start;
            for (int r = 0; r < repeat; ++r) {
                for (const auto& [notes, len] : seq) {
                    if (notes != "r") {
                        std::istringstream chord(notes);
                        std::string one;
                        while (std::getline(chord, one, '+')) {
                            // Noise has no pitch, so its note names are not checked and any
                            // positive frequency will do.
                            double f = w == eWave::Noise ? 1.0 : NoteFrequency(one);
                            if (f <= 0.0) return fail(LineError(lineNo, "unknown note " + one));
                            voices.push_back(Voice{at * beat, len * beat, w, f, f, gain, attack, release});
                        }
                    }
                    // The time moves on after the whole chord, so notes joined by + start
                    // together; a rest only moves it.
                    at += len;
                }
            }
        } else {
            return fail(LineError(lineNo, "unknown word " + cmd));
        }
    }
    // A beat count overrides a length line and uses the last tempo in the text: 8 beats at 120
    // make 4 seconds. With neither given, the clip lasts until its latest voice ends.
    if (beats > 0.0) length = beats * 60.0 / tempo;
    if (length <= 0.0) {
        length = 0.0;
        for (const Voice& v : voices) length = std::max(length, v.Start + v.Duration);
    }
    if (length <= 0.0) return fail("the recipe makes no sound");

    const auto frames = static_cast<int32_t>(std::llround(length * rate));
    auto clip = AudioClip::Create(std::move(name), frames, 1, rate);
    std::vector<float>& data = clip->MutableData();
    // One state runs through all voices, so two noise voices differ, while the fixed start makes a
    // recipe give the same noise every time.
    uint32_t noise = 0x2468ACEu;
    for (const Voice& v : voices) Render(v, data, rate, wrap, noise);
    float peak = 0.0f;
    for (float s : data) peak = std::max(peak, std::fabs(s));
    // The mix is only ever turned down to a peak of 0.9, never up, and the volume comes on top: a
    // peak of 1.8 is halved, and with a volume of 0.5 it ends at 0.45.
    const float scale = static_cast<float>(volume) * (peak > 0.9f ? 0.9f / peak : 1.0f);
    for (float& s : data) s *= scale;
    return clip;
}

}  // namespace engine
