// The settings reader under libFuzzer: no text may crash it or trip the sanitizers, and every
// document it accepts writes and reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "settings/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<settings::Settings> read = settings::read_document(text);
    if (!read) return 0;
    const std::string written = settings::write_document(*read);
    const std::optional<settings::Settings> again = settings::read_document(written);
    if (!again || *again != *read || settings::write_document(*again) != written) std::abort();
    return 0;
}
