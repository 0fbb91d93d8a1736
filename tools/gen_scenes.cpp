// Paints the four scene pictures (512 x 512, 8-bit RGB PNG):
//   gen_scenes <output directory>
// Each picture is a function of the position only, sampled on a supersampling grid, followed by
// a soft bloom and a fine grain. Nothing is random at run time, so a run reproduces the files.
#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Side of the square picture in pixels. The row stride, the edge clamping in blur and the default
// softness of cover follow it, while the blur widths in bloom are plain pixel counts and would
// cover a smaller share of a larger picture.
constexpr int size = 512;
// The cost grows with the square: 4 per axis means 16 paint calls per pixel, about 4.2 million per
// scene.
constexpr int supersampling = 4;  // per axis
constexpr float pi = 3.14159265f;

struct V2 {
    float x, y;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float length(V2 a) { return std::sqrt(dot(a, a)); }
// A positive angle turns +x towards +y. Since render lets y grow downwards, that looks clockwise
// in the picture.
V2 rotate(V2 p, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

struct Rgb {
    float r, g, b;
};
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
// t is not clamped here, so callers must pass 0 to 1 to stay between the two colours.
Rgb mix(Rgb a, Rgb b, float t) { return a * (1.0f - t) + b * t; }

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// The edges may be given in falling order, which turns the ramp round: smoothstep(0.1, -0.6, y) is
// 0 at y = 0.1 and 1 at y = -0.6. zen and growth rely on this. Equal edges would divide by zero.
float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
float fract(float x) { return x - std::floor(x); }

// Integer hash to [0, 1).
float hash(int x, int y, int seed) {
    // The casts to unsigned let negative cell numbers and large products wrap, where signed
    // multiplication could overflow.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^
                      static_cast<std::uint32_t>(seed) * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and 1 is never
    // reached.
    return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

// Smooth value noise in [0, 1].
float noise(V2 p, int seed) {
    // floor comes before the cast because a cast truncates towards zero. For p.x = -0.3 it gives
    // cell -1 and fx = 0.7; truncation alone would give cell 0 and a negative fx.
    int ix = static_cast<int>(std::floor(p.x)), iy = static_cast<int>(std::floor(p.y));
    float fx = p.x - static_cast<float>(ix), fy = p.y - static_cast<float>(iy);
    // This fade curve has zero first and second derivatives at 0 and 1, so neighbouring cells join
    // without visible creases.
    float ux = fx * fx * fx * (fx * (fx * 6 - 15) + 10), uy = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
    float a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed);
    float c = hash(ix, iy + 1, seed), d = hash(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corners, multiplied out. With ux = uy = 1 everything but d
    // cancels.
    return a + (b - a) * ux + (c - a) * uy + (a - b - c + d) * ux * uy;
}

// Sums octaves of noise, each at half the amplitude of the one before and about twice the
// frequency. Dividing by the summed amplitudes (0.875 for 3 octaves) keeps the result in the range
// of noise whatever the octave count, which must be at least 1.
float fbm(V2 p, int seed, int octaves = 5) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise(p, seed + o * 17);
        norm += amp;
        amp *= 0.5f;
        // The turn and the uneven factor keep the grid cells of successive octaves from lining up
        // and showing as a pattern.
        p = rotate(p, 0.6f) * 2.03f;
    }
    return sum / norm;
}

// Signed distance to an ellipse (approximate, exact enough for soft shapes).
float ellipse_distance(V2 p, V2 centre, V2 radii) {
    // Scales the ellipse to a unit circle, so k is 1 on the outline. Multiplying by the smaller
    // radius understates distances along the longer axis: with radii 0.28 and 0.18, a point 0.56
    // to the right of the centre gets 0.18, not 0.28.
    V2 q{(p.x - centre.x) / radii.x, (p.y - centre.y) / radii.y};
    float k = length(q);
    return (k - 1.0f) * std::min(radii.x, radii.y);
}

float segment_distance(V2 p, V2 a, V2 b) {
    V2 pa = p - a, ba = b - a;
    // Position of the nearest point along the segment, clamped so that points past an end measure
    // to that end. a and b must differ, or this divides by zero.
    float h = clamp01(dot(pa, ba) / dot(ba, ba));
    return length(pa - ba * h);
}

// Coverage of a signed distance, anti-aliased over about one output pixel.
float cover(float distance, float softness = 1.5f / size) { return 1.0f - smoothstep(-softness, softness, distance); }

// ---------------------------------------------------------------------------------------------
// Abstract: purple and orange ribbons swirling around the centre.
Rgb abstract(V2 p) {
    float r = length(p);
    // The turn fades with distance, from 2.2 radians at the centre to about 0.54 at r = 1, which
    // winds the pattern into a swirl.
    V2 q = rotate(p, 2.2f * std::exp(-1.4f * r));
    // Two independent noise values used as an offset for the lookups of f and g. Bending the
    // coordinates this way gives flowing folds instead of round blobs.
    V2 w{fbm(q * 1.2f, 11, 3), fbm(q * 1.2f + V2{5.2f, 1.3f}, 23, 3)};
    float f = fbm(q * 1.4f + w * 2.4f, 37, 4);
    float g = fbm(q * 1.0f + w * 3.0f + V2{2.0f, 7.0f}, 53, 4);
    const Rgb night{0.03f, 0.015f, 0.06f};
    const Rgb plum{0.30f, 0.06f, 0.50f};
    const Rgb violet{0.62f, 0.28f, 1.0f};
    const Rgb orange{1.0f, 0.48f, 0.10f};
    const Rgb amber{1.0f, 0.78f, 0.42f};
    Rgb c = mix(night, plum, smoothstep(0.35f, 0.62f, f));
    // Glowing ribbons along the contour lines of the warped field.
    float band = std::abs(fract(f * 5.0f) - 0.5f);
    // band is 0 where f * 5 lies halfway between whole numbers, for example at f = 0.5, so the
    // light peaks on level lines of f. At band = 0.1 it has dropped to about 0.41. The smoothstep
    // keeps ribbons out of the dark areas where f is low.
    float ribbon = std::exp(-band * band * 90.0f) * smoothstep(0.3f, 0.6f, f);
    c = c + violet * (ribbon * 0.75f);
    // Orange needs both g and w.x to be high, which confines it to patches; the amber lines below
    // use the same mask.
    float hot = smoothstep(0.45f, 0.65f, g) * smoothstep(0.3f, 0.5f, w.x);
    c = mix(c, orange * (0.55f + 0.6f * f), hot * 0.85f);
    float band2 = std::abs(fract(g * 4.0f + 0.25f) - 0.5f);
    c = c + amber * (std::exp(-band2 * band2 * 140.0f) * hot * 0.7f);
    // A bright heart where the swirl turns.
    c = c + Rgb{0.55f, 0.25f, 0.6f} * (std::exp(-r * r * 6.0f) * 0.25f);
    // Darkens towards the corners, where r is about 1.41 and some 55% of the brightness is left.
    return c * (1.0f - 0.45f * smoothstep(0.7f, 1.45f, r));
}

// ---------------------------------------------------------------------------------------------
// Zen garden: two glowing violet stones in raked sand, rings around the stones, straight furrows
// elsewhere.
struct Stone {
    V2 centre;
    V2 radii;
};
// Centres and radii are in picture coordinates, -1 to 1 with y pointing down, so the second stone
// sits to the right of the first and lower.
const std::array<Stone, 2> stones{{{{-0.19f, -0.02f}, {0.28f, 0.18f}}, {{0.31f, 0.19f}, {0.17f, 0.11f}}}};

Rgb zen(V2 p) {
    // Sand with its furrows.
    float ring_phase = 1e9f;
    float nearest = 1e9f;
    for (const auto& s : stones) {
        // Rings follow the stone's outline, slightly rounder further out.
        V2 radii = s.radii + V2{0.06f, 0.06f};
        // Growing the radii by 0.06 and adding 0.06 back makes d zero at the top and bottom of the
        // stone. For the first stone, 0.18 below the centre gives (0.18 / 0.24 - 1) * 0.24 + 0.06
        // = 0.
        float d = ellipse_distance(p, s.centre, radii) + 0.06f;
        nearest = std::min(nearest, d);
        ring_phase = std::min(ring_phase, d);
    }
    const float spacing = 0.042f;
    const float ring_reach = spacing * 5.0f;
    float wobble = 0.004f * (fbm(p * 3.0f, 71) - 0.5f);
    // The phase advances by 1 per furrow. Closer than five spacings (0.21) to a stone it counts
    // rings around the nearer one, beyond that straight lines in y. Only the straight lines take
    // the wobble.
    float phase = ring_phase < ring_reach ? ring_phase / spacing : (p.y + wobble) / spacing + 0.5f;
    float ridge = std::pow(0.5f + 0.5f * std::cos(2.0f * pi * phase), 0.7f);
    // A quarter period out of step with the ridge, so one flank of each furrow is lightened and
    // the other darkened.
    float slope = std::sin(2.0f * pi * phase);
    // Adding 2 keeps both products positive (900 to 2700), so truncation yields equal cells with
    // no double-width one around zero.
    float grain = hash(static_cast<int>((p.x + 2) * 900), static_cast<int>((p.y + 2) * 900), 5);
    float sand_tex = 0.85f + 0.15f * fbm(p * 14.0f, 83) + 0.08f * (grain - 0.5f);
    Rgb sand{0.11f, 0.10f, 0.125f};
    Rgb c = sand * ((0.6f + 0.4f * ridge + 0.18f * slope) * sand_tex);
    // A soft spot of moonlight on the garden, fading to the corners.
    c = c * (0.7f + 0.55f * std::exp(-dot(p, p) * 1.2f));

    const Rgb violet{0.55f, 0.38f, 1.0f};
    for (const auto& s : stones) {
        // Shadow cast down and to the right, then the violet light the stone throws on the sand.
        float shadow = ellipse_distance(p, s.centre + V2{0.04f, 0.05f}, s.radii * 1.05f);
        c = c * (1.0f - 0.55f * (1.0f - smoothstep(-0.02f, 0.08f, shadow)));
        float d = ellipse_distance(p, s.centre, s.radii);
        // Clamping d at 0 caps the glow at 0.22 inside the outline, where the exponential would
        // otherwise keep growing.
        c = c + violet * (0.22f * std::exp(-std::max(d, 0.0f) * 9.0f));
    }
    // A separate pass, so the shadows and glows of both stones lie on the sand before either body
    // is painted. In a single loop the second stone's shadow and light would also fall on the
    // first stone.
    for (const auto& s : stones) {
        float d = ellipse_distance(p, s.centre, s.radii);
        float inside = cover(d);
        if (inside <= 0.0f) continue;
        V2 q{(p.x - s.centre.x) / s.radii.x, (p.y - s.centre.y) / s.radii.y};
        // Height of a unit dome above q, used for the surface normal. The soft edge of cover
        // reaches slightly past the outline, where 1 - dot(q, q) is negative, and the max keeps
        // the root from giving NaN.
        float z = std::sqrt(std::max(0.0f, 1.0f - dot(q, q)));
        float nx = q.x, ny = q.y, nz = z * 0.9f;
        float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Lambert shading with the light from the upper left and towards the viewer; up is
        // negative y.
        float light = std::max(0.0f, (-0.45f * nx - 0.6f * ny + 0.66f * nz) / nl);
        // The offset by the centre gives each stone its own patch of noise, so their textures
        // differ.
        float tex = 0.8f + 0.35f * fbm(V2{q.x * 2.5f, q.y * 2.5f} + s.centre * 10.0f, 97);
        Rgb body = Rgb{0.18f, 0.11f, 0.36f} * tex + violet * (0.75f * light * light * tex);
        // Inner glow and a bright rim of light along the top edge.
        body = body + Rgb{0.4f, 0.25f, 0.8f} * (0.35f * std::pow(z, 3.0f));
        body = body + Rgb{0.85f, 0.75f, 1.0f} * (0.5f * smoothstep(0.75f, 1.0f, length(q)) * smoothstep(0.1f, -0.6f, q.y));
        c = mix(c, body, inside);
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
// Growth: a glowing green seedling in a dark pot on black.
float leaf_distance(V2 p, V2 base, float angle, float length_, float width) {
    // Works in the leaf's own frame, with the base at the origin. The underscore in length_ keeps
    // the parameter from hiding the length function called below.
    V2 q = rotate(p - base, -angle);  // leaf runs along +x
    float u = q.x / length_;
    if (u < 0.0f) return length(q);
    if (u > 1.0f) return length(q - V2{length_, 0.0f});
    // Half the width at u: zero at both ends and slimmer towards the tip. The max is needed
    // because the float pi is slightly too large, so the sine at u = 1 can come out just below
    // zero, and pow would return NaN.
    float half = width * std::pow(std::max(std::sin(pi * u), 0.0f), 0.75f) * (1.0f - 0.25f * u);
    // Tip curls upwards a little.
    float centre = -0.18f * width * u * u;
    // The gap is measured straight across the leaf, which overstates the distance to a slanting
    // edge; 0.8 compensates roughly.
    return (std::abs(q.y - centre) - half) * 0.8f;
}

struct Leaf {
    float stem_y;
    // In radians from +x, where negative values point upwards because y grows downwards. pi + 0.55
    // therefore points left and up, -0.45 right and up.
    float angle;
    float length;
    float width;
};
constexpr float stem_top = -0.42f, stem_base = 0.34f;
// Zero at stem_base, so the stem leaves the pot in the middle. The stem segments and the leaf
// bases both use this curve, which keeps the leaves attached when it changes.
float stem_x(float y) { return 0.035f * std::sin((y - stem_base) * 4.2f); }
const std::array<Leaf, 6> leaves{{{0.12f, pi + 0.55f, 0.34f, 0.11f},
                                  {0.02f, -0.45f, 0.31f, 0.10f},
                                  {-0.14f, pi + 0.75f, 0.24f, 0.08f},
                                  {-0.24f, -0.7f, 0.2f, 0.07f},
                                  {-0.38f, pi + 1.05f, 0.13f, 0.05f},
                                  {-0.40f, -1.1f, 0.12f, 0.045f}}};

// Painted back to front, each layer mixed over the last by its coverage: glow, pot, soil, stem,
// leaves. The soil must follow the pot to show over the rim, and the leaves must follow the stem
// to hide their joints.
Rgb growth(V2 p) {
    Rgb c{0.006f, 0.01f, 0.008f};
    // Soft green light behind the plant.
    c = c + Rgb{0.05f, 0.22f, 0.1f} * std::exp(-dot(p - V2{0.0f, -0.05f}, p - V2{0.0f, -0.05f}) * 3.0f);

    // The pot: a rim and a tapering body, lit from the plant above.
    const float rim_top = 0.34f, rim_bottom = 0.43f, pot_bottom = 0.86f;
    // Tapers from 0.2 at the bottom of the rim to 0.14 at the foot of the pot.
    float body_half = 0.2f - 0.06f * (p.y - rim_bottom) / (pot_bottom - rim_bottom);
    // The largest of the side distances is the intersection of the half-planes; subtracting 0.012
    // pushes the sides outwards by that much.
    float body_d = std::max({std::abs(p.x) - body_half, rim_bottom - p.y, p.y - pot_bottom}) - 0.012f;
    float rim_d = std::max(std::abs(p.x) - 0.235f, std::abs(p.y - (rim_top + rim_bottom) / 2) - (rim_bottom - rim_top) / 2) - 0.01f;
    float pot = std::max(cover(body_d), cover(rim_d));
    if (pot > 0.0f) {
        float across = p.x / 0.235f;
        // Shades the pot like an upright cylinder: 1 in the middle, 0 at the sides of the rim. The
        // body is narrower and does not reach 0.
        float round = std::sqrt(std::max(0.0f, 1.0f - across * across));
        float tex = 0.85f + 0.3f * fbm(V2{p.x * 12.0f, p.y * 30.0f}, 131);
        Rgb clay = Rgb{0.055f, 0.05f, 0.06f} * ((0.35f + 0.65f * round) * tex);
        // Green light on the rim and the top of the body.
        float lit = rim_d < 0.0f ? smoothstep(rim_bottom, rim_top, p.y) : std::exp(-(p.y - rim_bottom) * 9.0f);
        clay = clay + Rgb{0.06f, 0.3f, 0.14f} * (0.55f * lit * (0.3f + 0.7f * round));
        // A soft vertical highlight left of the middle, centred on across = -0.45, which is x of
        // about -0.106.
        clay = clay + Rgb{0.2f, 0.22f, 0.24f} * (0.2f * smoothstep(0.3f, 0.0f, std::abs(across + 0.45f)) * round);
        c = mix(c, clay, pot);
    }
    // Soil seen over the rim.
    float soil = cover(ellipse_distance(p, V2{0.0f, rim_top + 0.004f}, V2{0.215f, 0.022f}));
    c = mix(c, Rgb{0.03f, 0.025f, 0.02f} * (0.8f + 0.4f * fbm(p * 60.0f, 151)), soil);

    // Stem.
    float stem_d = 1e9f;
    constexpr int pieces = 24;
    for (int i = 0; i < pieces; ++i) {
        float y0 = stem_base + (stem_top - stem_base) * static_cast<float>(i) / pieces;
        float y1 = stem_base + (stem_top - stem_base) * static_cast<float>(i + 1) / pieces;
        // Thins from 0.016 at the base to a little over 0.008 in the last piece, since i stops at
        // 23.
        float thickness = 0.016f - 0.008f * static_cast<float>(i) / pieces;
        stem_d = std::min(stem_d, segment_distance(p, {stem_x(y0), y0}, {stem_x(y1), y1}) - thickness);
    }
    const Rgb leaf_dark{0.08f, 0.42f, 0.16f};
    const Rgb leaf_light{0.45f, 1.0f, 0.5f};
    float stem = cover(stem_d);
    c = mix(c, mix(leaf_dark, leaf_light, 0.5f), stem);

    for (const auto& leaf : leaves) {
        V2 base{stem_x(leaf.stem_y), leaf.stem_y};
        float d = leaf_distance(p, base, leaf.angle, leaf.length, leaf.width);
        float inside = cover(d);
        if (inside <= 0.0f) continue;
        V2 q = rotate(p - base, -leaf.angle);
        // Clamped because the soft edge of cover lets through points just beyond the base and the
        // tip.
        float u = clamp01(q.x / leaf.length);
        float across = std::abs(q.y) / std::max(leaf.width, 1e-3f);
        // Light through the leaf: bright towards the edges, a darker vein down the middle.
        float vein = smoothstep(0.0f, 0.08f, across);
        // Side veins run where q.x - 1.2 * |q.y| is constant, so they slant alike on both halves
        // of the leaf, about 0.09 apart (2 pi / 70).
        float veins = 0.85f + 0.15f * std::cos((q.x - std::abs(q.y) * 1.2f) * 70.0f);
        Rgb leaf_c = mix(leaf_dark, leaf_light, clamp01(0.35f + 0.55f * across + 0.25f * (1.0f - u)));
        leaf_c = leaf_c * (vein * veins * 0.9f + 0.15f);
        leaf_c = leaf_c + Rgb{0.3f, 0.7f, 0.35f} * (0.4f * smoothstep(-0.012f, 0.0f, d));
        c = mix(c, leaf_c, inside);
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
// Fire: a camp fire at the bottom centre, its flame rising into the night.
Rgb fire(V2 p) {
    Rgb c{0.006f, 0.004f, 0.004f};
    const float base = 0.66f;
    // Warm light on the ground and in the air around the fire.
    float ground = std::exp(-(p.x * p.x * 2.5f + (p.y - base - 0.08f) * (p.y - base - 0.08f) * 25.0f));
    c = c + Rgb{0.45f, 0.16f, 0.03f} * (0.55f * ground);
    c = c + Rgb{0.35f, 0.1f, 0.02f} * (0.25f * std::exp(-dot(p - V2{0.0f, 0.3f}, p - V2{0.0f, 0.3f}) * 3.5f));

    // Flame: a tapering tongue of fire, its edges torn by rising noise.
    const float height = 0.9f;
    // Height within the flame: 0 at its foot, y = 0.66, and 1 at the tip, y = -0.24.
    float h = (base - p.y) / height;
    if (h > -0.08f && h < 1.1f) {
        float hh = clamp01(h);
        // Depends on the height alone, so a whole row shifts together, and the factor hh holds the
        // foot still.
        float sway = 0.12f * (fbm(V2{p.y * 2.0f, 3.1f}, 211) - 0.5f) * hh;
        float x = p.x - sway;
        // Starts at about 0.09 at the foot, is widest near a fifth of the height and closes to
        // zero at the tip.
        float width = 0.3f * std::pow(std::max(hh, 0.0f) + 0.02f, 0.3f) * std::pow(1.0f - hh, 1.1f);
        width *= 1.0f + 0.2f * smoothstep(0.0f, 0.08f, h);
        float turbulence = fbm(V2{x * 5.0f, p.y * 3.2f + 9.0f}, 223);
        float tongues = fbm(V2{x * 9.0f, p.y * 5.5f}, 239);
        // 1 on the axis, 0 at the edge and negative outside. The max avoids dividing by zero at
        // the tip.
        float body = (width - std::abs(x)) / std::max(width, 1e-3f);
        // Taking 0.5 off each noise value lets it push the edge both inwards and outwards. The
        // finer tongues weigh more with height, so the flame is ragged at the top and fuller at
        // the foot.
        float density = body + 0.8f * (turbulence - 0.5f) + 1.1f * (tongues - 0.5f) * hh - 0.25f * hh;
        density *= smoothstep(-0.08f, 0.02f, h);
        float core = smoothstep(0.25f, 0.75f, density) * (1.0f - smoothstep(0.35f, 0.75f, hh));
        float flame = smoothstep(-0.05f, 0.25f, density);
        Rgb red{0.75f, 0.12f, 0.02f};
        Rgb orange{1.0f, 0.48f, 0.08f};
        Rgb yellow{1.0f, 0.82f, 0.35f};
        Rgb white{1.0f, 0.97f, 0.85f};
        Rgb col = mix(red, orange, smoothstep(0.0f, 0.4f, density));
        col = mix(col, yellow, core);
        col = mix(col, white, core * smoothstep(0.6f, 1.0f, density) * (1.0f - hh));
        c = c + col * (flame * (1.0f - 0.45f * hh));
    }

    // Logs: two crossed branches and a third behind, with glowing cracks.
    struct Log { V2 a, b; float r; };
    const std::array<Log, 3> logs{{{{-0.34f, 0.8f}, {0.2f, 0.62f}, 0.045f},
                                   {{0.34f, 0.8f}, {-0.2f, 0.62f}, 0.045f},
                                   {{-0.05f, 0.84f}, {0.05f, 0.6f}, 0.04f}}};
    for (std::size_t i = 0; i < logs.size(); ++i) {
        // Visits the logs in the order 2, 0, 1, so the rear one is painted first and the crossed
        // pair covers it.
        const Log& log = logs[(i + 2) % logs.size()];
        float d = segment_distance(p, log.a, log.b) - log.r;
        float inside = cover(d);
        if (inside <= 0.0f) continue;
        V2 axis = log.b - log.a;
        // Unit vector across the log, so that across runs from -1 to 1 between its sides. The
        // value along is 0 at a and 1 at b, the inner end, where the embers are.
        V2 n = rotate(axis * (1.0f / length(axis)), pi / 2);
        float across = dot(p - log.a, n) / log.r;
        float along = dot(p - log.a, axis) / dot(axis, axis);
        float bark = fbm(V2{along * 24.0f, across * 3.0f}, 251 + static_cast<int>(i));
        Rgb wood = Rgb{0.09f, 0.05f, 0.03f} * (0.5f + 0.8f * bark);
        // Embers glow where the log is nearest the fire.
        float heat = smoothstep(0.35f, 0.95f, along) * smoothstep(0.45f, 0.7f, fbm(V2{along * 30.0f, across * 6.0f}, 263));
        wood = wood + Rgb{1.0f, 0.35f, 0.05f} * (1.2f * heat);
        c = mix(c, wood, inside);
    }

    // Sparks drifting up.
    for (int k = 0; k < 14; ++k) {
        // Hashing the spark number with a different second argument for each property gives fixed
        // but unrelated values. The sparks lie within x of -0.25 to 0.25 and y from 0.31 up to
        // -0.44.
        V2 s{(hash(k, 1, 307) - 0.5f) * 0.5f, base - 0.35f - hash(k, 2, 307) * 0.75f};
        float rad = 0.004f + 0.004f * hash(k, 3, 307);
        float glow = std::exp(-dot(p - s, p - s) / (rad * rad));
        c = c + Rgb{1.0f, 0.6f, 0.2f} * (glow * (0.6f + 0.4f * hash(k, 4, 307)));
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
using Image = std::vector<Rgb>;

// Worker threads claim rows from a shared counter, so slow rows do not hold up the rest. Each
// pixel is written by one worker only and depends on its position alone, so the thread count does
// not affect the picture. paint runs on several threads at once and must not change shared state.
Image render(const std::function<Rgb(V2)>& paint) {
    Image img(static_cast<std::size_t>(size) * size);
    std::atomic<int> next_row{0};
    auto worker = [&] {
        for (int y; (y = next_row++) < size;) {
            for (int x = 0; x < size; ++x) {
                Rgb sum{0, 0, 0};
                for (int sy = 0; sy < supersampling; ++sy)
                    for (int sx = 0; sx < supersampling; ++sx) {
                        // Samples sit at the centres of the sub-cells: x = 0, sx = 0 gives 0.125 /
                        // 512 * 2 - 1, about -0.9995, and the last sample of the row mirrors it at
                        // 0.9995.
                        float px = (static_cast<float>(x) + (sx + 0.5f) / supersampling) / size * 2.0f - 1.0f;
                        float py = (static_cast<float>(y) + (sy + 0.5f) / supersampling) / size * 2.0f - 1.0f;
                        sum = sum + paint({px, py});
                    }
                img[static_cast<std::size_t>(y) * size + x] = sum * (1.0f / (supersampling * supersampling));
            }
        }
    };
    std::vector<std::jthread> pool;
    // hardware_concurrency may return 0 when the count is unknown; one worker then still does all
    // rows.
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) pool.emplace_back(worker);
    // Destroying a jthread joins it, so this waits for every row. Without it the return could hand
    // over img while workers are still writing.
    pool.clear();
    return img;
}

// Separable Gaussian blur with clamped edges.
Image blur(const Image& in, float sigma) {
    // Three sigma hold nearly all of the bell's weight: radius 18 for sigma 6 and 66 for sigma 22.
    const int radius = static_cast<int>(std::ceil(sigma * 3.0f));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    float total = 0.0f;
    for (int i = -radius; i <= radius; ++i) total += kernel[static_cast<std::size_t>(i + radius)] = std::exp(-0.5f * i * i / (sigma * sigma));
    // Makes the weights sum to 1, so an evenly lit area keeps its brightness.
    for (auto& k : kernel) k /= total;
    Image tmp(in.size()), out(in.size());
    // Coordinates outside the picture read the nearest edge pixel, so the borders do not darken.
    auto at = [](int x, int y) { return static_cast<std::size_t>(std::clamp(y, 0, size - 1)) * size + std::clamp(x, 0, size - 1); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgb s{0, 0, 0};
            for (int i = -radius; i <= radius; ++i) s = s + in[at(x + i, y)] * kernel[static_cast<std::size_t>(i + radius)];
            tmp[at(x, y)] = s;
        }
    // The vertical pass must read the finished horizontal result. Two passes take 2 * 133 reads
    // per pixel at sigma 22, where a square kernel would take 133 * 133.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgb s{0, 0, 0};
            for (int i = -radius; i <= radius; ++i) s = s + tmp[at(x, y + i)] * kernel[static_cast<std::size_t>(i + radius)];
            out[at(x, y)] = s;
        }
    return out;
}

// Bright parts bleed light into their surroundings, like a lens.
void bloom(Image& img, float threshold, float strength) {
    Image bright(img.size());
    for (std::size_t i = 0; i < img.size(); ++i) {
        const Rgb& c = img[i];
        float l = 0.3f * c.r + 0.55f * c.g + 0.15f * c.b;
        // A gradual threshold avoids hard outlines in the glow: with 0.45, nothing passes up to a
        // brightness of 0.45 and everything from 0.75.
        bright[i] = c * smoothstep(threshold, threshold + 0.3f, l);
    }
    Image near = blur(bright, 6.0f), far = blur(bright, 22.0f);
    // A tight halo at half weight plus a wide one. The sums may exceed 1, which write_png
    // compresses later.
    for (std::size_t i = 0; i < img.size(); ++i) img[i] = img[i] + near[i] * (0.5f * strength) + far[i] * strength;
}

bool write_png(const std::filesystem::path& path, const Image& img, int seed) {
    std::vector<std::uint8_t> bytes(img.size() * 3);
    auto to_byte = [](float v, float dither) {
        // A soft shoulder instead of hard clipping keeps highlights smooth.
        if (!std::isfinite(v)) v = 0.0f;
        // Values below 0.8 pass unchanged, and the curve above leaves with the same slope and
        // approaches 1. An input of 1.0 becomes about 0.926.
        v = v < 0.8f ? v : 0.8f + 0.2f * (1.0f - std::exp(-(v - 0.8f) / 0.2f));
        // The dither is in byte steps, so it is added after scaling. The clamp must precede the
        // cast, since converting an out-of-range float to a byte is undefined.
        return static_cast<std::uint8_t>(std::clamp(v * 255.0f + dither, 0.0f, 255.0f));
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * size + x;
            // Film grain, also dithering the gradients.
            float grain = (hash(x, y, seed) + hash(x, y, seed + 1) - 1.0f) * 3.0f;
            // Two hashes added make small deviations commoner than large ones, within 3 steps
            // either way. All three channels share the value, so the grain alters brightness
            // rather than tinting pixels.
            bytes[i * 3 + 0] = to_byte(img[i].r, grain);
            bytes[i * 3 + 1] = to_byte(img[i].g, grain);
            bytes[i * 3 + 2] = to_byte(img[i].b, grain);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = size;
    image.height = size;
    image.format = PNG_FORMAT_RGB;
    // The row stride is counted in components, hence size * 3. The 0 asks for no conversion, as
    // the data already has 8 bits, and the null pointer stands for no colour map.
    int ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), size * 3, nullptr);
    png_image_free(&image);
    return ok != 0;
}

struct Scene {
    std::string name;
    std::function<Rgb(V2)> paint;
    float bloom_threshold;
    float bloom_strength;
};

}  // namespace

// Exits with 2 on wrong usage, 1 if at least one picture could not be written and 0 otherwise. A
// failed write does not stop the remaining scenes.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_scenes <output directory>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::vector<Scene> scenes{{"abstract", abstract, 0.45f, 0.35f},
                                    {"zen", zen, 0.3f, 0.6f},
                                    {"growth", growth, 0.3f, 0.8f},
                                    {"fire", fire, 0.4f, 0.7f}};
    int failures = 0;
    int seed = 1;
    for (const Scene& scene : scenes) {
        Image img = render(scene.paint);
        bloom(img, scene.bloom_threshold, scene.bloom_strength);
        const auto path = dir / (scene.name + ".png");
        // The grain seed follows the place in the list (402 for the first scene), so reordering or
        // inserting scenes changes the grain of those after.
        if (!write_png(path, img, 401 + seed++)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
