/*
 * Draws an editor's sound choice and changes it from three inputs: the arrows, the desktop's file
 * chooser and a typed path. All three end in pick(), which stores the choice as a string and
 * starts its preview. That string is empty for the editor's default, a key for another built-in
 * sound, or a file's path. SoundPicker carries the state between frames: the file on offer,
 * whether an answer is awaited, the typed path and the file check. open_sound_row() resets it
 * before sound_row() draws from it frame after frame.
 */
#include "ui/widgets/sound_row.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

namespace ui::widgets {

namespace {

const ImVec2 kLabelSize{78.0f, 46.0f};
const ImVec2 kArrowSize{44.0f, 46.0f};
constexpr float kValueTextSize = kit::kSmallSize;
constexpr float kNoteSize = 13.0f;
constexpr float kArrowTextSize = 22.0f;

// The choices the arrows step through: the built-in sounds, and the file of this editor if any.
std::vector<std::string> options(const record::SoundPicker& picker, audio::BuiltInSound default_sound) {
    std::vector<std::string> out;
    for (audio::BuiltInSound s : audio::kBuiltInSounds) {
        // The default sound is listed as the empty string, not by its key. The order is that of
        // kBuiltInSounds, which place_of() relies on for its index.
        out.emplace_back(s == default_sound ? std::string() : std::string(audio::sound_key(s)));
    }
    // The file comes last, so "‹" from the first built-in sound wraps round to it.
    if (!picker.file.empty()) out.push_back(picker.file);
    return out;
}

// The place of a choice among the options; a name not known stands where the default does.
std::size_t place_of(const std::vector<std::string>& choices, const std::string& sound) {
    const auto it = std::find(choices.begin(), choices.end(), sound);
    if (it != choices.end()) return static_cast<std::size_t>(it - choices.begin());
    // The default sound's own key is not among the options, since its entry there is empty.
    // Parsing it gives its index in kBuiltInSounds, which is the same in the options.
    const audio::SoundChoice parsed = audio::parse_sound(sound);
    if (parsed.kind == audio::SoundChoice::Kind::BuiltIn) {
        return static_cast<std::size_t>(std::find(audio::kBuiltInSounds.begin(), audio::kBuiltInSounds.end(), parsed.built_in) -
                                        audio::kBuiltInSounds.begin());
    }
    const auto empty = std::find(choices.begin(), choices.end(), std::string());
    return static_cast<std::size_t>(empty - choices.begin());
}

// `sound` is set first because the preview resolves the stored choice, with the default sound to
// go by when it is empty.
void pick(std::string& sound, std::string choice, const SoundRowContext& c) {
    sound = std::move(choice);
    c.audio.start_preview(c.audio.resolve(sound, c.default_sound), c.level);
}

void label_cell(kit::Ui& ui, std::string_view label) {
    const ImRect rect = ui.allocate(kLabelSize);
    const kit::Font font = ui.fonts().get(kit::Family::Proportional, kit::kBodySize);
    const ImVec2 text = ui.text_size(label, kit::kBodySize);
    // Both ends of the text are passed, as a string_view need not end in a null.
    ui.painter().AddText(font.font, font.size, ImVec2(rect.Min.x, rect.GetCenter().y - text.y * 0.5f),
                         kit::rgb(kit::palette::kMuted), label.data(), label.data() + label.size());
}

// "Sound  ‹  Marimba  ›": the arrows step through the options, round at either end.
void stepper(kit::Ui& ui, record::SoundPicker& picker, std::string& sound, const SoundRowContext& c) {
    const std::vector<std::string> choices = options(picker, c.default_sound);
    const std::size_t at = place_of(choices, sound);
    auto row = ui.row();
    label_cell(ui, "Sound");
    kit::ButtonStyle arrow;
    arrow.text_size = kArrowTextSize;
    arrow.size = kArrowSize;
    // The size is added before 1 is taken off because the index is unsigned: at 0 of 5 options, (0
    // + 5 − 1) % 5 = 4, the last one.
    if (ui.button("\u2039##previous sound", arrow)) pick(sound, choices[(at + choices.size() - 1) % choices.size()], c);
    // The name, centred between the arrows (cut short with an ellipsis when it is longer).
    const float value_width = std::max(ui.available().x - kArrowSize.x - 3.0f * kit::kItemSpacing, 40.0f);
    // Read after the left arrow, so a step back shows its new name in this same frame.
    const std::string caption = sound_caption(sound, c.default_sound);
    const float text_width = std::min(ui.text_size(caption, kValueTextSize).x, value_width);
    // Half the spare width goes on each side, which keeps the right arrow still as names change:
    // 200 points with a text of 120 gives 40 and 40.
    const float margin = (value_width - text_width) * 0.5f;
    ui.space(margin);
    ui.label_fit(caption, {kValueTextSize, kit::rgb(kit::palette::kText)}, value_width);
    ui.space(margin);
    if (ui.button("\u203A##next sound", arrow)) pick(sound, choices[(at + 1) % choices.size()], c);
}

// The chooser's answer, once it has come.
void take_answer(kit::Ui& ui, record::SoundPicker& picker, std::string& sound, const SoundRowContext& c) {
    if (!picker.choosing) return;
    std::optional<host::ChosenFile> answer = ui.platform().take_chosen_file();
    // No answer yet: `choosing` stays set and the next frame asks again.
    if (!answer) return;
    picker.choosing = false;
    switch (answer->kind) {
        case host::ChosenFile::Kind::Chosen:
            // Kept in the picker too, so that the file stays among the options after the arrows
            // move off it.
            picker.file = answer->path;
            pick(sound, answer->path, c);
            break;
        case host::ChosenFile::Kind::Cancelled: break;
        case host::ChosenFile::Kind::Unavailable:
            // Filled only when the field first appears; a path being typed is not overwritten.
            if (!picker.path_field) picker.typed_path = picker.file;
            picker.path_field = true;
            break;
    }
}

// Where no chooser answers: the path, typed, used with "Use" or Enter.
void path_field(kit::Ui& ui, record::SoundPicker& picker, std::string& sound, const SoundRowContext& c) {
    bool use = false;
    {
        auto row = ui.row();
        kit::TextFieldStyle field;
        field.text_size = kit::kSmallSize;
        field.width = std::max(ui.available().x - 70.0f - kit::kItemSpacing, 80.0f);
        use = ui.text_field("sound_path", picker.typed_path, "Path to a sound file", field);
        kit::ButtonStyle button;
        button.size = ImVec2(70.0f, 0.0f);
        button.text_size = kit::kSmallSize;
        // The button stands left of `||` so that it is drawn even when Enter has already set
        // `use`.
        use = ui.button("Use", button) || use;
    }
    if (!use) return;
    std::string path = picker.typed_path;
    const char* home = std::getenv("HOME");
    // Only the "~" is dropped: with HOME as /home/me, "~/a.ogg" becomes "/home/me/a.ogg". Without
    // HOME the path keeps its "~" and is refused below.
    if (path.starts_with("~/") && home != nullptr) path = std::string(home) + path.substr(1);
    picker.path_refused = !path.starts_with('/');
    // A refused path leaves the sound and the picker's file as they were; the note stays until the
    // next use of a path that begins with "/".
    if (picker.path_refused) return;
    picker.file = path;
    pick(sound, std::move(path), c);
}

// "Choose file…": the desktop's chooser, or the path field where there is none (filled with the
// editor's file, if it has one).
void choose_button(kit::Ui& ui, record::SoundPicker& picker) {
    kit::ButtonStyle style;
    style.text_size = kit::kSmallSize;
    style.size = ImVec2(ui.available().x, 0.0f);
    // One request at a time: the button is off until take_answer() has the reply.
    style.enabled = !picker.choosing;
    if (!ui.button("Choose file\u2026", style)) return;
    if (ui.platform().choose_sound_file("Choose a sound")) {
        picker.choosing = true;
        return;
    }
    if (!picker.path_field) picker.typed_path = picker.file;
    picker.path_field = true;
}

// For a file: what is wrong with it, found out off the frame.
void file_note(kit::Ui& ui, record::SoundPicker& picker, const std::string& sound, const SoundRowContext& c) {
    if (audio::parse_sound(sound).kind != audio::SoundChoice::Kind::File) return;
    // A new check starts only when the choice differs from the path last checked, not in every
    // frame.
    if (!picker.check || picker.check->path() != sound) picker.check.emplace(sound);
    if (!picker.check->done()) {
        ui.redraw_at(ui.time() + 0.1);  // look again soon
        return;
    }
    const std::optional<audio::SoundProblem> problem = picker.check->problem();
    if (!problem) return;
    const char* what = problem->kind == audio::SoundProblem::Kind::Missing      ? "File not found"
                       : problem->kind == audio::SoundProblem::Kind::Unreadable ? "The file cannot be read"
                                                                                : "Not a sound file";
    ui.label_fit(fmt::format("{}: {} rings instead", what, audio::sound_title(c.default_sound)),
                 {kNoteSize, kit::rgb(kit::palette::kWarning)});
}

}  // namespace

void open_sound_row(record::SoundPicker& picker, const std::string& sound) {
    // Drops whatever an earlier editor left: a pending request, a typed path, a refusal or a file
    // check.
    picker = {};
    if (audio::parse_sound(sound).kind == audio::SoundChoice::Kind::File) picker.file = sound;
}

std::string sound_caption(const std::string& sound, audio::BuiltInSound default_sound) {
    const audio::SoundChoice parsed = audio::parse_sound(sound);
    switch (parsed.kind) {
        case audio::SoundChoice::Kind::BuiltIn: return std::string(audio::sound_title(parsed.built_in));
        // Only the last part of the path is shown: "/home/me/tune.ogg" gives "tune.ogg".
        case audio::SoundChoice::Kind::File: return std::filesystem::path(parsed.text).filename().string();
        case audio::SoundChoice::Kind::Default:
        // An empty choice and an unknown name both show the default sound's title.
        case audio::SoundChoice::Kind::Unknown: break;
    }
    return std::string(audio::sound_title(default_sound));
}

void sound_row(kit::Ui& ui, record::SoundPicker& picker, std::string& sound, const SoundRowContext& c) {
    auto id = ui.push_id("sound_row");
    // The answer is taken first, so that the stepper and the file note below already work with the
    // new choice.
    take_answer(ui, picker, sound, c);
    stepper(ui, picker, sound, c);
    file_note(ui, picker, sound, c);
    choose_button(ui, picker);
    if (!picker.path_field) return;
    path_field(ui, picker, sound, c);
    if (picker.path_refused) {
        ui.label_fit("A full path, beginning with / or ~/", {kNoteSize, kit::rgb(kit::palette::kWarning)});
    }
}

}  // namespace ui::widgets
