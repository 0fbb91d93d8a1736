// Draws the application icon for the desktop's menus and docks:
//   gen_icon <output directory>
// writes vesperly.svg and vesperly_22.png, vesperly_32.png (the tray's sizes), vesperly_48.png,
// vesperly_128.png, vesperly_256.png (8-bit RGBA).
// One list of shapes on a 256-unit canvas is both written out as SVG and rasterised: each pixel
// is the mean of a grid of samples, every sample inside or outside each shape, painted in order.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

namespace {

// Shape coordinates and widths are in these units, with y growing downwards; rasterise() scales
// them by kCanvas / size and the SVG takes them unscaled. The tile is centred on kCanvas / 2, but
// icon() writes its centre and hands as plain numbers, so changing this value alone would pull
// them apart.
constexpr double kCanvas = 256.0;
// 8 by 8 gives 64 samples a pixel, so alpha moves in steps of about 4 out of 255. The work grows
// with the square of this number.
constexpr int kSupersampling = 8;  // per axis
constexpr double kPi = 3.14159265358979323846;

struct V2 {
    double x, y;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, double s) { return {a.x * s, a.y * s}; }
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
double dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
double length(V2 a) { return std::sqrt(dot(a, a)); }

struct Rgb {
    double r, g, b;
};
// Takes 0xRRGGBB and gives channels from 0 to 1; bits above the lowest 24 are ignored. 0x7C6CF0
// becomes 124/255, 108/255 and 240/255.
Rgb hex(std::uint32_t c) {
    return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
}
std::string svg_colour(Rgb c) {
    // Rounding, not truncating, brings a colour made by hex() back to the same digits even when v
    // * 255 lands just below a whole number.
    auto byte = [](double v) { return static_cast<int>(std::lround(v * 255.0)); };
    return fmt::format("#{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b));
}

// The tile behind everything: a rounded square filled with a vertical gradient.
struct Tile {
    // The inset is the gap between the canvas edge and the tile on all four sides; the radius
    // rounds its corners.
    double inset, radius;
    Rgb top, bottom;
};
// A circle's outline.
struct Ring {
    V2 centre;
    // The radius runs to the middle of the line: radius 70 and width 20 cover distances from 60 to
    // 80. Arc measures the same way, as an SVG stroke does.
    double radius, width;
    Rgb colour;
};
// Part of a circle's outline with round ends, clockwise from `start` (radians, 0 pointing right,
// y downwards) through `sweep`.
struct Arc {
    V2 centre;
    // The sweep must be positive and less than a full turn: an SVG arc whose two ends coincide is
    // not drawn.
    double radius, width, start, sweep;
    Rgb colour;
};
// A straight stroke with round ends.
struct Stroke {
    V2 from, to;
    double width;
    Rgb colour;
};
// A filled circle.
struct Dot {
    V2 centre;
    double radius;
    Rgb colour;
};
using Shape = std::variant<Tile, Ring, Arc, Stroke, Dot>;

// A clock face in the program's colours: the violet progress ring of the Pomodoro tab, three
// quarters full, on its dark track, with two hands.
std::vector<Shape> icon() {
    const V2 c{128, 128};
    const Rgb accent = hex(0x7C6CF0);
    const Rgb text = hex(0xF5F5FA);
    // The order is the painting order, for the SVG and the PNGs alike: a later shape covers an
    // earlier one. The arc starts at the top and runs clockwise for 270 degrees to the left, which
    // leaves the upper left quarter of the track showing.
    return {
        Tile{16, 56, hex(0x2A2540), hex(0x0D0D12)},
        Ring{c, 70, 20, hex(0x2A2A3A)},
        Arc{c, 70, 20, -kPi / 2, 1.5 * kPi, accent},
        Stroke{c, {128, 84}, 13, text},
        Stroke{c, {160, 128}, 13, text},
        Dot{c, 10, accent},
    };
}

V2 on_circle(V2 centre, double radius, double angle) {
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

double segment_distance(V2 p, V2 a, V2 b) {
    const V2 ab = b - a;
    // t is the place of the nearest point along the stroke; clamping it to the two ends is what
    // makes them round. The floor of 1e-12 avoids 0 / 0 for a stroke of no length, which then acts
    // as a dot at a.
    const double t = std::clamp(dot(p - a, ab) / std::max(dot(ab, ab), 1e-12), 0.0, 1.0);
    return length(p - (a + ab * t));
}

// Whether the canvas point p is inside the shape, and its colour there.
struct Inside {
    bool inside;
    Rgb colour;
    // Signed distance to a rounded square, folded into one quarter by abs(). With inset 16 and
    // radius 56, half is 112, and the point (20, 20) gives qx = qy = 52: length 73.5 less 56 is
    // 17.5, so it lies outside, in the cut corner. The colour is set even then, so callers may use
    // it only after a true result.
    bool operator()(V2 p, const Tile& s) {
        const double half = kCanvas / 2 - s.inset;
        const double qx = std::abs(p.x - kCanvas / 2) - (half - s.radius);
        const double qy = std::abs(p.y - kCanvas / 2) - (half - s.radius);
        const double d = length({std::max(qx, 0.0), std::max(qy, 0.0)}) + std::min(std::max(qx, qy), 0.0) - s.radius;
        // The gradient runs from the tile's top edge to its bottom edge, not over the canvas: y =
        // 16 gives 0 and y = 240 gives 1, the same span as in the SVG.
        const double t = std::clamp((p.y - s.inset) / (kCanvas - 2 * s.inset), 0.0, 1.0);
        colour = {s.top.r + (s.bottom.r - s.top.r) * t, s.top.g + (s.bottom.g - s.top.g) * t,
                  s.top.b + (s.bottom.b - s.top.b) * t};
        return d < 0;
    }
    bool operator()(V2 p, const Ring& s) {
        colour = s.colour;
        return std::abs(length(p - s.centre) - s.radius) < s.width / 2;
    }
    bool operator()(V2 p, const Arc& s) {
        colour = s.colour;
        const V2 d = p - s.centre;
        double along = std::atan2(d.y, d.x) - s.start;
        // Wraps the angle past the start into one turn from 0. Up and to the left, atan2 gives
        // -3/4 pi; less the start of -pi/2 that is -pi/4, which wraps to 7/4 pi, beyond a sweep of
        // 3/2 pi.
        along -= 2 * kPi * std::floor(along / (2 * kPi));
        if (along <= s.sweep) return std::abs(length(d) - s.radius) < s.width / 2;
        // Beyond the sweep, only the round caps can still cover the point: discs of half the width
        // around the two ends.
        const double ends = std::min(length(p - on_circle(s.centre, s.radius, s.start)),
                                     length(p - on_circle(s.centre, s.radius, s.start + s.sweep)));
        return ends < s.width / 2;
    }
    bool operator()(V2 p, const Stroke& s) {
        colour = s.colour;
        return segment_distance(p, s.from, s.to) < s.width / 2;
    }
    bool operator()(V2 p, const Dot& s) {
        colour = s.colour;
        return length(p - s.centre) < s.radius;
    }
};

// Returns rows from the top down, four bytes a pixel, with colour not multiplied by alpha.
std::vector<std::uint8_t> rasterise(const std::vector<Shape>& shapes, int size) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    const double unit = kCanvas / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgb sum{0, 0, 0};  // premultiplied
            double coverage = 0;
            for (int sy = 0; sy < kSupersampling; ++sy) {
                for (int sx = 0; sx < kSupersampling; ++sx) {
                    // Samples sit in the middle of their grid cells: at size 256 the first pixel
                    // is sampled at 0.0625, 0.1875 and so on to 0.9375.
                    const V2 p{(x + (sx + 0.5) / kSupersampling) * unit, (y + (sy + 0.5) / kSupersampling) * unit};
                    bool any = false;
                    Rgb colour{0, 0, 0};
                    for (const Shape& shape : shapes) {
                        Inside test{};
                        // The loop goes on after a hit, so the last shape that covers the sample,
                        // the topmost, gives its colour.
                        if (std::visit([&](const auto& s) { return test(p, s); }, shape)) {
                            any = true;
                            colour = test.colour;
                        }
                    }
                    if (!any) continue;
                    sum = {sum.r + colour.r, sum.g + colour.g, sum.b + colour.b};
                    coverage += 1;
                }
            }
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            const double samples = kSupersampling * kSupersampling;
            // Dividing by the covered samples, not all 64, keeps edges from darkening: a pixel
            // with 16 covered samples of one colour keeps that colour in full, with alpha 64.
            // Uncovered pixels stay zero from the vector's construction.
            if (coverage > 0) {
                out[0] = static_cast<std::uint8_t>(std::lround(sum.r / coverage * 255));
                out[1] = static_cast<std::uint8_t>(std::lround(sum.g / coverage * 255));
                out[2] = static_cast<std::uint8_t>(std::lround(sum.b / coverage * 255));
            }
            out[3] = static_cast<std::uint8_t>(std::lround(coverage / samples * 255));
        }
    }
    return rgba;
}

