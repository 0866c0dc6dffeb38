/*
 * Synthesises a 30 second loop sample by sample and saves it as a mono WAV file. Voices are small
 * functions of time that Track::add mixes into a buffer two loops long. The second half is cut
 * out, given an echo that wraps round its ends, levelled and softly limited, then written behind a
 * hand-made header. The seam stays smooth only if both passes render the same notes, so no voice
 * may depend on the pass number.
 */
#include "Music.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "Noise.h"

namespace {

constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;
constexpr double BEAT = 0.625;  // 96 beats per minute
constexpr int BARS = 12;
constexpr int BEATS_PER_BAR = 4;
constexpr double LOOP_SECONDS = BEAT * BEATS_PER_BAR * BARS;  // 30 s

// Note 69 is 440 Hz and twelve steps double it, so 57 gives 220 Hz.
double midiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// The loop is rendered twice and the second pass kept: tails of the first pass
// (pads, reverb, cymbals) then sound into the start exactly as they will when
// the loop repeats.
class Track {
public:
    Track() : samples(static_cast<size_t>(2 * LOOP_SECONDS * RATE), 0.0) {}

    // The voice gets the time since its own start, and its result is added to what is already
    // there. Whatever runs past the buffer is dropped; for the second pass, the first has already
    // put the same tail at the start of the kept half.
    void add(double start, double length, const auto& voice) {
        const size_t first = static_cast<size_t>(start * RATE);
        const size_t count = static_cast<size_t>(length * RATE);
        for (size_t i = 0; i < count && first + i < samples.size(); ++i) {
            samples[first + i] += voice(static_cast<double>(i) / RATE);
        }
    }

    std::vector<double> samples;
};

// For a 9 second chord with attack 0.8 and release 1.6, the level is 0.5 at 0.4 s, 1 from 0.8 to
// 7.4 s and 0.5 again at 8.2 s. An attack of zero never reaches the division.
double envelope(double t, double attack, double length, double release) {
    if (t < attack) return t / attack;
    if (t > length - release) return std::max(0.0, (length - t) / release);
    return 1.0;
}

// A soft, slightly detuned saw pad: a few partials per voice.
double pad(double t, double hz) {
    double v = 0;
    for (int partial = 1; partial <= 6; ++partial) {
        // Higher partials fade quickly: the first weighs 1, the second 1 / 3.4, about 0.29.
        const double amp = 1.0 / (partial * partial * 0.8 + 0.2);
        // The second sine is 0.4% sharper: 220 Hz against 220.88 Hz beats a little less than once
        // a second.
        v += amp * (std::sin(2 * PI * hz * partial * t) + std::sin(2 * PI * hz * 1.004 * partial * t + 0.7));
    }
    return v * 0.25;
}

}  // namespace

