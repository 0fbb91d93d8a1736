#pragma once

#include <string>
#include <string_view>

namespace timers {

// Removes Unicode white space from both ends of UTF-8 text. Bytes that do not form valid
// UTF-8 are not white space and stop the trimming.
std::string_view trim_white(std::string_view text);

// Writes the lower-cased form of UTF-8 text into `out` (replacing its content, keeping its
// capacity), with the full Unicode mapping of the root locale: one code point may become several
// ("İ" gives "i̇") and a capital sigma at the end of a word becomes "ς". ASCII text is mapped
// byte by byte without decoding; bytes that do not form valid UTF-8 are copied unchanged.
void lower_into(std::string_view text, std::string& out);

std::string to_lower(std::string_view text);

}  // namespace timers
