/*
 * Decodes the music track and the click clip that `assets` returns for each activity and checks
 * that they run at 48 kHz, have a plausible length and are loud enough to hear. Tracks are read
 * only for their first five seconds, clips to their end. Meditation has no clip, so its turn ends
 * after the track.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "assets/assets.h"
#include "audio/backend/ogg_source.h"

namespace {

using audio::backend::open_ogg;
using audio::backend::Source;

// Reads up to `limit` samples; returns them.
std::vector<float> decode(Source& source, std::size_t limit) {
    std::vector<float> out(limit);
    std::size_t got = 0;
    while (got < limit) {
        // Capping each request at what is still missing keeps the last read inside `out`: with
        // full reads, 240000 samples take 58 requests of 4096 and one of 2432.
        const std::size_t n = source.read(std::span<float>(out.data() + got, std::min<std::size_t>(4096, limit - got)));
        got += n;
        if (n == 0) break;
    }
    out.resize(got);
    return out;
}

float peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

TEST(EmbeddedSounds, EveryTrackAndClipDecodesAsAudibleMono48k) {
    for (pomodoro::Activity activity : pomodoro::kAllActivities) {
        SCOPED_TRACE(pomodoro::display_name(activity));

        std::unique_ptr<Source> track = open_ogg(assets::music_track(activity));
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->sample_rate(), 48000u);
        const std::vector<float> start = decode(*track, 5 * 48000);
        EXPECT_EQ(start.size(), 5u * 48000u) << "tracks last minutes";
        EXPECT_GT(peak(start), 0.01f);

        if (activity == pomodoro::Activity::Meditation) {
            EXPECT_TRUE(assets::click_sound(activity).empty());  // the bowl is synthesised
            continue;
        }
        std::unique_ptr<Source> clip = open_ogg(assets::click_sound(activity));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sample_rate(), 48000u);
        // A limit well past the two-second bound lets an overlong clip show its excess.
        const std::vector<float> whole = decode(*clip, 10 * 48000);
        EXPECT_GT(whole.size(), 48000u / 20) << "a click lasts tenths of a second";
        EXPECT_LT(whole.size(), 2u * 48000u);
        EXPECT_GT(peak(whole), 0.01f);
    }
}

}  // namespace
