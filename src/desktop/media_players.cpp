/*
 * Pauses the MPRIS players that are playing and later plays the same ones again, through a chain
 * of asynchronous bus calls. pause_playing() asks the bus for its names, each player name found is
 * asked for its status, and a player that answers "Playing" is recorded in paused_ and sent Pause.
 * resume_paused() asks the recorded ones again and sends Play where the answer still fits. Each
 * call is an element of calls_ whose address the bus callback gets; the callback only marks it
 * answered, and a later pause or resume removes it. holding_ and round_ decide whether a late
 * answer still counts.
 */
#include "desktop/media_players.h"

#include "desktop/message.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace desktop {

namespace {

constexpr std::string_view kPlayerPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kPlayerPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr std::size_t kMaxNameLength = 255;  // the bus's own limit

bool is_player(std::string_view name) {
    // The size must exceed the prefix's 23 characters, so the bare prefix with nothing after it is
    // no player: names of 24 to 255 characters pass.
    return name.size() > kPlayerPrefix.size() && name.size() <= kMaxNameLength && name.starts_with(kPlayerPrefix);
}

// The PlaybackStatus in a reply to Properties.Get: "Playing", "Paused" or "Stopped".
std::optional<std::string> playback_status(sd_bus_message* reply) {
    const char* status = nullptr;
    // Reading "v" with "s" fails when the variant holds anything but a string. The text belongs to
    // the message, so it is copied out, and the read moves the message's position: ask once per
    // reply.
    if (sd_bus_message_read(reply, "v", "s", &status) < 0 || status == nullptr) return std::nullopt;
    return std::string(status);
}

}  // namespace

// One call on its way. The bus callback holds a plain pointer to it, so it must stay at its
// address until it is answered or its slot is gone.
struct MediaPlayers::Call {
    MediaPlayers* owner = nullptr;
    CallKind kind = CallKind::Command;
    // The value of round_ the call was made under; current() compares the two.
    std::uint64_t round = 0;
    Paused player;  // for StatusToResume: the one to play again
    bool answered = false;
    Slot slot;
};

// The bus's callbacks, which reach into the players.
struct MediaPlayersCalls {
    static int reply(sd_bus_message* reply, void* data, sd_bus_error*) {
        auto& call = *static_cast<MediaPlayers::Call*>(data);
        call.answered = true;  // the slot goes with the call, outside this callback
        // A refusal or a time limit that ran out arrives as an error reply. The call then counts
        // as answered and the player, or the whole list, is passed over.
        if (sd_bus_message_is_method_error(reply, nullptr) > 0) return 0;
        MediaPlayers& self = *call.owner;
        switch (call.kind) {
            case MediaPlayers::CallKind::ListNames: listed(self, call, reply); break;
            case MediaPlayers::CallKind::StatusToPause: status_to_pause(self, call, reply); break;
            case MediaPlayers::CallKind::StatusToResume: status_to_resume(self, call, reply); break;
            case MediaPlayers::CallKind::Command: break;
        }
        return 0;
    }

    // An answer may pause something only while its own pause holds. With pause (round 1), resume,
    // pause (round 2), a late answer from round 1 finds holding_ true again, but 1 is not 2, so it
    // is dropped.
    static bool current(const MediaPlayers& self, const MediaPlayers::Call& call) {
        return self.holding_ && call.round == self.round_;
    }

    static void listed(MediaPlayers& self, const MediaPlayers::Call& call, sd_bus_message* reply) {
        if (!current(self, call) || sd_bus_message_enter_container(reply, 'a', "s") < 0) return;
        std::size_t asked = 0;
        const char* name = nullptr;
        // The read gives 0 at the end of the array and a negative value on an error; both end the
        // loop. Only player names count towards kMaxPlayers, however many other names are on the
        // bus.
        while (asked < MediaPlayers::kMaxPlayers && sd_bus_message_read(reply, "s", &name) > 0) {
            if (!is_player(name)) continue;
            // This adds to calls_ while `call` is itself an element of it; a std::list keeps that
            // reference good, a vector would not.
            self.ask_status(name, call.round, nullptr);
            ++asked;
        }
    }

    // A player that plays is paused, and remembered by the connection that answered for it.
    static void status_to_pause(MediaPlayers& self, const MediaPlayers::Call& call, sd_bus_message* reply) {
        // The question went to the well-known name, but the reply's sender is the unique name of
        // the connection that answered. That one is recorded and sent the Pause.
        const char* owner = sd_bus_message_get_sender(reply);
        if (!current(self, call) || owner == nullptr || playback_status(reply) != "Playing") return;
        const char* own = nullptr;
        // A player on this program's own connection is left alone.
        if (sd_bus_get_unique_name(self.bus_.get(), &own) >= 0 && own != nullptr && std::strcmp(own, owner) == 0) return;
        // One connection can hold several player names and answer for each; it is recorded and
        // paused once.
        const bool known = std::any_of(self.paused_.begin(), self.paused_.end(),
                                       [&](const MediaPlayers::Paused& p) { return p.owner == owner; });
        if (known || self.paused_.size() >= MediaPlayers::kMaxPlayers) return;
        // Recorded without waiting for the Pause to succeed: if it has no effect, the player will
        // not answer "Paused" on resume and gets no Play.
        self.paused_.push_back({call.player.name, owner});
        self.call_player(owner, "Pause");
    }

