// The settings reader under libFuzzer: no text may crash it or trip the sanitizers, and every
// document it accepts writes and reads back to the same bytes. The same for the hand-over one run
// of the program gives the next, which the same reader reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "settings/document.h"
#include "settings/hand_over.h"

namespace {

void hand_over_round_trip(std::string_view text) {
    const std::optional<settings::HandOver> read = settings::read_hand_over(std::string(text));
    if (!read) return;
    const std::string written = settings::write_hand_over(*read);
    const std::optional<settings::HandOver> again = settings::read_hand_over(std::string(written));
    if (!again || *again != *read || settings::write_hand_over(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    hand_over_round_trip(text);
    const std::optional<settings::Settings> read = settings::read_document(text);
    if (!read) return 0;
    const std::string written = settings::write_document(*read);
    const std::optional<settings::Settings> again = settings::read_document(written);
    if (!again || *again != *read || settings::write_document(*again) != written) std::abort();
    return 0;
}
