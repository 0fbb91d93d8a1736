/*
 * Builds the program's state from loaded settings, compares its saved part with another settings
 * value, and hands documents to the saver. The base object gets the repaired value while
 * last_saved keeps the untouched one, so a timer paused or a volume clamped at start counts as a
 * difference from it.
 */
#include "record/record.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "audio/audio.h"
#include "history/history.h"
#include "settings/members.h"

namespace record {

namespace {

settings::Settings repaired(settings::Settings s) {
    for (model::Timer& t : s.timers) {
        if (t.state == model::TimerState::Running) t.state = model::TimerState::Paused;
    }
    // NaN fails the comparison and becomes 0, as a negative volume does; 1.5 becomes 1 and 0.4
    // stays.
    const auto clamped = [](float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; };
    s.audio_volume = clamped(s.audio_volume);
    s.alarm_volume = clamped(s.alarm_volume);
    return s;
}

}  // namespace

VesperlyApp::VesperlyApp(const settings::Settings& loaded, Saver saver, std::unique_ptr<audio::Outputs> outputs)
    : settings::Settings(repaired(loaded)),
      services{std::make_unique<audio::Audio>(std::move(outputs)), nullptr},
      autosave{.last_saved = loaded},
      saver_(std::move(saver)) {}

// Defined here because the unique_ptr members need the complete audio and history types, which the
// header only forward-declares.
VesperlyApp::~VesperlyApp() = default;

// Member by member, as the document's member table lists them, so that a new saved setting is
// compared without another line here.
bool VesperlyApp::differs_from(const settings::Settings& saved, bool with_timers) const {
    const settings::Settings& mine = *this;
    bool differs = false;
    settings::members::for_each_field(settings::members::of(std::type_identity<settings::Settings>{}),
                                      [&](std::string_view, auto field) {
                                          // The types are compared at compile time first, since
                                          // pointers to members of unrelated types cannot be
                                          // compared; the inner test then singles out timers
                                          // itself.
                                          if constexpr (std::is_same_v<decltype(field),
                                                                       decltype(&settings::Settings::timers)>) {
                                              if (field == &settings::Settings::timers && !with_timers) return;
                                          }
                                          differs = differs || !(mine.*field == saved.*field);
                                      });
    return differs;
}

void VesperlyApp::save(const settings::Settings& s) const {
    if (saver_) saver_(s);
}

}  // namespace record
