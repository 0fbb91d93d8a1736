#pragma once

// The user's language for a test: locales compiled for the tests, the locale variables set for
// one test and put back after it, the program's texts set up again from the catalogues of the
// build (VESPERLY_CATALOGUES).

#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "i18n/messages.h"

extern char** environ;

namespace testing_support {

// Locales compiled with localedef (Debian's locales package) into a folder of the tests' own,
// once per test program and side by side, so that no test depends on the locales the machine
// happens to have generated; the folder goes when the program ends. German, Japanese, US and
// British English are installed there; any other locale a test names is one that is not. LOCPATH points there for
// as long as a Language lives. Empty when localedef could not make them.
class CompiledLocales {
public:
    static const std::filesystem::path& folder() {
        static const CompiledLocales locales;
        return locales.folder_;
    }
    ~CompiledLocales() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

private:
    CompiledLocales() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesperly-locales-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        std::vector<pid_t> running;
        for (const char* name : {"de_DE", "ja_JP", "en_US", "en_GB"}) {
            const std::string target = pattern + "/" + name + ".UTF-8";
            const char* argv[] = {"/usr/bin/localedef", "-i", name, "-f", "UTF-8", target.c_str(), nullptr};
            pid_t pid = 0;
            if (::posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) == 0) {
                running.push_back(pid);
            }
        }
        bool made = running.size() == 4;
        for (const pid_t pid : running) {
            int status = 0;
            made = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && made;
        }
        folder_ = pattern;
        if (!made) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
            folder_.clear();
        }
    }
    std::filesystem::path folder_;
};

// The locale variables of one test, and the program's texts in the language they name; on
// destruction every variable is put back and the texts are English again.
class Language {
public:
    using Variables = std::vector<std::pair<const char*, const char*>>;

    explicit Language(std::initializer_list<std::pair<const char*, const char*>> variables)
        : Language(Variables(variables)) {}
    // Sets each variable named (nullptr: unsets it); the other locale variables are unset.
    explicit Language(const Variables& variables) {
        for (const char* name : kNames) {
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            ::unsetenv(name);
        }
        ::setenv("LOCPATH", CompiledLocales::folder().c_str(), 1);
        for (const auto& [name, value] : variables) {
            if (value != nullptr) ::setenv(name, value, 1);
        }
        messages_ = i18n::setup_messages({VESPERLY_CATALOGUES});
    }
    ~Language() {
        for (const char* name : kNames) ::unsetenv(name);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
        // As a test program starts: the C locale, whose texts are the English ones.
        ::setlocale(LC_MESSAGES, "C");
    }
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    const i18n::MessageLocale& messages() const { return messages_; }

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_TIME", "LANG", "LOCPATH"};
    std::vector<std::pair<std::string, std::string>> saved_;
    i18n::MessageLocale messages_;
};

}  // namespace testing_support
