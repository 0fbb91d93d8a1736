#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/level.h"
#include "audio/outputs.h"
#include "audio/sound_library.h"
#include "pomodoro/records.h"

namespace audio {

// The program's single holder of sound output: the open output, the background-music voice and
// the alarm's voice. Lives in the application record; everything here runs on the GUI thread.
class Audio {
public:
    // Plays on `outputs`; nothing is opened before the first sound.
    explicit Audio(std::unique_ptr<Outputs> outputs, SoundLibrary library = {});
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Plays a block of mono 48 kHz samples once, at the level's volume; silent while muted or
    // without an output.
    void play_pcm(std::vector<float> samples, Level level);

    // The click sound of the scene for an activity (the synthesised bowl for Meditation).
    void play_click(pomodoro::Activity activity, Level level);

    // Frame-cycle upkeep. device_check runs the once-a-second device watch and, when it keeps the
    // output, tops up the music queue; music_control keeps the activity's track playing while the
    // cycle runs and sound is on.
    void device_check(double now);
    void music_control(bool running, pomodoro::Activity activity, Level level);
    // When the upkeep next has work, in the time device_check is given: the next device watch
    // while the output plays, or the next try to open one while the alarm's sound waits for it.
    // None while nothing plays or waits: the output then rests.
    std::optional<double> next_upkeep() const;

    // The ringing alarm's sound: a held voice that repeats `cycle` (mono 48 kHz samples) back to
    // back at the level's volume until stop_alert, which silences it at once. Like the music it
    // is dropped while muted, on a stream failure or when the output closes, and alert_control,
    // run every frame, starts it again while the alert is still on.
    // It rises from silence to the level's volume over its first `rise_secs` (20 s for an alarm:
    // woken gently, but woken).
    void start_alert(std::vector<float> cycle, Level level, double rise_secs = 20.0);
    void stop_alert();
    void alert_control(Level level);
    bool alert_on() const;

    bool has_output() const;
    // Closes the output, and with it the device and its thread, when nothing plays on it (no
    // music, no alarm, no sound still sounding); the next sound opens it again. True when it was
    // closed now or is closed already. For a program with no window that sleeps between changes.
    bool close_when_silent();

    // For tests and diagnostics.
    std::optional<std::string> output_key() const;
    // The activity whose track the music voice plays, if any.
    std::optional<pomodoro::Activity> music_activity() const;
    // Copies of the track still queued on the music voice (0 without music).
    std::size_t music_queue_len() const;
    // The alert's voice exists (it is on, sound is on and an output is open).
    bool alert_playing() const;
    // Voices the open output is still mixing (0 without output).
    std::size_t playing_voices() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace audio
