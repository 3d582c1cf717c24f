#include "content/AudioSettingsStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "content/DataHandlers.h"
#include "core/DataManager.h"
#include "frame/UserManager.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"

namespace content {

namespace {

// What keeps the settings written back: app-lifetime, as the variables are.
struct AudioSettingsKeeper {
    bool restored = false;
    std::vector<platform::Subscription> saves;
};
constexpr std::string_view kKeeperAsset = "AudioSettingsKeeper";

// A float volume is written as the shortest decimal that reads back as the same float: a drag
// to 35% stores 0.35, not 0.3499999940395355.
double Decimal(float value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double result = value;
    std::from_chars(text, written.ptr, result);
    return result;
}

AudioSettingsData Current(const AudioSettingVariables& vars) {
    AudioSettingsData data;
    data.music = vars.music->value();
    data.sound = vars.sound->value();
    data.vibration = vars.vibration->value();
    // Whatever code put there, what is stored reads back at the next start.
    const float volume = vars.masterVolume->value();
    data.masterVolume = std::isnan(volume) ? 1.0 : Decimal(std::clamp(volume, 0.0f, 1.0f));
    return data;
}

void Save(platform::KeyValueStore& store, const AudioSettingVariables& vars) {
    store.SetString(kAudioSettingsKey, platform::ToJsonText(Current(vars)));
    store.Flush();
}

// Writes the settings for the engine's run. A switch is written (and flushed) at once; the
// volume, which a drag changes once per 1% step, at most every kVolumeWriteSeconds of real time,
// the last step of a drag a moment after it at the latest, and whatever is still unwritten when
// the engine ends (the game quit mid-drag) then. An engine system, so it ends before the store.
class AudioSettingsWriter {
public:
    static constexpr double kVolumeWriteSeconds = 0.25;

    explicit AudioSettingsWriter(platform::Engine& engine) : engine_(engine) {}
    AudioSettingsWriter(const AudioSettingsWriter&) = delete;
    AudioSettingsWriter& operator=(const AudioSettingsWriter&) = delete;
    ~AudioSettingsWriter() {
        if (pending_) Write();
    }

    // A switch: its write takes any volume still waiting along.
    void WriteNow() {
        later_.Cancel();
        Write();
    }
    // The volume: written at once unless it was written less than kVolumeWriteSeconds ago.
    void WriteSoon() {
        const double now = engine_.time().realTime;
        if (!volumeWritten_ || now - lastVolumeWrite_ >= kVolumeWriteSeconds) {
            later_.Cancel();
            WriteVolume();
            return;
        }
        pending_ = true;
        if (!later_.IsPending())
            later_ = engine_.After(
                lastVolumeWrite_ + kVolumeWriteSeconds - now, [this] { WriteVolume(); },
                platform::Clock::Real);
    }

private:
    void Write() {
        Save(engine_.store(), AudioSettingsOf(engine_.assets()));
        pending_ = false;
    }
    void WriteVolume() {
        Write();
        volumeWritten_ = true;
        lastVolumeWrite_ = engine_.time().realTime;
    }

