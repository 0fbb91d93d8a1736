#include "ui/kit/fallback_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/kit/utf8.h"

namespace ui::kit {

struct FallbackGlyphs::Library {
    FT_Library handle = nullptr;
    Library() {
        if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() {
        if (handle != nullptr) FT_Done_FreeType(handle);
    }
};

// Owns one open font face, which must not be null; copying is off because two owners would release
// the same handle twice.
struct FallbackGlyphs::Face {
    FT_Face handle = nullptr;
    explicit Face(FT_Face face) : handle(face) {}
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() { FT_Done_Face(handle); }
};

namespace {

// The area reserved for fallback glyphs, in points: room for about a hundred glyphs of the sizes
// that show the user's text. More than that go into a rebuilt atlas.
constexpr float kAreaWidth = 256.0f;
// Glyphs of 14 by 18 take 15 by 19 with their padding: 17 fit side by side in 256 and 6 rows in
// 128, so 102 in all.
constexpr float kAreaHeight = 128.0f;
constexpr int kPadding = 1;

// One pixel, premultiplied.
struct Premultiplied {
    float r = 0, g = 0, b = 0, a = 0;
};

// The rendered glyph as premultiplied pixels; empty when its format is not one we read.
std::vector<Premultiplied> read_bitmap(const FT_Bitmap& bitmap) {
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    std::vector<Premultiplied> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const int pitch = bitmap.pitch;
    for (int y = 0; y < h; ++y) {
        // A negative pitch means the rows are stored bottom up.
        const unsigned char* row = pitch >= 0 ? bitmap.buffer + static_cast<std::ptrdiff_t>(y) * pitch
                                              : bitmap.buffer + static_cast<std::ptrdiff_t>(h - 1 - y) * -pitch;
        for (int x = 0; x < w; ++x) {
            Premultiplied& p = pixels[static_cast<std::size_t>(y * w + x)];
            switch (bitmap.pixel_mode) {
                // Coverage goes into all four channels, which is white at that coverage; the text
                // colour tints it when it is drawn.
                case FT_PIXEL_MODE_GRAY: p.r = p.g = p.b = p.a = row[x]; break;
                // One bit a pixel, the highest bit first: pixel 10 is bit 0x20 of byte 1.
                case FT_PIXEL_MODE_MONO: p.r = p.g = p.b = p.a = (row[x / 8] & (0x80 >> (x % 8))) != 0 ? 255.0f : 0.0f; break;
                case FT_PIXEL_MODE_BGRA:
                    // FreeType's colour bitmaps are premultiplied already, so only the channel
                    // order changes.
                    p.b = row[4 * x];
                    p.g = row[4 * x + 1];
                    p.r = row[4 * x + 2];
                    p.a = row[4 * x + 3];
                    break;
                default: return {};
            }
        }
    }
    return pixels;
}

// Scales premultiplied pixels to w × h by averaging the source pixels under each target pixel,
// and returns them as straight-alpha RGBA bytes.
std::vector<std::uint8_t> to_rgba(const std::vector<Premultiplied>& src, int src_w, int src_h, int w, int h) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    const float sx = static_cast<float>(src_w) / static_cast<float>(w);
    const float sy = static_cast<float>(src_h) / static_cast<float>(h);
    for (int y = 0; y < h; ++y) {
        // The bounds are whole source pixels: from 136 rows down to 20, row 0 averages 0 to 5 and
        // row 1 averages 6 to 12. The upper bound is at least one past the lower, so enlarging
        // repeats source pixels instead of averaging none.
        const int y0 = std::min(static_cast<int>(static_cast<float>(y) * sy), src_h - 1);
        const int y1 = std::clamp(static_cast<int>(static_cast<float>(y + 1) * sy), y0 + 1, src_h);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::min(static_cast<int>(static_cast<float>(x) * sx), src_w - 1);
            const int x1 = std::clamp(static_cast<int>(static_cast<float>(x + 1) * sx), x0 + 1, src_w);
            Premultiplied sum;
            for (int v = y0; v < y1; ++v) {
                for (int u = x0; u < x1; ++u) {
                    const Premultiplied& p = src[static_cast<std::size_t>(v * src_w + u)];
                    sum.r += p.r;
                    sum.g += p.g;
                    sum.b += p.b;
                    sum.a += p.a;
                }
            }
            const float n = static_cast<float>((y1 - y0) * (x1 - x0));
            std::uint8_t* o = &out[static_cast<std::size_t>(y * w + x) * 4];
            // Averaging works on premultiplied values so that transparent pixels add no colour: a
            // white pixel beside a clear one averages to 127.5 in all channels, and dividing by
            // the alpha gives back 255 white at alpha 128.
            const float a = sum.a / n;
            if (a <= 0.0f) continue;
            auto channel = [a](float premultiplied_sum, float count) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(premultiplied_sum / count * 255.0f / a), 0L, 255L));
            };
            o[0] = channel(sum.r, n);
            o[1] = channel(sum.g, n);
            o[2] = channel(sum.b, n);
            o[3] = static_cast<std::uint8_t>(std::clamp(std::lround(a), 0L, 255L));
        }
    }
    return out;
}

