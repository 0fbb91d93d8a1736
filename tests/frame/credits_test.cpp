#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "ui/credits_content.h"

using testing_support::Harness;

namespace {

TEST(Credits, SectionsInOrderAndEveryLinkShowsItsAddress) {
    const auto sections = ui::credits::sections();
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0].heading, "Sounds");
    EXPECT_EQ(sections[1].heading, "Music");
    EXPECT_EQ(sections[2].heading, "Typography");
    EXPECT_EQ(sections[3].heading, "More from Brindlewood Labs");
    EXPECT_EQ(sections[3].entries.size(), 4u);
    EXPECT_NE(sections[2].entries[0].text.find("Rasmus Andersson (SIL OFL 1.1)"), std::string_view::npos);

    Harness h;
    h.frame();
    h.click("Credits");
    for (int i = 0; i < 4; ++i) h.frame();
    for (const auto& section : sections) {
        for (const auto& entry : section.entries) {
            EXPECT_TRUE(entry.address.starts_with("https://"));
            const bool ours = entry.address.starts_with("https://brindlewood.example/");
            EXPECT_TRUE(ours || entry.address == "https://rsms.me/inter/") << entry.address;
            EXPECT_TRUE(h.has(entry.address)) << "link text is its address: " << entry.address;
        }
    }
}

TEST(Credits, ClickingALinkAsksTheDesktopToOpenIt) {
    Harness h;
    h.frame();
    h.click("Credits");
    for (int i = 0; i < 4; ++i) h.frame();
    h.click("https://rsms.me/inter/");
    ASSERT_EQ(h.platform().opened.size(), 1u);
    EXPECT_EQ(h.platform().opened[0], "https://rsms.me/inter/");
    EXPECT_EQ(h.app().open_dialog, record::kCreditsDialog) << "the window stays open";
}

TEST(Credits, ShownOnEveryTab) {
    Harness h;
    h.frame();
    h.click("Credits");
    h.app().active_tab = record::kStopwatchTab;
    for (int i = 0; i < 3; ++i) h.frame();
    EXPECT_TRUE(h.has("https://rsms.me/inter/"));
}

}  // namespace
