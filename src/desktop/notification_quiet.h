#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>

#include "desktop/bus.h"
#include "desktop/child_process.h"
#include "diagnostics/failure_log.h"

typedef struct sd_bus_message sd_bus_message;

namespace desktop {

// Other programs' notifications held back while the user works, where the desktop can do it:
// - the notification service's own inhibitions (Inhibit/UnInhibit, where its capabilities list
//   "inhibitions": Plasma), which end by themselves if the program dies;
// - GNOME Shell's banners, switched off through gsettings (org.gnome.desktop.notifications
//   show-banners) and on again afterwards. GNOME still shows critical notifications (alarms) as
//   banners. While they are off by this program's doing, banners_held() is true: the caller keeps
//   that in the settings document before they are switched off, so that a later start can switch
//   them on again after a crash or a kill. Banners the user had switched off are left as they are.
// Which of the two this desktop has is looked for the first time it is needed (the service's
// capabilities, then its name); without either, way() says None. Nothing is sent until then, and
// nothing here waits: calls are queued on the bus and the helper program runs on its own, moved on
// by the bus owner's process() and by upkeep(). Made from a connected bus, and made again on a new
// one (with the document's banners_held).
class NotificationQuiet {
public:
    enum class Way : std::uint8_t {
        Unknown,       // not looked for yet
        Looking,
        Inhibitions,   // the notification service's Inhibit and UnInhibit
        GnomeBanners,  // GNOME Shell's banners, through gsettings
        None,          // neither: not available here
    };
    struct Options {
        std::string desktop_entry = "vesperly";   // whose inhibition it is
        std::string reason = "Focus time";        // shown by the desktop with the inhibition
        std::string gsettings = "gsettings";      // the helper program, found on the PATH
        std::chrono::milliseconds helper_within{3000};
    };
    static constexpr std::uint64_t kAnswerWithinUsec = 2'000'000;

    // `banners_held`: the document says GNOME's banners are still off by this program's doing.
    NotificationQuiet(Bus& bus, diagnostics::FailureLog& failures, Options options, bool banners_held);
    // Waits (for the helper's time at most) for banners being switched, and on again if released.
    ~NotificationQuiet();
    NotificationQuiet(const NotificationQuiet&) = delete;
    NotificationQuiet& operator=(const NotificationQuiet&) = delete;

    // Looks for the way this desktop holds notifications, if not known yet.
    void find_way();
    // Holds other programs' notifications back (looking for the way first when needed).
    void hold();
    // Lets them through again.
    void release();
    // Takes what the helper program did and moves on; call it at every step while settling(). The
    // first call switches on again banners left off by an earlier run, unless hold() came first.
    void upkeep();

    Way way() const { return way_; }
    bool holding() const { return wanted_; }
    // GNOME's banners are off by this program's doing (or about to be): keep it in the document.
    bool banners_held() const { return banners_held_; }
    // Whether the quiet is being lifted: a notification of the program's own sent now might still
    // be held, so it waits for this to end.
    bool lifting() const;
    // Whether anything is still under way: a look for the way, a call, the helper.
    bool settling() const;

private:
    enum class Banners : std::uint8_t {
        Free,        // as the user has them
        Reading,     // reading whether they are on
        UsersOwn,    // the user has them off already: nothing to hold
        ToTurnOff,   // on: switched off at the next upkeep, once the document keeps banners_held
        TurningOff,
        Off,         // off by this program's doing
        TurningOn,
    };
    enum class Helper : std::uint8_t { Writable, Read, TurnOff, TurnOn };
    enum class CallKind : std::uint8_t { Capabilities, ServerInformation, Inhibit, UnInhibit };
    struct Call;
    friend struct NotificationQuietCalls;

    void advance();
    void advance_inhibition();
    void advance_banners();
    void helper_done(Helper kind, bool ok, const std::string& output);
    void run_helper(Helper kind);
    void call(CallKind kind, sd_bus_message* message);
    sd_bus_message* service_call(const char* method);
    void forget_answered();

    Bus& bus_;
    diagnostics::FailureLog& failures_;
    Options options_;
    Way way_ = Way::Unknown;
    bool wanted_ = false;
    // Inhibitions
    bool inhibiting_ = false;           // an Inhibit awaits its answer
    std::optional<std::uint32_t> cookie_;
    // GNOME's banners
    Banners banners_ = Banners::Free;
    bool banners_held_ = false;
    bool may_turn_on_ = true;  // false after switching them on failed, until the next hold
    std::optional<ChildProcess> helper_;
    Helper helper_kind_ = Helper::Read;
    std::list<Call> calls_;
};

}  // namespace desktop
