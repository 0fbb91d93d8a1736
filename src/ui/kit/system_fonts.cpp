#include "ui/kit/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <string>

#include "i18n/messages.h"

namespace ui::kit {

namespace {

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The language of the program's texts as fontconfig names languages ("zh_CN" is "zh-cn"); empty
// for English, which leaves the choice to the user's configuration and locale.
std::string fontconfig_language(std::string language) {
    for (char& c : language) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return language;
}

class Fontconfig final : public FontFinder {
public:
    Fontconfig() : language_(fontconfig_language(i18n::catalogue_language())) {}

    std::optional<FontFace> find(char32_t code_point) override {
        if (!started_) {
            started_ = true;
            config_.reset(FcInitLoadConfigAndFonts());
        }
        if (!config_) return std::nullopt;

        std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
        Pattern pattern(FcPatternCreate());
        if (!wanted || !pattern) return std::nullopt;
        FcCharSetAddChar(wanted.get(), code_point);
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        // Han characters take the forms of the texts' language (Japanese, Simplified Chinese).
        if (!language_.empty()) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language_.c_str()));
        FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        const Pattern match(FcFontMatch(config_.get(), pattern.get(), &result));
        if (!match) return std::nullopt;

        // The best match may still lack the character when no installed font has it.
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) != FcResultMatch ||
            FcCharSetHasChar(has, code_point) == FcFalse ||
            FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
            return std::nullopt;
        }
        if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        return FontFace{reinterpret_cast<const char*>(file), index};
    }

private:
    std::string language_;
    bool started_ = false;
    std::unique_ptr<FcConfig, ConfigDeleter> config_;
};

}  // namespace

std::unique_ptr<FontFinder> system_fonts() { return std::make_unique<Fontconfig>(); }

}  // namespace ui::kit
