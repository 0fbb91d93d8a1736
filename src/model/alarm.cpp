/*
 * Puts an alarm's repeat days into words: a set equal to a fixed pattern gets that pattern's name,
 * any other is listed day by day from Monday on.
 */
#include "model/alarm.h"

namespace model {

namespace {
constexpr const char* kDayNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr Days kWeekends = {false, false, false, false, false, true, true};
constexpr Days kWeekdays = {true, true, true, true, true, false, false};
constexpr Days kEveryDay = {true, true, true, true, true, true, true};
}  // namespace

const char* day_name(std::size_t index) { return index < 7 ? kDayNames[index] : ""; }

std::string days_summary(const Days& days) {
    if (days == Days{}) return "Once";
    if (days == kWeekends) return "Weekends";
    if (days == kWeekdays) return "Weekdays";
    if (days == kEveryDay) return "Every day";
    // Reached only by sets that match no pattern, so at least one day is on: Monday and Wednesday
    // give "Mon, Wed".
    std::string text;
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (!days[i]) continue;
        if (!text.empty()) text += ", ";
        text += kDayNames[i];
    }
    return text;
}

}  // namespace model