bool write_png(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgba, int size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    // The 0 asks for no conversion to 8 bits, as the data already has them; size * 4 is the length
    // of a row, and the null pointer stands for no colour map.
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), size * 4, nullptr);
    png_image_free(&image);
    return ok != 0;
}

std::string svg_element(const Shape& shape) {
    // std::visit needs an overload here and in Inside for every type in Shape, so a new shape does
    // not compile until both know it.
    struct Writer {
        // The gradient's id is fixed, so a drawing can hold only one Tile.
        std::string operator()(const Tile& s) const {
            return fmt::format(
                "  <defs>\n"
                "    <linearGradient id=\"tile\" x1=\"0\" y1=\"{0}\" x2=\"0\" y2=\"{1}\" gradientUnits=\"userSpaceOnUse\">\n"
                "      <stop offset=\"0\" stop-color=\"{2}\"/>\n"
                "      <stop offset=\"1\" stop-color=\"{3}\"/>\n"
                "    </linearGradient>\n"
                "  </defs>\n"
                "  <rect x=\"{0}\" y=\"{0}\" width=\"{4}\" height=\"{4}\" rx=\"{5}\" fill=\"url(#tile)\"/>\n",
                s.inset, kCanvas - s.inset, svg_colour(s.top), svg_colour(s.bottom), kCanvas - 2 * s.inset, s.radius);
        }
        std::string operator()(const Ring& s) const {
            return fmt::format("  <circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"{}\"/>\n",
                               s.centre.x, s.centre.y, s.radius, svg_colour(s.colour), s.width);
        }
        std::string operator()(const Arc& s) const {
            const V2 a = on_circle(s.centre, s.radius, s.start);
            const V2 b = on_circle(s.centre, s.radius, s.start + s.sweep);
            // Three decimals hide the tiny remainders of sin and cos: the icon's arc runs from
            // 128.000 58.000 to 58.000 128.000. The first flag picks the longer way round for
            // sweeps over half a turn, and the 1 after it means clockwise.
            return fmt::format(
                "  <path d=\"M {:.3f} {:.3f} A {} {} 0 {} 1 {:.3f} {:.3f}\" fill=\"none\" stroke=\"{}\" "
                "stroke-width=\"{}\" stroke-linecap=\"round\"/>\n",
                a.x + 0.0, a.y + 0.0, s.radius, s.radius, s.sweep > kPi ? 1 : 0, b.x + 0.0, b.y + 0.0,
                svg_colour(s.colour), s.width);
        }
        std::string operator()(const Stroke& s) const {
            return fmt::format(
                "  <line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"{}\" stroke-width=\"{}\" "
                "stroke-linecap=\"round\"/>\n",
                s.from.x, s.from.y, s.to.x, s.to.y, svg_colour(s.colour), s.width);
        }
        std::string operator()(const Dot& s) const {
            return fmt::format("  <circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"{}\"/>\n", s.centre.x, s.centre.y, s.radius,
                               svg_colour(s.colour));
        }
    };
    return std::visit(Writer{}, shape);
}

bool write_svg(const std::filesystem::path& path, const std::vector<Shape>& shapes) {
    std::string text = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{0}\" viewBox=\"0 0 {0} {0}\">\n", kCanvas);
    for (const Shape& shape : shapes) text += svg_element(shape);
    text += "</svg>\n";
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Flushing before the result is taken brings out errors still held back by buffering; a file
    // that failed to open also gives false here.
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_icon <output directory>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // An existing directory is fine; a failure throws, and nothing here catches it.
    std::filesystem::create_directories(dir);
    const std::vector<Shape> shapes = icon();
    int failures = 0;
    if (!write_svg(dir / "vesperly.svg", shapes)) {
        std::fprintf(stderr, "cannot write %s\n", (dir / "vesperly.svg").c_str());
        ++failures;
    }
    // Each size is sampled afresh from the shapes, not scaled from a larger picture. A failed file
    // is counted and the rest are still written.
    for (int size : {22, 32, 48, 128, 256}) {
        const auto path = dir / fmt::format("vesperly_{}.png", size);
        if (!write_png(path, rasterise(shapes, size), size)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
