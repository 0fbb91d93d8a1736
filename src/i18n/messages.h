#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

// Where the message catalogues are looked for, first found first: `<executable's folder>/locale`
// (a build runs translated from its own folder), `<executable's folder>/../share/locale` (an
// installed program, wherever its prefix was moved), then the folder the build was configured
// to install them in.
std::vector<std::filesystem::path> catalogue_folders(const std::filesystem::path& executable_folder);

// The language part of a locale name, as gettext's LANGUAGE takes it: "de_DE.UTF-8" is "de_DE",
// "sr_RS.UTF-8@latin" is "sr_RS@latin"; empty for "C", "POSIX" and their variants ("C.UTF-8").
std::string language_of(std::string_view locale_name);

// What setup_messages found and did.
struct MessageLocale {
    std::string requested;  // the locale LC_ALL, LC_MESSAGES or LANG names ("" for none)
    std::string set;        // the process's LC_MESSAGES locale now
    // Set when the requested locale is not installed on this system: the language that was
    // put in LANGUAGE for gettext, which then reads it under the C.UTF-8 locale.
    std::optional<std::string> language;
    std::filesystem::path folder;  // where the catalogues are taken from; empty when none is there
};

// Makes the program's texts follow the user's locale, as gettext reads it (LANGUAGE, then
// LC_ALL, LC_MESSAGES, LANG). Only LC_MESSAGES of the process's locale changes: numbers, times
// and character classes keep the C locale's rules, and texts come out in UTF-8 whatever the
// locale's character set. A locale that is named but not installed still gives its language:
// messages then use C.UTF-8 (under which gettext honours LANGUAGE, unlike under "C") with the
// language in LANGUAGE, unless the user's LANGUAGE already says what to use.
//
// Changes the process's environment: call it before other threads start (and again from a test,
// which then sees the new language at once).
MessageLocale setup_messages(const std::vector<std::filesystem::path>& folders);
// The same with the catalogue folders of the running executable (see catalogue_folders).
MessageLocale setup_program_messages();

// The language of the catalogue in use ("de", "pt_BR"); empty when the texts are English.
std::string catalogue_language();

// The characters the catalogue in use writes its texts with, in ascending order; empty when the
// texts are English or the catalogue cannot be read. The font atlas bakes them.
std::u32string catalogue_characters(const std::filesystem::path& folder);
// The same for the folder gettext takes the program's catalogues from.
std::u32string catalogue_characters();

}  // namespace i18n
