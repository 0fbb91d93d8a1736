// A helper of the window tests that look at history.sqlite around the real program:
//
//   history_probe seed FILE DAYS    keeps three work phases a day in FILE for each of the DAYS days
//                                   before today (local time), every activity but Deep work taking
//                                   turns, so that a Deep work bar can only come from the program
//   history_probe rows FILE         prints the number of rows, then the newest one as
//                                   "activity phase outcome ran_secs" (exit 1 when FILE has no
//                                   history)
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "clocks/wall_time.h"
#include "history/calendar.h"
#include "history/store.h"

namespace {

using pomodoro::Activity;

int seed(const char* file, int days) {
    history::Opened opened = history::open_store(file);
    if (!opened.store) {
        std::fprintf(stderr, "%s\n", opened.note.c_str());
        return 1;
    }
    const clocks::WallTime now = clocks::local_wall_time(static_cast<std::int64_t>(std::time(nullptr)));
    const std::int64_t offset = now.local_secs - now.unix_secs;
    const history::Day today = clocks::local_day(now.local_secs);
    const std::vector<Activity> kept = {Activity::Work, Activity::Reading, Activity::Surfing, Activity::Meditation,
                                        Activity::Study, Activity::Rest, Activity::Exercise};
    history::sqlite::Transaction batch(opened.store->connection());
    for (history::Day day = today - days; day < today; ++day) {
        for (int i = 0; i < 3; ++i) {
            // Quieter and busier days: the first phase of a day runs from 25 to 100 minutes.
            const std::uint32_t ran = i == 0 ? 1500u * static_cast<std::uint32_t>(1 + day % 4) : 1500u;
            const std::int64_t started = day * clocks::kSecsPerDay + (9 + 3 * i) * 3600 - offset;
            const Activity activity = kept[static_cast<std::size_t>((day + i) % 7)];
            opened.store->append({activity, pomodoro::Phase::Work, started, started + ran, history::date_text(day), ran,
                                  ran, history::Outcome::RanOut});
        }
    }
    batch.commit();
    return 0;
}

int rows(const char* file) {
    history::Opened opened = history::open_store(file);
    if (!opened.store) return 1;
    int count = 0;
    history::PhaseRow newest;
    opened.store->each_row([&](const history::PhaseRow& r) {
        ++count;
        newest = r;
    });
    std::printf("%d\n", count);
    if (count > 0) {
        std::printf("%s %s %s %u\n", pomodoro::english_name(newest.activity), pomodoro::english_name(newest.phase),
                    history::outcome_name(newest.outcome), newest.ran_secs);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "seed" && argc == 4) return seed(argv[2], std::atoi(argv[3]));
    if (command == "rows" && argc == 3) return rows(argv[2]);
    std::fprintf(stderr, "usage: history_probe seed FILE DAYS | rows FILE\n");
    return 2;
}
