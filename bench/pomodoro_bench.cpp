#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdint>
#include <span>
#include <vector>

#include "assets/assets.h"
#include "harness.h"
#include "settings/settings.h"
#include "ui/pomodoro/scene_texture.h"

namespace {

settings::Settings running_on(pomodoro::SceneId scene) {
    settings::Settings s;
    s.active_tab = 0;
    s.audio_muted = true;
    s.pomodoro.scene = scene;
    s.pomodoro.state = pomodoro::PomodoroState::Running;
    s.pomodoro.remaining_secs = 1200;
    return s;
}

// One frame of the whole program on the Pomodoro tab with the scene, its animation and ring.
void BM_PomodoroFrame(benchmark::State& state) {
    const auto scene = static_cast<pomodoro::SceneId>(state.range(0));
    testing_support::Harness app(running_on(scene));
    app.frame();  // the scene's picture is decoded here, before timing
    for (auto _ : state) app.frame();
    state.counters["textures"] = app.platform().textures;
}
BENCHMARK(BM_PomodoroFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// A 512 x 512 RGB picture of smooth colour, for when the embedded one is missing.
std::vector<unsigned char> stand_in_picture() {
    constexpr int kSide = 512;
    std::vector<std::uint8_t> pixels(kSide * kSide * 3);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * kSide + x) * 3)];
            p[0] = static_cast<std::uint8_t>(x / 2);
            p[1] = static_cast<std::uint8_t>((x * y) >> 10);
            p[2] = static_cast<std::uint8_t>(y / 2);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<unsigned char> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// What a scene's first frame adds: decoding its picture and creating the texture.
void BM_SceneFirstFrame(benchmark::State& state) {
    const auto scene = static_cast<pomodoro::SceneId>(state.range(0));
    std::vector<unsigned char> stand_in;
    assets::Bytes png = assets::scene_picture(scene);
    if (png.empty()) {
        stand_in = stand_in_picture();
        png = stand_in;
        state.SetLabel("stand-in picture");
    }
    testing_support::HeadlessPlatform platform;
    for (auto _ : state) {
        ImGuiStorage storage;
        benchmark::DoNotOptimize(ui::scene::scene_texture(storage, platform, scene, png));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(png.size()));
}
BENCHMARK(BM_SceneFirstFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
