/*
 * Turns an alarm's repeat days into display text: four fixed patterns get a phrase of their own,
 * and any other mix is spelled out day by day.
 */
#include "model/alarm.h"

#include "i18n/text.h"

namespace model {

namespace {
constexpr Days kWeekends = {false, false, false, false, false, true, true};
constexpr Days kWeekdays = {true, true, true, true, true, false, false};
constexpr Days kEveryDay = {true, true, true, true, true, true, true};
}  // namespace

// The names stay English here; day_name translates them under the same "weekday" context, so the
// two must change together. An index above 6 gives an empty string.
const char* english_day_name(std::size_t index) {
    switch (index) {
        case 0: return NC_("weekday", "Mon");
        case 1: return NC_("weekday", "Tue");
        case 2: return NC_("weekday", "Wed");
        case 3: return NC_("weekday", "Thu");
        case 4: return NC_("weekday", "Fri");
        case 5: return NC_("weekday", "Sat");
        case 6: return NC_("weekday", "Sun");
        default: return "";
    }
}

const char* day_name(std::size_t index) { return i18n::tr_in("weekday", english_day_name(index)); }

std::string days_summary(const Days& days) {
    if (days == Days{}) return C_("alarm repeats", "Once");
    if (days == kWeekends) return C_("alarm repeats", "Weekends");
    if (days == kWeekdays) return C_("alarm repeats", "Weekdays");
    if (days == kEveryDay) return C_("alarm repeats", "Every day");
    // Only irregular mixes get here, so at least one day is set; Tuesday and Saturday give "Tue,
    // Sat" in English.
    std::string text;
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (!days[i]) continue;
        // TRANSLATORS: between the short names of the days an alarm rings on ("Mon, Wed").
        if (!text.empty()) text += C_("list of days", ", ");
        text += day_name(i);
    }
    return text;
}

}  // namespace model
