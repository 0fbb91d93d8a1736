#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/program_clock.h"
#include "desktop/bus.h"
#include "desktop/bus_link.h"
#include "desktop/instance_door.h"
#include "diagnostics/failure_log.h"
#include "host/desktop.h"

namespace desktop {
class WakeUps;
}

namespace record {
class VesperlyApp;
}

namespace desktop {
class FocusAids;
}

namespace program {

// The program's side of the desktop for the whole run, window or not: its notifications, with the
// buttons that fit each (an alarm's "Snooze" and "Stop", a finished timer's "Restart", a phase's
// "Start break" or "Start work" where the next one waits), its tray item, its name for launchers
// (org.freedesktop.Application), its help with the user's focus (other players paused, other
// programs' notifications held back while a work phase runs), the desktop's settings it follows
// (animations, 12 or 24 hours, from the settings portal), and the computer's wake-up for the next
// alarm. Without a session bus that answers, all but the wake-up are off and nothing is said about
// it; when the bus goes and another comes (desktop::BusLink), they come back on it, and Plasma is
// asked again for the wake-up.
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

    // A notification sent while the quiet during work is being lifted waits until it is.
    void notify(const host::Notice& notice) override;
    // With no window nothing is there to draw attention to: the shell shows the window instead.
    void request_attention() override {}
    // The file chooser of the desktop portal, for the editors' "Choose file…".
    bool choose_sound_file(const std::string& title) override;
    std::optional<host::ChosenFile> take_chosen_file() override;
    // The focus aids are made on a connection when first wanted, with the banners the document
    // says are held; nothing goes on the bus until something is wanted.
    host::FocusKept keep_focus(const host::FocusWanted& wanted) override;
    // At the end of the run: the players paused for work play again and the quiet is lifted,
    // waited for (a second at most, and the banners' helper its time).
    host::FocusKept end_focus(bool banners_held);

    // The descriptors to wake the loop when something comes from the desktop or the session bus's
    // link has something to do: the link's (the same for the whole run), the wake-ups' (which
    // change only when a way of waking the computer gives way to the next).
    std::vector<int> fds() const;
    // Whether notifications can be shown at all (a session bus that answers).
    bool connected() const { return on_bus_ != nullptr; }
    // Whether a tray took the item, so that its menu's Quit is there.
    bool tray_shown() const;
    // Whether a screen reader wants the window's accessible tree (the desktop's org.a11y.Status).
    bool screen_reader() const;
    // Whether a notification whose buttons still work was shown in the last 10 minutes: a program
    // with no window stays for it even with nothing pending.
    bool awaits_answer() const;
    // The notification service's ids of the notifications shown whose buttons still work, for a run
    // of the program that takes over on another connection.
    std::vector<std::uint32_t> shown_with_buttons() const;
    // The other media players paused for the user's focus, (well-known name, unique name).
    std::vector<std::pair<std::string, std::string>> paused_players() const;
    // Whether the focus aids are in the middle of something (calls unanswered, a helper running).
    bool focus_busy() const;
    // Takes over from a run that showed those notifications and paused those players: the
    // notifications are taken away (their buttons answer to that run's connection, which is gone),
    // and the players are held as paused by this run, to be played again when the work ends.
    void take_over(const std::vector<std::uint32_t>& shown, const std::vector<std::pair<std::string, std::string>>& players,
                   bool banners_held);
    // Takes what came from the desktop: the buttons pressed on notifications are applied to the
    // record at once (an alarm snoozed or stopped, a timer restarted); the tray's requests are
    // returned. Also takes away the notifications of alarms that no longer ring, keeps the tray's
    // tooltip up to date, and hands the desktop's settings that changed to the record.
    Requests take(record::VesperlyApp& app, const ProgramClock& clock);
    // Sets the computer's one wake-up for the alarms as the step left them (the next alarm's minute,
    // a snooze's end; none with no alarm on), and notes in the record whether anything can wake the
    // computer at all. After every step of the clocks, window or not.
    void keep_wake_up(record::VesperlyApp& app, const ProgramClock& clock);

private:
    struct OnBus;
    void connected(desktop::Bus& bus);
    void lost();
    void apply(record::VesperlyApp& app, const ProgramClock& clock, const host::Notice& about,
               const std::string& action);
    void close_quiet_alarms(const record::VesperlyApp& app);
    void take_wake_ups(record::VesperlyApp& app, const ProgramClock& clock);
    host::FocusKept focus_kept(bool banners_held) const;
    desktop::FocusAids& focus_on(bool banners_held);
    void send(const host::Notice& notice);
    void take_settings(record::VesperlyApp& app);

    struct Shown {
        host::Notice notice;
        double at = 0.0;  // input time
    };

    const ProgramClock& clock_;
    diagnostics::FailureLog& failures_;
    desktop::BusLink link_;
    std::unique_ptr<OnBus> on_bus_;              // after the link: it goes before the connection
    std::unique_ptr<desktop::WakeUps> wake_ups_;  // never null
    std::map<std::uint64_t, Shown> shown_;  // by ticket, while they may still be pressed
    std::vector<host::Notice> held_;        // sent while the quiet was being lifted
    double tooltip_time_ = -10.0;           // input time the tray's tooltip was last looked at
};

// The tray's tooltip, one line for each thing pending: the running countdowns that end first ("Tea,
// 5 min left", three at most, then how many more), the running pomodoro ("Work, 12 min left"; a
// flow: "Work, 12 min so far") and the next alarm ("Next alarm 07:30"); empty when there is none.
std::string tray_tooltip(const record::VesperlyApp& app, clocks::WallTime wall);

}  // namespace program
