#include "i18n/text.h"

#include <libintl.h>

#include <cstring>

namespace i18n {

const char* tr(const char* msgid) {
    // gettext keeps "" for the catalogue's header: an empty text stays empty.
    if (msgid == nullptr || *msgid == '\0') return "";
    return ::dgettext(kDomain, msgid);
}

const char* tr_context(const char* glued, const char* msgid) {
    const char* translated = ::dgettext(kDomain, glued);
    // Untranslated, gettext hands back the glued key itself.
    return translated == glued || std::strcmp(translated, glued) == 0 ? msgid : translated;
}

const char* tr_in(const char* context, const char* msgid) {
    if (msgid == nullptr || *msgid == '\0') return "";
    // The glued key, in a buffer that keeps its room from one call to the next.
    thread_local std::string glued;
    glued.assign(context);
    glued += '\004';
    glued += msgid;
    const char* translated = ::dgettext(kDomain, glued.c_str());
    return translated == glued.c_str() || glued == translated ? msgid : translated;
}

const char* tr_plural_form(const char* singular, const char* plural, unsigned long n) {
    return ::dngettext(kDomain, singular, plural, n);
}

namespace detail {

std::string format_or(const char* translated, const char* english, fmt::format_args args) {
    if (translated != english) {
        try {
            return fmt::vformat(translated, args);
        } catch (const fmt::format_error&) {
        }
    }
    try {
        return fmt::vformat(english, args);
    } catch (const fmt::format_error&) {
        return english;
    }
}

}  // namespace detail

}  // namespace i18n