// The box that stands for a character no stand-in was left for: an outline about as high as a
// capital, sitting on the baseline.
void draw_box(float pixels, std::vector<std::uint8_t>& rgba, int& width, int& height, float& left, float& advance) {
    // At 16 pixels the box is 8 wide and 11 high with a stroke of 1, a margin of 1 on either side
    // and an advance of 10. The lower limits leave a hole in the middle at the smallest sizes.
    width = std::max(3, static_cast<int>(std::lround(pixels * 0.5f)));
    height = std::max(4, static_cast<int>(std::lround(pixels * 0.68f)));
    const int stroke = std::max(1, static_cast<int>(std::lround(pixels / 14.0f)));
    rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x >= stroke && x < width - stroke && y >= stroke && y < height - stroke) continue;
            std::uint8_t* p = &rgba[static_cast<std::size_t>(y * width + x) * 4];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    }
    left = std::round(pixels * 0.08f);
    advance = static_cast<float>(width) + 2.0f * left;
}

}  // namespace

FallbackGlyphs::FallbackGlyphs(std::unique_ptr<FontFinder> finder) : finder_(std::move(finder)) {}

FallbackGlyphs::~FallbackGlyphs() {
    // Faces before the library that made them.
    faces_.clear();
}

void FallbackGlyphs::note(ImFont* font, std::string_view shown) {
    if (font == nullptr) return;
    utf8::each_code_point(shown, [&](std::size_t, std::string_view, UChar32 c) {
        // Plain ASCII is in every bake; bytes that are not UTF-8 are drawn as ImGui draws them.
        if (c < 0x80 || c > 0xFFFF) return;
        const auto id = static_cast<ImWchar>(c);
        // The same character is queued once per font, since an ImFont stands for one size and
        // needs its own picture. It stays in seen_ even when rendering fails, so text shown frame
        // after frame does not repeat the search.
        if (font->FindGlyphNoFallback(id) != nullptr || !seen_[font].insert(id).second) return;
        pending_.push_back({font, id});
    });
}

// Does not search: a character that was not looked up yet counts as drawable, and only a recorded
// failure makes this false.
bool FallbackGlyphs::drawable(char32_t code_point) const {
    const auto it = face_of_.find(code_point);
    return it == face_of_.end() || it->second != nullptr;
}

