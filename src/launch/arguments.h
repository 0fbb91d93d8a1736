#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace launch {

// What a start of the program is for.
enum class Command : std::uint8_t {
    Run,       // run the program (or ask the one that runs to show its window)
    Status,    // print what the running program is doing
    Pomodoro,  // start, pause, ... the running program's pomodoro
    Show,      // show the running program's window
    Quit,      // end the running program
};

// How the status is printed.
enum class StatusForm : std::uint8_t {
    Text,    // one line for people
    Json,    // one JSON object a line, with fixed keys
    Waybar,  // one {"text", "tooltip", "class"} object a line, as status bars read them
};

enum class PomodoroAction : std::uint8_t { Start, Pause, Toggle, Skip, Reset };

// What a start that runs the program does once its window is there (the desktop entry's actions).
enum class StartAction : std::uint8_t {
    None,
    NewTimer,    // the Timers tab with the new timer's editor open
    StartFocus,  // the Pomodoro tab with a work phase running
};

// What the command line asks for.
struct Arguments {
    Command command = Command::Run;
    bool help = false;        // --help: the usage, and nothing else
    bool background = false;  // run: no window until something rings or the user opens it
    StartAction start_action = StartAction::None;
    StatusForm form = StatusForm::Text;  // status
    bool follow = false;                 // status: a new line at each change, until the program ends
    PomodoroAction pomodoro = PomodoroAction::Start;
    // run in the background: the descriptors an earlier run of this program in this process handed
    // over as it executed the program anew (kHandOverOption), the hand-over's own first. Only the
    // program passes it; the usage does not name it.
    std::vector<int> hand_over;

    bool operator==(const Arguments&) const = default;
};

// How the program passes the descriptors it hands over to itself: "--hand-over=5,6,9", with at most
// kMaxHandedFds of them.
inline constexpr std::string_view kHandOverOption = "--hand-over=";
inline constexpr std::size_t kMaxHandedFds = 256;

// The ways to start the program, one line each, as the usage message lists them.
inline constexpr std::array<const char*, 4> kSynopses = {
    "vesperly [--background | --new-timer | --start-focus]",
    "vesperly status [--json | --format text|json|waybar] [--follow]",
    "vesperly pomodoro start|pause|toggle|skip|reset",
    "vesperly show | quit",
};

// The usage message: "usage: " in the user's language before the first synopsis, the others
// lined up under it.
std::string usage();

// The arguments after the program's name; nullopt for anything unknown, missing or contradictory.
std::optional<Arguments> parse_arguments(std::span<const char* const> arguments);

}  // namespace launch
