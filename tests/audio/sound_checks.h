#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "audio/audio.h"

// What the sound tests look for in captured samples, and how they drive the holder.
namespace sound_checks {

// The bytes of a file of tests/audio/fixtures.
std::vector<unsigned char> fixture(const char* name);

// Waits (bounded) until every detached voice has played out, then a little longer so that the
// output thread writes the last block before the output is closed.
void wait_until_played(const audio::Audio& audio);

// Runs frames at about 100 Hz for `seconds` of real time as the frame cycle does (device watch,
// then music control for a running cycle of `activity` at `level`), with frame times counted from `from`;
// `each` ends every frame, with the frame time, and ends the frames early by returning false.
// Returns the time of the last frame.
double run_frames(audio::Audio& audio, const audio::Level& level, double from, double seconds, pomodoro::Activity activity,
                  const std::function<bool(double)>& each = {});

std::optional<std::size_t> first_nonzero(const std::vector<float>& s, std::size_t from = 0);
// One past the last sample that is not zero (0 when all are).
std::size_t end_of_sound(const std::vector<float>& s);

// Checks that `expected` appears in `captured` from `start`, sample for sample, and returns the
// number of mismatches.
std::size_t mismatches(const std::vector<float>& captured, std::size_t start, const std::vector<float>& expected,
                       float tolerance);

std::vector<float> scaled(std::vector<float> s, float gain);
float peak(const std::vector<float>& s, std::size_t from, std::size_t to);
std::size_t rising_zero_crossings(const std::vector<float>& s, std::size_t from, std::size_t to);

}  // namespace sound_checks
