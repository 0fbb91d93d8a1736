/*
 * Checks which timers visible_timers picks for a filter and a search query, and in what order. It
 * returns indices into the list, which the tests turn into a comma-joined string of labels or
 * simply count. One table runs filters over a fixed list of five timers, another runs one label
 * against one query, and two plain tests cover equal states and the empty list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/timer.h"
#include "timers/list.h"

namespace {

using model::Timer;
using model::TimerFilter;
using model::TimerState;

Timer make(std::string label, TimerState state) {
    Timer t;
    t.label = std::move(label);
    t.total_secs = 60;
    t.remaining_secs = 60;
    t.state = state;
    return t;
}

// Idle A, Running B, Finished C, Paused D, Running E.
std::vector<Timer> mixed() {
    return {make("A", TimerState::Idle), make("B", TimerState::Running), make("C", TimerState::Finished),
            make("D", TimerState::Paused), make("E", TimerState::Running)};
}

// Indices {1, 4} into the mixed() list give "B,E". An index past the end makes at() throw, which
// fails the test instead of reading outside the vector.
std::string labels(const std::vector<Timer>& timers, const std::vector<std::size_t>& indices) {
    std::string out;
    for (std::size_t i : indices) {
        if (!out.empty()) out += ',';
        out += timers.at(i).label;
    }
    return out;
}

struct FilterCase {
    std::string name;
    TimerFilter filter;
    std::string query;
    std::string expected;
};

class VisibleTimersFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(VisibleTimersFilter, ShowsMembersInStateOrder) {
    const FilterCase& c = GetParam();
    const auto timers = mixed();
    EXPECT_EQ(labels(timers, timers::visible_timers(timers, c.filter, c.query)), c.expected);
}

// The expected order is running, paused, finished, idle, so A to E come out as B,E,D,C,A. Active
// takes in running and paused timers. The query only narrows what the filter lets through: "a"
// matches A, but A is idle, so Active shows nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, VisibleTimersFilter,
    testing::Values(FilterCase{"all_sorted", TimerFilter::All, "", "B,E,D,C,A"},
                    FilterCase{"active", TimerFilter::Active, "", "B,E,D"},
                    FilterCase{"idle", TimerFilter::Idle, "", "A"},
                    FilterCase{"finished", TimerFilter::Finished, "", "C"},
                    FilterCase{"spaces_only_query_matches_all", TimerFilter::All, "   ", "B,E,D,C,A"},
                    FilterCase{"active_ignores_idle_match", TimerFilter::Active, "a", ""},
                    FilterCase{"active_ignores_finished_match", TimerFilter::Active, "c", ""},
                    FilterCase{"query_is_case_insensitive", TimerFilter::All, " d\t", "D"}),
    [](const testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

// Even numbers are paused and odd ones idle, so the two states alternate in the list. Sorting by
// state must group them without reordering equals: 0,2,4 and then 1,3,5.
TEST(VisibleTimers, EqualStatesKeepListOrder) {
    std::vector<Timer> timers;
    for (int i = 0; i < 6; ++i)
        timers.push_back(make(std::to_string(i), i % 2 ? TimerState::Idle : TimerState::Paused));
    EXPECT_EQ(labels(timers, timers::visible_timers(timers, TimerFilter::All, "")), "0,2,4,1,3,5");
}

TEST(VisibleTimers, EmptyListGivesNothing) {
    EXPECT_TRUE(timers::visible_timers({}, TimerFilter::All, "x").empty());
}

struct QueryCase {
    std::string name;
    std::string label;
    std::string query;
    bool found;
};

class VisibleTimersQuery : public testing::TestWithParam<QueryCase> {};

TEST_P(VisibleTimersQuery, MatchesLowerCasedSubstring) {
    const QueryCase& c = GetParam();
    // With a single timer and the All filter, a size of 1 or 0 depends on the query alone.
    const std::vector<Timer> timers = {make(c.label, TimerState::Idle)};
    EXPECT_EQ(timers::visible_timers(timers, TimerFilter::All, c.query).size(), c.found ? 1u : 0u);
}

// The sigma rows rest on position: a capital sigma ending a word lowers to ς, so ΟΔΟΣ meets οδος,
// while the one inside ΟΔΟΣΤΡΩΤΗΡΑΣ lowers to σ and meets οδοσ. İ lowers to i plus a combining
// dot, which stands between i and s, so a plain "istanbul" is not found.
INSTANTIATE_TEST_SUITE_P(
    Table, VisibleTimersQuery,
    testing::Values(
        QueryCase{"ascii_upper_query", "green tea", "Tea", true},
        QueryCase{"ascii_upper_label", "GREEN TEA", "tea", true},
        QueryCase{"middle_of_word", "pasta", "st", true},
        QueryCase{"no_match", "green tea", "coffee", false},
        QueryCase{"inner_space_kept", "green tea", "n t", true},
        QueryCase{"inner_space_must_match", "greentea", "n t", false},
        QueryCase{"default_label", "5 min", "5 min", true},
        QueryCase{"umlaut_upper_query", "äpfel", "ÄPFEL", true},
        QueryCase{"umlaut_upper_label", "ÄPFEL kaufen", "äpf", true},
        QueryCase{"greek", "ΣΟΦΊΑ", "σοφία", true},
        QueryCase{"cyrillic", "Чай", "ЧАЙ", true},
        // Lower-casing makes this label longer in bytes than it is stored.
        QueryCase{"lower_case_grows", "Ⱥ", "ⱥ", true},
        QueryCase{"final_sigma_in_label", "ΟΔΟΣ", "οδος", true},
        QueryCase{"final_sigma_in_query", "οδος", "ΟΔΟΣ", true},
        QueryCase{"medial_sigma", "ΟΔΟΣΤΡΩΤΗΡΑΣ", "οδοσ", true},
        QueryCase{"dotted_capital_i", "İstanbul", "İST", true},
        QueryCase{"dotted_capital_i_keeps_its_dot", "İstanbul", "istanbul", false},
        QueryCase{"unicode_spaces_trimmed", "äpfel", "\u3000\u00a0ÄPFEL\u2003\n", true},
        QueryCase{"unicode_space_only_query", "tea", "\u2028\u00a0 ", true},
        QueryCase{"invalid_utf8_label", "\xff\xfe Tea \xc3", "tea", true},
        QueryCase{"invalid_utf8_label_no_match", "\xff\xfe", "tea", false},
        QueryCase{"invalid_utf8_query", "tea", "\xff", false}),
    [](const testing::TestParamInfo<QueryCase>& info) { return info.param.name; });

}  // namespace
