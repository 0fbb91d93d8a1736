/*
 * Checks the credits both as data and as a dialog drawn in whole frames. The first test reads the
 * sections directly, then opens the dialog and looks for each entry's address among what was
 * drawn. The other two open it the same way, one to follow links and one to change tabs underneath
 * it. Each test builds its own Harness and runs a frame before its first click.
 */
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "ui/chrome/credits_content.h"

using testing_support::Harness;

namespace {

// Only what the program carries, each with a link that resolves: no made-up addresses.
TEST(Credits, CreditWhatTheProgramCarriesWithLinksThatShowTheirAddress) {
    const auto sections = ui::credits::sections();
    // An ASSERT, because the lines below index both sections.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].heading, "Pictures, music and sounds");
    EXPECT_EQ(sections[1].heading, "Typography");
    EXPECT_NE(sections[0].entries[0].text.find("own generators"), std::string_view::npos);
    EXPECT_NE(sections[0].entries[0].text.find("CC0"), std::string_view::npos);
    EXPECT_NE(sections[1].entries[0].text.find("Rasmus Andersson"), std::string_view::npos);
    const std::string_view expected[] = {"https://creativecommons.org/publicdomain/zero/1.0/", "https://rsms.me/inter/",
                                         "https://openfontlicense.org/"};

    Harness h;
    h.frame();
    h.click("Credits");
    for (int i = 0; i < 4; ++i) h.frame();
    std::size_t links = 0;
    for (const auto& section : sections) {
        for (const auto& entry : section.entries) {
            // Tests membership, not order: std::find returns the end only for an address that is
            // not listed.
            EXPECT_NE(std::find(std::begin(expected), std::end(expected), entry.address), std::end(expected))
                << entry.address;
            EXPECT_EQ(entry.address.find(".example"), std::string_view::npos) << entry.address;
            EXPECT_TRUE(h.has(entry.address)) << "link text is its address: " << entry.address;
            ++links;
        }
    }
    // The loop says nothing about entries that are absent; the count does.
    EXPECT_EQ(links, 3u);
}

TEST(Credits, ClickingALinkAsksTheDesktopToOpenIt) {
    Harness h;
    h.frame();
    h.click("Credits");
    for (int i = 0; i < 4; ++i) h.frame();
    h.click("https://creativecommons.org/publicdomain/zero/1.0/");
    h.click("https://rsms.me/inter/");
    ASSERT_EQ(h.platform().opened.size(), 2u);
    EXPECT_EQ(h.platform().opened[0], "https://creativecommons.org/publicdomain/zero/1.0/");
    EXPECT_EQ(h.platform().opened[1], "https://rsms.me/inter/");
    EXPECT_EQ(h.app().open_dialog, record::kCreditsDialog) << "the window stays open";
}

TEST(Credits, ShownOnEveryTab) {
    Harness h;
    h.frame();
    h.click("Credits");
    // Set after the dialog is open, so the link has to survive the change of tab.
    h.app().active_tab = record::kStopwatchTab;
    for (int i = 0; i < 3; ++i) h.frame();
    EXPECT_TRUE(h.has("https://rsms.me/inter/"));
}

}  // namespace
