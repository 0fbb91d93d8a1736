/*
 * Keeps the text and links of the credits as constant tables, one for each section, and hands them
 * out through sections(). Nothing is built at run time: to add a line, extend a table, and to add
 * a section, also list its table in kSections.
 */
#include "ui/credits_content.h"

namespace ui::credits {

namespace {

// Every sound and every music track the program carries is made by our own generators (tools/),
// released under CC0; the typeface is Inter.
constexpr Entry kSounds[] = {
    {"Interface and impact sounds \u2014 Brindlewood Labs sound generators (CC0)",
     "https://brindlewood.example/vesperly/sounds"},
    {"Seagull call \u2014 Brindlewood Labs sound generators (CC0)",
     "https://brindlewood.example/vesperly/sounds/seagull"},
};

// A single entry is still an array, so that every section is listed in the same way.
constexpr Entry kMusic[] = {
    {"Background tracks \u2014 Brindlewood Labs music generator (CC0)", "https://brindlewood.example/vesperly/music"},
};

constexpr Entry kTypography[] = {
    {"Inter font \u2014 Rasmus Andersson (SIL OFL 1.1)", "https://rsms.me/inter/"},
};

constexpr Entry kMore[] = {
    {"Lumen Notes \u2014 a calm notebook for quick thoughts", "https://brindlewood.example/lumen-notes"},
    {"Tidewell \u2014 tide and moon tables for the coast", "https://brindlewood.example/tidewell"},
    {"Quillfold \u2014 a distraction-free writing desk", "https://brindlewood.example/quillfold"},
    {"Hearthlog \u2014 a habit journal that stays out of the way", "https://brindlewood.example/hearthlog"},
};

constexpr Section kSections[] = {
    {"Sounds", kSounds, 6.0f, 6.0f},
    {"Music", kMusic, 10.0f, 10.0f},
    {"Typography", kTypography, 10.0f, 10.0f},
    {"More from Brindlewood Labs", kMore, 5.0f, 0.0f},
};

}  // namespace

// The span points at static storage and takes its length from the array, so it stays valid for the
// whole run.
std::span<const Section> sections() { return kSections; }

}  // namespace ui::credits
