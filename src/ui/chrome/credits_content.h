#pragma once

#include <span>
#include <string_view>

namespace ui::credits {

// One attribution: a line of text and the address its link opens (the link shows the address).
struct Entry {
    std::string_view text;
    std::string_view address;
};

struct Section {
    std::string_view heading;
    std::span<const Entry> entries;
    float gap_between;  // extra space between entries
    float gap_after;    // extra space after the last entry
};

// The sections of the Credits window, in order.
std::span<const Section> sections();

}  // namespace ui::credits