    // A player paused before is played again if the same connection still has it, paused. One that
    // answers while a new pause holds stays paused, for that one to play again.
    static void status_to_resume(MediaPlayers& self, const MediaPlayers::Call& call, sd_bus_message* reply) {
        const char* owner = sd_bus_message_get_sender(reply);
        // A name that has passed to another connection answers with another sender and is dropped
        // here. An unreadable status is an empty optional, which also differs from "Paused".
        if (owner == nullptr || call.player.owner != owner || playback_status(reply) != "Paused") return;
        // The new pause may have found this player already paused and so not recorded it; without
        // this entry nobody would play it again.
        if (self.holding_) {
            const bool known = std::any_of(self.paused_.begin(), self.paused_.end(),
                                           [&](const MediaPlayers::Paused& p) { return p.owner == owner; });
            if (!known) self.paused_.push_back(call.player);
            return;
        }
        self.call_player(owner, "Play");
    }
};

MediaPlayers::MediaPlayers(Bus& bus) : bus_(bus) {}

MediaPlayers::~MediaPlayers() = default;

void MediaPlayers::pause_playing() {
    if (holding_) return;
    holding_ = true;
    // From here on, status answers to an earlier pause are stale.
    ++round_;
    forget_answered();
    Call& call = new_call(CallKind::ListNames, round_);
    sd_bus_message* raw = nullptr;
    // If the message cannot be made, raw stays null and send() drops the call.
    sd_bus_message_new_method_call(bus_.get(), &raw, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus", "ListNames");
    send(call, raw);
}

void MediaPlayers::resume_paused() {
    if (!holding_) return;
    holding_ = false;
    forget_answered();
    // The list is emptied before any answer comes, so that a new pause starts with none and
    // status_to_resume() can put players back into it. ask_status() copies each entry into its
    // call, so the pointers need not outlive this loop.
    const std::vector<Paused> paused = std::exchange(paused_, {});
    for (const Paused& p : paused) ask_status(p.name, round_, &p);
}

std::vector<std::string> MediaPlayers::paused() const {
    std::vector<std::string> owners;
    for (const Paused& p : paused_) owners.push_back(p.owner);
    return owners;
}

std::vector<std::pair<std::string, std::string>> MediaPlayers::held() const {
    std::vector<std::pair<std::string, std::string>> players;
    for (const Paused& p : paused_) players.emplace_back(p.name, p.owner);
    return players;
}

// Sends nothing: the players are taken as already paused. As holding_ is set, pause_playing() does
// nothing until resume_paused() has run.
void MediaPlayers::hold(const std::vector<std::pair<std::string, std::string>>& players) {
    holding_ = true;
    ++round_;
    for (const auto& [name, owner] : players) paused_.push_back({name, owner});
}

std::size_t MediaPlayers::pending() const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.answered; }));
}

// Asks a player for its PlaybackStatus: to pause it (round of pause_playing), or to play it again.
void MediaPlayers::ask_status(const std::string& name, std::uint64_t round, const Paused* resuming) {
    Call& call = new_call(resuming != nullptr ? CallKind::StatusToResume : CallKind::StatusToPause, round);
    call.player = resuming != nullptr ? *resuming : Paused{name, {}};
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(bus_.get(), &raw, name.c_str(), kPlayerPath, "org.freedesktop.DBus.Properties",
                                       "Get") >= 0 &&
        sd_bus_message_append(raw, "ss", kPlayerInterface, "PlaybackStatus") < 0) {
        // The unref returns null, so a half-built message reaches send() as no message at all.
        raw = sd_bus_message_unref(raw);
    }
    send(call, raw);
}

// Addressed by unique name, so the command cannot reach a program that took over the well-known
// name. The answer is ignored, but counts in pending() until it comes.
void MediaPlayers::call_player(const std::string& owner, const char* method) {
    Call& call = new_call(CallKind::Command, round_);
    sd_bus_message* raw = nullptr;
    sd_bus_message_new_method_call(bus_.get(), &raw, owner.c_str(), kPlayerPath, kPlayerInterface, method);
    send(call, raw);
}

MediaPlayers::Call& MediaPlayers::new_call(CallKind kind, std::uint64_t round) {
    Call& call = calls_.emplace_back();
    call.owner = this;
    call.kind = kind;
    call.round = round;
    return call;
}

// Sends the call's message (taking it) with a time limit; a call that cannot even be queued is
// dropped.
void MediaPlayers::send(Call& call, sd_bus_message* raw) {
    // Owns the message from the first line, so that each way out releases this reference; a queued
    // call keeps its own.
    const Message message(raw);
    sd_bus_slot* slot = nullptr;
    if (!message ||
        sd_bus_call_async(bus_.get(), &slot, message.get(), &MediaPlayersCalls::reply, &call, kAnswerWithinUsec) < 0) {
        // Found by address, as calls have no other identity. `call` is gone afterwards, so callers
        // must not touch it after send().
        calls_.remove_if([&](const Call& c) { return &c == &call; });
        return;
    }
    call.slot = Slot(slot);
}

// Removing a call destroys its slot, which is why this runs when a pause or resume starts and not
// from within reply().
void MediaPlayers::forget_answered() {
    calls_.remove_if([](const Call& c) { return c.answered; });
}

}  // namespace desktop
