/*
 * Builds the settings overlay on demand and keeps its three toggles and volume slider in step with
 * the shared audio setting variables. A message on the open-settings channel, or a direct call to
 * OpenSettings, finds an existing screen or builds a hidden one, then shows it. From then on
 * changes run both ways: a control writes its variable, and a variable's change signal updates the
 * control. Closing only deactivates the root object, so the controls and their bindings stay in
 * place for the next opening.
 */
#include "content/SettingsScreen.h"

#include <cmath>
#include <string>

#include "content/AudioSettingsStore.h"
#include "content/TemplateParts.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::TextAlign;

// Laid out for a landscape window, like the lobby: 1920 x 1080 units fill 1280 x 720 pixels.
constexpr glm::vec2 kScreenSize{1920.0f, 1080.0f};
constexpr glm::vec2 kPanelSize{980.0f, 820.0f};
// Over every other screen (the lobby's panels and matchmaking included): it opens over them.
constexpr int kSortOrder = 90;
// Centre of the first row, measured down from the panel's top edge. Index 3 lands at 220 + 3 * 140
// = 640; with a height of 120 it ends at 700, above the hint, which starts at 730 in the 820 high
// panel. A fifth row would run into the hint.
constexpr float kFirstRow = 220.0f;
constexpr float kRowStep = 140.0f;
constexpr glm::vec2 kToggleSize{200.0f, 96.0f};
constexpr glm::vec2 kSliderSize{340.0f, 72.0f};

constexpr glm::vec4 kPanelColour{0.06f, 0.12f, 0.2f, 0.97f};
constexpr glm::vec4 kRowColour{0.1f, 0.18f, 0.28f, 1.0f};
constexpr glm::vec4 kGold{1.0f, 0.82f, 0.3f, 1.0f};
constexpr glm::vec4 kPale{0.82f, 0.89f, 0.96f, 1.0f};
constexpr glm::vec4 kVolumeFill{0.3f, 0.62f, 0.95f, 1.0f};

// Rounds to the nearest whole percent, so 0.256 gives "26%". NaN is shown as 0% because lround has
// no defined result for it. Nothing is clamped here: 1.2 would read "120%".
std::string Percent(float volume) {
    return std::to_string(static_cast<int>(std::lround(std::isnan(volume) ? 0.0f : volume * 100.0f))) + "%";
}

// One row of the panel: a band with its name on the left; the control goes on the right.
GameObject& Row(Engine& engine, GameObject& panel, const char* name, int index, const char* words) {
    GameObject& row = UiElement(engine, panel, name, {0.5f, 0.0f}, {0.5f, 0.5f},
                                {0.0f, kFirstRow + kRowStep * static_cast<float>(index)},
                                {kPanelSize.x - 100.0f, kRowStep - 20.0f});
    row.AddComponent<platform::Image>().color = kRowColour;
    GameObject& label =
        UiElement(engine, row, "Label", {0.0f, 0.5f}, {0.0f, 0.5f}, {40.0f, 0.0f}, {320.0f, 90.0f});
    Label(label, words, 56.0f, TextAlign::Left, glm::vec4(1.0f));
    return row;
}

// Ties a toggle and a variable together in both directions. The toggle takes the variable's value
// before anything is subscribed, so this first set cannot write back. The handlers hold
// references, so the toggle and the variable must outlive the subscriptions stored in the screen's
// bindings.
void BindToggle(SettingsScreen& screen, platform::Toggle& toggle, platform::Variable<bool>& variable) {
    toggle.SetIsOn(variable.value());
    screen.bindings.push_back(
        toggle.onValueChanged.Subscribe([&variable](const bool& on) { variable.SetValue(on); }));
    screen.bindings.push_back(variable.Changed.Subscribe([&toggle](const bool& on) { toggle.SetIsOn(on); }));
}

platform::Toggle& AddToggle(Engine& engine, GameObject& row, std::string_view name) {
    GameObject& object =
        UiElement(engine, row, std::string(name), {1.0f, 0.5f}, {1.0f, 0.5f}, {-40.0f, 0.0f}, kToggleSize);
    return object.AddComponent<platform::Toggle>();
}