    platform::Engine& engine_;
    platform::DelayedCall later_;
    bool volumeWritten_ = false;
    bool pending_ = false;
    double lastVolumeWrite_ = 0.0;
};

void Apply(const AudioSettingsData& data, const AudioSettingVariables& vars) {
    vars.music->SetValue(data.music);
    vars.sound->SetValue(data.sound);
    vars.vibration->SetValue(data.vibration);
    vars.masterVolume->SetValue(static_cast<float>(data.masterVolume));
}

// The names the record's visitor lists, to tell a stored object that lacks one.
struct MemberNames {
    std::vector<std::string_view> names;
    template <class F>
    void operator()(std::string_view name, F&) {
        names.push_back(name);
    }
};

void Report(platform::Engine& engine, const std::string& line) {
    using DataManagement::DataManager;
    // The reason quotes a damaged entry: its bytes never reach a terminal as they are.
    const std::string printable = DataManager::Printable(line, DataManager::kLineLength);
    std::fprintf(stderr, "isleforge: %s\n", printable.c_str());
    engine.assets().Object<std::vector<std::string>>(kDebugConsoleAsset).push_back(printable);
}

}  // namespace

AudioSettingVariables AudioSettingsOf(platform::Assets& assets) {
    const AudioSettingsData defaults;
    AudioSettingVariables vars;
    vars.music = &assets.Var<bool>(kMusicSwitchVariable, defaults.music);
    vars.sound = &assets.Var<bool>(kSoundSwitchVariable, defaults.sound);
    vars.vibration = &assets.Var<bool>(kVibrationSwitchVariable, defaults.vibration);
    vars.masterVolume = &assets.Var<float>(kMasterVolumeVariable, static_cast<float>(defaults.masterVolume));
    return vars;
}

StoredAudioSettings ReadAudioSettings(const platform::KeyValueStore& store) {
    StoredAudioSettings result;
    const std::optional<platform::StoredValue> stored = store.Get(kAudioSettingsKey);
    if (!stored) {
        result.problem = "missing";
        return result;
    }
    if (stored->kind != platform::StoredKind::String) {
        result.problem = "stored as a number";
        return result;
    }
    platform::Json json;
    std::string error;
    if (!platform::ParseJson(stored->stringValue, json, &error)) {
        result.problem = "not valid JSON: " + error;
        return result;
    }
    if (!json.is_object()) {
        result.problem = "not a JSON object";
        return result;
    }
    AudioSettingsData read;
    MemberNames members;
    read.Fields(members);
    for (const std::string_view name : members.names) {
        if (!json.contains(name)) {
            result.problem = "no member \"" + std::string(name) + "\"";
            return result;
        }
    }
    if (!platform::FromJson(json, read, &error)) {
        result.problem = error;
        return result;
    }
    if (!(read.masterVolume >= 0.0 && read.masterVolume <= 1.0)) {
        result.problem = "masterVolume " + json["masterVolume"].dump() + " is outside 0..1";
        return result;
    }
    result.settings = read;
    return result;
}

void RestoreAudioSettings(platform::Engine& engine) {
    AudioSettingsKeeper& keeper = engine.assets().Object<AudioSettingsKeeper>(kKeeperAsset);
    if (keeper.restored) return;
    keeper.restored = true;
    const AudioSettingVariables vars = AudioSettingsOf(engine.assets());
    platform::KeyValueStore& store = engine.store();

    const StoredAudioSettings stored = ReadAudioSettings(store);
    if (stored.settings) {
        Apply(*stored.settings, vars);
    } else if (store.HasKey(kAudioSettingsKey)) {
        // Kept as it was, where a player (or we) can still read it; the defaults take its place
        // so the next start reads them and says nothing more.
        const std::optional<platform::StoredValue> value = store.Get(kAudioSettingsKey);
        const std::string copy = UserManager::DamagedCopyKey(store, kAudioSettingsKey);
        if (value->kind == platform::StoredKind::Int) {
            store.SetInt(copy, value->intValue);
        } else {
            store.SetString(copy, value->stringValue);
        }
        Apply(AudioSettingsData{}, vars);
        Save(store, vars);
        Report(engine, "the saved settings could not be read (" + std::string(kAudioSettingsKey) + ": " +
                           DataManagement::DataManager::Printable(
                               stored.problem, DataManagement::DataManager::kExcerptLength) +
                           "); kept them as " + copy + " and used the defaults (music, sound and vibration " +
                           "on, full volume)");
    }

    // A switch is stored at once: a game that is closed (or dies) right after keeps it. The
    // volume a few times a second while it is dragged, and its last value for sure.
    AudioSettingsWriter* const writer = &engine.System<AudioSettingsWriter>();
    const auto now = [writer](const bool&) { writer->WriteNow(); };
    keeper.saves.push_back(vars.music->Changed.Subscribe(now));
    keeper.saves.push_back(vars.sound->Changed.Subscribe(now));
    keeper.saves.push_back(vars.vibration->Changed.Subscribe(now));
    keeper.saves.push_back(
        vars.masterVolume->Changed.Subscribe([writer](const float&) { writer->WriteSoon(); }));
}

}  // namespace content
