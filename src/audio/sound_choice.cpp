/*
 * Turns the text of a sound choice into the sound to play. parse_sound sorts the text into
 * default, built-in, file or unknown, looking names up in kNames; resolve_sound then picks the
 * sound and, through the optional check, replaces a refused file with the default and the reason.
 * check_sound_file is such a check, backed by the decoder.
 */
#include "audio/sound_choice.h"

#include "audio/backend/sound_file.h"

namespace audio {

namespace {

struct Names {
    BuiltInSound sound;
    std::string_view key;
    std::string_view title;
};

// Kept in the order of BuiltInSound, because names_of indexes it by the enum's value: Harp is 4
// and finds the fifth row.
constexpr std::array<Names, kBuiltInSounds.size()> kNames{{
    {BuiltInSound::Bell, "bell", "Bell"},
    {BuiltInSound::Glass, "glass", "Glass"},
    {BuiltInSound::Marimba, "marimba", "Marimba"},
    {BuiltInSound::MusicBox, "music_box", "Music box"},
    {BuiltInSound::Harp, "harp", "Harp"},
    {BuiltInSound::Sunrise, "sunrise", "Sunrise"},
}};

// The remainder keeps a value outside the enum within the table: 6 would give Bell's row.
const Names& names_of(BuiltInSound sound) { return kNames[static_cast<std::size_t>(sound) % kNames.size()]; }

}  // namespace

std::string_view sound_key(BuiltInSound sound) { return names_of(sound).key; }

std::string_view sound_title(BuiltInSound sound) { return names_of(sound).title; }

std::optional<BuiltInSound> built_in_sound(std::string_view key) {
    for (const Names& n : kNames) {
        if (n.key == key) return n.sound;
    }
    return std::nullopt;
}

SoundChoice parse_sound(std::string_view text) {
    if (text.empty()) return {};
    if (const auto built_in = built_in_sound(text)) return {SoundChoice::Kind::BuiltIn, *built_in, {}};
    if (text.front() == '/') return {SoundChoice::Kind::File, kAlarmSound, std::string(text)};
    return {SoundChoice::Kind::Unknown, kAlarmSound, std::string(text)};
}

ResolvedSound resolve_sound(std::string_view choice, BuiltInSound default_sound, const FileCheck& check) {
    const SoundChoice parsed = parse_sound(choice);
    switch (parsed.kind) {
        case SoundChoice::Kind::Default: return {{default_sound, {}}, std::nullopt};
        case SoundChoice::Kind::BuiltIn: return {{parsed.built_in, {}}, std::nullopt};
        case SoundChoice::Kind::Unknown:
            return {{default_sound, {}}, "not a sound this version of the program knows"};
        case SoundChoice::Kind::File: break;
    }
    if (check) {
        if (std::optional<std::string> problem = check(parsed.text)) return {{default_sound, {}}, std::move(problem)};
    }
    // default_sound goes along with the path, so that the player has a substitute if the file then
    // fails to open.
    return {{default_sound, parsed.text}, std::nullopt};
}

std::optional<std::string> check_sound_file(const std::string& path) {
    std::optional<SoundProblem> problem = backend::sound_file_problem(path);
    if (!problem) return std::nullopt;
    return std::move(problem->why);
}

}  // namespace audio
