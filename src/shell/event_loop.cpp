#include "shell/event_loop.h"

#include <backends/imgui_impl_sdl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <optional>

#include "shell/display_loss.h"

namespace shell {

namespace {

// A timed frame comes this long after the moment it was asked for, so that the clocks have surely
// reached it (the clock the loop waits by and the input time are read a moment apart).
constexpr std::chrono::milliseconds kPastTheMoment{1};
// A wait for a moment further ahead is taken a minute at a time: the loop's clock stands still
// while the computer sleeps, the input time runs on.
constexpr std::chrono::seconds kLongestWait{60};

// Input that the next frame must see at once. Pointer motion alone waits for the next frame tick,
// as it did when every tick was drawn.
bool wakes_at_once(const SDL_Event& event) { return event.type != SDL_MOUSEMOTION; }

// A mouse button or a key other than a modifier is held: the toolkit repeats and drags by time.
bool input_held() {
    const ImGuiIO& io = ImGui::GetIO();
    if (std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool down) { return down; })) return true;
    for (int key = 0; key < IM_ARRAYSIZE(io.KeysDown); ++key) {
        const bool modifier = key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI;
        if (io.KeysDown[key] && !modifier) return true;
    }
    return false;
}

template <typename Clock>
int milliseconds_until(typename Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT32_MAX));
}

// An event that only wakes the loop.
SDL_Event woken_event() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    return event;
}

// How many frames after an event are drawn whole and shown even if their picture is the one last
// drawn. After a window event the window's contents may be gone or stale (resized, exposed, shown
// again, focus changed), and a window system may hand the new size to OpenGL only at the swap
// after the first frame (Mesa's software renderer does): the frames that come at once after it
// are all drawn whole. A key press must show at once.
int whole_frames_after(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) return 3;
    if (event.type == SDL_KEYDOWN) return 1;
    return 0;
}

// A press (not a repeat) of one of the program's shortcut keys, by the key the layout names.
std::optional<host::KeyPress> shortcut_key(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0) return std::nullopt;
    std::optional<host::Key> key;
    switch (event.key.keysym.sym) {
        case SDLK_SPACE: key = host::Key::Space; break;
        case SDLK_ESCAPE: key = host::Key::Escape; break;
        case SDLK_l: key = host::Key::L; break;
        case SDLK_n: key = host::Key::N; break;
        case SDLK_r: key = host::Key::R; break;
        case SDLK_1: key = host::Key::Digit1; break;
        case SDLK_2: key = host::Key::Digit2; break;
        case SDLK_3: key = host::Key::Digit3; break;
        case SDLK_4: key = host::Key::Digit4; break;
        default: return std::nullopt;
    }
    const Uint16 mod = event.key.keysym.mod;
    return host::KeyPress{*key, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_SHIFT) != 0};
}

// Ctrl+Q quits as closing the window does, from a text field too.
bool quit_key(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0 || event.key.keysym.sym != SDLK_q) return false;
    const Uint16 mod = event.key.keysym.mod;
    return (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) == 0;
}

// Ctrl or Alt is held: what the key types is a shortcut's. SDL tells AltGr apart (KMOD_MODE).
bool command_keys_held() { return (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) != 0; }

}  // namespace

EventLoop::EventLoop(SdlWindow& window, SdlPlatform& platform, ui::kit::Fonts& fonts, ui::kit::TextBridge& text,
                     int wake_fd)
    : window_(window),
      platform_(platform),
      x11_fd_(wake_fd >= 0 ? x11_connection(window.sdl()) : -1),
      wake_fd_(wake_fd),
      fonts_(fonts),
      text_(text),
      frame_period_(
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / window.refresh_rate()))),
      next_tick_(Clock::now()),
      last_frame_(next_tick_) {}

EventLoop::End EventLoop::run(const Frame& frame) {
    while (gather_input()) {
        cycle(frame);
        if (!running_) break;
    }
    return end_;
}

void EventLoop::stop(End end) {
    running_ = false;
    end_ = end;
}

