#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "desktop/bus.h"

typedef struct sd_bus_message sd_bus_message;

namespace desktop {

// Other programs' media players on the session bus (MPRIS 2: every name org.mpris.MediaPlayer2.*),
// paused while the user works. pause_playing() pauses each one that plays at that moment;
// resume_paused() plays again exactly those, each only if its name still belongs to the
// connection that was paused and it is still paused. Players the user paused, players that
// appear meanwhile and players that changed hands are left alone. Calls go to the connection
// that owns the name (its unique name), never to a well-known name that may have changed owner.
// Nothing is sent until asked, and nothing here waits: calls are queued on the bus, the bus
// owner's process() sends them and brings the answers back. Made from a connected bus, and made
// again on a new one.
class MediaPlayers {
public:
    static constexpr std::size_t kMaxPlayers = 32;        // players looked at, at most
    static constexpr std::uint64_t kAnswerWithinUsec = 2'000'000;

    explicit MediaPlayers(Bus& bus);
    ~MediaPlayers();
    MediaPlayers(const MediaPlayers&) = delete;
    MediaPlayers& operator=(const MediaPlayers&) = delete;

    // Pauses every player that plays now. Asking again before resume_paused() changes nothing.
    void pause_playing();
    // Plays again the players paused since pause_playing(), and forgets them.
    void resume_paused();

    // Whether pause_playing() holds (until resume_paused()).
    bool holding() const { return holding_; }
    // The players paused now, by the unique name of their connection.
    std::vector<std::string> paused() const;
    // The same with their well-known names, (name, unique name), for a run of the program that
    // takes over on another connection; held() there holds them as paused by it, to be played
    // again by resume_paused().
    std::vector<std::pair<std::string, std::string>> held() const;
    void hold(const std::vector<std::pair<std::string, std::string>>& players);
    // Calls sent whose answer has not come yet.
    std::size_t pending() const;

private:
    enum class CallKind : std::uint8_t { ListNames, StatusToPause, StatusToResume, Command };
    struct Call;
    struct Paused {
        std::string name;    // the player's well-known name
        std::string owner;   // the unique name of the connection it had when it was paused
    };
    friend struct MediaPlayersCalls;
    void ask_status(const std::string& name, std::uint64_t round, const Paused* resuming);
    void call_player(const std::string& owner, const char* method);
    void forget_answered();
    Call& new_call(CallKind kind, std::uint64_t round);
    void send(Call& call, sd_bus_message* message);

    Bus& bus_;
    bool holding_ = false;
    std::uint64_t round_ = 0;  // the current pause_playing(); answers of earlier ones pause nothing
    std::vector<Paused> paused_;
    std::list<Call> calls_;
};

}  // namespace desktop
