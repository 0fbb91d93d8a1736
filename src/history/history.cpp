#include "history/history.h"

#include <cstdio>
#include <set>
#include <utility>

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
        if (line.empty() || !said_.insert(cause).second) return;
        std::fputs((line + "\n").c_str(), stderr);
    }

private:
    std::set<std::string> said_;
};

// What the history's thread keeps: the file, opened at its first use (a run that keeps no phase
// and never shows the History window leaves no file behind), and the user's date conventions.
class Keeper {
public:
    Keeper(const History::Options& options, const i18n::LocaleTime& locale, const Environment& environment)
        : options_(options), locale_(locale), environment_(environment) {}

    void append(const PhaseRow& row) {
        if (!open()) return;
        try {
            store_->append(row);
        } catch (const sqlite::Error& error) {
            complaints_.say(fmt::format("append {}", error.code()),
                            fmt::format("vesperly: a finished phase could not be kept in the history: {}", error.what()));
        }
    }

    // The sums for the local day of `now`; nullopt when history is off or cannot be read.
    std::optional<Sums> sums(clocks::WallTime now) {
        if (!open()) return std::nullopt;
        try {
            return sum_history(store_->connection(), clocks::local_day(now.local_secs), locale_.first_weekday());
        } catch (const sqlite::Error& error) {
            complaints_.say(fmt::format("read {}", error.code()),
                            fmt::format("vesperly: the history could not be read: {}", error.what()));
            return std::nullopt;
        }
    }

    ExportStatus exported(clocks::WallTime now) {
        ExportStatus status;
        status.state = ExportStatus::State::Failed;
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
    // True when the file is open; the first call opens it.
    bool open() {
        if (tried_ || !options_.file) return store_.has_value();
        tried_ = true;
        Opened opened = open_store(*options_.file);
        store_ = std::move(opened.store);
        complaints_.say("open", opened.note);
        return store_.has_value();
    }

    const History::Options& options_;
    const i18n::LocaleTime& locale_;
    const Environment& environment_;
    std::optional<Store> store_;
    bool tried_ = false;
    Complaints complaints_;
};

}  // namespace

History::History(Options options)
    : options_(std::move(options)),
      locale_(options_.locale.empty() ? i18n::LocaleTime::from_environment() : i18n::LocaleTime(options_.locale.c_str())),
      environment_(Environment::current()),
      thread_([this] { run(); }) {}

History::~History() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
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
    try {
        serve();
    } catch (const std::exception& error) {
        // Out of memory, most likely: the history stops, the program goes on.
        std::fprintf(stderr, "vesperly: the history stopped: %s\n", error.what());
    }
}

void History::tell_ready() const {
    if (options_.ready && ready_wanted_.load()) options_.ready();
}

void History::serve() {
    Keeper keeper(options_, locale_, environment_);
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;  // stopping, with nothing left to write
            task = std::move(tasks_.front());
            tasks_.pop_front();
            // When stopping, only the rows are still written: nobody is left to read the rest.
            if (stopping_ && !std::holds_alternative<PhaseRow>(task)) continue;
        }
        if (const auto* row = std::get_if<PhaseRow>(&task)) {
            keeper.append(*row);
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
}

}  // namespace history