// The display's next tick while something animates; the moment the last frame asked for, never
// before that tick; otherwise only input (or another thread's event) brings the next frame. While
// nothing of the window is seen, or the compositor has not taken the last frame yet, only the
// clocks' next change counts of the moments asked for.
EventLoop::Clock::time_point EventLoop::wake_time() const {
    Clock::time_point wake = Clock::time_point::max();
    if (animating()) wake = next_tick_;
    const bool unseen = window_.hidden() || window_.compositor_busy();
    if (const std::optional<double> at = unseen ? platform_.step_requested_at() : platform_.frame_requested_at()) {
        const Clock::time_point moment = std::min(at_input_time(*at), last_frame_ + kLongestWait);
        wake = std::min(wake, std::max(moment, next_tick_));
    }
    return wake;
}

// A window nobody sees shows nothing that moves, nor does one whose last frame the compositor has
// not taken yet; a changed picture, a held key or button still count.
bool EventLoop::animating() const {
    if (window_.hidden() || window_.compositor_busy()) return input_held();
    return platform_.repaint_requested() || picture_changed_ || input_held();
}

EventLoop::Clock::time_point EventLoop::at_input_time(double t) const {
    const std::chrono::duration<double> ahead(std::max(t - platform_.input_time(), 0.0));
    return last_frame_ + std::chrono::duration_cast<Clock::duration>(ahead) + kPastTheMoment;
}

bool EventLoop::gather_input() {
    platform_.forget_keys();
    Gathered in;
    in.woken = prompt_frames_ > 0;
    SDL_Event event;
    bool quiet = false;  // the last wait ran out with nothing in the queue: no need to look again
    if (held_release_) {
        event = *held_release_;
        held_release_.reset();
        use(event, in);
    } else {
        quiet = wait_for_input(in, event);
    }
    if (!quiet) {
        while (!held_release_ && SDL_PollEvent(&event) != 0 && take(event, in)) use(event, in);
    }
    return running_;
}

bool EventLoop::wait_for_input(Gathered& in, SDL_Event& event) {
    Clock::time_point deadline = wake_time();
    bool quiet = false;
    while (running_ && !in.woken) {
        if (Clock::now() >= deadline) break;
        quiet = !next_event(event, deadline);
        if (quiet) continue;
        if (!take(event, in)) break;
        use(event, in);
        if (event.type == SDL_MOUSEMOTION) deadline = std::min(deadline, next_tick_);
        if (window_.is_frame_call(event)) deadline = std::min(deadline, wake_time());
    }
    return quiet;
}

bool EventLoop::next_event(SDL_Event& event, Clock::time_point deadline) {
    if (x11_fd_ >= 0) return wait_on_connection(event, deadline);
    const int timeout = milliseconds_until<Clock>(deadline);
    if (timeout < 0) {
        if (SDL_WaitEvent(&event) != 0) return true;
        SDL_Delay(100);  // the queue failed: not a reason to spin
        return false;
    }
    return SDL_WaitEventTimeout(&event, timeout) != 0;
}

