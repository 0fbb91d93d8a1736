#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <locale.h>

#include "history/calendar.h"

namespace history {

// The user's conventions for dates and weeks (the LC_TIME category alone). The process's own
// locale is never changed: numbers elsewhere keep printing the same whatever the user's locale.
class LocaleTime {
public:
    // The locale that LC_ALL, LC_TIME or LANG name; the "C" locale when they name none that is
    // installed.
    static LocaleTime from_environment();
    // A locale by name ("de_DE.UTF-8"); the "C" locale when it is not installed.
    explicit LocaleTime(const char* name);

    // The weekday weeks start on, Monday = 0 … Sunday = 6.
    int first_weekday() const;
    // The day as strftime's `format` writes it in this locale (for example "%a %x"). A text that
    // is not UTF-8 (a locale of another encoding) gives way to "YYYY-MM-DD".
    std::string format(Day day, const char* format) const;
    // The weekday's abbreviated name ("Mon", "Di", ...), Monday = 0.
    std::string weekday_name(int weekday) const;

private:
    struct Free {
        void operator()(locale_t locale) const;
    };
    // strftime's text, or nullopt when there is none or it is not UTF-8.
    std::optional<std::string> try_format(Day day, const char* format) const;

    std::unique_ptr<std::remove_pointer_t<locale_t>, Free> locale_;
};

}  // namespace history
