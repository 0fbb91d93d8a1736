/*
 * Picks the timers to show and returns their positions in display order, leaving the list itself
 * untouched. One pass filters by state and label text while counting each display group; a
 * counting sort then places the survivors by group. The result indexes the given vector, so it
 * goes stale once timers are added, removed or reordered.
 */
#include "timers/list.h"

#include <array>
#include <string>

#include "timers/text_fold.h"

namespace timers {

namespace {

// Sizes the per-group arrays, so it must stay above the largest index group_of returns.
constexpr std::size_t kGroups = 4;

// Display group of a state: running, paused, finished, idle.
std::size_t group_of(model::TimerState state) {
    switch (state) {
        case model::TimerState::Running: return 0;
        case model::TimerState::Paused: return 1;
        case model::TimerState::Finished: return 2;
        case model::TimerState::Idle: return 3;
    }
    return 3;
}

bool passes_filter(model::TimerState state, model::TimerFilter filter) {
    switch (filter) {
        case model::TimerFilter::All: return true;
        case model::TimerFilter::Active:
            return state == model::TimerState::Running || state == model::TimerState::Paused;
        case model::TimerFilter::Idle: return state == model::TimerState::Idle;
        case model::TimerFilter::Finished: return state == model::TimerState::Finished;
    }
    return true;
}

}  // namespace

std::vector<std::size_t> visible_timers(const std::vector<model::Timer>& timers, model::TimerFilter filter,
                                        std::string_view query) {
    const std::string needle = to_lower(trim_white(query));

    // Passing positions in list order, with the size of each display group.
    std::vector<std::size_t> passing;
    std::array<std::size_t, kGroups> counts{};
    std::string label;  // reused for every lower-cased label
    for (std::size_t i = 0; i < timers.size(); ++i) {
        const model::Timer& timer = timers[i];
        if (!passes_filter(timer.state, filter)) continue;
        // An empty needle skips the label search, so a timer that passed the state filter stays.
        if (!needle.empty()) {
            lower_into(timer.label, label);
            if (label.find(needle) == std::string::npos) continue;
        }
        passing.push_back(i);
        ++counts[group_of(timer.state)];
    }

    // Stable counting sort by group: equal groups keep list order.
    std::array<std::size_t, kGroups> next{};
    // Start slot of each group: counts of 2, 1, 0, 3 give starts 0, 2, 3, 3.
    for (std::size_t g = 1; g < kGroups; ++g) next[g] = next[g - 1] + counts[g - 1];
    std::vector<std::size_t> ordered(passing.size());
    // Each placement moves its group's slot on by one.
    for (const std::size_t i : passing) ordered[next[group_of(timers[i].state)]++] = i;
    return ordered;
}

}  // namespace timers

