#include "shell/shell.h"

#include <SDL.h>
#include <malloc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "alarms/bell.h"
#include "app/alerts.h"
#include "app/clock_step.h"
#include "app/creator.h"
#include "app/desktop_side.h"
#include "app/focus.h"
#include "app/frame.h"
#include "app/hand_over.h"
#include "app/next_change.h"
#include "app/pending.h"
#include "app/program_clock.h"
#include "app/remote_control.h"
#include "audio/audio.h"
#include "i18n/text.h"
#include "desktop/autostart.h"
#include "desktop/bus.h"
#include "desktop/fd_watch.h"
#include "desktop/instance_door.h"
#include "history/history.h"
#include "io/file_handle.h"
#include "launch/quit_signals.h"
#include "launch/relaunch.h"
#include "record/focus_history.h"
#include "record/record.h"
#include "settings/hand_over.h"
#include "shell/display_loss.h"
#include "shell/event_loop.h"
#include "shell/screen_reader.h"
#include "shell/sdl_platform.h"
#include "shell/sdl_window.h"
#include "shell/window_memory.h"
#include "ui/kit/typing.h"

namespace shell {

namespace {

using namespace std::chrono_literals;

// How long the session bus may take to answer before the program (and SDL) go without it.
constexpr auto kBusAnswer = 300ms;

std::string read_clipboard() {
    std::string pasted;
    if (char* clip = SDL_GetClipboardText()) {
        pasted = clip;
        SDL_free(clip);
    }
    return pasted;
}

void write_clipboard(const std::string& copied) { SDL_SetClipboardText(copied.c_str()); }

// Wakes whichever loop runs, from any thread: the window's (an SDL event) or the one without a
// window (a descriptor it waits on).
class Waker {
public:
    Waker() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    void wake() {
        const std::uint64_t one = 1;
        if (::write(fd_.get(), &one, sizeof one) < 0) {
            // Full: the loop has many wakes to read already.
        }
        const std::lock_guard lock(mutex_);
        if (event_type_ == 0) return;
        SDL_Event event{};
        event.type = event_type_;
        SDL_PushEvent(&event);
    }
    // While a window is open its loop is woken by an event of this type; from_window() before SDL
    // stops.
    void to_window(std::uint32_t event_type) {
        const std::lock_guard lock(mutex_);
        event_type_ = event_type;
    }
    void from_window() { to_window(0); }
    int fd() const { return fd_.get(); }
    void clear() {
        std::uint64_t count = 0;
        if (::read(fd_.get(), &count, sizeof count) < 0) {
            // Nothing to clear.
        }
    }

private:
    io::FileHandle fd_;
    std::mutex mutex_;
    std::uint32_t event_type_ = 0;
};

// Everything an open window holds, made in order and undone in reverse: the window with its
// OpenGL context and toolkit, its platform (textures), the fonts, the text bridge and the loop.
struct WindowSession {
    std::unique_ptr<SdlWindow> window;
    std::optional<SdlPlatform> platform;
    std::optional<ui::kit::Fonts> fonts;
    std::optional<ui::kit::TextBridge> text;
    std::optional<EventLoop> loop;
    std::unique_ptr<ScreenReader> reader;  // while a screen reader is connected