// What SDL's wait does on X11, with the wake-up descriptor beside the connection: what SDL has or
// the X server sent is taken first (which also sends what is queued for the server), then the
// loop sleeps until the server sends more, another thread wakes it or the deadline comes.
bool EventLoop::wait_on_connection(SDL_Event& event, Clock::time_point deadline) {
    for (;;) {
        if (SDL_PollEvent(&event) != 0) return true;
        pollfd watched[2] = {{x11_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        const int ready = ::poll(watched, 2, milliseconds_until<Clock>(deadline));
        if (ready == 0) return SDL_PollEvent(&event) != 0;
        if (ready < 0 && errno != EINTR) {
            SDL_Delay(100);  // not a reason to spin
            return false;
        }
        if ((watched[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            if (::read(wake_fd_, &count, sizeof count) < 0) {
                // Read by an earlier round.
            }
            event = woken_event();
            return true;
        }
    }
}

// False for a release of a key that went down since the last frame: it is held back.
bool EventLoop::take(const SDL_Event& event, Gathered& in) {
    const auto key = static_cast<std::size_t>(event.key.keysym.scancode);
    const bool is_key = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && key < in.went_down.size();
    if (is_key && event.type == SDL_KEYUP && in.went_down[key]) {
        held_release_ = event;
        return false;
    }
    if (is_key && event.type == SDL_KEYDOWN) in.went_down[key] = true;
    return true;
}

void EventLoop::use(const SDL_Event& event, Gathered& in) {
    if (window_.is_frame_call(event)) return;  // not input: wake_time() changes
    whole_frames_ = std::max(whole_frames_, whole_frames_after(event));
    if (wakes_at_once(event)) {
        in.woken = true;
        prompt_frames_ = 3;
    }
    running_ = handle(event) && running_;
}

// Every event goes to ImGui, typed text through the bridge; shortcut keys are noted for the frame.
bool EventLoop::handle(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) {
        text_.type(ImGui::GetIO(), event.text.text, command_keys_held());
    } else {
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
    if (const auto press = shortcut_key(event)) platform_.add_key(*press);
    if (quit_key(event)) {
        end_ = End::Quit;
        return false;
    }
    return !window_.closes(event);
}

void EventLoop::cycle(const Frame& frame) {
    if (prompt_frames_ > 0) --prompt_frames_;
    platform_.begin_frame();
    last_frame_ = Clock::now();  // read with the input time: the two clocks meet here
    const bool on_tick = last_frame_ >= next_tick_;
    window_.new_frame();
    std::optional<ui::kit::Accessibility> accessible;
    if (reader_ != nullptr) accessible.emplace(reader_->begin_frame(window_.title(), ImGui::GetIO().DisplaySize));
    {
        ui::kit::Ui ui(fonts_, platform_, nullptr, &text_, accessible ? &*accessible : nullptr);
        frame(ui);
    }
    if (accessible) tell_reader(*accessible);
    ImGui::Render();
    pointer_.show(ImGui::GetMouseCursor());
    present_or_skip();
    take_new_glyphs();
    advance_tick(on_tick);
}

// The frame's tree to the screen readers, with where the window is; the bridge's next moment, if
// it has one, brings a frame then.
void EventLoop::tell_reader(ui::kit::Accessibility& accessible) {
    if (reader_ == nullptr) return;  // readers left during the frame
    const SDL_Point at = window_.position();
    const a11y::Placement placement{at.x, at.y, window_.window_scale()};
    if (const std::optional<double> in = reader_->end_frame(accessible, placement, window_.focused())) {
        platform_.request_frame_at(platform_.input_time() + *in);
    }
}

void EventLoop::present_or_skip() {
    picture_changed_ = false;
    if (window_.hidden()) {
        on_screen_.forget();
        return;
    }
    redraw::Damage damage = on_screen_.replace(*ImGui::GetDrawData());
    picture_changed_ = !damage.none();
    if (whole_frames_ > 0) {
        damage = redraw::Damage::everything();
        --whole_frames_;
    }
    if (damage.none()) return;
    window_.present(*ImGui::GetDrawData(), damage);
}

// Characters shown for the first time in this frame get their glyphs before the next one, which
// is drawn even if its draw data is the same: it now shows other pixels.
void EventLoop::take_new_glyphs() {
    const ui::kit::AtlasChange change = fonts_.update_atlas(*ImGui::GetIO().Fonts);
    if (change == ui::kit::AtlasChange::None) return;
    window_.upload_atlas(fonts_, change);
    platform_.request_repaint();
    whole_frames_ = std::max(whole_frames_, 1);
}

// A frame that input brought forward leaves the tick where it was. The next tick is a display
// period after this frame's; after a sleep past several ticks, a period after this frame began,
// so that the frames pointer motion brings come at the display's rate too. Behind time (a slow
// frame, a swap that waited for the display) the next frame starts at once.
void EventLoop::advance_tick(bool on_tick) {
    if (!on_tick) return;
    next_tick_ += frame_period_;
    if (next_tick_ < last_frame_) next_tick_ = last_frame_ + frame_period_;
}

}  // namespace shell
