/*
 * Matches each argument exactly, in any order and with repeats allowed; the first unknown one
 * rejects the whole line, even after --help.
 */
#include "launch/arguments.h"

#include <string_view>

namespace launch {

std::optional<Arguments> parse_arguments(std::span<const char* const> arguments) {
    Arguments parsed;
    for (const char* argument : arguments) {
        // A string_view must not be built from a null pointer.
        const std::string_view a = argument != nullptr ? argument : "";
        if (a == "--background") {
            parsed.background = true;
        } else if (a == "--help" || a == "-h") {
            parsed.help = true;
        } else {
            return std::nullopt;
        }
    }
    return parsed;
}

}  // namespace launch
