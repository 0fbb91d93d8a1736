// The XSETTINGS property as a manager writes it: the integer asked for is found after settings of
// every type, in either byte order, and a property cut short or malformed gives nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/xsettings.h"

using desktop::xsettings_integer;

namespace {

// Writes a property the way a manager does.
class Property {
public:
    // Writes the 12-byte header: the byte order flag (1 for big), three unused bytes, then the
    // serial and the count, four bytes each. The flag must match big_, which card() and
    // set_count() follow for every number after it.
    explicit Property(bool big_endian = false) : big_(big_endian) {
        bytes_ = {static_cast<std::uint8_t>(big_ ? 1 : 0), 0, 0, 0};
        card(7, 4);  // serial
        card(0, 4);  // the count, set as settings are added
    }
    Property& integer(const std::string& name, std::int32_t value) {
        head(0, name);
        card(static_cast<std::uint32_t>(value), 4);
        return counted();
    }
    // The length written is that of the text without its padding: "Adwaita" is stored as 7 and
    // takes 8 bytes.
    Property& text(const std::string& name, const std::string& value) {
        head(1, name);
        card(static_cast<std::uint32_t>(value.size()), 4);
        padded(value);
        return counted();
    }
    // Four two-byte channels make eight bytes, so the next setting still starts on a multiple of
    // four.
    Property& colour(const std::string& name) {
        head(2, name);
        for (int i = 0; i < 4; ++i) card(0xFFFF, 2);
        return counted();
    }
    // Gives a setting any type number, with a four-byte value. A reader that does not know the
    // type cannot know where that value ends.
    Property& of_type(std::uint8_t type, const std::string& name) {
        head(type, name);
        card(1, 4);
        return counted();
    }
    // Claims more settings than there are.
    Property& claim(std::uint32_t count) {
        // count_ stays as it was, so adding a setting afterwards would overwrite the claim; call
        // this last.
        set_count(count);
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    // Appends the low `size` bytes of the value in the property's order: card(7, 4) gives 7 0 0 0,
    // or 0 0 0 7 when big_.
    void card(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (big_ ? size - 1 - i : i);
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    // Pads the whole buffer, not the string alone. That is right only because each string starts
    // on a multiple of four: "abc" gets one zero, a name of 20 characters none.
    void padded(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }
    void head(std::uint8_t type, const std::string& name) {
        bytes_.push_back(type);
        bytes_.push_back(0);
        card(static_cast<std::uint32_t>(name.size()), 2);
        padded(name);
        card(3, 4);  // last-change serial
    }
    // Ends each added setting by writing the new count into the header, so bytes() is a complete
    // property after any call in a chain.
    Property& counted() {
        set_count(++count_);
        return *this;
    }
    // The count sits at bytes 8 to 11, after the order flag, its padding and the serial. It is
    // overwritten in place, as settings already follow it.
    void set_count(std::uint32_t count) {
        for (int i = 0; i < 4; ++i) {
            const int shift = 8 * (big_ ? 3 - i : i);
            bytes_[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> shift);
        }
    }

    bool big_;
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

constexpr const char* kAnimations = "Gtk/EnableAnimations";

TEST(XSettings, TheIntegerIsFoundAfterSettingsOfEveryTypeInEitherByteOrder) {
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "most significant byte first" : "least significant byte first");
        Property p(big);
        p.text("Net/ThemeName", "Adwaita").colour("Gtk/Colour").integer("Gtk/CursorBlink", 1).integer(kAnimations, 0);
        EXPECT_EQ(xsettings_integer(p.bytes(), kAnimations), 0);
        EXPECT_EQ(xsettings_integer(p.bytes(), "Gtk/CursorBlink"), 1);
        Property on(big);
        on.integer(kAnimations, 1).text("Net/IconThemeName", "abc");  // a name not a multiple of four
        EXPECT_EQ(xsettings_integer(on.bytes(), kAnimations), 1);
        Property wide(big);
        // Negative and too large for 16 bits, so all four bytes and the sign must survive.
        wide.integer(kAnimations, -70000);
        EXPECT_EQ(xsettings_integer(wide.bytes(), kAnimations), -70000);
    }
}

TEST(XSettings, AnythingButThatIntegerGivesNothing) {
    struct Case {
        const char* what;
        Property property;
    };
    Property other_type;
    other_type.text(kAnimations, "0");
    Property longer_name;
    // One name has "Too" added, the other lacks the final "s", so a match on the common beginning
    // would be caught.
    longer_name.integer("Gtk/EnableAnimationsToo", 0).integer("Gtk/EnableAnimation", 0);
    Property unknown_type;
    // The wanted integer is there, behind the unknown setting, and still must not be reported.
    unknown_type.of_type(7, "Some/Setting").integer(kAnimations, 0);
    Property claims_more;
    claims_more.integer("Gtk/CursorBlink", 1).claim(2);
    Property bad_order;
    bad_order.integer(kAnimations, 0);
    Property empty;
    const Case cases[] = {
        {"the setting is a string", other_type},
        {"only names that begin or end alike", longer_name},
        {"a setting of an unknown type before it", unknown_type},
        {"a count larger than the settings there", claims_more},
        {"no settings", empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(xsettings_integer(c.property.bytes(), kAnimations), std::nullopt);
    }
    // The order flag is changed in a copy of a property that is otherwise whole, so the flag alone
    // accounts for the result.
    std::vector<std::uint8_t> bytes = bad_order.bytes();
    bytes[0] = 2;
    EXPECT_EQ(xsettings_integer(bytes, kAnimations), std::nullopt) << "a byte order neither LSB nor MSB";
    EXPECT_EQ(xsettings_integer({}, kAnimations), std::nullopt);
}

// Every cut of a property short of its whole gives nothing, and reads no byte past the cut (the
// sanitizer build checks this: each cut is a buffer of its own size).
TEST(XSettings, APropertyCutShortAnywhereGivesNothing) {
    Property p;
    p.text("Net/ThemeName", "Adwaita").colour("Gtk/Colour").integer(kAnimations, 0);
    const std::vector<std::uint8_t>& whole = p.bytes();
    // The wanted integer comes last, so every cut loses at least part of it. The whole is 108
    // bytes: 12 of header, then 36, 28 and 32 for the settings; the cuts run from 0 to 107.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(xsettings_integer(cut, kAnimations), std::nullopt) << size << " of " << whole.size() << " bytes";
    }
    // The uncut property does give the integer, so the cuts above failed for their length and not
    // for their content.
    EXPECT_EQ(xsettings_integer(whole, kAnimations), 0);
}

}  // namespace
