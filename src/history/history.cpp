#include "history/history.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "history/csv_export.h"
#include "i18n/locale_time.h"
#include "i18n/text.h"
#include "history/store.h"
#include "history/sum_history.h"

namespace history {

namespace {

namespace fs = std::filesystem;

// Says each cause of a failure once per run, one line on standard error.
class Complaints {
public:
    void say(const std::string& cause, const std::string& line) {
        // An empty line says nothing and leaves its cause unused.
        if (line.empty() || !said_.insert(cause).second) return;
        std::fputs((line + "\n").c_str(), stderr);
    }

private:
    std::set<std::string> said_;
};

// At most this many finished phases wait in memory for the file; older ones go first.
constexpr std::size_t kKeptAtMost = 10'000;

// What the history's thread keeps: the file, opened at its first use (a run that keeps no phase
// and never shows the History window leaves no file behind), the phases the file has not taken
// yet, and the user's date conventions.
class Keeper {
public:
    using Clock = std::chrono::steady_clock;

    Keeper(const History::Options& options, const History::Patience& patience, const i18n::LocaleTime& locale,
           const Environment& environment)
        : options_(options), patience_(patience), locale_(locale), environment_(environment), delay_(patience.first_retry) {}

    // Finished phases: written at once when the file takes them, otherwise kept and tried again.
    void keep(std::vector<PhaseRow> rows) {
        if (off_ || !options_.file) return;
        kept_.insert(kept_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        write_kept();
        if (kept_.size() > kKeptAtMost) {
            complaints_.say("too many", fmt::format("vesperly: more than {} finished phases waited for the history: "
                                                    "the oldest were dropped",
                                                    kKeptAtMost));
            kept_.erase(kept_.begin(), kept_.end() - static_cast<std::ptrdiff_t>(kKeptAtMost));
        }
    }

    // When the phases kept are tried again; none while nothing waits.
    std::optional<Clock::time_point> retry_at() const {
        if (kept_.empty()) return std::nullopt;
        return next_try_;
    }
    void retry() { write_kept(); }

    // The phases not written yet, for another run to keep; they are not tried again here.
    std::vector<PhaseRow> take_kept() { return std::exchange(kept_, {}); }

    // The end of the run: a last try, and what is lost said.
    void finish() {
        if (kept_.empty()) return;
        write_kept();
        if (kept_.empty()) return;
        std::fprintf(stderr, "vesperly: %zu finished %s could not be kept in the history: %s\n", kept_.size(),
                     kept_.size() == 1 ? "phase" : "phases", last_cause_.c_str());
    }

    // The sums for the local day of `now`, with the phases still waiting for the file; nullopt
    // when history is off or cannot be read.
    std::optional<Sums> sums(clocks::WallTime now) {
        if (due()) write_kept();
        if (!open()) return std::nullopt;
        try {
            Sums sums = sum_history(store_->connection(), clocks::local_day(now.local_secs), locale_.first_weekday());
            add_phases(sums, kept_);
            return sums;
        } catch (const sqlite::Error& error) {
            complaints_.say(fmt::format("read {}", error.code()),
                            fmt::format("vesperly: the history could not be read: {}", error.what()));
            return std::nullopt;
        }
    }

    ExportStatus exported(clocks::WallTime now) {
        ExportStatus status;
        status.state = ExportStatus::State::Failed;
        if (due()) write_kept();
        if (!open()) {
            status.failure = N_("History is off for this run.");
            return status;
        }
        const std::optional<fs::path> folder =
            options_.export_folder ? options_.export_folder : documents_folder(environment_);
        if (!folder) {
            status.failure = N_("There is no documents folder or home folder to export to.");
            return status;
        }
        try {
            const fs::path file = export_csv(*store_, *folder, clocks::local_day(now.local_secs));
            status.state = ExportStatus::State::Written;
            status.text = file.string();
            status.folder_address = folder_address(file.parent_path());
        } catch (const ExportError& error) {
            status.failure = error.message();
            status.path = error.path();
            status.reason = error.reason();
        }
        return status;
    }

private:
    // True when the file is open. It is opened at the first call, and again after a failure
    // that may pass; one that will not (a folder that cannot be written, a newer version's
    // file) turns history off for the run.
    bool open() {
        if (store_) return true;
        if (off_ || !options_.file) return false;
        Opened opened = open_store(*options_.file, patience_.busy_wait);
        store_ = std::move(opened.store);
        if (!store_ && !opened.try_later) off_ = true;
        complaints_.say(opened.try_later ? "open later" : "open", opened.note);
        if (!store_) last_cause_ = opened.cause;
        return store_.has_value();
    }

    // Whether the phases kept are to be tried again now (not while the back-off runs).
    bool due() const { return !kept_.empty() && Clock::now() >= next_try_; }

    void write_kept() {
        if (kept_.empty() || !open()) {
            if (!kept_.empty()) wait_longer();
            if (off_) kept_.clear();
            return;
        }
        // Each in its own transaction, oldest first: a full disk keeps those that fit.
        std::size_t written = 0;
        try {
            for (; written < kept_.size(); ++written) store_->append(kept_[written]);
            kept_.clear();
            delay_ = patience_.first_retry;
        } catch (const sqlite::Error& error) {
            kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(written));
            last_cause_ = failure_cause(error, *options_.file);
            complaints_.say(fmt::format("append {}", error.code()),
                            fmt::format("vesperly: a finished phase could not be written to the history yet: {}; "
                                        "it is kept and tried again",
                                        last_cause_));
            // A file that fails in itself is opened afresh (and set aside if it is damaged).
            if (error.code() != SQLITE_BUSY && error.code() != SQLITE_LOCKED && error.code() != SQLITE_FULL) store_.reset();
            wait_longer();
        }
    }

