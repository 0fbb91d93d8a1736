// The program's texts in the user's language: which catalogue the locale variables choose
// (installed locales, one that is not, LANGUAGE lists, unknown languages), plural forms, texts
// in context, translations that do not fit their placeholders, and the characters a catalogue
// writes with.
#include <gtest/gtest.h>
#include <libintl.h>
#include <locale.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../language.h"
#include "i18n/messages.h"
#include "i18n/text.h"
#include "pomodoro/records.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CompiledLocales;
using testing_support::Language;

class Messages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(CompiledLocales::folder().empty()) << "localedef could not make the tests' locales"; }
};

std::string short_break() { return pomodoro::display_name(pomodoro::Phase::ShortBreak); }

TEST_F(Messages, TheLocaleVariablesChooseTheCatalogueAsGettextReadsThem) {
    struct Case {
        const char* what;
        Language::Variables variables;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"nothing set", {}, "Short break"},
        {"German", {{"LANG", "de_DE.UTF-8"}}, "Kurze Pause"},
        {"Russian", {{"LANG", "ru_RU.UTF-8"}}, "Короткий перерыв"},
        {"Japanese", {{"LANG", "ja_JP.UTF-8"}}, "短い休憩"},
        {"LC_MESSAGES over LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, "Короткий перерыв"},
        {"LC_ALL over both", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}}, "短い休憩"},
        {"LC_ALL=C", {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "C"}}, "Short break"},
        {"English has no catalogue", {{"LANG", "en_US.UTF-8"}}, "Short break"},
        {"LANGUAGE over the locale", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ja"}}, "短い休憩"},
        {"LANGUAGE list, first one unknown", {{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "xx:ru:de"}}, "Короткий перерыв"},
        {"LANGUAGE country falls back on the language", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr_CA"}}, "Pause courte"},
        {"LANGUAGE under C is ignored, as gettext does", {{"LANG", "C"}, {"LANGUAGE", "de"}}, "Short break"},
        {"an unknown language", {{"LANG", "xx_YY.UTF-8"}}, "Short break"},
        {"not installed, still German", {{"LANG", "de_AT.UTF-8"}}, "Kurze Pause"},
        {"not installed, Brazilian", {{"LANG", "pt_BR.UTF-8"}}, "Pausa curta"},
        {"not installed, Chinese", {{"LC_ALL", "zh_CN.UTF-8"}}, "短休息"},
        {"not installed, the user's LANGUAGE kept", {{"LANG", "it_IT.UTF-8"}, {"LANGUAGE", "nl"}}, "Korte pauze"},
    };
    for (const Case& c : cases) {
        const Language language(c.variables);
        EXPECT_EQ(short_break(), c.shown) << c.what;
    }
    EXPECT_EQ(short_break(), "Short break") << "English again once the test's variables are gone";
}

TEST_F(Messages, ALocaleThatIsNotInstalledKeepsItsLanguageUnderCUtf8) {
    {
        const Language language({{"LANG", "de_AT.UTF-8@euro"}});
        EXPECT_EQ(language.messages().requested, "de_AT.UTF-8@euro");
        EXPECT_EQ(language.messages().set, "C.UTF-8");
        EXPECT_EQ(language.messages().language, "de_AT@euro");
        EXPECT_STREQ(std::getenv("LANGUAGE"), "de_AT@euro");
        EXPECT_EQ(i18n::catalogue_language(), "de");
    }
    {
        const Language language({{"LANG", "de_DE.UTF-8"}});
        EXPECT_EQ(language.messages().set, "de_DE.UTF-8");
        EXPECT_EQ(language.messages().language, std::nullopt) << "an installed locale needs no LANGUAGE";
        EXPECT_EQ(std::getenv("LANGUAGE"), nullptr);
        // Only the messages follow the user: numbers and times keep the C locale's rules.
        EXPECT_STREQ(::setlocale(LC_NUMERIC, nullptr), "C");
        EXPECT_STREQ(::setlocale(LC_TIME, nullptr), "C");
    }
    EXPECT_EQ(i18n::catalogue_language(), "");
}

TEST(LanguageOf, Table) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"de_DE.UTF-8", "de_DE"}, {"sr_RS.UTF-8@latin", "sr_RS@latin"}, {"pt_BR", "pt_BR"}, {"ja", "ja"},
        {"C", ""},                {"C.UTF-8", ""},                      {"POSIX", ""},      {"", ""},
    };
    for (const auto& [name, language] : cases) EXPECT_EQ(i18n::language_of(name), language) << name;
}