    WindowSession() = default;
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;
    // Screen readers read the window from the next frame on, or no longer.
    void read_by(std::unique_ptr<ScreenReader> r);
    ~WindowSession() {
        read_by(nullptr);
        loop.reset();
        text.reset();
        fonts.reset();
        platform.reset();
        window.reset();
    }
};

void WindowSession::read_by(std::unique_ptr<ScreenReader> r) {
    if (loop) loop->read_by(r.get());
    reader = std::move(r);
}

// The hand-over an earlier run of the program in this process left, when it can be gone on from;
// one that cannot is said once, and the run starts from the settings document.
std::optional<settings::HandOver> taken_over(const Start& start) {
    if (!start.handed_over) return std::nullopt;
    std::string text = start.handed_over->text;
    std::optional<settings::HandOver> handed = settings::read_hand_over(std::move(text));
    if (handed && program::plausible(*handed, program::ProgramClock::boot_seconds(), start.handed_over->fds)) {
        return handed;
    }
    std::fputs("vesperly: what the program held in memory could not be taken over: it goes on from the settings "
               "document\n",
               stderr);
    return std::nullopt;
}

class Program {
public:
    Program(const WindowOptions& options, const Start& start);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::optional<std::string> run(bool background);

private:
    std::optional<std::string> open_window();
    void close_window();
    EventLoop::End run_window();
    void run_windowless();
    void wait_for_next_change();
    void take_outside();
    void watch_desktop();
    void follow_screen_reader();
    void keep_running_after_close();
    void tell_keeps_running();
    bool stays_without_window() const;
    bool hand_over_due() const;
    void hand_over();
    void window_lost();
    void finish();
    std::string execute_anew(const settings::HandOver& handed);
    void go_on_from(const settings::HandOver& handed);
    void take_over_desktop(const settings::HandOver& handed);
    std::vector<desktop::InstanceDoor::Handed> handed_callers();
    void close_unused(const std::vector<int>& fds);
    void change_start_at_login();
    void carry_out(desktop::Command command);
    void give_status();