// Remembers its answer for a code point, null included, so the finder is asked at most once for
// each.
FallbackGlyphs::Face* FallbackGlyphs::face_for(char32_t code_point) {
    if (const auto it = face_of_.find(code_point); it != face_of_.end()) return it->second;
    Face* found = nullptr;
    // A face opened for another character of the same script usually has this one too.
    for (const auto& face : faces_) {
        if (FT_Get_Char_Index(face->handle, code_point) != 0) {
            found = face.get();
            break;
        }
    }
    if (found == nullptr && finder_) {
        if (const std::optional<FontFace> where = finder_->find(code_point)) {
            if (!library_) library_ = std::make_unique<Library>();
            FT_Face handle = nullptr;
            if (library_->handle != nullptr && FT_New_Face(library_->handle, where->path.c_str(), where->index, &handle) == 0) {
                // The face is kept even when the character turns out to be absent: it owns the
                // handle from here on and may serve a later character.
                faces_.push_back(std::make_unique<Face>(handle));
                if (FT_Get_Char_Index(handle, code_point) != 0) found = faces_.back().get();
            }
        }
    }
    face_of_.emplace(code_point, found);
    return found;
}

bool FallbackGlyphs::render(ImFont* font, ImWchar id, Glyph& glyph) {
    glyph.font = font;
    glyph.id = id;
    const StandIns::Drawn drawn = stand_ins_.drawn_as(id);
    switch (drawn.kind) {
        case StandIns::Kind::Box:
            draw_box(font->FontSize, glyph.rgba, glyph.width, glyph.height, glyph.left, glyph.advance);
            // The top is measured from the baseline up, so a top equal to the height sets the
            // lower edge on the baseline.
            glyph.top = static_cast<float>(glyph.height);
            return true;
        case StandIns::Kind::Nothing:
            return true;  // no pixels, no advance
        case StandIns::Kind::Character: break;
    }
    Face* face = face_for(drawn.character);
    return face != nullptr && render_character(*face, drawn.character, font->FontSize, glyph);
}

bool FallbackGlyphs::render_character(Face& face, char32_t code_point, float pixels, Glyph& glyph) {
    FT_Face f = face.handle;
    // Colour emoji fonts hold bitmaps at a few fixed sizes: take the nearest at or above the size
    // wanted and scale it down.
    const bool strikes_only = !FT_IS_SCALABLE(f) && FT_HAS_FIXED_SIZES(f);
    float scale = 1.0f;
    if (strikes_only) {
        int best = 0;
        // For 20 pixels out of strikes of 16, 32 and 64 the loop moves from 16 to 32 and stays
        // there. When all are too small the largest wins, and the scale goes above 1.
        for (int i = 1; i < f->num_fixed_sizes; ++i) {
            const float have = static_cast<float>(f->available_sizes[best].y_ppem) / 64.0f;
            const float size = static_cast<float>(f->available_sizes[i].y_ppem) / 64.0f;
            if ((have < pixels && size > have) || (size >= pixels && size < have)) best = i;
        }
        if (FT_Select_Size(f, best) != 0 || f->size->metrics.y_ppem == 0) return false;
        scale = pixels / static_cast<float>(f->size->metrics.y_ppem);
    } else if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::max(std::lround(pixels), 1L))) != 0) {
        return false;
    }
    FT_Int32 flags = FT_LOAD_RENDER;
    if (FT_HAS_COLOR(f)) {
        flags |= FT_LOAD_COLOR;
    } else if (!strikes_only) {
        flags |= FT_LOAD_NO_BITMAP;
    }
    if (FT_Load_Char(f, code_point, flags) != 0) return false;
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int src_w = static_cast<int>(bitmap.width);
    const int src_h = static_cast<int>(bitmap.rows);
    const std::vector<Premultiplied> src = read_bitmap(bitmap);
    // A size without pixels means a pixel format that read_bitmap does not handle; a blank has no
    // size either and passes.
    if (src_w > 0 && src_h > 0 && src.empty()) return false;

    glyph.colour = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    glyph.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(src_w) * scale)));
    glyph.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(src_h) * scale)));
    if (src_w > 0 && src_h > 0) {
        glyph.rgba = to_rgba(src, src_w, src_h, glyph.width, glyph.height);
    } else {
        glyph.rgba.assign(static_cast<std::size_t>(glyph.width * glyph.height) * 4, 0);  // a blank, such as a space
    }
    // FreeType gives the advance in 64ths of a pixel: 704 is 11. It is scaled along with the
    // picture, as are left and top.
    glyph.advance = static_cast<float>(slot->advance.x) / 64.0f * scale;
    glyph.left = static_cast<float>(slot->bitmap_left) * scale;
    glyph.top = static_cast<float>(slot->bitmap_top) * scale;
    return true;
}

