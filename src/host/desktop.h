#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// A desktop notification, with what it is about: the desktop gives it the buttons that fit (an
// alarm's "Snooze" and "Stop", a finished timer's "Restart") and hands a press back by subject.
struct Notice {
    enum class Kind : std::uint8_t {
        Alarm,          // an alarm rings
        TimerFinished,  // a timer reached zero
        PhaseEnded,     // a pomodoro phase ran out
        MissedAlarm,    // the clock jumped over an alarm (a long suspend)
        KeepsRunning,   // the window closed and the program goes on for what is pending
        Snoozed,        // an alarm was snoozed ("Snoozed until 07:35")
    };
    Kind kind = Kind::Alarm;
    std::string summary;
    std::string body;
    // The alarm's or the timer's id; for a phase that ran out, the phase that waits for Start
    // (1 + its value, see pomodoro::Phase), or 0 when the next one started by itself.
    std::uint64_t subject = 0;

    bool operator==(const Notice&) const = default;
};

// What the user did with the desktop's file chooser.
struct ChosenFile {
    enum class Kind : std::uint8_t {
        Chosen,       // a file, at `path`
        Cancelled,    // the chooser was closed without one
        Unavailable,  // the desktop has no file chooser that answers
    };
    Kind kind = Kind::Unavailable;
    std::string path;

    bool operator==(const ChosenFile&) const = default;
};

// The desktop's help with the user's focus: what the cycle and the settings want of it now.
struct FocusWanted {
    bool players_paused = false;  // other media players paused: a work phase runs, "Pause other players"
    bool quiet = false;           // other programs' notifications held: a work phase runs, "Quiet during work"
    bool quiet_asked = false;     // "Quiet during work" is on: find out whether this desktop can
    bool banners_held = false;    // the document says GNOME's banners are off by this program's doing
};

// What the desktop made of it.
struct FocusKept {
    bool banners_held = false;            // for the document to keep
    std::optional<bool> quiet_available;  // whether notifications can be held here, once known
    bool settling = false;                // something under way wants another step soon
};

// What the clocks tell the desktop, window or not.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Shows a desktop notification. Never waits; without a notification service nothing is shown.
    virtual void notify(const Notice& notice) = 0;
    // Asks the desktop to draw the user's attention to the window when it does not have the focus.
    virtual void request_attention() = 0;
    // Opens the desktop's file chooser for a sound file, titled `title`; never waits. False when
    // the desktop has none to ask (the editor then offers a field for the path).
    virtual bool choose_sound_file(const std::string& /*title*/) { return false; }
    // The answer of the chooser, once, when it has come.
    virtual std::optional<ChosenFile> take_chosen_file() { return std::nullopt; }
    // Brings the desktop's help with the user's focus to what is wanted now, acting on changes
    // only. A desktop without any help does nothing.
    virtual FocusKept keep_focus(const FocusWanted& wanted) { return {wanted.banners_held, std::nullopt, false}; }
};

}  // namespace host
