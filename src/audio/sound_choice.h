#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "audio/backend/sound_file.h"

namespace audio {

using backend::SoundProblem;

// The sounds the program brings for alarms and timers. Bell is the alarms' own, Glass the timers'.
enum class BuiltInSound : std::uint8_t { Bell, Glass, Marimba, MusicBox, Harp, Sunrise };

inline constexpr std::array<BuiltInSound, 6> kBuiltInSounds{BuiltInSound::Bell,     BuiltInSound::Glass,
                                                            BuiltInSound::Marimba,  BuiltInSound::MusicBox,
                                                            BuiltInSound::Harp,     BuiltInSound::Sunrise};
inline constexpr BuiltInSound kAlarmSound = BuiltInSound::Bell;
inline constexpr BuiltInSound kTimerSound = BuiltInSound::Glass;

// The name the settings document keeps for a built-in sound ("music_box"), and the one shown
// ("Music box").
std::string_view sound_key(BuiltInSound sound);
std::string_view sound_title(BuiltInSound sound);
std::optional<BuiltInSound> built_in_sound(std::string_view key);

// What a sound choice of the document names: nothing (the default), a built-in sound by its name,
// or a file by its absolute path. Anything else (a name this version does not know, a relative
// path) is Unknown and plays the default.
struct SoundChoice {
    enum class Kind : std::uint8_t { Default, BuiltIn, File, Unknown };
    Kind kind = Kind::Default;
    BuiltInSound built_in = kAlarmSound;  // BuiltIn
    std::string text;                     // File: the path; Unknown: what was written

    bool operator==(const SoundChoice&) const = default;
};
SoundChoice parse_sound(std::string_view text);

// A sound to play: a file, or a built-in sound; the built-in one also stands in for a file that
// cannot be played.
struct Sound {
    BuiltInSound built_in = kAlarmSound;
    std::string file;  // empty: the built-in sound plays

    bool operator==(const Sound&) const = default;
};

// What a choice plays, and why that is not what was chosen.
struct ResolvedSound {
    Sound sound;
    std::optional<std::string> problem;  // the file's ("No such file or directory"), or the name's

    bool operator==(const ResolvedSound&) const = default;
};

// Why a file cannot be played, or nothing when it can.
using FileCheck = std::function<std::optional<std::string>(const std::string& path)>;

// The sound a choice plays: the default for an empty choice, a built-in sound by its name, a file
// by its path. A file that `check` finds wrong (missing, unreadable, not audio) and a name that is
// not known play the default, and the problem says why. Without a check a file is taken as it is
// (the stream that opens it checks it then, off the GUI thread).
ResolvedSound resolve_sound(std::string_view choice, BuiltInSound default_sound, const FileCheck& check = {});

// The check that opens the file with the decoder that would play it. Touches the disk: not on the
// GUI thread.
std::optional<std::string> check_sound_file(const std::string& path);

}  // namespace audio
