#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program_clock.h"
#include "desktop/bus.h"
#include "desktop/bus_link.h"
#include "desktop/instance_door.h"
#include "diagnostics/failure_log.h"
#include "host/desktop.h"

namespace record {
class VesperlyApp;
}

namespace program {

// The program's side of the desktop for the whole run, window or not: its notifications, with the
// buttons that fit each (an alarm's "Snooze" and "Stop", a finished timer's "Restart"), its tray
// item, and its name for launchers (org.freedesktop.Application). Without a session bus that
// answers, all of them are off and nothing is said about it; when the bus goes and another comes
// (desktop::BusLink), they come back on it.
class DesktopSide final : public host::Desktop {
public:
    // What the user asked through the desktop, for the shell.
    struct Requests {
        bool show = false;  // the tray item was clicked, or its "Show Vesperly"
        bool quit = false;  // its "Quit"
        // What launchers asked through org.freedesktop.Application: the window, or one of the
        // desktop entry's actions.
        std::vector<desktop::Command> launched;
    };

    DesktopSide(desktop::Bus::Opened bus, diagnostics::FailureLog& failures, const ProgramClock& clock);
    ~DesktopSide() override;
    DesktopSide(const DesktopSide&) = delete;
    DesktopSide& operator=(const DesktopSide&) = delete;

    void notify(const host::Notice& notice) override;
    // With no window nothing is there to draw attention to: the shell shows the window instead.
    void request_attention() override {}

    // The descriptor to wake the loop when something comes from the desktop or the session bus's
    // link has something to do; the same for the whole run (-1 when there is none).
    int fd() const;
    // Whether notifications can be shown at all (a session bus that answers).
    bool connected() const { return on_bus_ != nullptr; }
    // Whether a notification whose buttons still work was shown in the last 10 minutes: a program
    // with no window stays for it even with nothing pending.
    bool awaits_answer() const;
    // The notification service's ids of the notifications shown whose buttons still work, for a run
    // of the program that takes over on another connection.
    std::vector<std::uint32_t> shown_with_buttons() const;
    // Takes over from a run that showed those: they are taken away (their buttons answer to that
    // run's connection, which is gone).
    void take_over(const std::vector<std::uint32_t>& shown);
    // Takes what came from the desktop: the buttons pressed on notifications are applied to the
    // record at once (an alarm snoozed or stopped, a timer restarted); the tray's requests are
    // returned. Also takes away the notifications of alarms that no longer ring, and keeps the
    // tray's tooltip up to date.
    Requests take(record::VesperlyApp& app, const ProgramClock& clock);

private:
    struct OnBus;
    void connected(desktop::Bus& bus);
    void lost();
    void apply(record::VesperlyApp& app, const ProgramClock& clock, const host::Notice& about,
               const std::string& action);
    void close_quiet_alarms(const record::VesperlyApp& app);

    struct Shown {
        host::Notice notice;
        double at = 0.0;  // input time
    };

    const ProgramClock& clock_;
    diagnostics::FailureLog& failures_;
    desktop::BusLink link_;
    std::unique_ptr<OnBus> on_bus_;              // after the link: it goes before the connection
    std::map<std::uint64_t, Shown> shown_;  // by ticket, while they may still be pressed
    double tooltip_time_ = -10.0;           // input time the tray's tooltip was last looked at
};

// The tray's tooltip: the running countdown ("Tea, 5 min left"), else the running pomodoro, else the
// next alarm ("Next alarm 07:30"); empty when there is none.
std::string tray_tooltip(const record::VesperlyApp& app, clocks::WallTime wall);

}  // namespace program
