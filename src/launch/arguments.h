#pragma once

#include <optional>
#include <span>
#include <string>

namespace launch {

// What the command line asks for.
struct Arguments {
    bool background = false;  // --background: no window until something rings or the user opens it
    bool help = false;        // --help: the usage line, and nothing else
};

// The one-line usage message: "usage: " (in the user's language) and this.
inline constexpr const char* kSynopsis = "vesperly [--background]";

// The arguments after the program's name; nullopt for anything unknown.
std::optional<Arguments> parse_arguments(std::span<const char* const> arguments);

}  // namespace launch