// Returns the screen hidden; the caller decides when to show it.
SettingsScreen& Build(Engine& engine) {
    const AudioSettingVariables vars = AudioSettingsOf(engine.assets());
    // Awakened together once wired, also when built in the middle of a running scene.
    engine.BeginBuild();
    GameObject& root = engine.CreateObject(std::string(kSettingsScreen));
    auto& canvas = root.AddComponent<platform::Canvas>();
    canvas.referenceSize = kScreenSize;
    canvas.sortOrder = kSortOrder;
    // Covers the window: what is behind takes no touches while the settings are open.
    GameObject& dim = engine.CreateObject("Dim", &root.transform());
    dim.AddComponent<platform::Image>().color = {0.0f, 0.0f, 0.04f, 0.6f};

    GameObject& panel =
        UiElement(engine, root, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, kPanelSize);
    panel.AddComponent<platform::Image>().color = kPanelColour;
    GameObject& heading =
        UiElement(engine, panel, "Heading", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 36.0f}, {700.0f, 90.0f});
    Label(heading, "SETTINGS", 72.0f, TextAlign::Center, kGold);
    auto& closeButton = CloseButton(engine, panel, std::string(kSettingsCloseButton));

    auto& screen = root.AddComponent<SettingsScreen>();
    screen.music = &AddToggle(engine, Row(engine, panel, "MusicRow", 0, "Music"), kMusicToggle);
    screen.sound = &AddToggle(engine, Row(engine, panel, "SoundRow", 1, "Sound"), kSoundToggle);
    screen.vibration =
        &AddToggle(engine, Row(engine, panel, "VibrationRow", 2, "Vibration"), kVibrationToggle);

    GameObject& volumeRow = Row(engine, panel, "VolumeRow", 3, "Volume");
    // The slider's right edge is 170 units in from the row's right edge, which leaves 10 units to
    // the percent text, 130 wide and ending at 30.
    GameObject& sliderObject = UiElement(engine, volumeRow, std::string(kVolumeSlider), {1.0f, 0.5f},
                                         {1.0f, 0.5f}, {-170.0f, 0.0f}, kSliderSize);
    auto& slider = sliderObject.AddComponent<platform::Slider>();
    slider.interactable = true;
    slider.step = 0.01f;
    slider.fillColor = kVolumeFill;
    slider.backgroundColor = {0.0f, 0.0f, 0.0f, 0.5f};
    // The range is set before the stored volume is put into the slider further down.
    slider.SetRange(0.0f, 1.0f);
    GameObject& percent = UiElement(engine, volumeRow, std::string(kVolumeText), {1.0f, 0.5f}, {1.0f, 0.5f},
                                    {-30.0f, 0.0f}, {130.0f, 80.0f});
    screen.volume = &slider;
    screen.volumeText = &Label(percent, "", 50.0f, TextAlign::Right, kGold);

    GameObject& hint =
        UiElement(engine, panel, "Hint", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -30.0f}, {880.0f, 60.0f});
    Label(hint, "Kept at once for the next time you play.  X or Escape closes.", 34.0f, TextAlign::Center,
          kPale);

    BindToggle(screen, *screen.music, *vars.music);
    BindToggle(screen, *screen.sound, *vars.sound);
    BindToggle(screen, *screen.vibration, *vars.vibration);
    platform::Variable<float>& volume = *vars.masterVolume;
    platform::Text& volumeText = *screen.volumeText;
    slider.SetValue(volume.value());
    // Filled in by hand, since the change handler below only runs on later changes.
    volumeText.text = Percent(volume.value());
    screen.bindings.push_back(
        slider.onValueChanged.Subscribe([&volume](const float& v) { volume.SetValue(v); }));
    // Dragging reaches the text through the variable: the slider sets it, and its change signal
    // updates the text. A volume changed elsewhere takes the same path.
    screen.bindings.push_back(volume.Changed.Subscribe([&slider, &volumeText](const float& v) {
        slider.SetValue(v);
        volumeText.text = Percent(v);
    }));
    screen.closeButton = &closeButton;
    closeButton.onClick.Add([&screen] { screen.Hide(); });

    engine.EndBuild();
    // Hidden only after EndBuild, so the root is still active while the build is completed.
    root.SetActive(false);
    return screen;
}

}  // namespace

void SettingsScreen::Show() {
    gameObject().SetActive(true);
}

void SettingsScreen::Hide() {
    gameObject().SetActive(false);
}

// A screen already being destroyed counts as closed, even if its object is still active.
bool SettingsScreen::IsShown() const {
    return gameObject().activeSelf() && !gameObject().destroying();
}

// Skips a screen that is being destroyed and builds a new one instead. Reuse after closing depends
// on the search also returning inactive objects, as a closed screen is inactive.
SettingsScreen& EnsureSettingsScreen(Engine& engine) {
    for (SettingsScreen* screen : engine.FindObjectsOfType<SettingsScreen>()) {
        if (!screen->gameObject().destroying()) return *screen;
    }
    return Build(engine);
}

SettingsScreen& OpenSettings(Engine& engine) {
    SettingsScreen& screen = EnsureSettingsScreen(engine);
    screen.Show();
    return screen;
}

// Null when no screen is open; unlike EnsureSettingsScreen, it never builds one.
SettingsScreen* ShownSettings(Engine& engine) {
    for (SettingsScreen* screen : engine.FindObjectsOfType<SettingsScreen>()) {
        if (screen->IsShown()) return screen;
    }
    return nullptr;
}

// The subscription is stored in the engine's assets, so it outlasts this call. The screen itself
// is not built until the channel is first raised.
void RegisterSettingsScreen(Engine& engine) {
    platform::Engine* const owner = &engine;
    engine.assets().Object<platform::Subscription>("SettingsScreenOpener") =
        engine.assets().Chan<>(kOpenSettingsChannel).Subscribe([owner] { OpenSettings(*owner); });
}

}  // namespace content
