#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "timers/text_fold.h"

namespace {

TEST(TrimWhite, Table) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"tea", "tea"},
        {" \t\r\n tea \v\f", "tea"},
        {"  green  tea  ", "green  tea"},
        {"\u00a0\u2003\u3000tea\u202f\u205f\u0085", "tea"},
        {"\u2028\u2029", ""},
        {"   ", ""},
        {"\u200btea", "\u200btea"},         // zero-width space is not white space
        {" tea\xe3\x80", "tea\xe3\x80"},    // a cut-off code point stops trimming
        {"\xff \xff", "\xff \xff"},
        {"\x80 tea", "\x80 tea"},
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(timers::trim_white(text), trimmed) << text;
}

TEST(ToLower, Table) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"Green TEA 5 MIN", "green tea 5 min"},
        {"ÄPFEL Über", "äpfel über"},
        {"ΣΟΦΊΑ", "σοφία"},
        {"ЧАЙ", "чай"},
        {"Ⱥ", "ⱥ"},                             // two bytes become three
        {"A\xff" "B\xc3", "a\xff" "b\xc3"},  // invalid bytes kept in place
        {"日本", "日本"},
        // Full mapping: a capital sigma ending a word becomes the final sigma, "İ" keeps its dot.
        {"ΟΔΟΣ", "οδος"},
        {"ΣΑ ΣΟΦΟΣ.", "σα σοφος."},
        {"İSTANBUL", "i\u0307stanbul"},
        {"A\xed\xa0\x80" "B", "a\xed\xa0\x80" "b"},  // an encoded surrogate is not valid UTF-8
    };
    for (const auto& [text, lower] : cases) EXPECT_EQ(timers::to_lower(text), lower) << text;
}

TEST(ToLower, LowerIntoReplacesPreviousContent) {
    std::string out = "something long that was here before";
    timers::lower_into("ÄB", out);
    EXPECT_EQ(out, "äb");
}

}  // namespace
