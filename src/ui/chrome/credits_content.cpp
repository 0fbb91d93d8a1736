#include "ui/chrome/credits_content.h"

#include "i18n/text.h"

namespace ui::credits {

namespace {

// What the program carries and nothing else: the scene pictures, the background music and the
// click sounds are made by its own generators (tools/) and released under CC0 1.0
// (assets/LICENSE.md); the chimes are synthesised as it runs; the typeface is Inter, under the
// SIL Open Font License.
constexpr Entry kAssets[] = {
    {N_("Scene pictures, background music and click sounds \u2014 made by Vesperly's own generators, "
        "dedicated to the public domain (CC0 1.0)"),
     "https://creativecommons.org/publicdomain/zero/1.0/"},
};

constexpr Entry kTypography[] = {
    {N_("Inter font \u2014 Rasmus Andersson"), "https://rsms.me/inter/"},
    {N_("Licensed under the SIL Open Font License 1.1"), "https://openfontlicense.org/"},
};

constexpr Section kSections[] = {
    {N_("Pictures, music and sounds"), kAssets, 6.0f, 10.0f},
    {N_("Typography"), kTypography, 6.0f, 0.0f},
};

}  // namespace

std::span<const Section> sections() { return kSections; }

}  // namespace ui::credits
