#include "ui/kit/visual_order.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/ushape.h>
#include <unicode/utf16.h>

#include "ui/kit/utf8.h"

namespace ui::kit {

namespace {

bool is_right_to_left(UChar32 c) {
    return (c >= 0x0590 && c <= 0x08FF) ||    // Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic
           (c >= 0xFB1D && c <= 0xFDFF) ||    // Hebrew and Arabic presentation forms
           (c >= 0xFE70 && c <= 0xFEFF) ||    // Arabic presentation forms B
           (c >= 0x10800 && c <= 0x10FFF) ||  // historic right-to-left scripts
           (c >= 0x1E800 && c <= 0x1EFFF) ||  // Adlam, Mende Kikakui, Arabic mathematical letters
           c == 0x200F || c == 0x202B || c == 0x202E || c == 0x2067;  // RLM, RLE, RLO, RLI
}

bool is_arabic_letter(char32_t c) {
    return (c >= 0x0620 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF);
}

bool is_lam_alef(char32_t c) { return c >= 0xFEF5 && c <= 0xFEFC; }

// A character drawn with the one before it: a combining mark (an Arabic vowel sign, a Hebrew
// point, a variation selector), an emoji skin tone, or one joined by U+200D.
bool continues_cluster(char32_t c, char32_t before) {
    if (before == 0x200D || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF)) return true;
    const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

}  // namespace

struct VisualOrder::Bidi {
    UBiDi* handle = ubidi_open();
    Bidi() = default;
    Bidi(const Bidi&) = delete;
    Bidi& operator=(const Bidi&) = delete;
    ~Bidi() {
        if (handle != nullptr) ubidi_close(handle);
    }
};

bool has_right_to_left(std::string_view text) {
    if (utf8::is_ascii(text)) return false;
    bool found = false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    for (std::int32_t pos = 0; pos < length && !found;) {
        if (bytes[pos] < 0x80) {
            ++pos;
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(bytes, pos, length, c);
        found = is_right_to_left(c);
    }
    return found;
}

VisualOrder::VisualOrder() : bidi_(std::make_unique<Bidi>()) {}
VisualOrder::~VisualOrder() = default;

const std::vector<VisualOrder::Item>& VisualOrder::order(std::u32string_view line, const Drawable& drawable) {
    line_.assign(line);
    utf16_.clear();
    first_unit_.clear();
    for (const char32_t c : line_) {
        first_unit_.push_back(static_cast<std::int32_t>(utf16_.size()));
        if (c > 0xFFFF) {
            utf16_.push_back(static_cast<char16_t>(U16_LEAD(c)));
            utf16_.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        } else {
            utf16_.push_back(static_cast<char16_t>(c));
        }
    }
    shape(drawable);
    find_levels();
    arrange();
    return items_;
}

void VisualOrder::reorder(std::string_view line, const Drawable& drawable, std::string& out) {
    decoded_.clear();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(line.size(), INT32_MAX));
    for (std::int32_t pos = 0; pos < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, pos, length, c);
        decoded_.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    out.clear();
    for (const Item& item : order(decoded_, drawable)) {
        if (item.shown != 0) utf8::append(out, item.shown);
    }
}

// What each code point is drawn as: Arabic letters in the form their neighbours join them with
// (where some font has that form), lam and alef as one ligature, directional marks as nothing.
void VisualOrder::shape(const Drawable& drawable) {
    shown_.assign(line_.begin(), line_.end());
    const bool arabic = std::any_of(line_.begin(), line_.end(), is_arabic_letter);
    shaped_.assign(utf16_.size(), u'\0');
    UErrorCode error = U_ZERO_ERROR;
    if (arabic) {
        // Fixed length: a lam-alef ligature takes the lam's place and leaves a space in the alef's.
        u_shapeArabic(reinterpret_cast<const UChar*>(utf16_.data()), static_cast<std::int32_t>(utf16_.size()),
                      reinterpret_cast<UChar*>(shaped_.data()), static_cast<std::int32_t>(shaped_.size()),
                      U_SHAPE_LETTERS_SHAPE | U_SHAPE_LENGTH_FIXED_SPACES_NEAR | U_SHAPE_TEXT_DIRECTION_LOGICAL, &error);
    }
    const bool shaped = arabic && U_SUCCESS(error);
    for (std::size_t i = 0; i < line_.size(); ++i) {
        const char32_t c = line_[i];
        if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_BIDI_CONTROL)) {
            shown_[i] = 0;
            continue;
        }
        // Vowel signs keep their own (combining) form.
        if (!shaped || c > 0xFFFF || u_charType(static_cast<UChar32>(c)) == U_NON_SPACING_MARK) continue;
        const char32_t form = shaped_[static_cast<std::size_t>(first_unit_[i])];
        if (form == c) continue;
        if (form == U' ') {
            // The alef of a lam-alef ligature; drawn as itself when the ligature cannot be.
            shown_[i] = i > 0 && is_lam_alef(shown_[i - 1]) ? 0 : c;
            continue;
        }
        shown_[i] = drawable(form) ? form : c;
    }
}

// The embedding level of each code point (odd for right to left), from ICU's bidirectional
// algorithm; every code point left to right when ICU fails.
void VisualOrder::find_levels() {
    levels_.assign(line_.size(), 0);
    UErrorCode error = U_ZERO_ERROR;
    if (bidi_->handle == nullptr || utf16_.empty()) return;
    ubidi_setPara(bidi_->handle, reinterpret_cast<const UChar*>(utf16_.data()), static_cast<std::int32_t>(utf16_.size()),
                  UBIDI_DEFAULT_LTR, nullptr, &error);
    const UBiDiLevel* levels = U_SUCCESS(error) ? ubidi_getLevels(bidi_->handle, &error) : nullptr;
    if (levels == nullptr || U_FAILURE(error)) return;
    for (std::size_t i = 0; i < line_.size(); ++i) levels_[i] = levels[first_unit_[i]];
}

// Clusters (a base and what is drawn with it) in visual order, the code points of each in
// logical order; mirrored characters turned round in right-to-left runs.
void VisualOrder::arrange() {
    clusters_.clear();
    cluster_levels_.clear();
    for (std::size_t i = 0; i < line_.size(); ++i) {
        if (i > 0 && continues_cluster(line_[i], line_[i - 1])) continue;
        clusters_.push_back(static_cast<std::uint32_t>(i));
        cluster_levels_.push_back(levels_[i]);
    }
    visual_.resize(clusters_.size());
    if (!clusters_.empty()) {
        ubidi_reorderVisual(cluster_levels_.data(), static_cast<std::int32_t>(clusters_.size()), visual_.data());
    }
    items_.clear();
    for (const std::int32_t cluster : visual_) {
        const auto c = static_cast<std::size_t>(cluster);
        const std::uint32_t end = c + 1 < clusters_.size() ? clusters_[c + 1] : static_cast<std::uint32_t>(line_.size());
        const bool rtl = (cluster_levels_[c] & 1) != 0;
        for (std::uint32_t i = clusters_[c]; i < end; ++i) {
            char32_t shown = shown_[i];
            if (rtl && shown != 0 && u_isMirrored(static_cast<UChar32>(shown))) {
                shown = static_cast<char32_t>(u_charMirror(static_cast<UChar32>(shown)));
            }
            items_.push_back({i, shown, rtl});
        }
    }
}

}  // namespace ui::kit
