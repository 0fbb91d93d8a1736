#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <imgui.h>

#include "app/app.h"
#include "app/platform.h"
#include "assets/assets.h"
#include "settings/settings.h"
#include "theme/visuals.h"
#include "ui/kit/fonts.h"
#include "ui/kit/ui.h"
#include "ui/scene_texture.h"

namespace {

// The window's side of a frame, without a window: textures are handed out as numbers.
class BenchPlatform final : public app::Platform {
public:
    double now = 0.0;
    int textures = 0;
    double input_time() const override { return now; }
    void request_repaint() override {}
    void open_url(const std::string&) override {}
    ImTextureID create_texture(std::span<const std::uint8_t>, int, int) override {
        return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(++textures));
    }
};

// Whole frames of the application with a real ImGui context and font atlas, on the Pomodoro tab.
class HeadlessApp {
public:
    explicit HeadlessApp(const settings::Settings& loaded)
        : fonts_(ui::kit::Fonts::add_to_atlas(atlas_, 1.0f)) {
        unsigned char* pixels = nullptr;
        int w = 0;
        int h = 0;
        atlas_.GetTexDataAsRGBA32(&pixels, &w, &h);
        atlas_.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
        context_ = ImGui::CreateContext(&atlas_);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.FontDefault = fonts_.get(ui::kit::Family::Proportional, ui::kit::kBodySize).font;
        io.DisplaySize = ImVec2(420.0f, 820.0f);
        io.DeltaTime = 1.0f / 60.0f;
        theme::setup_visuals(ImGui::GetStyle());
        app_ = std::make_unique<app::VesperlyApp>(loaded, [](const settings::Settings&) {});
    }
    ~HeadlessApp() {
        app_.reset();
        ImGui::DestroyContext(context_);
    }
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    void frame() {
        platform_.now += 1.0 / 60.0;
        ImGui::NewFrame();
        {
            ui::kit::Ui ui(fonts_, platform_);
            app_->ui(ui);
        }
        ImGui::Render();
    }
    BenchPlatform& platform() { return platform_; }

private:
    ImFontAtlas atlas_;
    ui::kit::Fonts fonts_;
    ImGuiContext* context_ = nullptr;
    BenchPlatform platform_;
    std::unique_ptr<app::VesperlyApp> app_;
};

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
    HeadlessApp app(running_on(scene));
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
    BenchPlatform platform;
    for (auto _ : state) {
        ImGuiStorage storage;
        benchmark::DoNotOptimize(ui::scene::scene_texture(storage, platform, scene, png));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(png.size()));
}
BENCHMARK(BM_SceneFirstFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