void writeMusicLoop(const std::string& path) {
    Track track;
    // D minor: Dm, Bb, F, C, three bars each.
    const int chords[4][3] = {{50, 53, 57}, {46, 50, 53}, {53, 57, 60}, {48, 52, 55}};
    // Each root is an octave below the first note of its chord, as 38 is below 50.
    const int roots[4] = {38, 34, 41, 36};
    const double bar = BEAT * BEATS_PER_BAR;

    for (int pass = 0; pass < 2; ++pass) {
        const double loopStart = pass * LOOP_SECONDS;
        // Drone on D, the whole loop long, breathing slowly.
        track.add(loopStart, LOOP_SECONDS + 2.0, [](double t) {
            // Moves between 0.5 and 1 with a period of 15 s: two whole swells per loop, so the
            // level matches at the seam.
            const double swell = 0.75 + 0.25 * std::sin(2 * PI * t / (LOOP_SECONDS / 2));
            return 0.10 * swell * (std::sin(2 * PI * midiToHz(26) * t) + 0.5 * std::sin(2 * PI * midiToHz(38) * t));
        });
        for (int c = 0; c < 4; ++c) {
            // Chords start 7.5 s apart: at 0, 7.5, 15 and 22.5 s of the pass.
            const double start = loopStart + c * 3 * bar;
            const double length = 3 * bar + 1.5;  // rings into the next chord
            for (int note : chords[c]) {
                track.add(start, length, [=](double t) {
                    return 0.07 * envelope(t, 0.8, length, 1.6) * pad(t, midiToHz(note));
                });
            }
            // Bass on the root, pulsing on every beat.
            for (int b = 0; b < 3 * BEATS_PER_BAR; ++b) {
                track.add(start + b * BEAT, BEAT, [=](double t) {
                    const double hz = midiToHz(roots[c]);
                    // The decay leaves about 8% at the end of the beat, which makes the pulse.
                    return 0.16 * std::exp(-t * 4.0) * (std::sin(2 * PI * hz * t) + 0.3 * std::sin(4 * PI * hz * t));
                });
            }
            // A horn-like melody line over the last bar of each chord.
            const int melody[4] = {chords[c][2] + 12, chords[c][1] + 12, chords[c][2] + 12, chords[c][0] + 24};
            for (int m = 0; m < 4; ++m) {
                // Two bars in, so 5 s after the chord. Notes start 0.625 s apart but last 0.94 s,
                // so each overlaps the next. The first chord plays 69, 65, 69, 74.
                const double noteStart = start + 2 * bar + m * BEAT;
                track.add(noteStart, BEAT * 1.5, [=](double t) {
                    const double hz = midiToHz(melody[m]);
                    const double vibrato = 1.0 + 0.004 * std::sin(2 * PI * 5.5 * t);
                    return 0.05 * envelope(t, 0.05, BEAT * 1.5, 0.4) *
                           (std::sin(2 * PI * hz * vibrato * t) + 0.4 * std::sin(4 * PI * hz * vibrato * t) +
                            0.2 * std::sin(6 * PI * hz * vibrato * t));
                });
            }
        }
        // Drums: kick on 1 and 3, snare on 2 and 4, eighth hats, a tom fill every third bar.
        for (int b = 0; b < BARS * BEATS_PER_BAR; ++b) {
            const double at = loopStart + b * BEAT;
            if (b % 2 == 0) {
                track.add(at, 0.5, [](double t) {
                    // The pitch drops from 135 Hz towards 45 Hz.
                    const double hz = 45.0 + 90.0 * std::exp(-t * 30.0);
                    return 0.55 * std::exp(-t * 7.0) * std::sin(2 * PI * hz * t);
                });
            } else {
                track.add(at, 0.4, [b](double t) {
                    // The noise is keyed by sample and beat, so a beat sounds the same in both
                    // passes. The scaling moves it from 0..1 to -1..1.
                    const double n = noise::lattice(static_cast<int>(t * RATE), b, 0, 301) * 2.0 - 1.0;
                    return std::exp(-t * 14.0) * (0.22 * n + 0.15 * std::sin(2 * PI * 190.0 * t));
                });
            }
            for (int half = 0; half < 2; ++half) {
                track.add(at + half * BEAT / 2, 0.1, [b, half](double t) {
                    const double n = noise::lattice(static_cast<int>(t * RATE), b, half + 1, 302) * 2.0 - 1.0;
                    return 0.05 * std::exp(-t * 60.0) * n;
                });
            }
            // The last two beats of each group of twelve, such as 10 and 11, then 22 and 23. Each
            // gets a high and a low tom, half a beat apart.
            if (b % 12 >= 10) {
                for (int k = 0; k < 2; ++k) {
                    track.add(at + k * BEAT / 2, 0.4, [k](double t) {
                        const double hz = (k == 0 ? 140.0 : 100.0) * (1.0 + 0.5 * std::exp(-t * 20.0));
                        return 0.3 * std::exp(-t * 8.0) * std::sin(2 * PI * hz * t);
                    });
                }
            }
        }
    }

    // Keep the second pass; a light echo folded around the loop adds space.
    const size_t loopSamples = static_cast<size_t>(LOOP_SECONDS * RATE);
    std::vector<double> loop(track.samples.begin() + static_cast<std::ptrdiff_t>(loopSamples),
                             track.samples.begin() + static_cast<std::ptrdiff_t>(2 * loopSamples));
    const size_t delay = static_cast<size_t>(BEAT * 0.75 * RATE);
    std::vector<double> echoed(loop.size());
    for (size_t i = 0; i < loop.size(); ++i) {
        double v = loop[i];
        double gain = 0.3;
        for (int tap = 1; tap <= 3; ++tap, gain *= 0.5) {
            // Reads the dry loop, so echoes do not feed back. Adding the size before subtracting
            // keeps the unsigned index from going below zero: at i = 0 the first tap reads 1323000
            // - 20671 = 1302329, near the loop's end.
            v += gain * loop[(i + loop.size() - (tap * delay) % loop.size()) % loop.size()];
        }
        echoed[i] = v;
    }
    // The tiny start value avoids a division by zero if the loop is silent.
    double peak = 1e-9;
    for (double v : echoed) peak = std::max(peak, std::abs(v));
    const double gain = 0.89 / peak;

    std::vector<std::int16_t> pcm(echoed.size());
    for (size_t i = 0; i < echoed.size(); ++i) {
        // The loudest sample enters as 0.89 and leaves at about 0.94 * 32000 = 30100, inside the
        // 16-bit range.
        pcm[i] = static_cast<std::int16_t>(std::lround(std::tanh(echoed[i] * gain * 1.1) / std::tanh(1.1) * 32000.0));
    }

    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + path);
    // Values go out in memory order, while WAV is little-endian, so this counts on a little-endian
    // machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    // The size after this field: 4 for WAVE, 24 for the format chunk, 8 for the data header, then
    // the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(RATE);
    // Bytes per second: one channel of two bytes. The next two fields, 2 bytes per frame and 16
    // bits per sample, must change along with it.
    u32(RATE * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(dataBytes));
}
