/*
 * Walks a raw XSETTINGS property once, front to back, until the wanted setting turns up. A Reader
 * holds the position and the byte order, which has to be taken from the first byte before a wider
 * number is read. Settings vary in length, so those before the wanted one are read in full just to
 * find where the next begins, and a failed read ends the search with nullopt.
 */
#include "desktop/xsettings.h"

namespace desktop {

namespace {

// The underlying type is fixed, so any byte cast to it is a valid value and an unknown one lands
// in the switch's default.
enum class Type : std::uint8_t { Integer = 0, String = 1, Color = 2 };

// Reads the property front to back; every read fails once one would pass its end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool order(std::uint8_t byte_order) {
        if (byte_order > 1) return false;
        big_endian_ = byte_order == 1;  // MSBFirst
        return true;
    }
    std::optional<std::uint8_t> byte() {
        if (left() < 1) return std::nullopt;
        return bytes_[at_++];
    }
    // Builds the number from its most significant byte down, whichever end that lies at: the
    // little-endian bytes 05 00 are taken as 00, then 05, giving 5.
    std::optional<std::uint32_t> card(std::size_t size) {
        if (left() < size) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t b = bytes_[at_ + (big_endian_ ? i : size - 1 - i)];
            value = (value << 8) | b;
        }
        at_ += size;
        return value;
    }
    // `length` bytes, then the padding to four.
    std::optional<std::string_view> text(std::size_t length) {
        // Length 5 takes 8 bytes and length 8 takes 8: the outer % 4 turns a padding of 4 into 0.
        const std::size_t padded = length + (4 - length % 4) % 4;
        // The length is tested on its own too, as one near the top of size_t could wrap `padded`
        // round to a small number.
        if (length > left() || padded > left()) return std::nullopt;
        // The view points into the property's bytes and is good only as long as they are.
        const std::string_view out(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += padded;
        return out;
    }
    bool skip(std::size_t n) {
        if (left() < n) return false;
        at_ += n;
        return true;
    }

private:
    std::size_t left() const { return bytes_.size() - at_; }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool big_endian_ = false;
};

}  // namespace

std::optional<std::int32_t> xsettings_integer(std::span<const std::uint8_t> property, std::string_view name) {
    Reader in(property);
    const std::optional<std::uint8_t> byte_order = in.byte();
    if (!byte_order || !in.order(*byte_order) || !in.skip(3) || !in.card(4)) return std::nullopt;  // serial
    const std::optional<std::uint32_t> count = in.card(4);
    if (!count) return std::nullopt;
    // The count is the property's own claim; too large a one ends at the first read past the end.
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::optional<std::uint8_t> type = in.byte();
        if (!type || !in.skip(1)) return std::nullopt;
        const std::optional<std::uint32_t> name_length = in.card(2);
        if (!name_length) return std::nullopt;
        const std::optional<std::string_view> setting = in.text(*name_length);
        if (!setting || !in.card(4)) return std::nullopt;  // last-change serial
        switch (static_cast<Type>(*type)) {
            case Type::Integer: {
                const std::optional<std::uint32_t> value = in.card(4);
                if (!value) return std::nullopt;
                if (*setting == name) return static_cast<std::int32_t>(*value);
                break;
            }
            case Type::String: {
                const std::optional<std::uint32_t> length = in.card(4);
                if (!length || !in.text(*length)) return std::nullopt;
                // The first setting of this name decides, even when its type is wrong.
                if (*setting == name) return std::nullopt;
                break;
            }
            case Type::Color:
                if (!in.skip(8)) return std::nullopt;
                if (*setting == name) return std::nullopt;
                break;
            default: return std::nullopt;  // a type this reader does not know: its size is unknown
        }
    }
    return std::nullopt;
}

}  // namespace desktop
