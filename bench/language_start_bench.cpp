// What of a start depends on the language, headless: the catalogue taken, the font atlas baked
// with its characters, and the first frames of the Pomodoro tab with the glyphs the fallback fonts
// add between them (Han and kana through fontconfig and FreeType). In English, German, Russian and
// Japanese; the rest of a start (the window, OpenGL) is the same in every language.
#include <benchmark/benchmark.h>
#include <locale.h>

#include <cstdlib>

#include "harness.h"
#include "i18n/messages.h"

namespace {

const char* const kLanguages[] = {"en", "de", "ru", "ja"};

void use_language(const char* code) {
    ::setenv("LANGUAGE", code, 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    i18n::setup_messages({VESPERLY_CATALOGUES});
}

void BM_StartInLanguage(benchmark::State& state) {
    use_language(kLanguages[state.range(0)]);
    std::size_t atlas_bytes = 0;
    for (auto _ : state) {
        testing_support::HarnessFonts fonts;
        testing_support::Harness h({}, ImVec2(420.0f, 820.0f), &fonts);
        for (int i = 0; i < 3; ++i) h.frame();
        atlas_bytes = static_cast<std::size_t>(fonts.atlas.TexWidth) * static_cast<std::size_t>(fonts.atlas.TexHeight) * 4;
    }
    state.SetLabel(kLanguages[state.range(0)]);
    state.counters["atlas_MB"] = static_cast<double>(atlas_bytes) / (1024.0 * 1024.0);
    ::setlocale(LC_MESSAGES, "C");
}
BENCHMARK(BM_StartInLanguage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
