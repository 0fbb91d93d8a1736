/*
 * Tests the picture behind the Pomodoro timer, from plain arithmetic up to whole frames. The
 * geometry and animation tests call functions with a given size, time and accent colour and
 * compare the numbers, with no window involved. The texture tests make small PNGs in memory and
 * pass them through decoding, shading and resampling, with a headless platform counting the
 * textures created or replaced. The view tests run the whole app in a Harness, where a frame has
 * to be run before an item can be looked up or clicked. Many expected values are worked out by
 * hand from a 300 by 200 rectangle at time 0.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/audio.h"
#include "harness.h"
#include "ui/kit/color.h"
#include "ui/pomodoro/scene.h"
#include "ui/pomodoro/scene_animation.h"
#include "ui/pomodoro/scene_texture.h"

using testing_support::Harness;
using pomodoro::SceneId;
namespace scene = ui::scene;
namespace kit = ui::kit;

namespace {

// The narrowing cast keeps just the low byte, so this also holds where alpha isn't the top byte of
// the packed colour.
std::uint8_t alpha_of(kit::Color c) { return static_cast<std::uint8_t>(c >> IM_COL32_A_SHIFT); }
// Rebuilds 0xRRGGBB from ImGui's packing, whose byte order is a build setting. Red FF, green AA
// and blue 3C give 0xFFAA3C either way, so the result compares directly with the palette
// constants.
std::uint32_t rgb_of(kit::Color c) {
    return ((c >> IM_COL32_R_SHIFT) & 0xFF) << 16 | ((c >> IM_COL32_G_SHIFT) & 0xFF) << 8 | ((c >> IM_COL32_B_SHIFT) & 0xFF);
}

// A small PNG made on the spot: `format` is PNG_FORMAT_RGB or PNG_FORMAT_RGBA.
std::vector<unsigned char> make_png(int w, int h, std::uint32_t format, const std::vector<std::uint8_t>& pixels) {
    // libpng's simplified API needs the structure zeroed, with the version set, before its first
    // use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = format;
    png_alloc_size_t size = 0;
    // With no buffer this call just measures: it sets size to the bytes needed. The row stride of
    // 0 means the rows are tightly packed, so pixels must hold w x h x channels bytes.
    EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr), 0);
    std::vector<unsigned char> out(size);
    EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr), 0);
    // The second call sets size to the bytes really written, and the buffer is cut to match so
    // that no tail follows the image.
    out.resize(size);
    return out;
}

TEST(SceneGeometry, CentreCropKeepsTheMiddleBand) {
    // The expected values are those of a square picture filling the area without distortion. At
    // 400 x 200 only 200/400 = 0.5 of its height fits, which leaves (1 - 0.5) / 2 = 0.25 cut off
    // at each end. At 0.5 x 0 the height counts as 1, so half of the width is kept and nothing is
    // divided by zero.
    const struct {
        float w, h;
        ImVec2 uv0, uv1;
    } cases[] = {
        {400.0f, 200.0f, {0.0f, 0.25f}, {1.0f, 0.75f}},  // wider: the vertical middle band
        {200.0f, 400.0f, {0.25f, 0.0f}, {0.75f, 1.0f}},  // taller: the horizontal middle band
        {300.0f, 300.0f, {0.0f, 0.0f}, {1.0f, 1.0f}},
        {0.5f, 0.0f, {0.25f, 0.0f}, {0.75f, 1.0f}},  // height taken as at least 1
    };
    for (const auto& c : cases) {
        const scene::Crop crop = scene::centre_crop(c.w, c.h);
        EXPECT_FLOAT_EQ(crop.uv0.x, c.uv0.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(crop.uv0.y, c.uv0.y) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(crop.uv1.x, c.uv1.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(crop.uv1.y, c.uv1.y) << c.w << "x" << c.h;
    }
}

// Between their limits the expected values are 0.32 and 0.16 of the shorter side: for 200 x 250
// that is 64 and 32. For 300 x 40 the products would be 12.8 and 6.4, so the minimums of 34 and 20
// apply; for 500 x 500 the text would be 80 and is held at 46.
TEST(SceneGeometry, RingRadiusAndTimeSizeFollowTheShorterSide) {
    const struct {
        float w, h, radius, text;
    } cases[] = {
        {300.0f, 40.0f, 34.0f, 20.0f},     // small scene: both at their minimum
        {500.0f, 500.0f, 160.0f, 46.0f},   // large scene: text at its maximum
        {200.0f, 250.0f, 64.0f, 32.0f},
        {0.0f, 0.0f, 34.0f, 20.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(scene::ring_radius(c.w, c.h), c.radius) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(scene::time_text_size(c.w, c.h), c.text) << c.w << "x" << c.h;
    }
}

TEST(SceneGeometry, ArcStartsAtTheTopAndGrowsClockwise) {
    const ImVec2 c(100.0f, 100.0f);
    const float r = 50.0f;
    const auto none = scene::arc_points(c, r, 0.0f);
    // With nothing elapsed the points all coincide at the top of the circle, (100, 100 - 50),
    // instead of the list being empty.
    for (const ImVec2& p : none) {
        EXPECT_NEAR(p.x, 100.0f, 1e-4f);
        EXPECT_NEAR(p.y, 50.0f, 1e-4f);
    }
    const auto quarter = scene::arc_points(c, r, 0.25f);
    EXPECT_NEAR(quarter.back().x, 150.0f, 1e-3f) << "a quarter turn ends on the right (y grows downwards)";
    EXPECT_NEAR(quarter.back().y, 100.0f, 1e-3f);
    const auto full = scene::arc_points(c, r, 1.0f);
    EXPECT_NEAR(full.back().x, full.front().x, 1e-3f);
    EXPECT_NEAR(full.back().y, full.front().y, 1e-3f);
    // Index 32 is half-way only while a full arc is cut into 64 equal steps, so a change to the
    // number of points has to change this index too.
    EXPECT_NEAR(full[32].y, 150.0f, 1e-3f) << "half-way round is the bottom";
}

TEST(SceneGeometry, TapPulseGrowsAndFadesOverNineTenths) {
    // -10 is the tap time the app starts with, so at time 0 the tap already counts as ten seconds
    // old and its pulse is over.
    EXPECT_FALSE(scene::tap_pulse(0.0f, -10.0f, 300.0f)) << "no pulse at start-up";
    EXPECT_FALSE(scene::tap_pulse(5.0f, 6.0f, 300.0f)) << "a tap in the future shows nothing";
    EXPECT_FALSE(scene::tap_pulse(10.95f, 10.0f, 300.0f));
    // The two checks stand on either side of the 0.9 second limit: 0.95 s after the tap there is
    // no pulse, 0.85 s after it there still is one.
    EXPECT_TRUE(scene::tap_pulse(10.85f, 10.0f, 300.0f));
    const auto fresh = scene::tap_pulse(10.0f, 10.0f, 300.0f);
    // The result is dereferenced next, so an empty one has to end the test here.
    ASSERT_TRUE(fresh);
    EXPECT_FLOAT_EQ(fresh->radius, 0.0f);
    EXPECT_FLOAT_EQ(fresh->alpha, 180.0f);
    const auto half = scene::tap_pulse(10.45f, 10.0f, 300.0f);
    ASSERT_TRUE(half);
    // 0.45 s is half of 0.9 s, so the radius is half of its final 300 x 0.35 = 105, which is 52.5,
    // and the alpha is half of 180.
    EXPECT_NEAR(half->radius, 0.5f * 300.0f * 0.35f, 0.01f);
    EXPECT_NEAR(half->alpha, 90.0f, 0.01f);
}

// Shared by the animation tests: its centre is (150, 100) and its bottom edge is at y = 200. The
// sides differ, so a width used in place of a height gives a wrong number.
const ImRect kRect(0.0f, 0.0f, 300.0f, 200.0f);

TEST(SceneAnimation, VisualizerBreathesAndOrbits) {
    const scene::Animation a = scene::animate(SceneId::Visualizer, kRect, 0.0f, kit::palette::kAccent);
    ASSERT_EQ(a.count, 9u);
    EXPECT_FALSE(a.glow);
    // At t = 0 the breathing factor is 0.8: ring i has alpha (1 - i/3) x 110 x 0.8, truncated.
    const std::uint8_t alphas[] = {88, 58, 29};
    // The rings come first in the array and the dots follow from index 3. The radii come to 0, 46
    // and 92, and the alpha falls as they grow: ring 1 has 2/3 x 88 = 58.67, cut to 58.
    for (int i = 0; i < 3; ++i) {
        const scene::Circle& ring = a.circles[i];
        EXPECT_FLOAT_EQ(ring.thickness, 2.0f);
        EXPECT_NEAR(ring.radius, static_cast<float>(i) / 3.0f * 300.0f * 0.46f, 1e-3f);
        EXPECT_EQ(alpha_of(ring.color), alphas[i]) << i;
        EXPECT_EQ(rgb_of(ring.color), kit::palette::kAccent);
    }
    const scene::Circle& dot = a.circles[3];
    // Thickness tells the two kinds of circle apart: a ring has a line width, a dot has 0.
    EXPECT_FLOAT_EQ(dot.thickness, 0.0f);
    EXPECT_FLOAT_EQ(dot.radius, 2.5f);
    // At time 0 the first dot is directly to the right of the centre, 0.16 x 300 = 48 away, so x
    // is 198 and y is the centre's own.
    EXPECT_NEAR(dot.centre.x, 150.0f + 0.16f * 300.0f, 1e-3f);
    EXPECT_NEAR(dot.centre.y, 100.0f, 1e-3f);
    EXPECT_EQ(alpha_of(dot.color), 200);
}

TEST(SceneAnimation, ZenAndGrowthTakeThePhaseAccent) {
    const scene::Animation zen = scene::animate(SceneId::Zen, kRect, 0.0f, kit::palette::kTeal);
    ASSERT_EQ(zen.count, 3u);
    // The alpha is (1 - i/3) x 80 with the fraction cut off: 53.33 gives 53 and 26.67 gives 26,
    // where rounding would give 27.
    const std::uint8_t zen_alpha[] = {80, 53, 26};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(zen.circles[i].radius, static_cast<float>(i) / 3.0f * 300.0f * 0.5f, 1e-3f);
        EXPECT_FLOAT_EQ(zen.circles[i].thickness, 1.5f);
        EXPECT_EQ(alpha_of(zen.circles[i].color), zen_alpha[i]);
        EXPECT_EQ(rgb_of(zen.circles[i].color), kit::palette::kTeal);
    }

    const scene::Animation growth = scene::animate(SceneId::Growth, kRect, 0.0f, kit::palette::kAccent);
    ASSERT_EQ(growth.count, 8u);
    EXPECT_NEAR(growth.circles[0].centre.x, 150.0f, 1e-3f);
    EXPECT_NEAR(growth.circles[0].centre.y, 200.0f, 1e-3f) << "motes start at the bottom edge";
    EXPECT_EQ(alpha_of(growth.circles[0].color), 160);
    // The eight motes are spread evenly over one climb, so at time 0 mote 4 has done 4/8 of it: y
    // = 200 - 0.5 x 200 = 100, and its alpha has dropped from 160 to 80.
    EXPECT_NEAR(growth.circles[4].centre.y, 100.0f, 1e-3f) << "mote 4 is half-way up";
    EXPECT_EQ(alpha_of(growth.circles[4].color), 80);
}

// Each scene takes a new picture at its own rate (20 a second for the breathing rings and the
// ripples, 30 for the rising motes and the camp fire), each shown from half a frame before its
// time to half a frame after.
TEST(SceneAnimation, EachSceneStepsAtTheRateItsMotionNeeds) {
    struct Case {
        SceneId scene;
        int rate;
    };
    for (const Case c : {Case{SceneId::Visualizer, 20}, Case{SceneId::Zen, 20}, Case{SceneId::Growth, 30},
                         Case{SceneId::Fire, 30}}) {
        SCOPED_TRACE(pomodoro::display_name(c.scene));
        const double rate = c.rate;
        const SceneId s = c.scene;
        EXPECT_EQ(scene::frames_per_second(s), c.rate);
        EXPECT_EQ(scene::frame_time(s, 0.5), 0.5f);
        // Times go to the nearest frame, not the one before. At 20 a second 0.52 is still shown as
        // 0.5, while 0.53 is already shown as 0.55.
        EXPECT_EQ(scene::frame_time(s, 0.5 + 0.4 / rate), 0.5f);
        // The sum is done in double and narrowed once at the end, because the comparison is exact
        // and float arithmetic could end on a neighbouring value.
        EXPECT_EQ(scene::frame_time(s, 0.5 + 0.6 / rate), static_cast<float>(0.5 + 1.0 / rate));
        // A frame time read with the rounding of a clock is that frame's time.
        EXPECT_EQ(scene::frame_time(s, 2.5 - 1e-12), 2.5f);
        EXPECT_EQ(scene::frame_time(s, 2.5 + 1e-12), 2.5f);
        // This is when the picture next changes, not the next frame's own time: at 20 a second,
        // from 0.5 it is 0.525, half a frame on.
        EXPECT_DOUBLE_EQ(*scene::next_frame_time(s, 0.5), 0.5 + 0.5 / rate);
        // Asked exactly at a change, it gives the following one, 0.575 at 20 a second. Giving
        // 0.525 again would leave a caller that sleeps until that time with no wait at all.
        EXPECT_DOUBLE_EQ(*scene::next_frame_time(s, 0.5 + 0.5 / rate), 0.5 + 1.5 / rate);
        // Over a second at the display's rate, `rate` new pictures.
        float last = scene::frame_time(s, 10.0 + 0.25 / 60.0);
        int changes = 0;
        for (int k = 1; k <= 60; ++k) {
            // The quarter of a display frame keeps the samples off the moments of change. At 30 a
            // second those fall on odd multiples of 1/60, exactly where whole display frames would
            // land, and rounding would then decide the count.
            const float t = scene::frame_time(s, 10.0 + (k + 0.25) / 60.0);
            if (t != last) ++changes;
            last = t;
        }
        EXPECT_EQ(changes, c.rate);
    }
}

TEST(SceneAnimation, FireIsOrangeWhateverThePhase) {
    // Both calls share the scene, area and time and differ only in accent, so a difference in
    // colour could come only from the accent.
    const scene::Animation work = scene::animate(SceneId::Fire, kRect, 0.0f, kit::palette::kAccent);
    const scene::Animation rest = scene::animate(SceneId::Fire, kRect, 0.0f, kit::palette::kTeal);
    ASSERT_TRUE(work.glow);
    ASSERT_EQ(work.count, 10u);
    // At t = 0 the flicker is 0.75: the glow is 0.5 x 300 x 0.75 wide, centred on the bottom edge.
    EXPECT_NEAR(work.glow->rect.GetWidth(), 112.5f, 1e-3f);
    // The height is half of the area's 200 and the centre is on the bottom edge, so the glow spans
    // y from 150 to 250 and its lower half lies below the scene.
    EXPECT_NEAR(work.glow->rect.GetHeight(), 100.0f, 1e-3f);
    EXPECT_NEAR(work.glow->rect.GetCenter().x, 150.0f, 1e-3f);
    EXPECT_NEAR(work.glow->rect.GetCenter().y, 200.0f, 1e-3f);
    EXPECT_FLOAT_EQ(work.glow->radius, 20.0f);
    // The comparison is made on premultiplied bytes because at an alpha of 40 several plain
    // colours end as the same bytes. Red equal to alpha, 0x28, stands for full red.
    const kit::Premultiplied glow{0x28, 0x16, 0x06, 0x28};
    EXPECT_EQ(kit::premultiply(rgb_of(work.glow->color), static_cast<float>(alpha_of(work.glow->color))), glow);
    EXPECT_EQ(rgb_of(work.circles[0].color), 0xFFAA3Cu);
    EXPECT_EQ(alpha_of(work.circles[0].color), 200);
    EXPECT_NEAR(work.circles[5].centre.y, 200.0f - 0.85f * 0.5f * 200.0f, 1e-3f);
    for (std::size_t j = 0; j < work.count; ++j) EXPECT_EQ(work.circles[j].color, rest.circles[j].color) << j;
}

// The whole part is cut towards zero, so a negative input keeps its sign. Subtracting the floor
// would turn -0.25 into 0.75.
TEST(SceneAnimation, FracDropsTheWholePart) {
    EXPECT_FLOAT_EQ(scene::frac(2.25f), 0.25f);
    EXPECT_FLOAT_EQ(scene::frac(-0.25f), -0.25f);
}

TEST(SceneTexture, DecodesToPremultipliedRgba) {
    // Three pixels: opaque, half transparent and fully transparent. In the second each channel is
    // scaled by 128/255, so 200, 100, 50 become 100, 50, 25. In the third the colour is lost, as
    // alpha 0 leaves nothing of it.
    const std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 200, 100, 50, 128, 10, 20, 30, 0};
    const auto picture = scene::decode_picture(make_png(3, 1, PNG_FORMAT_RGBA, pixels));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 1);
    const std::vector<std::uint8_t> expected = {255, 0, 0, 255, 100, 50, 25, 128, 0, 0, 0, 0};
    EXPECT_EQ(picture->rgba, expected);

    // A PNG without an alpha channel still comes out with four bytes a pixel, with 255 filled in
    // as alpha.
    const auto opaque = scene::decode_picture(make_png(1, 2, PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->rgba, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(SceneTexture, ShadeIsABlackFillOverThePictureDoneOnce) {
    // Every channel value comes out as blending black at the shade's alpha over it would give,
    // to the nearest step.
    scene::Picture all;
    // One row holding each grey from 0 to 255 once, so a pixel's index is also its value before
    // shading.
    all.width = 256;
    all.height = 1;
    for (int c = 0; c < 256; ++c) {
        const auto v = static_cast<std::uint8_t>(c);
        all.rgba.insert(all.rgba.end(), {v, v, v, 255});
    }
    scene::shade(all, scene::kShadeAlpha);
    for (int c = 0; c < 256; ++c) {
        const double blended = c * (1.0 - scene::kShadeAlpha / 255.0);
        // Pixels are four bytes apart, hence the index c x 4. A tolerance of 0.5 accepts rounding
        // to the nearest step, while cutting the fraction off would fail for some greys.
        EXPECT_LE(std::abs(all.rgba[static_cast<std::size_t>(c) * 4] - blended), 0.5) << c;
        EXPECT_EQ(all.rgba[static_cast<std::size_t>(c) * 4 + 3], 255) << "opacity kept";
    }

    // The texture made for a scene carries the shade.
    ImGuiStorage storage;
    testing_support::HeadlessPlatform platform;
    ASSERT_NE(scene::scene_texture(storage, platform, SceneId::Zen, make_png(1, 1, PNG_FORMAT_RGB, {200, 100, 50})),
              nullptr);
    // The shade leaves about 0.57 of each channel, so 200 becomes 114 and 100 becomes 57. These
    // numbers follow from kShadeAlpha and have to change with it, as does the 114 in the test of
    // sized textures.
    EXPECT_EQ(platform.last_texture, (std::vector<std::uint8_t>{114, 57, 28, 255}));
}

TEST(SceneTexture, BadBytesDecodeToNothing) {
    std::vector<unsigned char> png = make_png(4, 4, PNG_FORMAT_RGB, std::vector<std::uint8_t>(48, 90));
    const std::vector<unsigned char> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    std::vector<unsigned char> garbage = png;
    // The first eight bytes are the PNG signature and stay intact, so the data still looks like a
    // PNG and the decoder has to reject what follows. The cast wraps i x 37 into a byte.
    for (std::size_t i = 8; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 37);
    EXPECT_FALSE(scene::decode_picture({}));
    EXPECT_FALSE(scene::decode_picture(truncated));
    EXPECT_FALSE(scene::decode_picture(garbage));
    EXPECT_FALSE(scene::decode_picture(std::vector<unsigned char>{'n', 'o', 't', ' ', 'p', 'n', 'g'}));
}

TEST(SceneTexture, EachSceneIsDecodedOnceAndKept) {
    ImGuiStorage storage;
    testing_support::HeadlessPlatform platform;
    const auto png = make_png(2, 2, PNG_FORMAT_RGB, std::vector<std::uint8_t>(12, 200));
    const ImTextureID zen = scene::scene_texture(storage, platform, SceneId::Zen, png);
    ASSERT_NE(zen, nullptr);
    EXPECT_EQ(platform.textures, 1);
    // The storage carries the texture from call to call under its scene, so the same picture under
    // another scene, as for Fire below, makes a second texture.
    EXPECT_EQ(scene::scene_texture(storage, platform, SceneId::Zen, png), zen);
    EXPECT_EQ(platform.textures, 1) << "later frames create nothing";
    const ImTextureID fire = scene::scene_texture(storage, platform, SceneId::Fire, png);
    EXPECT_NE(fire, zen);
    EXPECT_EQ(platform.textures, 2);

    // A picture that does not decode is tried once: it is not retried on later frames.
    EXPECT_EQ(scene::scene_texture(storage, platform, SceneId::Growth, std::vector<unsigned char>{1, 2, 3}), nullptr);
    // The bytes are good this time, yet the answer is still null: the failure was remembered for
    // the scene, so bad data costs one decode and not one per frame.
    EXPECT_EQ(scene::scene_texture(storage, platform, SceneId::Growth, png), nullptr);
    EXPECT_EQ(platform.textures, 2);
}

TEST(SceneTexture, ResampledAsAFilteredTextureSamplesIt) {
    // Grey pictures of one row: each case's pixels as a filtered texture drawn at that size gives
    // them (each pixel's centre between the two texels around it, the edges clamped).
    const auto row = [](std::vector<std::uint8_t> greys) {
        // Red, green and blue are equal, so checking one channel of the result is enough.
        scene::Picture p;
        p.width = static_cast<int>(greys.size());
        p.height = 1;
        for (const std::uint8_t g : greys) p.rgba.insert(p.rgba.end(), {g, g, g, 255});
        return p;
    };
    struct Case {
        const char* name;
        scene::Picture picture;
        ImVec2 uv0, uv1;
        int width;
        std::vector<std::uint8_t> greys;
    };
    // Output pixel i samples the source at (i + 0.5) x step - 0.5, where step is source texels per
    // output pixel. For two texels drawn four wide the positions are -0.25, 0.25, 0.75 and 1.25:
    // the outer two clamp to 0 and 255, the inner two give 63.75 and 191.25, rounded to 64 and
    // 191. At half the width the positions are 0.5 and 2.5, midway between neighbours, hence 50
    // and 225.
    const Case cases[] = {
        {"at its own size", row({0, 90, 180, 255}), {0, 0}, {1, 1}, 4, {0, 90, 180, 255}},
        {"twice as wide", row({0, 255}), {0, 0}, {1, 1}, 4, {0, 64, 191, 255}},
        {"its right half", row({0, 100, 200, 255}), {0.5f, 0}, {1, 1}, 2, {200, 255}},
        {"half as wide", row({0, 100, 200, 250}), {0, 0}, {1, 1}, 2, {50, 225}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const scene::Picture out = scene::resampled(c.picture, c.uv0, c.uv1, c.width, 1);
        ASSERT_EQ(out.width, c.width);
        // Stops the test on a wrong size, since the loop below would otherwise index past the end.
        ASSERT_EQ(out.rgba.size(), c.greys.size() * 4);
        for (std::size_t i = 0; i < c.greys.size(); ++i) {
            EXPECT_EQ(out.rgba[i * 4], c.greys[i]) << i;
            EXPECT_EQ(out.rgba[i * 4 + 3], 255) << i;
        }
    }
    EXPECT_TRUE(scene::resampled(row({1, 2}), {0, 0}, {1, 1}, 0, 1).rgba.empty());
}

TEST(SceneTexture, MadeAtTheScenesSizeOnceForEachSize) {
    ImGuiStorage storage;
    testing_support::HeadlessPlatform platform;
    const auto png = make_png(4, 4, PNG_FORMAT_RGB, std::vector<std::uint8_t>(48, 200));
    const ImVec2 all0(0, 0), all1(1, 1);
    // The picture is one flat grey, so stretching it from 4 x 4 to 10 x 8 leaves each pixel the
    // same and the shaded value can be predicted.
    const ImTextureID first = scene::scene_texture_at(storage, platform, SceneId::Zen, png, all0, all1, 10, 8);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(platform.textures, 1);
    EXPECT_EQ(platform.last_sampling, host::Platform::Sampling::TexelForPixel);
    EXPECT_EQ(platform.last_texture_size, (std::pair<int, int>{10, 8}));
    EXPECT_EQ(platform.last_texture.size(), 10u * 8u * 4u);
    EXPECT_EQ(platform.last_texture[0], 114) << "the shade is in it";

    EXPECT_EQ(scene::scene_texture_at(storage, platform, SceneId::Zen, png, all0, all1, 10, 8), first);
    // The sum covers both ways of giving pixels to the platform, so redoing the work into the
    // existing texture would show here too.
    EXPECT_EQ(platform.textures + platform.replaced_textures, 1) << "later frames at the same size make nothing";

    // A new size, or another part of the picture, gives the same texture new pixels.
    EXPECT_EQ(scene::scene_texture_at(storage, platform, SceneId::Zen, png, all0, all1, 12, 8), first);
    // The size is the same as in the call before and only the crop differs, so the kept texture
    // has to be matched by crop as well as by size.
    EXPECT_EQ(scene::scene_texture_at(storage, platform, SceneId::Zen, png, ImVec2(0.25f, 0), all1, 12, 8), first);
    EXPECT_EQ(platform.textures, 1);
    EXPECT_EQ(platform.replaced_textures, 2);
    EXPECT_EQ(platform.last_texture_size, (std::pair<int, int>{12, 8}));

    // No size, a size beyond any screen, or a picture that does not decode: nothing.
    EXPECT_EQ(scene::scene_texture_at(storage, platform, SceneId::Fire, png, all0, all1, 0, 8), nullptr);
    EXPECT_EQ(scene::scene_texture_at(storage, platform, SceneId::Fire, png, all0, all1, 100000, 8), nullptr);
    EXPECT_EQ(scene::scene_texture_at(storage, platform, SceneId::Growth, std::vector<unsigned char>{1, 2, 3}, all0,
                                      all1, 10, 8),
              nullptr);
    // None of the refused requests reached the platform: the count is still that of the Zen
    // texture.
    EXPECT_EQ(platform.textures, 1);
}

TEST(SceneView, ThePictureIsMadeAtTheScenesPixels) {
    // At a scale of 1 the scene's edges are whole pixels: its picture is made at its size and
    // drawn texel for pixel.
    Harness h;
    h.frame();
    EXPECT_EQ(h.platform().last_sampling, host::Platform::Sampling::TexelForPixel);
    const std::pair<int, int> first = h.platform().last_texture_size;
    EXPECT_GT(first.first, 100);
    EXPECT_GT(first.second, 100);
    // Four bytes for each pixel of the reported size, so the pixels and the size given to the
    // platform agree.
    EXPECT_EQ(h.platform().last_texture.size(),
              static_cast<std::size_t>(first.first) * static_cast<std::size_t>(first.second) * 4u);
}

TEST(SceneView, ClickMarksTheTapTime) {
    settings::Settings s;
    s.audio_muted = true;
    for (const pomodoro::Activity activity : {pomodoro::Activity::Work, pomodoro::Activity::Meditation}) {
        s.pomodoro.activity = activity;
        Harness h(s);
        h.frame();
        // The starting value lies far enough back that no pulse shows before the first click.
        EXPECT_FLOAT_EQ(h.app().pomodoro_tab.scene_tap_time, -10.0f);
        h.click("scene");
        EXPECT_FLOAT_EQ(h.app().pomodoro_tab.scene_tap_time, static_cast<float>(h.platform().now));
        EXPECT_EQ(h.app().services.audio->playing_voices(), 0u) << "muted: no sound";
        const float first = h.app().pomodoro_tab.scene_tap_time;
        // Moves the clock on by half a second, as two clicks at the same time would give equal tap
        // times and the check below would fail.
        h.frame(0.5);
        h.click("scene");
        EXPECT_GT(h.app().pomodoro_tab.scene_tap_time, first) << "a second click restarts the pulse";
    }
}

TEST(SceneView, LandscapeSceneIsClickableToo) {
    settings::Settings s;
    s.audio_muted = true;
    Harness h(s, ImVec2(1200.0f, 700.0f));
    h.frame();
    const auto* area = h.item("scene");
    ASSERT_NE(area, nullptr);
    // In this wide window the scene starts at x = 354 or further right, whereas in the default
    // window it starts at 16.
    EXPECT_GE(area->min.x, 354.0f);
    h.click("scene");
    EXPECT_FLOAT_EQ(h.app().pomodoro_tab.scene_tap_time, static_cast<float>(h.platform().now));
}

TEST(SceneView, AreaFillsTheSpaceAboveTheControls) {
    Harness h;
    h.frame();
    const auto* area = h.item("scene");
    const auto* start = h.item("Start");
    ASSERT_TRUE(area && start);
    // The scene ends 8 points above the Start button, and the tiny window below keeps the same
    // gap.
    EXPECT_FLOAT_EQ(start->min.y - area->max.y, 8.0f);
    EXPECT_FLOAT_EQ(area->min.x, 16.0f);
    EXPECT_FLOAT_EQ(area->max.x, 404.0f);

    // A window too short for the scene still gives it 40 points.
    Harness tiny(settings::Settings{}, ImVec2(340.0f, 351.0f));  // portrait, 10 points too short
    tiny.frame();
    const auto* squeezed = tiny.item("scene");
    ASSERT_NE(squeezed, nullptr);
    // The height stops shrinking at 40 instead of going down to nothing or turning negative in a
    // window with no room left.
    EXPECT_FLOAT_EQ(squeezed->max.y - squeezed->min.y, 40.0f);
    EXPECT_FLOAT_EQ(tiny.item("Start")->min.y - squeezed->max.y, 8.0f);
}

TEST(SceneView, NoShadeIsDrawnOverTheShadedPicture) {
    Harness h;
    for (int i = 0; i < 3; ++i) h.frame();
    // ImGui keeps this data only until the next frame begins, so it is read before the harness
    // runs another.
    const ImDrawData& draw = *ImGui::GetDrawData();
    int picture = 0;
    for (int n = 0; n < draw.CmdListsCount; ++n) {
        const ImDrawList& list = *draw.CmdLists[n];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            // The headless platform's texture ids are taken to be 1000 plus the number created, so
            // this matches the newest texture. The check depends on the scene's picture being the
            // last one made.
            if (cmd.TextureId == reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1000 + h.platform().textures))) {
                ++picture;
            }
        }
        for (const ImDrawVert& v : list.VtxBuffer) {
            // A filled rectangle puts its colour in its vertices, so a black fill at the shade's
            // alpha would be found here. Drawn over a picture that is already shaded, it would
            // darken it twice.
            EXPECT_NE(v.col, kit::with_alpha(0x000000, scene::kShadeAlpha)) << "a shade drawn in the frame";
        }
    }
    EXPECT_GE(picture, 1) << "the picture is drawn";
}

TEST(SceneView, TexturesAreMadeAtMostOncePerScene) {
    Harness h;
    for (const SceneId scene : pomodoro::kAllScenes) {
        h.app().pomodoro.scene = scene;
        // Three frames for each scene, so a texture made anew every frame would push the count
        // past the limit.
        for (int i = 0; i < 3; ++i) h.frame();
    }
    const int made = h.platform().textures;
    EXPECT_LE(made, 4);
    for (const SceneId scene : pomodoro::kAllScenes) {
        h.app().pomodoro.scene = scene;
        h.frame();
    }
    // Going through the scenes again creates nothing: leaving a scene does not drop its texture.
    EXPECT_EQ(h.platform().textures, made);
}

}  // namespace
