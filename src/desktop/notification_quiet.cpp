/*
 * Holds notifications back through one of two state machines, chosen by way_: the service's
 * inhibition, tracked by cookie_ and inhibiting_, or GNOME's banner setting, tracked by banners_.
 * find_way() chooses by asking for the service's capabilities, then if needed its name, then
 * whether gsettings may write the key. hold() and release() set wanted_, and advance() compares it
 * with the present state and starts the next step. Bus answers call advance() themselves, but a
 * finished helper is noticed only in upkeep(), so that has to be called repeatedly while
 * settling() is true.
 */
#include "desktop/notification_quiet.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/message.h"

namespace desktop {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kSchema = "org.gnome.desktop.notifications";
constexpr const char* kKey = "show-banners";
constexpr std::size_t kMaxCapabilities = 64;
constexpr const char* kBannersBack = "GNOME's notification banners were not switched on again";

// What gsettings printed for a boolean key: "true" or "false" and a line feed.
std::optional<bool> boolean_output(const std::string& output) {
    // "true\n" gives true; empty or other text gives no value, which callers treat as a failure
    // and not as false.
    std::string_view text(output);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

bool lists_inhibitions(sd_bus_message* reply) {
    if (sd_bus_message_enter_container(reply, 'a', "s") < 0) return false;
    const char* capability = nullptr;
    // A list that ends, cannot be read further or passes kMaxCapabilities entries counts as not
    // having the capability, and the search goes on to the service's name.
    for (std::size_t i = 0; i < kMaxCapabilities && sd_bus_message_read(reply, "s", &capability) > 0; ++i) {
        if (std::string_view(capability) == "inhibitions") return true;
    }
    return false;
}

}  // namespace

// A bus call on its way. The callback holds its address, which a std::list keeps steady as other
// calls come and go.
struct NotificationQuiet::Call {
    NotificationQuiet* owner = nullptr;
    CallKind kind = CallKind::Capabilities;
    bool answered = false;
    Slot slot;
};

// The bus's callbacks, which reach into the quiet.
struct NotificationQuietCalls {
    static int reply(sd_bus_message* reply, void* data, sd_bus_error*) {
        auto& call = *static_cast<NotificationQuiet::Call*>(data);
        call.answered = true;  // the slot goes with the call, outside this callback
        NotificationQuiet& self = *call.owner;
        // A time limit that ran out also arrives as an error reply, so the handlers see null for
        // it just as for a refusal.
        const bool ok = sd_bus_message_is_method_error(reply, nullptr) <= 0;
        switch (call.kind) {
            case NotificationQuiet::CallKind::Capabilities: capabilities(self, ok ? reply : nullptr); break;
            case NotificationQuiet::CallKind::ServerInformation: server(self, ok ? reply : nullptr); break;
            case NotificationQuiet::CallKind::Inhibit: inhibited(self, ok ? reply : nullptr); break;
            case NotificationQuiet::CallKind::UnInhibit: break;
        }
        // The handlers mostly record what was learnt; this acts on it. When hold() came during the
        // search, the answer that sets Way::Inhibitions leads to the Inhibit here.
        self.advance();
        return 0;
    }

    // No notification service at all, or one that refuses: neither way.
    static void capabilities(NotificationQuiet& self, sd_bus_message* reply) {
        if (reply == nullptr) {
            self.way_ = NotificationQuiet::Way::None;
        } else if (lists_inhibitions(reply)) {
            self.way_ = NotificationQuiet::Way::Inhibitions;
        } else {
            // way_ stays Looking until the next answer, so find_way() does not start a second
            // search.
            self.call(NotificationQuiet::CallKind::ServerInformation, self.service_call("GetServerInformation"));
        }
    }

    // GNOME Shell's service: its banners, if gsettings can switch them.
    static void server(NotificationQuiet& self, sd_bus_message* reply) {
        const char* name = nullptr;
        // Only the first string of the reply, the server's name, is read; the others do not matter
        // here.
        if (reply == nullptr || sd_bus_message_read(reply, "s", &name) < 0 || std::string_view(name) != "gnome-shell") {
            self.way_ = NotificationQuiet::Way::None;
            return;
        }
        self.run_helper(NotificationQuiet::Helper::Writable);
    }