// The area grows with the scale and never shrinks below the base size: 1.5 gives 384 by 192. Its
// pixels start transparent and stay here as the master copy for the atlas.
void FallbackGlyphs::reserve(ImFontAtlas& atlas, float scale) {
    const float s = std::max(scale, 1.0f);
    area_width_ = static_cast<int>(std::lround(kAreaWidth * s));
    area_height_ = static_cast<int>(std::lround(kAreaHeight * s));
    area_rect_ = atlas.AddCustomRectRegular(area_width_, area_height_);
    area_pixels_.assign(static_cast<std::size_t>(area_width_) * static_cast<std::size_t>(area_height_) * 4, 0);
}

AtlasArea FallbackGlyphs::area(const ImFontAtlas& atlas) const {
    const ImFontAtlasCustomRect* rect = area_rect_ >= 0 && area_rect_ < atlas.CustomRects.Size ? &atlas.CustomRects[area_rect_] : nullptr;
    if (rect == nullptr || !rect->IsPacked()) return {};
    return {rect->X, rect->Y, area_width_, area_height_, area_pixels_.data()};
}

AtlasChange FallbackGlyphs::update(ImFontAtlas& atlas) {
    if (pending_.empty()) return AtlasChange::None;
    bool in_area = false;
    bool custom = false;
    std::unordered_set<ImFont*> touched;
    for (const Wanted& w : std::exchange(pending_, {})) {
        Glyph glyph;
        if (!render(w.font, w.id, glyph)) continue;
        // Glyphs are placed from the top of the line: the font's ascent is its baseline.
        glyph.offset = ImVec2(std::round(glyph.left), std::round(w.font->Ascent - glyph.top));
        const bool empty = glyph.width == 0 && glyph.height == 0;
        if (empty || place(glyph)) {
            // A glyph without pixels takes no room, but a position of 0 marks it as an area glyph,
            // so that restore_after_build adds it again.
            if (empty) glyph.area_x = glyph.area_y = 0;
            add_to_font(atlas, glyph);
            touched.insert(glyph.font);
            in_area = true;
        } else {
            glyph.rect = atlas.AddCustomRectFontGlyph(w.font, w.id, glyph.width, glyph.height, glyph.advance, glyph.offset);
            custom = true;
        }
        glyphs_.push_back(std::move(glyph));
    }
    // One rebuild serves all the glyphs that did not fit. It can move rectangles and clears the
    // fonts' glyphs, so the restore covers the area glyphs of this batch too.
    if (custom) {
        atlas.Build();
        restore_after_build(atlas);
        return AtlasChange::Whole;
    }
    if (!in_area) return AtlasChange::None;
    // ImGui finds a glyph through the lookup table, so the added ones cannot be found until it is
    // rebuilt; this is done once a font.
    for (ImFont* font : touched) font->BuildLookupTable();
    copy_area(atlas);
    return AtlasChange::Area;
}

// Fills the area in shelves from left to right, each as high as its tallest glyph. Space is never
// given back, and false sends the glyph to a rectangle of its own.
bool FallbackGlyphs::place(Glyph& glyph) {
    if (area_rect_ < 0) return false;
    // One transparent pixel between glyphs keeps filtering from bleeding one into the next.
    const int w = glyph.width + kPadding;
    const int h = glyph.height + kPadding;
    if (shelf_x_ + w > area_width_) {
        shelf_x_ = 0;
        shelf_y_ += shelf_height_;
        shelf_height_ = 0;
    }
    if (w > area_width_ || shelf_y_ + h > area_height_) return false;
    glyph.area_x = shelf_x_;
    glyph.area_y = shelf_y_;
    shelf_x_ += w;
    shelf_height_ = std::max(shelf_height_, h);
    for (int y = 0; y < glyph.height; ++y) {
        std::copy_n(&glyph.rgba[static_cast<std::size_t>(y * glyph.width) * 4], static_cast<std::size_t>(glyph.width) * 4,
                    &area_pixels_[(static_cast<std::size_t>(glyph.area_y + y) * static_cast<std::size_t>(area_width_) +
                                   static_cast<std::size_t>(glyph.area_x)) * 4]);
    }
    return true;
}

