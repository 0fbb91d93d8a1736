#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "clocks/wall_time.h"
#include "history/environment.h"
#include "history/export_status.h"
#include "history/phase_row.h"
#include "history/store.h"
#include "history/summary.h"
#include "i18n/locale_time.h"

namespace history {

// The focus history of the program: the file, and a thread of its own that does everything that
// touches it. The frame only hands work over and picks results up; it never waits for the disk.
// A phase the file cannot take for now (another program holds it, the disk is full, it could not
// even be opened) is kept in memory and written later, with the real cause said once on standard
// error; only at the end of the run are phases still unwritten lost, and said to be.
class History {
public:
    struct Options {
        std::optional<std::filesystem::path> file;  // none: history is off (nothing is said)
        // Where exports go; none: the user's documents folder.
        std::optional<std::filesystem::path> export_folder;
        // The locale for dates and weeks; empty: the user's (LC_ALL, LC_TIME, LANG).
        std::string locale;
        // Called on the history's thread when a summary or an export has finished, so that the
        // window can wake up and show it.
        std::function<void()> ready;
    };
    // A file that cannot be written for now (another program holds it, the disk is full): how
    // long SQLite waits for a lock, and the back-off on which the phases kept in memory meanwhile
    // are tried again (besides at each new phase).
    struct Patience {
        std::chrono::milliseconds busy_wait = kBusyWait;
        std::chrono::milliseconds first_retry{5'000};
        std::chrono::milliseconds longest_retry{300'000};
    };

    // Takes what it needs of the process's environment (the locale, the variables an export
    // reads) on the calling thread. The file is opened on the history's thread when it is first
    // needed.
    explicit History(Options options) : History(std::move(options), Patience{}) {}
    History(Options options, Patience patience);
    // Writes the rows still waiting (one last try for those the file did not take), then stops
    // the thread.
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Stops the thread without a last try of the file, and gives back the finished phases it has
    // not written (kept or not yet looked at), oldest first, for another run of the program to
    // keep; nothing is said to be lost. The history takes nothing more after it.
    std::vector<PhaseRow> hand_over();

    // Keeps one finished phase.
    void append(PhaseRow row);
    // Asks for a new summary of the history for the local day of `now`.
    void refresh(clocks::WallTime now);
    // Writes the whole history as CSV, named for the local day of `now`.
    void export_csv(clocks::WallTime now);

    // The newest summary, when it is newer than the one `into` holds from an earlier call; true
    // when `into` changed. Never waits for the disk. Its texts are made on the calling thread.
    bool take_summary(Summary& into);
    // The state of the last export, when it changed since the last call; true when `into` changed.
    bool take_export(ExportStatus& into);
    // Whether results call `ready`: not while nothing shows them (they are still taken later).
    // On at the start.
    void call_ready(bool on) { ready_wanted_.store(on); }

private:
    struct Refresh {
        clocks::WallTime now;
    };
    struct Export {
        clocks::WallTime now;
    };
    using Task = std::variant<PhaseRow, Refresh, Export>;

    void push(Task task);
    void tell_ready() const;
    void run();
    void serve();

    Options options_;
    Patience patience_;
    i18n::LocaleTime locale_;
    Environment environment_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    bool handing_over_ = false;
    std::vector<PhaseRow> handed_;  // what hand_over() gives back, once the thread has stopped
    // Results, under the mutex. The sums, which take_summary makes the window's texts of; no sums
    // when history is off or could not be read.
    struct Summed {
        std::optional<Sums> sums;
    };
    std::optional<Summed> summed_;
    std::uint64_t summary_generation_ = 0;
    std::uint64_t summary_taken_ = 0;
    ExportStatus export_;
    std::uint64_t export_generation_ = 0;
    std::uint64_t export_taken_ = 0;
    std::atomic<bool> ready_wanted_{true};
    std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace history
