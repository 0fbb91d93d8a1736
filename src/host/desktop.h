#pragma once

#include <cstdint>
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
    };
    Kind kind = Kind::Alarm;
    std::string summary;
    std::string body;
    std::uint64_t subject = 0;  // the alarm's or the timer's id

    bool operator==(const Notice&) const = default;
};

// What the clocks tell the desktop, window or not.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Shows a desktop notification. Never waits; without a notification service nothing is shown.
    virtual void notify(const Notice& notice) = 0;
    // Asks the desktop to draw the user's attention to the window when it does not have the focus.
    virtual void request_attention() = 0;
};

}  // namespace host
