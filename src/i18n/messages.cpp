/*
 * Chooses the locale and folder gettext translates from, then reads back which language and
 * characters the catalogue in use needs. setup_messages has to run first: it sets the process's
 * LC_MESSAGES, sometimes LANGUAGE, and binds the domain to the first folder that exists. The later
 * queries keep no state here but ask gettext, so they follow whatever was bound last. Collecting
 * characters means parsing the .mo file directly, since gettext only answers for texts whose key
 * is known. A catalogue that is absent or cannot be read gives an empty result rather than an
 * error.
 */
#include "i18n/messages.h"

#include <libintl.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include <unicode/utf8.h>

#include "i18n/text.h"

// gettext's count of catalogue changes: raising it makes gettext forget the translations it
// looked up, which it keeps by locale name alone (not by LANGUAGE).
extern "C" int _nl_msg_cat_cntr;

namespace i18n {

namespace {

namespace fs = std::filesystem;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The locale gettext's categories take LC_MESSAGES from: the first of these that is set and not
// empty.
std::string requested_locale() {
    // An empty variable counts as unset: with LC_ALL empty, LC_MESSAGES unset and LANG=de_DE.UTF-8
    // the answer is de_DE.UTF-8.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = variable(name);
        if (!value.empty()) return value;
    }
    return {};
}

// Only the folder's existence counts, not what it holds. The error_code overload makes a missing
// path false instead of an exception.
bool has_catalogues(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder, error);
}

// Whether the locale of that name can be used for messages.
bool installed(const std::string& name) {
    // newlocale builds a separate object, so trying a name leaves the process's own locale as it
    // is.
    locale_t locale = ::newlocale(LC_MESSAGES_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    ::freelocale(locale);
    return true;
}

// The translated texts of a compiled catalogue (.mo), each followed by a NUL; empty when the
// file is not one or is implausibly large.
std::string translations_of(const fs::path& file) {
    constexpr std::uintmax_t kLargest = 8u << 20;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    // The .mo header takes 28 bytes, so a shorter file cannot be a catalogue.
    if (error || size < 28 || size > kLargest) return {};
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != size) return {};

    bool swapped = false;
    auto word = [&](std::size_t at) -> std::uint32_t {
        // An offset past the end reads as 0 instead of leaving the buffer.
        if (at + 4 > bytes.size()) return 0;
        std::uint32_t w = 0;
        std::memcpy(&w, bytes.data() + at, 4);
        return swapped ? __builtin_bswap32(w) : w;
    };
    constexpr std::uint32_t kMagic = 0x950412de;
    // A catalogue may be written in either byte order. If the magic number only matches with its
    // bytes reversed, every later word is reversed too.
    if (word(0) != kMagic) {
        swapped = true;
        if (word(0) != kMagic) return {};
    }
    const std::uint32_t count = word(8);
    const std::uint32_t table = word(16);
    // The count is tested first so that the subtraction cannot go below zero. With 100 bytes and 5
    // texts, the table of 8-byte entries may start at 60 at the latest.
    if (count > size / 8 || table > size - std::uintmax_t{count} * 8) return {};
    std::string texts;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = word(table + std::size_t{i} * 8);
        const std::uint32_t at = word(table + std::size_t{i} * 8 + 4);
        // Comparing with the room left avoids adding two 32-bit numbers, which could wrap. One bad
        // entry discards the whole catalogue.
        if (at > size || length > size - at) return {};
        texts.append(bytes, at, length);
        texts += '\0';
    }
    return texts;
}

}  // namespace

std::vector<fs::path> catalogue_folders(const fs::path& executable_folder) {
    std::vector<fs::path> folders;
    if (!executable_folder.empty()) {
        folders.push_back(executable_folder / "locale");
        // Normalising works on the path's text alone: /opt/app/bin leads to /opt/app/share/locale.
        folders.push_back((executable_folder / ".." / "share" / "locale").lexically_normal());
    }
#ifdef VESPERLY_LOCALE_DIR
    folders.emplace_back(VESPERLY_LOCALE_DIR);
#endif
    return folders;
}