TEST_F(Messages, PluralFormsFollowTheLanguage) {
    const std::vector<unsigned long> counts = {1, 2, 5, 11, 21, 22, 111};
    auto streaks = [&] {
        std::vector<std::string> texts;
        for (const unsigned long n : counts) texts.push_back(i18n::tr_plural(n, "{n} day in a row", "{n} days in a row"));
        return texts;
    };
    EXPECT_EQ(streaks(), (std::vector<std::string>{"1 day in a row", "2 days in a row", "5 days in a row", "11 days in a row",
                                                   "21 days in a row", "22 days in a row", "111 days in a row"}));
    {
        const Language russian({{"LANG", "ru_RU.UTF-8"}});
        EXPECT_EQ(streaks(), (std::vector<std::string>{"1 день подряд", "2 дня подряд", "5 дней подряд", "11 дней подряд",
                                                       "21 день подряд", "22 дня подряд", "111 дней подряд"}));
    }
    {
        const Language polish({{"LANGUAGE", "pl"}, {"LANG", "C.UTF-8"}});
        EXPECT_EQ(streaks(), (std::vector<std::string>{"1 dzień z rzędu", "2 dni z rzędu", "5 dni z rzędu", "11 dni z rzędu",
                                                       "21 dni z rzędu", "22 dni z rzędu", "111 dni z rzędu"}));
    }
    {
        const Language japanese({{"LANG", "ja_JP.UTF-8"}});
        EXPECT_EQ(i18n::tr_plural(1, "{n} day in a row", "{n} days in a row"), "1日連続");
        EXPECT_EQ(i18n::tr_plural(22, "{n} day in a row", "{n} days in a row"), "22日連続");
    }
}

TEST_F(Messages, TheSameTextInAnotherContextHasItsOwnTranslation) {
    const Language german({{"LANG", "de_DE.UTF-8"}});
    EXPECT_STREQ(pomodoro::display_name(pomodoro::Activity::Work), "Arbeit");
    EXPECT_STREQ(pomodoro::display_name(pomodoro::Phase::Work), "Fokus");
    EXPECT_STREQ(C_("weekday", "Sun"), "So");
    // Untranslated texts in context come back as written, without their context.
    EXPECT_STREQ(C_("no such context", "Sun"), "Sun");
    EXPECT_STREQ(i18n::tr_in("no such context", "Sun"), "Sun");
    // And the English names stay English whatever the language.
    EXPECT_STREQ(pomodoro::english_name(pomodoro::Activity::DeepWork), "Deep work");
}

// A catalogue of the test's own, compiled without msgfmt's checks, that gets its placeholders
// wrong.
class BrokenCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vesperly-catalogue-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "de" / "LC_MESSAGES");
        std::ofstream(dir_ / "de.po") << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                         "\"Language: de\\n\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
                                         "msgid \"Created {}\"\nmsgstr \"Erstellt {} um {}\"\n\n"
                                         "msgid \"{h} h {min} min\"\nmsgstr \"{h:q} Std.\"\n\n"
                                         "msgid \"{n} day in a row\"\nmsgid_plural \"{n} days in a row\"\n"
                                         "msgstr[0] \"ein Tag\"\nmsgstr[1] \"{n} Tage {x}\"\n\n"
                                         "msgid \"Zürich\"\nmsgstr \"Zürich – Genève\"\n";
        const std::string command = "msgfmt -o '" + (dir_ / "de" / "LC_MESSAGES" / "vesperly.mo").string() + "' '" +
                                    (dir_ / "de.po").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ::setenv("LANGUAGE", "de", 1);
        i18n::setup_messages({dir_});
        ASSERT_STREQ(::setlocale(LC_MESSAGES, "C.UTF-8"), "C.UTF-8");
    }
    void TearDown() override {
        ::unsetenv("LANGUAGE");
        ::setlocale(LC_MESSAGES, "C");
        ::bindtextdomain(i18n::kDomain, VESPERLY_CATALOGUES);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

TEST_F(BrokenCatalogue, ATranslationThatDoesNotFitItsPlaceholdersGivesWayToTheEnglishText) {
    EXPECT_EQ(i18n::tr_fmt("Created {}", "14.12.2025"), "Created 14.12.2025") << "one placeholder too many";
    EXPECT_EQ(i18n::tr_fmt("{h} h {min} min", fmt::arg("h", 1), fmt::arg("min", 5)), "1 h 5 min") << "a format the argument does not take";
    EXPECT_EQ(i18n::tr_plural(1, "{n} day in a row", "{n} days in a row"), "ein Tag") << "fewer placeholders are fine";
    EXPECT_EQ(i18n::tr_plural(3, "{n} day in a row", "{n} days in a row"), "3 days in a row");
}

TEST_F(BrokenCatalogue, TheCharactersOfTheCatalogueInUseAreThoseOfItsTranslations) {
    const std::u32string characters = i18n::catalogue_characters(dir_);
    for (const char32_t c : {U'ü', U'–', U'è', U'{', U'q'}) {
        EXPECT_NE(characters.find(c), std::u32string::npos) << static_cast<unsigned>(c);
    }
    EXPECT_TRUE(std::is_sorted(characters.begin(), characters.end()));
    EXPECT_EQ(std::adjacent_find(characters.begin(), characters.end()), characters.end());
    EXPECT_TRUE(i18n::catalogue_characters(dir_ / "nowhere").empty());
}

TEST_F(Messages, EnglishTextsNeedNoCharactersOfACatalogue) {
    EXPECT_TRUE(i18n::catalogue_characters(VESPERLY_CATALOGUES).empty());
    const Language russian({{"LANG", "ru_RU.UTF-8"}});
    const std::u32string characters = i18n::catalogue_characters(VESPERLY_CATALOGUES);
    for (const char32_t c : std::u32string(U"Короткий перерыв")) {
        EXPECT_NE(characters.find(c), std::u32string::npos) << static_cast<unsigned>(c);
    }
}

}  // namespace