    std::optional<settings::HandOver> handed_;  // what an earlier run handed over, while it is taken
    launch::QuitSignals signals_;  // before any thread starts, so that none takes them
    WindowMemory window_memory_;   // before any window
    diagnostics::FailureLog failures_;
    WindowOptions options_;
    program::ProgramClock clock_;
    int listening_fd_;
    std::vector<int> lock_fds_;
    Waker waker_;  // before the record: its history's thread wakes the loop until the record goes
    std::unique_ptr<record::VesperlyApp> app_;
    std::optional<program::DesktopSide> desktop_;
    std::optional<desktop::InstanceDoor> door_;
    std::optional<desktop::FdWatch> watch_;
    std::vector<int> watched_;  // the desktop's descriptors in the watch
    desktop::Autostart autostart_{desktop::Autostart::entry_path()};
    std::unique_ptr<WindowSession> window_;
    bool quit_ = false;
    bool show_ = false;
    bool window_failed_ = false;  // a window could not be opened again: not tried until asked
    bool window_was_open_ = false;   // in this run: its libraries keep memory for the rest of it
    bool hand_over_failed_ = false;  // the program could not be executed anew: not tried again
    bool reader_failed_ = false;  // the accessibility bus did not answer: not tried until asked again
    std::optional<desktop::Command> first_command_;  // what the start is for, once its window is there
    std::optional<launch::Status> last_status_;       // as the door last got it
};

Program::Program(const WindowOptions& options, const Start& start)
    : handed_(taken_over(start)),
      // A run handed over to has the quit signals held back until it hears them.
      signals_(start.handed_over ? launch::QuitSignals(handed_ ? handed_->quit_fd : -1) : launch::QuitSignals()),
      options_(options),
      clock_(handed_ ? program::ProgramClock(handed_->clock_origin) : program::ProgramClock()),
      listening_fd_(start.listening_fd),
      lock_fds_(start.lock_fds),
      first_command_(start.first_command) {
    desktop::Bus::Opened bus = desktop::Bus::open_session(kBusAnswer);
    if (bus.reach == desktop::Bus::Reach::Silent) {
        options_.keep_off_session_bus = true;
        failures_.failed("no notifications or tray icon", "the session bus does not answer");
    }
    app_ = program::make_record(failures_, [this] { waker_.wake(); });
    if (handed_) go_on_from(*handed_);
    desktop_.emplace(std::move(bus), failures_, clock_);
    if (handed_) {
        take_over_desktop(*handed_);
        program::ring_again(app_->run.alarm_watch, *app_->services.audio, {app_->sound_level(), app_->alarm_level()},
                            *desktop_, app_->run.clock_format);
    }
    door_.emplace(listening_fd_, [this] { waker_.wake(); }, handed_callers());
    watch_desktop();
    if (start.handed_over) close_unused(start.handed_over->fds);
    handed_.reset();
}

// What the earlier run left on the desktop: its notifications' buttons answer to its connection,
// which is gone; the players it paused for work are held as paused by this run.
void Program::take_over_desktop(const settings::HandOver& handed) {
    std::vector<std::pair<std::string, std::string>> players;
    for (const settings::HandedPlayer& p : handed.paused_players) players.emplace_back(p.name, p.owner);
    desktop_->take_over(handed.notifications, players, app_->restore_banners);
}

// What the earlier run held goes on here: the record as it was in memory, the phases its history
// had not written, the failures it told, the alarm that rang still ringing.
void Program::go_on_from(const settings::HandOver& handed) {
    program::go_on_from(*app_, handed);
    if (app_->services.history) {
        for (history::PhaseRow& row : program::phase_rows(handed.unwritten_phases)) {
            app_->services.history->append(std::move(row));
        }
    }
    for (const settings::ToldFailure& told : handed.told) failures_.know_told(told.what, told.why);
}

// The door's callers the earlier run handed over.
std::vector<desktop::InstanceDoor::Handed> Program::handed_callers() {
    std::vector<desktop::InstanceDoor::Handed> callers;
    if (!handed_) return callers;
    for (settings::HandedCaller& c : handed_->callers) {
        callers.push_back({io::FileHandle(c.fd), std::move(c.heard), std::move(c.unsent), std::move(c.last_line),
                           c.answered});
    }
    return callers;
}

// The descriptors that came with a hand-over and were not taken (all of them, when it could not
// be gone on from): this run has nothing to do with them.
void Program::close_unused(const std::vector<int>& fds) {
    for (const int fd : fds) {
        const bool caller = handed_ && std::any_of(handed_->callers.begin(), handed_->callers.end(),
                                                   [&](const settings::HandedCaller& c) { return c.fd == fd; });
        if (fd != signals_.fd() && !caller) ::close(fd);
    }
}

Program::~Program() {
    close_window();
    watch_.reset();
    door_.reset();
}

std::optional<std::string> Program::run(bool background) {
    if (!background) {
        if (std::optional<std::string> failure = open_window()) return failure;
    }
    if (first_command_) carry_out(*std::exchange(first_command_, std::nullopt));
    while (!quit_) {
        if (window_) {
            const EventLoop::End end = run_window();
            if (end == EventLoop::End::Quit || quit_ || program::on_close(*app_) == program::OnClose::Quit) break;
            keep_running_after_close();
        } else {
            run_windowless();
            if (quit_) break;
            if (std::optional<std::string> failure = open_window()) {
                failures_.failed("the window did not open", *failure);
                window_failed_ = true;
            }
        }
    }
    close_window();
    finish();
    return std::nullopt;
}

// The end of the run: other players paused for work play again, the quiet is lifted, and the
// document says so.
void Program::finish() {
    program::take_focus_kept(*app_, {}, desktop_->end_focus(app_->restore_banners));
    app_->on_exit();
}

std::optional<std::string> Program::open_window() {
    SdlWindow::Opened opened = SdlWindow::open(options_);
    if (!opened.window) return std::move(opened.failure);
    window_failed_ = false;
    auto session = std::make_unique<WindowSession>();
    session->window = std::move(opened.window);
    SdlWindow& window = *session->window;
    session->platform.emplace(window.sdl(), clock_, *desktop_);
    // Fonts are baked at the pixels a point takes, so text stays sharp.
    session->fonts.emplace(program::add_fonts(*ImGui::GetIO().Fonts, window.pixels_per_point()));
    session->text.emplace(*session->fonts, read_clipboard, write_clipboard);
    session->text->install(ImGui::GetIO());
    // On X11 the loop waits on the waker itself: no other thread reaches the X server.
    const bool on_x11 = x11_connection(window.sdl()) >= 0;
    session->loop.emplace(window, *session->platform, *session->fonts, *session->text, on_x11 ? waker_.fd() : -1);
    window_ = std::move(session);
    if (!on_x11) {
        const std::uint32_t wake_event = SDL_RegisterEvents(1);
        waker_.to_window(wake_event != static_cast<std::uint32_t>(-1) ? wake_event : 0);
    }
    when_the_display_is_lost([this] { window_lost(); });
    window_was_open_ = true;
    app_->run.start_at_login = autostart_.enabled();
    return std::nullopt;
}

// Everything the window held goes: the OpenGL context, SDL's video, the toolkit with its fonts and
// textures; the memory it freed goes back to the system.
void Program::close_window() {
    if (!window_) return;
    record::history_window_hidden(*app_);
    waker_.from_window();
    window_.reset();
    when_the_display_is_lost(nullptr);
    malloc_trim(0);
    window_memory_.release();
}

EventLoop::End Program::run_window() {
    WindowSession& session = *window_;
    return session.loop->run([&](ui::kit::Ui& ui) {
        take_outside();
        follow_screen_reader();
        if (quit_) session.loop->stop(EventLoop::End::Quit);
        if (std::exchange(show_, false)) session.window->raise();
        app_->run.xsettings_animations = session.window->desktop_animations();
        program::frame(*app_, ui);
        desktop_->keep_wake_up(*app_, clock_);
        change_start_at_login();
        give_status();
    });
}

// While the desktop says a screen reader runs, the open window is on the accessibility bus; when
// it says none does, the window leaves it. A bus that could not be reached is tried again only
// after the desktop said so once more.
void Program::follow_screen_reader() {
    WindowSession& session = *window_;
    const bool wanted = desktop_->screen_reader();
    if (!wanted) reader_failed_ = false;
    if (wanted == (session.reader != nullptr) || (wanted && reader_failed_)) return;
    if (!wanted) {
        session.read_by(nullptr);
        return;
    }
    const std::string what = "screen readers cannot read the window";
    std::unique_ptr<ScreenReader> reader = ScreenReader::start([this] { waker_.wake(); });
    reader_failed_ = reader == nullptr;
    if (reader_failed_) {
        failures_.failed(what, "the accessibility bus did not answer");
        return;
    }
    failures_.succeeded(what);
    session.read_by(std::move(reader));
    session.platform->request_repaint();  // the first tree comes with the next frame
}

// The settings window's "Start at login": the entry is written (starting this very program, in the
// background) or removed, and the switch shows what came of it.
void Program::change_start_at_login() {
    const std::optional<bool> wanted = std::exchange(app_->run.start_at_login_wanted, std::nullopt);
    if (!wanted) return;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const bool done = *wanted ? !error && autostart_.enable(program) : autostart_.disable();
    const std::string what = "start at login not changed";
    if (done) {
        failures_.succeeded(what);
    } else {
        failures_.failed(what, error ? error.message() : autostart_.error());
    }
    app_->run.start_at_login = autostart_.enabled();
}

// The window closed with something pending: what the user did is saved as a close always saved
// it, the first time a notification says that the program goes on, and the window goes.
void Program::keep_running_after_close() {
    tell_keeps_running();
    app_->autosave.save_now = true;
    program::autosave(*app_, clock_.now());
    close_window();
}

void Program::tell_keeps_running() {
    if (!app_->background_notice_shown && desktop_->connected()) {
        desktop_->notify({host::Notice::Kind::KeepsRunning, _("Vesperly keeps running"),
                          program::keeps_running_body(*app_, desktop_->tray_shown()), 0});
        app_->background_notice_shown = true;
    }
}

// The X server went away under the window (from inside the call that met it: nothing of the window
// is touched again). As after a close: with nothing pending the program saves and ends; otherwise
// what the user did is saved and the run goes on without a window in a process of its own.
void Program::window_lost() {
    if (program::on_close(*app_) == program::OnClose::Quit) {
        finish();
        watch_.reset();
        door_.reset();
        desktop_.reset();
        app_->services.history.reset();  // writes what waits
        std::fflush(nullptr);
        _exit(0);
    }
    tell_keeps_running();
    hand_over();
    std::fputs("vesperly: the X server went away and the program could not go on without it\n", stderr);
}

// The clocks with no window, one step at each change, until the window is wanted (asked for, or an
// alarm rings) or the program quits.
void Program::run_windowless() {
    if (!stays_without_window()) quit_ = true;  // started in the background with nothing to do
    while (!quit_) {
        if (hand_over_due()) hand_over();
        wait_for_next_change();
        clock_.read();
        take_outside();
        if (quit_) return;
        program::clock_step(*app_, *desktop_, clock_.now(), clock_.wall());
        desktop_->keep_wake_up(*app_, clock_);
        program::autosave(*app_, clock_.now());
        give_status();
        app_->services.audio->close_when_silent();
        const bool ringing = !alarms::ringing(app_->run.alarm_watch).empty();
        if (show_ || (ringing && !window_failed_)) {
            show_ = false;
            return;
        }
        if (!stays_without_window()) quit_ = true;
    }
}

// Nothing pending, no notification whose buttons may still be pressed, no sound still sounding:
// nothing is left for a program with no window to do.
bool Program::stays_without_window() const {
    return program::pending(*app_) || desktop_->awaits_answer() || app_->services.audio->has_output();
}

// After a window, the libraries it loaded keep memory for the rest of the process (a software
// renderer's, most of all, which can never be unloaded): the program executes itself anew, without
// them, and goes on from where it was, once nothing would be cut short. Nothing rings or sounds (a
// sound would start again from its beginning) and no notification's buttons wait for an answer
// (they answer to the connection to the session bus that goes).
bool Program::hand_over_due() const {
    return window_was_open_ && !hand_over_failed_ && !alarms::any_ringing(app_->run.alarm_watch) &&
           !app_->services.audio->has_output() && !desktop_->awaits_answer() && !desktop_->focus_busy();
}

// The run hands over to a new run of the program in this process: what the user did is saved, the
// threads stop (the door's callers, the history's unwritten phases go along), the desktop's
// connection goes with its messages sent, and the program is executed anew with what this run
// held in memory. Returns only when that could not be done: everything then starts again as it
// was, and the run goes on here.
void Program::hand_over() {
    app_->autosave.save_now = true;
    program::autosave(*app_, clock_.now());
    settings::HandOver handed = program::hand_over_of(*app_);
    handed.clock_origin = clock_.origin();
    handed.quit_fd = signals_.fd();
    handed.notifications = desktop_->shown_with_buttons();
    for (auto& [name, owner] : desktop_->paused_players()) handed.paused_players.push_back({name, owner});
    for (const auto& [what, why] : failures_.told()) handed.told.push_back({what, why});
    watch_.reset();
    std::vector<desktop::InstanceDoor::Handed> callers = door_->hand_over();
    door_.reset();
    for (const desktop::InstanceDoor::Handed& c : callers) {
        handed.callers.push_back({c.fd.get(), c.heard, c.unsent, c.last_line, c.answered});
    }
    desktop_.reset();
    std::vector<history::PhaseRow> rows;
    if (app_->services.history) rows = app_->services.history->hand_over();
    handed.unwritten_phases = program::handed_rows(rows);

    const std::string why = execute_anew(handed);
    failures_.failed("the memory the window used was not given back", why);
    hand_over_failed_ = true;
    if (app_->services.history) {
        program::reopen_history(*app_, [this] { waker_.wake(); });
        for (history::PhaseRow& row : rows) app_->services.history->append(std::move(row));
    }
    desktop_.emplace(desktop::Bus::open_session(kBusAnswer), failures_, clock_);
    take_over_desktop(handed);
    door_.emplace(listening_fd_, [this] { waker_.wake(); }, std::move(callers));
    watch_desktop();
}

// Writes the hand-over where the new run finds it and executes the program anew with it; returns
// why, when it could not.
std::string Program::execute_anew(const settings::HandOver& handed) {
    const std::string text = settings::write_hand_over(handed);
    if (text.size() > settings::kMaxHandOver) return "there was too much to hand over";
    const io::FileHandle memory = launch::seal_hand_over(text);
    if (!memory.valid()) return std::strerror(errno);
    std::vector<int> fds{memory.get()};
    fds.insert(fds.end(), lock_fds_.begin(), lock_fds_.end());
    if (handed.quit_fd >= 0) fds.push_back(handed.quit_fd);
    for (const settings::HandedCaller& c : handed.callers) fds.push_back(c.fd);
    return launch::execute_anew(fds);
}

// Sleeps until the clocks change something, or until something comes (a signal, a later start of
// the program, the desktop). A sound still sounding is looked at again a second later, so that the
// output closes once it is silent.
void Program::wait_for_next_change() {
    std::optional<double> seconds = program::next_change(*app_, clock_.now(), clock_.wall(), clock_.wall_fraction());
    if (app_->services.audio->has_output()) seconds = std::min(seconds.value_or(1.0), 1.0);
    // Just after the moment, not just before it: a step a hair early would change nothing.
    const int timeout = seconds ? static_cast<int>(std::ceil(*seconds * 1000.0)) + 2 : -1;
    pollfd woken{waker_.fd(), POLLIN, 0};
    if (::poll(&woken, 1, timeout) > 0) waker_.clear();
}

// Signals, later starts of the program and the desktop, with a window or without.
void Program::take_outside() {
    if (signals_.take()) quit_ = true;
    for (const desktop::Command command : door_->take_commands()) carry_out(command);
    const program::DesktopSide::Requests asked = desktop_->take(*app_, clock_);
    show_ = show_ || asked.show;
    quit_ = quit_ || asked.quit;
    for (const desktop::Command command : asked.launched) carry_out(command);
    if (desktop_->fds() != watched_) {
        watch_desktop();
    } else {
        watch_->rearm();
    }
}

// The desktop's descriptors and the quit signals wake the loop; watched anew when the desktop's
// change (the way that wakes the computer gave way to the next).
void Program::watch_desktop() {
    watched_ = desktop_->fds();
    std::vector<int> fds = watched_;
    fds.push_back(signals_.fd());
    watch_.reset();
    watch_.emplace(std::move(fds), [this] { waker_.wake(); });
}

// A request of the command line, a later start or a launcher.
void Program::carry_out(desktop::Command command) {
    const program::Asked asked = program::carry_out(*app_, command, clock_.wall());
    show_ = show_ || asked.show;
    quit_ = quit_ || asked.quit;
}

// The status, to those who ask for it or follow it: reckoned only then, and handed over when it
// is asked for or has changed.
void Program::give_status() {
    const desktop::InstanceDoor::StatusWanted wanted = door_->status_wanted();
    if (wanted == desktop::InstanceDoor::StatusWanted::No) {
        last_status_.reset();
        return;
    }
    launch::Status status = program::status_of(*app_, clock_.wall());
    if (wanted == desktop::InstanceDoor::StatusWanted::IfChanged && status == last_status_) return;
    door_->give_status(launch::status_texts(status));
    last_status_ = std::move(status);
}

}  // namespace

std::optional<std::string> run_program(const WindowOptions& options, const Start& start) {
    Program program(options, start);
    return program.run(start.background);
}

}  // namespace shell
