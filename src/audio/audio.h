#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/level.h"
#include "audio/outputs.h"
#include "audio/sound_choice.h"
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

    // What plays for a choice of sound (resolve_sound): a name the program does not know plays
    // `default_sound` and is told once on standard error ("vesperly: <what> <choice>: …"). A
    // file is found out as it opens.
    Sound resolve(std::string_view choice, BuiltInSound default_sound, const char* what = "alarm sound");

    // The ringing alarm's sound: a held voice that repeats `sound` back to back at the level's
    // volume until stop_alert, which silences it at once. Like the music it is dropped while
    // muted, on a stream failure or when the output closes, and alert_control, run every frame,
    // starts it again while the alert is still on.
    // It rises from silence to the level's volume over its first `rise_secs` (20 s for an alarm:
    // woken gently, but woken).
    // A file is read and decoded off the GUI thread, a little ahead of where it plays, and loops;
    // one that cannot be played (gone, unreadable, not audio) rings the built-in sound instead and
    // says so once on standard error, "vesperly: alarm sound <file>: <why>".
    void start_alert(const Sound& sound, Level level, double rise_secs = 20.0);
    // The same with a cycle of mono 48 kHz samples of the caller's.
    void start_alert(std::vector<float> cycle, Level level, double rise_secs = 20.0);
    void stop_alert();
    // Every frame: keeps the alert's voice going, and tells what became of the files started.
    void alert_control(Level level);
    bool alert_on() const;

    // A sound played once at the level's volume, as a finished timer's: a built-in sound once
    // through, a file for at most kOnceSecs (faded out there). A file that cannot be played plays
    // the built-in sound and says so once ("vesperly: timer sound <file>: <why>").
    void play_once(const Sound& sound, Level level);
    static constexpr double kOnceSecs = 30.0;

    // A short hearing of a sound as it was picked in an editor, at the level's volume: once
    // through, a file for at most kPreviewSecs. A new preview replaces the one playing;
    // stop_preview ends it at once (the editor closed).
    void start_preview(const Sound& sound, Level level);
    void stop_preview();
    static constexpr double kPreviewSecs = 5.0;
    // The preview still sounds.
    bool preview_playing() const;
    // Why the previewed file does not play, once its stream has found out; none while it plays
    // or is still being opened.
    std::optional<std::string> preview_problem() const;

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
    // Files still being read for a voice.
    std::size_t streaming_files() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace audio
