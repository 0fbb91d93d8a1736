#pragma once

#include <string>
#include <utility>

#include <fmt/format.h>

// The program's texts in the user's language, through the message catalogues of GNU gettext
// (domain "vesperly", bound by i18n::setup_messages). English texts are the catalogues' keys:
// where no catalogue answers, the English text is shown as written.
//
//   _("Start")                    the translation of a text
//   N_("Work")                    a text marked for translation where it is written, translated
//                                 where it is shown (tables of names)
//   C_("weekday", "Sun")          a text whose translation depends on where it is shown
//   NC_("activity", "Work")       the same, marked where it is written; translated where it is
//                                 shown with i18n::tr_in("activity", text)
//   i18n::tr_fmt("Timer finished: {}", label)            translated, then formatted (fmt syntax)
//   i18n::tr_plural(n, "{n} day in a row", "{n} days in a row")  the plural form for n, with n
//                                 in {n} (and any further arguments after it)
//
// A text with several placeholders names them (fmt::arg("time", t) fills "{time}"), so that a
// translation may put them in its own order.
//
// A translation whose placeholders do not fit the arguments is not shown: the English text is.

namespace i18n {

// The message domain, also the catalogues' file name (vesperly.mo).
inline constexpr const char* kDomain = "vesperly";

// The translation of `msgid` (valid for the life of the process).
const char* tr(const char* msgid);
// The translation of `msgid` in `context`: `glued` is the context, "\004" and the text, as
// C_ writes it; `msgid` is shown when there is no translation.
const char* tr_context(const char* glued, const char* msgid);
// The translation of `msgid` in `context`, both known only at run time (texts marked with NC_).
const char* tr_in(const char* context, const char* msgid);
// The plural form of the text for `n` (not formatted).
const char* tr_plural_form(const char* singular, const char* plural, unsigned long n);

namespace detail {
// Formats `translated`; formats `english` instead when `translated` does not fit the arguments.
std::string format_or(const char* translated, const char* english, fmt::format_args args);
}  // namespace detail

// The translation of `msgid` with the arguments in its placeholders.
template <typename... Args>
std::string tr_fmt(const char* msgid, const Args&... args) {
    return detail::format_or(tr(msgid), msgid, fmt::make_format_args(args...));
}

// The plural form for `n`, with n in the placeholder {n} and `args` in the others.
template <typename... Args>
std::string tr_plural(unsigned long n, const char* singular, const char* plural, const Args&... args) {
    return detail::format_or(tr_plural_form(singular, plural, n), n == 1 ? singular : plural,
                             fmt::make_format_args(fmt::arg("n", n), args...));
}

}  // namespace i18n

#define _(msgid) ::i18n::tr(msgid)
#define N_(msgid) msgid
#define C_(context, msgid) ::i18n::tr_context(context "\004" msgid, msgid)
#define NC_(context, msgid) msgid