    void wait_longer() {
        next_try_ = Clock::now() + delay_;
        delay_ = std::min(delay_ * 2, patience_.longest_retry);
    }

    const History::Options& options_;
    const History::Patience& patience_;
    const i18n::LocaleTime& locale_;
    const Environment& environment_;
    std::optional<Store> store_;
    bool off_ = false;
    std::vector<PhaseRow> kept_;  // finished phases the file has not taken yet, oldest first
    std::string last_cause_;
    Clock::time_point next_try_{};
    std::chrono::milliseconds delay_;
    Complaints complaints_;
};

}  // namespace

History::History(Options options, Patience patience)
    : options_(std::move(options)),
      patience_(patience),
      locale_(options_.locale.empty() ? i18n::LocaleTime::from_environment() : i18n::LocaleTime(options_.locale.c_str())),
      environment_(Environment::current()),
      thread_([this] { run(); }) {}

History::~History() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

std::vector<PhaseRow> History::hand_over() {
    if (!thread_.joinable()) return {};
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        handing_over_ = true;
    }
    wake_.notify_one();
    thread_.join();
    return std::exchange(handed_, {});
}

void History::push(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void History::append(PhaseRow row) { push(std::move(row)); }

void History::refresh(clocks::WallTime now) { push(Refresh{now}); }

void History::export_csv(clocks::WallTime now) {
    {
        std::lock_guard lock(mutex_);
        export_ = ExportStatus{};
        export_.state = ExportStatus::State::Writing;
        ++export_generation_;
    }
    push(Export{now});
}

bool History::take_summary(Summary& into) {
    std::optional<Summed> summed;
    {
        std::lock_guard lock(mutex_);
        if (!summed_ || summary_taken_ == summary_generation_) return false;
        summed = std::move(summed_);
        summed_.reset();
        summary_taken_ = summary_generation_;
    }
    // The texts are made here, on the thread that takes them: translations read the environment.
    if (summed->sums) {
        into = summarise(*summed->sums, locale_);
    } else {
        into = Summary{};
        into.state = Summary::State::Off;
    }
    return true;
}

bool History::take_export(ExportStatus& into) {
    {
        std::lock_guard lock(mutex_);
        if (export_taken_ == export_generation_) return false;
        into = export_;
        export_taken_ = export_generation_;
    }
    if (into.failure != nullptr) {
        into.text = i18n::tr_fmt(into.failure, fmt::arg("path", into.path), fmt::arg("reason", into.reason));
    }
    return true;
}

void History::run() {
    // An exception leaving a thread's function would end the whole program.
    try {
        serve();
    } catch (const std::exception& error) {
        // Out of memory, most likely: the history stops, the program goes on.
        std::fprintf(stderr, "vesperly: the history stopped: %s\n", error.what());
    }
}

void History::tell_ready() const {
    // Called on the history's thread with mutex_ free, so the callback can take the result without
    // a deadlock.
    if (options_.ready && ready_wanted_.load()) options_.ready();
}

void History::serve() {
    Keeper keeper(options_, patience_, locale_, environment_);
    for (;;) {
        Task task;
        std::vector<PhaseRow> rows;
        {
            std::unique_lock lock(mutex_);
            const auto has_work = [this] { return stopping_ || !tasks_.empty(); };
            if (const std::optional<Keeper::Clock::time_point> retry = keeper.retry_at()) {
                if (!wake_.wait_until(lock, *retry, has_work)) {
                    lock.unlock();
                    keeper.retry();
                    continue;
                }
            } else {
                wake_.wait(lock, has_work);
            }
            if (handing_over_) {
                // What is kept, then what waits, oldest first.
                handed_ = keeper.take_kept();
                for (Task& waiting : tasks_) {
                    if (auto* row = std::get_if<PhaseRow>(&waiting)) handed_.push_back(std::move(*row));
                }
                tasks_.clear();
                return;
            }
            if (tasks_.empty()) break;  // stopping, with nothing left to write
            // Rows that came together are written together, in one transaction.
            while (!tasks_.empty() && std::holds_alternative<PhaseRow>(tasks_.front())) {
                rows.push_back(std::move(std::get<PhaseRow>(tasks_.front())));
                tasks_.pop_front();
            }
            if (rows.empty()) {
                task = std::move(tasks_.front());
                tasks_.pop_front();
                // When stopping, only the rows are still written: nobody is left to read the rest.
                if (stopping_) continue;
            }
        }
        if (!rows.empty()) {
            keeper.keep(std::move(rows));
        } else if (const auto* refresh = std::get_if<Refresh>(&task)) {
            Summed summed{keeper.sums(refresh->now)};
            {
                std::lock_guard lock(mutex_);
                summed_ = std::move(summed);
                ++summary_generation_;
            }
            tell_ready();
        } else if (const auto* request = std::get_if<Export>(&task)) {
            ExportStatus status = keeper.exported(request->now);
            {
                std::lock_guard lock(mutex_);
                export_ = std::move(status);
                ++export_generation_;
            }
            tell_ready();
        }
    }
    keeper.finish();
}

}  // namespace history