// Texture coordinates are worked out from where the area sits now, so this has to follow any
// rebuild. The caller rebuilds the lookup table.
void FallbackGlyphs::add_to_font(const ImFontAtlas& atlas, const Glyph& glyph) const {
    const AtlasArea where = area(atlas);
    if (where.pixels == nullptr) return;
    const float x = static_cast<float>(where.x + glyph.area_x);
    const float y = static_cast<float>(where.y + glyph.area_y);
    const float w = static_cast<float>(glyph.width);
    const float h = static_cast<float>(glyph.height);
    const ImVec2 uv = atlas.TexUvScale;
    glyph.font->AddGlyph(nullptr, glyph.id, glyph.offset.x, glyph.offset.y, glyph.offset.x + w, glyph.offset.y + h, x * uv.x,
                         y * uv.y, (x + w) * uv.x, (y + h) * uv.y, glyph.advance);
    // Colour glyphs keep their colours instead of taking the text's.
    glyph.font->Glyphs.back().Colored = glyph.colour ? 1 : 0;
}

void FallbackGlyphs::copy_area(ImFontAtlas& atlas) const {
    const AtlasArea where = area(atlas);
    if (atlas.TexPixelsRGBA32 == nullptr || where.pixels == nullptr) return;
    auto* pixels = reinterpret_cast<std::uint8_t*>(atlas.TexPixelsRGBA32);
    for (int y = 0; y < where.height; ++y) {
        std::copy_n(&area_pixels_[static_cast<std::size_t>(y * where.width) * 4], static_cast<std::size_t>(where.width) * 4,
                    pixels + (static_cast<std::size_t>(where.y + y) * static_cast<std::size_t>(atlas.TexWidth) +
                              static_cast<std::size_t>(where.x)) * 4);
    }
}

void FallbackGlyphs::restore_after_build(ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int tex_w = 0;
    int tex_h = 0;
    // Asking for the RGBA form creates it after a build; without it copy_area at the end would
    // find nothing to write to.
    atlas.GetTexDataAsRGBA32(&pixels, &tex_w, &tex_h);
    std::unordered_set<ImFont*> touched;
    for (const Glyph& glyph : glyphs_) {
        if (glyph.area_x >= 0) {
            add_to_font(atlas, glyph);
            touched.insert(glyph.font);
            continue;
        }
        // Build has already added these glyphs to their fonts from the custom rectangles, but it
        // knows neither their pixels nor their colour, so those are filled in here.
        const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(glyph.rect);
        if (pixels == nullptr || rect == nullptr || !rect->IsPacked() || rect->X + glyph.width > tex_w ||
            rect->Y + glyph.height > tex_h) {
            continue;
        }
        for (int y = 0; y < glyph.height; ++y) {
            std::copy_n(&glyph.rgba[static_cast<std::size_t>(y * glyph.width) * 4], static_cast<std::size_t>(glyph.width) * 4,
                        pixels + (static_cast<std::size_t>(rect->Y + y) * static_cast<std::size_t>(tex_w) + rect->X) * 4);
        }
        ImFont& font = *glyph.font;
        if (glyph.colour && glyph.id < font.IndexLookup.Size) {
            const ImWchar index = font.IndexLookup[glyph.id];
            if (index != static_cast<ImWchar>(-1) && index < font.Glyphs.Size) font.Glyphs[index].Colored = 1;
        }
    }
    for (ImFont* font : touched) font->BuildLookupTable();
    copy_area(atlas);
}

}  // namespace ui::kit