    static void inhibited(NotificationQuiet& self, sd_bus_message* reply) {
        // Cleared before advance() runs in reply(). If release() came while the Inhibit was on its
        // way, the cookie stored here is then given back at once with UnInhibit.
        self.inhibiting_ = false;
        std::uint32_t cookie = 0;
        if (reply != nullptr && sd_bus_message_read(reply, "u", &cookie) >= 0) self.cookie_ = cookie;
    }
};

NotificationQuiet::NotificationQuiet(Bus& bus, diagnostics::FailureLog& failures, Options options, bool banners_held)
    : bus_(bus), failures_(failures), options_(std::move(options)), banners_held_(banners_held) {
    // The search is skipped, since only the GNOME way sets banners_held. With wanted_ false and
    // the state Off, the first upkeep() starts TurnOn.
    if (banners_held_) {
        way_ = Way::GnomeBanners;
        banners_ = Banners::Off;
    }
}

// Banners being switched are waited for (each helper for its time at most): switched off and
// then, when released, on again.
NotificationQuiet::~NotificationQuiet() {
    // upkeep() takes the finished run and may start the next: after a TurnOff with release()
    // already called comes a TurnOn, and the loop waits for that too. Still held, the state stays
    // Off and the loop ends. Helpers that only read are not waited for, as they change nothing.
    while (helper_ && (helper_kind_ == Helper::TurnOff || helper_kind_ == Helper::TurnOn)) {
        helper_->wait();
        upkeep();
    }
}

void NotificationQuiet::find_way() {
    if (way_ != Way::Unknown) return;
    way_ = Way::Looking;
    call(CallKind::Capabilities, service_call("GetCapabilities"));
}

void NotificationQuiet::hold() {
    if (wanted_) return;
    wanted_ = true;
    // Each hold allows one more try at switching on after an earlier one failed.
    may_turn_on_ = true;
    if (way_ == Way::None) way_ = Way::Unknown;  // the desktop may have changed since it was looked for
    find_way();
    // Needed when the way is already known, as find_way() then does nothing. During a search this
    // does nothing, and the answer carries on.
    advance();
}

void NotificationQuiet::release() {
    if (!wanted_) return;
    wanted_ = false;
    // With an Inhibit unanswered or a helper running nothing can start yet; their end calls
    // advance() again and finds wanted_ false.
    advance();
}

void NotificationQuiet::upkeep() {
    forget_answered();
    if (helper_ && helper_->done()) {
        // Everything needed is copied out before the reset, because helper_done() may start the
        // next helper in the same helper_.
        const Helper kind = helper_kind_;
        const bool ok = helper_->succeeded();
        const std::string output = helper_->output();
        helper_.reset();
        helper_done(kind, ok, output);
    } else if (banners_ == Banners::ToTurnOff) {
        // The caller has kept banners_held since the last upkeep: switch them off now.
        banners_ = Banners::TurningOff;
        // The state is set before this call, because a helper that cannot start reports its
        // failure from inside it and sets the state anew.
        run_helper(Helper::TurnOff);
        return;
    }
    advance();
}

// True after release() until the hold is really undone. An Inhibit without its answer counts,
// since its cookie is needed to undo it; so does TurningOff, which is followed by TurnOn.
bool NotificationQuiet::lifting() const {
    if (wanted_) return false;
    if (way_ == Way::Inhibitions) return inhibiting_;  // UnInhibit goes out before anything sent later
    return banners_ == Banners::TurningOff || banners_ == Banners::TurningOn;
}

bool NotificationQuiet::settling() const {
    const bool calls = std::any_of(calls_.begin(), calls_.end(), [](const Call& c) { return !c.answered; });
    // States where no call or helper is out, yet the next upkeep() has work. may_turn_on_ is part
    // of it so that a failed switching on does not keep settling() true for good.
    const bool banners_due = banners_ == Banners::ToTurnOff || (banners_ == Banners::Off && !wanted_ && may_turn_on_);
    return calls || helper_.has_value() || way_ == Way::Looking || banners_due;
}

void NotificationQuiet::advance() {
    if (way_ == Way::Inhibitions) advance_inhibition();
    if (way_ == Way::GnomeBanners) advance_banners();
}

void NotificationQuiet::advance_inhibition() {
    // Until then there is no cookie, so neither a second Inhibit nor an UnInhibit would be right.
    if (inhibiting_) return;  // its answer decides
    if (wanted_ && !cookie_) {
        sd_bus_message* m = service_call("Inhibit");
        // The 0 is the number of entries in the a{sv} dictionary, which is sent empty.
        if (m != nullptr && sd_bus_message_append(m, "ssa{sv}", options_.desktop_entry.c_str(), options_.reason.c_str(), 0) < 0) {
            m = sd_bus_message_unref(m);
        }
        // Must come before call(), which clears it when nothing could be queued; set afterwards,
        // it would wait for an answer that never comes.
        inhibiting_ = true;  // until the answer, or at once when the call cannot go out
        call(CallKind::Inhibit, m);
    } else if (!wanted_ && cookie_) {
        sd_bus_message* m = service_call("UnInhibit");
        if (m != nullptr && sd_bus_message_append(m, "u", *cookie_) < 0) m = sd_bus_message_unref(m);
        // Dropped once it is in the message, so the UnInhibit goes out once and a new hold() asks
        // for a fresh cookie.
        cookie_.reset();
        call(CallKind::UnInhibit, m);
    }
}

void NotificationQuiet::advance_banners() {
    if (helper_) return;  // its end decides
    switch (banners_) {
        // The setting is read before it is touched, so that banners the user has off are not
        // switched on at release.
        case Banners::Free:
            if (wanted_) {
                banners_ = Banners::Reading;
                run_helper(Helper::Read);
            }
            break;
        // Kept until release, so the setting is read once per hold and not at every step.
        case Banners::UsersOwn:
            if (!wanted_) banners_ = Banners::Free;
            break;
        case Banners::ToTurnOff:
            if (!wanted_) {
                banners_ = Banners::Free;  // never switched off
                banners_held_ = false;
            }
            break;
        // When wanted again while still off, nothing is read: the "false" there is this program's
        // doing and would be taken for the user's own choice.
        case Banners::Off:
            if (!wanted_ && may_turn_on_) {
                banners_ = Banners::TurningOn;
                run_helper(Helper::TurnOn);
            }
            break;
        case Banners::Reading:
        case Banners::TurningOff:
        case Banners::TurningOn: break;
    }
}

void NotificationQuiet::helper_done(Helper kind, bool ok, const std::string& output) {
    switch (kind) {
        case Helper::Writable:
            // A successful run that prints "false" means the key is locked, so it gives None just
            // like a failed run.
            way_ = ok && boolean_output(output) == true ? Way::GnomeBanners : Way::None;
            break;
        case Helper::Read: {
            const std::optional<bool> shown = ok ? boolean_output(output) : std::nullopt;
            if (!shown) {
                banners_ = Banners::Free;
                way_ = Way::None;  // gsettings no longer answers: not tried again at every step
            } else if (!wanted_) {
                banners_ = Banners::Free;
            } else if (*shown) {
                banners_ = Banners::ToTurnOff;
                // Raised one upkeep() ahead of the TurnOff, which gives the caller the time
                // between to save it.
                banners_held_ = true;
            } else {
                banners_ = Banners::UsersOwn;
            }
            break;
        }
        case Helper::TurnOff:
            banners_ = ok ? Banners::Off : Banners::Free;
            if (!ok) {
                banners_held_ = false;  // still as they were
                way_ = Way::None;
            }
            break;
        case Helper::TurnOn:
            if (ok) {
                banners_ = Banners::Free;
                // Cleared only after the helper succeeded; until then a restart still has to
                // switch the banners on.
                banners_held_ = false;
                failures_.succeeded(kBannersBack);
            } else {
                // Kept in the document: the next start tries again, or this run after the next hold.
                banners_ = Banners::Off;
                // Without this, the advance() below would find Off and not wanted, and start the
                // same failing helper again and again.
                may_turn_on_ = false;
                failures_.failed(kBannersBack, options_.gsettings + " failed");
            }
            break;
    }
    // helper_ is empty by now, whether upkeep() reset it or the start failed, so the next step can
    // start its own.
    advance();
}

void NotificationQuiet::run_helper(Helper kind) {
    std::vector<std::string> argv = {options_.gsettings};
    switch (kind) {
        case Helper::Writable: argv.insert(argv.end(), {"writable", kSchema, kKey}); break;
        case Helper::Read: argv.insert(argv.end(), {"get", kSchema, kKey}); break;
        case Helper::TurnOff: argv.insert(argv.end(), {"set", kSchema, kKey, "false"}); break;
        case Helper::TurnOn: argv.insert(argv.end(), {"set", kSchema, kKey, "true"}); break;
    }
    helper_kind_ = kind;
    helper_ = ChildProcess::start(argv, options_.helper_within);
    // A failed start is handled as a failed run, at once and inside this call. The chain ends
    // there: Writable, Read and TurnOff lead to Way::None, and TurnOn clears may_turn_on_.
    if (!helper_) helper_done(kind, false, {});
}

// The caller owns the message and passes it on to call(), which also accepts the null returned on
// failure.
sd_bus_message* NotificationQuiet::service_call(const char* method) {
    sd_bus_message* m = nullptr;
    if (sd_bus_message_new_method_call(bus_.get(), &m, kService, kPath, kInterface, method) < 0) return nullptr;
    return m;
}

// Sends a call (taking its message) with a time limit. One that cannot even be queued is answered
// at once as refused.
void NotificationQuiet::call(CallKind kind, sd_bus_message* raw) {
    const Message message(raw);
    Call& c = calls_.emplace_back();
    c.owner = this;
    c.kind = kind;
    sd_bus_slot* slot = nullptr;
    if (message && sd_bus_call_async(bus_.get(), &slot, message.get(), &NotificationQuietCalls::reply, &c,
                                     kAnswerWithinUsec) >= 0) {
        c.slot = Slot(slot);
        return;
    }
    // Nothing was added since, so the last element is this call. No answer will come for it, so
    // the state that waits for one is settled here.
    calls_.pop_back();
    if (kind == CallKind::Capabilities || kind == CallKind::ServerInformation) way_ = Way::None;
    if (kind == CallKind::Inhibit) inhibiting_ = false;
}

// Runs from upkeep() and not from reply(), as removing a call also destroys the slot its callback
// is running on.
void NotificationQuiet::forget_answered() {
    calls_.remove_if([](const Call& c) { return c.answered; });
}

}  // namespace desktop
