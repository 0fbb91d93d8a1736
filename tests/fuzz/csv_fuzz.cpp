// The export's CSV field writer under libFuzzer. The input is split at its first NUL byte into two
// fields written as one record. Read back as RFC 4180 reads them, the record gives exactly two
// fields, each the field written, with an apostrophe before it where it would read as a formula;
// and no field read back starts as a formula does in a spreadsheet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/csv.h"

namespace {

constexpr std::string_view kFormulaStarts = "=+-@\t\r";

bool formula(std::string_view field) { return !field.empty() && kFormulaStarts.find(field.front()) != std::string_view::npos; }

// One record of RFC 4180, ended by CR LF and nothing after it; nullopt when it is not one.
std::optional<std::vector<std::string>> read_record(std::string_view text) {
    std::vector<std::string> fields(1);
    std::size_t at = 0;
    for (;;) {
        std::string& field = fields.back();
        if (at < text.size() && text[at] == '"') {
            for (++at;; ++at) {
                if (at >= text.size()) return std::nullopt;
                if (text[at] != '"') {
                    field.push_back(text[at]);
                } else if (at + 1 < text.size() && text[at + 1] == '"') {
                    field.push_back('"');
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
        } else {
            while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '"' && text[at] != '\n') {
                field.push_back(text[at++]);
            }
        }
        if (at < text.size() && text[at] == ',') {
            ++at;
            fields.emplace_back();
            continue;
        }
        if (text.substr(at) != "\r\n") return std::nullopt;
        return fields;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\0'), input.size());
    const std::string_view first = input.substr(0, split);
    const std::string_view second = split < input.size() ? input.substr(split + 1) : std::string_view();

    std::string written;
    history::append_csv_record(written, {first, second});
    const std::optional<std::vector<std::string>> read = read_record(written);
    if (!read || read->size() != 2) std::abort();
    const std::string_view originals[] = {first, second};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string expected = (formula(originals[i]) ? "'" : "") + std::string(originals[i]);
        if ((*read)[i] != expected) std::abort();
        if (formula((*read)[i])) std::abort();
    }
    return 0;
}