std::string language_of(std::string_view locale_name) {
    std::string_view name = locale_name;
    std::string_view modifier;
    // The modifier is split off before the character set is cut, because it follows the dot and
    // would be lost with it.
    if (const std::size_t at = name.find('@'); at != std::string_view::npos) {
        modifier = name.substr(at);
        name = name.substr(0, at);
    }
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    if (name.empty() || name == "C" || name == "POSIX") return {};
    return std::string(name) + std::string(modifier);
}

MessageLocale setup_messages(const std::vector<fs::path>& folders) {
    MessageLocale result;
    result.requested = requested_locale();
    const std::string language = language_of(result.requested);
    if (!language.empty() && !installed(result.requested)) {
        // Keep the user's language for the texts; C.UTF-8 is always there.
        if (variable("LANGUAGE").empty()) {
            ::setenv("LANGUAGE", language.c_str(), 1);
            // Filled in only when LANGUAGE was written here; a value the user had set stays and
            // leaves this empty.
            result.language = language;
        }
        const char* set = ::setlocale(LC_MESSAGES, "C.UTF-8");
        result.set = set != nullptr ? set : "";
    } else {
        const char* set = ::setlocale(LC_MESSAGES, "");
        // The environment can still name something setlocale refuses, so "C" is the last resort.
        if (set == nullptr) set = ::setlocale(LC_MESSAGES, "C");
        result.set = set != nullptr ? set : "";
    }
    for (const fs::path& folder : folders) {
        if (has_catalogues(folder)) {
            result.folder = folder;
            break;
        }
    }
    if (!result.folder.empty()) ::bindtextdomain(kDomain, result.folder.c_str());
    ::bind_textdomain_codeset(kDomain, "UTF-8");
    // Without this, texts already looked up would stay in the former language after a second call
    // with another LANGUAGE.
    ++_nl_msg_cat_cntr;
    return result;
}

MessageLocale setup_program_messages() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the empty path leaves just the configured folder, where the
    // build defines one.
    return setup_messages(catalogue_folders(error ? fs::path() : executable.parent_path()));
}

std::string catalogue_language() {
    // The catalogue's header is the translation of the empty text.
    const std::string header = ::dgettext(kDomain, "");
    constexpr std::string_view kField = "Language:";
    std::size_t at = header.find(kField);
    // The field must begin a line. Without a catalogue gettext returns the empty text itself, so
    // nothing is found and the language is empty.
    if (at == std::string::npos || (at > 0 && header[at - 1] != '\n')) return {};
    at += kField.size();
    while (at < header.size() && header[at] == ' ') ++at;
    const std::size_t end = header.find('\n', at);
    std::string language = header.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // A language tag names a folder of the catalogues; nothing else may.
    for (const char c : language) {
        // Slashes and dots are refused because the result becomes a path component in
        // catalogue_characters.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '@') return {};
    }
    return language;
}

std::u32string catalogue_characters(const fs::path& folder) {
    const std::string language = catalogue_language();
    // The header's language must equal the folder's name: "de" is read from de/LC_MESSAGES, even
    // if gettext found the catalogue by another route.
    if (language.empty() || folder.empty()) return {};
    const std::string texts =
        translations_of(folder / language / "LC_MESSAGES" / (std::string(kDomain) + ".mo"));
    std::set<char32_t> seen;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(texts.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(texts.size(), INT32_MAX));
    for (std::int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        // U8_NEXT yields a negative value for malformed bytes, so this test drops those along with
        // control characters and the NULs between texts.
        if (c >= 0x20) seen.insert(static_cast<char32_t>(c));
    }
    return std::u32string(seen.begin(), seen.end());
}

std::u32string catalogue_characters() {
    // A null folder only asks for the current binding and changes nothing.
    const char* folder = ::bindtextdomain(kDomain, nullptr);
    return folder != nullptr ? catalogue_characters(fs::path(folder)) : std::u32string();
}

}  // namespace i18n
