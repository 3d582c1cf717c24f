/*
 * Writes a run down as frames of input, UI actions and periodic checks of the game's state, and
 * plays such a recording back to find where it first goes another way. On the recording side, the
 * ui_actions functions report presses to the one active Recorder, which writes them with the
 * frame's input in AfterFrame or at once when they fall between frames. On the replaying side,
 * ReplaySession must be opened before it makes services and run options, then attached to the
 * engine, and BeforeFrame and AfterFrame must bracket each tick. IslandParts turns the state into
 * named texts for both sides, so a change to those texts makes older recordings differ. Replay
 * ties the steps together without a window.
 */
#include "app/Replay.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/CommandLine.h"
#include "app/DebugConsole.h"
#include "app/HeadlessRunner.h"
#include "app/SaveWatch.h"
#include "app/StopSignals.h"
#include "audio/SoundParent.h"
#include "characters/OwnerController.h"
#include "content/AssetFiles.h"
#include "content/DataHandlers.h"
#include "content/SettingsScreen.h"
#include "content/Sounds.h"
#include "core/DataManager.h"
#include "core/GameManager.h"
#include "platform/Engine.h"
#include "platform/MemoryKeyValueStore.h"
#include "platform/Services.h"
#include "platform/UiElements.h"

namespace app {

namespace {

// The recorder that presses are reported to, or null when nothing is recorded. It is not owned:
// Recorder::Start sets it and the recorder's destructor clears it.
Recorder* active = nullptr;
// How many BetweenFrames guards are alive. Above zero, a noted action goes to the file at once
// instead of waiting for the frame's record.
int betweenFrames = 0;

// Does nothing without an active recorder, so the ui_actions functions serve plain play and
// recorded play alike.
void Note(recording::UiAction action) {
    if (active == nullptr) return;
    active->Action(std::move(action), betweenFrames > 0);
}

// Checks for a recorder first, so that no path is built for a press that nobody records.
void Note(recording::UiAction::Kind kind, const platform::Component& target, std::string text = {}) {
    if (active == nullptr) return;
    Note({kind, PathOf(target.gameObject()), std::move(text)});
}

// The objects of the scene but the sounds playing under their holder: in the window the sound
// sets come in late and their clips (the lengths of the sounds) are rendered, not silent.
std::size_t ObjectsButSounds(platform::Engine& engine) {
    // Starts from the engine's full count and takes off one for each descendant of the sound
    // holder, walking the tree with a stack of its own. The holder itself stays counted: with two
    // sounds under it, one of which has a child, the result is the full count less 3.
    std::size_t count = engine.objectCount();
    const SoundParent* holder = engine.FindObjectOfType<SoundParent>();
    if (holder == nullptr) return count;
    std::vector<const platform::Transform*> open(holder->transform().children().begin(),
                                                 holder->transform().children().end());
    while (!open.empty()) {
        const platform::Transform* t = open.back();
        open.pop_back();
        --count;
        open.insert(open.end(), t->children().begin(), t->children().end());
    }
    return count;
}

// Seventeen significant digits are enough to tell any two doubles apart, so a check notices even a
// difference in the last bit. The longest such text, with sign, point and exponent, is 24
// characters and fits the buffer.
std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// One JSON object, so that a divergence can be narrowed to a single field, such as the player's
// place. The player is left out, not written as null, while no OwnerController exists.
std::string EngineText(platform::Engine& engine) {
    std::string text = "{\"scene\":\"" + engine.activeScene() +
                       "\",\"frame\":" + std::to_string(engine.time().frameCount) +
                       ",\"time\":" + Number(engine.time().time) +
                       ",\"objects\":" + std::to_string(ObjectsButSounds(engine));
    if (const OwnerController* player = engine.FindObjectOfType<OwnerController>()) {
        const glm::vec3 at = player->transform().position();
        text += ",\"player\":[" + Number(at.x) + "," + Number(at.y) + "," + Number(at.z) + "]";
    }
    return text + "}";
}

// A name in a path, with the path's separator (which names may hold: "UpgradeRow/PlayerBag")
// and the escape itself written as %2F and %25.
std::string Escaped(std::string_view name) {
    // Escaping the percent sign too keeps different names different: "a/b" becomes "a%2Fb", while
    // a name that already reads "a%2Fb" becomes "a%252Fb".
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        if (c == '/')
            out += "%2F";
        else if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

// Turns a part's name from IslandParts into words for the divergence message. The 6 is the length
// of the "store:" prefix.
std::string Describe(const std::string& part) {
    if (part == "engine") return "the engine (scene, frame, objects, player's place)";
    if (part.starts_with("store:")) return "stored key \"" + part.substr(6) + "\"";
    return "handler " + part;
}

// How much of a differing value a divergence shows.
constexpr std::size_t kExcerpt = 160;

}  // namespace

// --- UI presses ---------------------------------------------------------------------------------

namespace ui_actions {
// A refused press is not recorded, because the replay takes a recorded click that the button
// refuses for a divergence. The note comes before the press, while the button is still at the path
// it was pressed at: what the press sets off may move or remove it.
bool Click(platform::Button& button) {
    if (!button.IsClickable()) return false;
    Note(recording::UiAction::Kind::Click, button);
    return button.Click();
}
// Noted before the text goes in, as with Click, so that anything the typing sets off and notes
// comes after it in the recording.
void Type(platform::TextInput& input, const std::string& text) {
    Note(recording::UiAction::Kind::Type, input, text);
    input.TypeText(text);
}
void Backspace(platform::TextInput& input) {
    Note(recording::UiAction::Kind::Backspace, input);
    input.Backspace();
}
void EndEdit(platform::TextInput& input) {
    Note(recording::UiAction::Kind::EndEdit, input);
    input.EndEdit();
}
bool Flip(platform::Toggle& toggle) {
    if (!toggle.IsClickable()) return false;
    Note(recording::UiAction::Kind::Toggle, toggle);
    return toggle.Click();
}
// NaN is turned away here because std::clamp would let it through, every comparison with it being
// false. A drag to 1.3 is both recorded and carried out as 1.0, so the replay hands the slider the
// same number.
bool Slide(platform::Slider& slider, float fraction) {
    if (!slider.IsDraggable() || std::isnan(fraction)) return false;
    recording::UiAction action{recording::UiAction::Kind::Slide, PathOf(slider.gameObject()), {}};
    // The drag clamps to the bar; so does the recording.
    action.fraction = std::clamp(fraction, 0.0f, 1.0f);
    Note(action);
    return slider.DragTo(action.fraction);
}
// The guard makes the opening count as between frames wherever it is called from, so the replay
// opens the screen before the next frame is fed and not inside its input phase. CloseSettings has
// no guard of its own and goes by the caller's.
void OpenSettings(platform::Engine& engine) {
    const BetweenFrames between;
    Note({recording::UiAction::Kind::OpenSettings, {}, {}});
    content::OpenSettings(engine);
}
void CloseSettings(content::SettingsScreen& screen) {
    Note({recording::UiAction::Kind::CloseSettings, {}, {}});
    screen.Hide();
}
// A count rather than a flag, so guards may nest: the inner one's end does not end the outer one's
// scope.
BetweenFrames::BetweenFrames() {
    ++betweenFrames;
}
BetweenFrames::~BetweenFrames() {
    --betweenFrames;
}
// Written at once, as between frames, whatever guards are alive. The path field carries the sound
// set's key here, not the path of an object.
void SoundSetWaiting(const std::string& key) {
    if (active != nullptr) active->Action({recording::UiAction::Kind::SoundSetWaiting, key, {}}, true);
}
// Queued with the coming frame's actions, unlike the waiting note, so the replay marks the set
// ready within that frame's input phase.
void SoundSetIn(const std::string& key) {
    if (active != nullptr) active->Action({recording::UiAction::Kind::SoundSetIn, key, {}}, false);
}
}  // namespace ui_actions

// Climbs from the object to its root, then writes the chain from the root down as index:name
// steps, for example "0:Canvas/2:UpgradeRow%2FPlayerBag". The index tells siblings of the same
// name apart, and the name lets FindByPath notice that something else now stands at that index.
std::string PathOf(const platform::GameObject& object) {
    std::vector<const platform::Transform*> chain;
    for (const platform::Transform* t = &object.transform(); t != nullptr; t = t->parent())
        chain.push_back(t);
    std::string path;
    const auto& roots = object.engine().roots();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const platform::Transform* t = *it;
        std::size_t index = 0;
        if (t->parent() != nullptr) {
            index = static_cast<std::size_t>(t->GetSiblingIndex());
        } else {
            // A root has no parent to ask for its index, so its place is searched for among the
            // engine's roots. One that is not listed gets the number of roots as its index, which
            // FindByPath refuses as out of range.
            index = static_cast<std::size_t>(std::find(roots.begin(), roots.end(), t) - roots.begin());
        }
        if (!path.empty()) path += '/';
        path += std::to_string(index) + ':' + Escaped(t->gameObject().name());
    }
    return path;
}

// The reverse of PathOf. Gives null unless every step's index and name both match, so a tree that
// has changed shape is reported and the press does not land on a neighbour. An empty path gives
// null as well.
platform::GameObject* FindByPath(platform::Engine& engine, std::string_view path) {
    platform::Transform* at = nullptr;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // The first colon ends the index, which is digits only, so a name may hold colons of its
        // own.
        const std::size_t colon = step.find(':');
        if (colon == std::string_view::npos) return nullptr;
        std::size_t index = 0;
        // The number must fill everything before the colon: "2x:Name" and ":Name" are both
        // refused.
        const auto [end, problem] = std::from_chars(step.data(), step.data() + colon, index);
        if (problem != std::errc() || end != step.data() + colon) return nullptr;
        const std::vector<platform::Transform*>& siblings = at == nullptr ? engine.roots() : at->children();
        if (index >= siblings.size()) return nullptr;
        at = siblings[index];
        // The live name is escaped for the comparison, so the recorded step never has to be
        // unescaped.
        if (Escaped(at->gameObject().name()) != step.substr(colon + 1)) return nullptr;
    }
    return at == nullptr ? nullptr : &at->gameObject();
}

// The state as pairs of a part's name and its text: the handlers in the manager's order, then the
// stored keys, then the engine. Compare reports the first part that differs, so this order decides
// which one is blamed.
std::vector<std::pair<std::string, std::string>> IslandParts(platform::Engine& engine) {
    std::vector<std::pair<std::string, std::string>> parts;
    // The handlers' records mirror the island only while it is loaded.
    if (GameManager::Instance != nullptr) {
        if (auto* manager = engine.assets().Find<DataManagement::DataManager>(content::kDataManagerAsset)) {
            for (DataManagement::DataHandler* handler : manager->dataHandlers())
                parts.emplace_back(handler->name(), handler->GetSaveData());
        }
    }
    const platform::KeyValueStore& store = engine.store();
    for (const platform::StoredEntry& entry : store.Entries()) {
        const std::optional<platform::StoredValue> value = store.Get(entry.key);
        if (!value) continue;
        parts.emplace_back("store:" + entry.key, value->kind == platform::StoredKind::Int
                                                     ? std::to_string(value->intValue)
                                                     : value->stringValue);
    }
    // Last: a replay names the record that went another way before the objects that came of it.
    parts.emplace_back("engine", EngineText(engine));
    return parts;
}

// Takes down what a replay needs to start from the same point: seed, device id, scene, options and
// the whole store. The store is copied as it stands at the call, so this belongs before the run
// changes any key.
recording::Header CaptureHeader(const platform::Services& services, const RunOptions& options) {
    recording::Header header;
    header.version = std::string(BuildVersion());
    header.assets = recording::FingerprintOf(content::AssetsDir());
    header.seed = services.random->seed();
    header.scene = options.scene;
    header.deviceId = services.device->UniqueId();
    header.utcStamp = options.utcStamp;
    header.arenaFile = options.arenaFile;
    header.raise = options.raise;
    for (const platform::StoredEntry& entry : services.store->Entries()) {
        if (std::optional<platform::StoredValue> value = services.store->Get(entry.key))
            header.store.emplace_back(entry.key, std::move(*value));
    }
    return header;
}

// --- Recorder -----------------------------------------------------------------------------------

std::unique_ptr<Recorder> Recorder::Start(const std::string& path, const recording::Header& header,
                                          std::string& error) {
    // The recorder becomes active only once its writer exists. On failure `error` comes from the
    // writer and the recorder that was active, if any, stays so.
    auto writer = recording::Writer::Create(path, header, error);
    if (!writer) return nullptr;
    std::unique_ptr<Recorder> recorder(new Recorder());
    recorder->writer_ = std::move(writer);
    active = recorder.get();
    return recorder;
}

Recorder::~Recorder() {
    // Clears the pointer only if it is still this one: a recorder started later has taken it over
    // and must go on receiving actions.
    if (active == this) active = nullptr;
}

Recorder* Recorder::Active() {
    return active;
}

// An action between frames goes into the file ahead of the next frame's record. The others wait in
// actions_ until AfterFrame puts them into the record of the frame they belong to.
void Recorder::Action(recording::UiAction action, bool betweenFrames) {
    if (betweenFrames)
        writer_->BetweenFrames(action);
    else
        actions_.push_back(std::move(action));
}

// Writes changes only, so telling the same state twice leaves one record.
void Recorder::Pause(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    writer_->Pause(paused);
}

// Call once after each tick, when the engine's input and clock still show the frame just run. The
// step kept is the unscaled one, which the replay hands back to Tick.
void Recorder::AfterFrame(platform::Engine& engine) {
    const platform::Input& input = engine.input();
    recording::FrameInput frame;
    frame.step = engine.time().unscaledDeltaTime;
    frame.held = input.pointerHeld();
    frame.down = input.pointerDownThisFrame();
    frame.centre = input.joystickCentre();
    frame.pointer = input.pointerPosition();
    if (!frame.held) {
        // The keys steer only while no finger holds the stick, and what they gave is the latched
        // direction: one key per axis at most.
        const glm::vec2 d = input.direction();
        // A direction of (-1, 0) gives the left bit alone and (0, 0) gives none. While the pointer
        // is held this is skipped, and keys_ repeats what it was before the hold.
        keys_ = static_cast<std::uint8_t>(
            (d.y > 0.0f ? recording::kKeyUp : 0) | (d.y < 0.0f ? recording::kKeyDown : 0) |
            (d.x < 0.0f ? recording::kKeyLeft : 0) | (d.x > 0.0f ? recording::kKeyRight : 0));
    }
    frame.keys = keys_;
    frame.actions = std::move(actions_);
    // A vector that was moved from may hold anything, so it is emptied before the next frame's
    // actions are added.
    actions_.clear();
    writer_->AddFrame(frame);
    ++frames_;
    const double time = engine.time().time;
    // At most one check a frame, at the first frame to reach the next due second. The tolerance
    // lets a sum of steps that falls just short of 5 count as 5. After a long step to 7.2 with
    // second 5 due, one check for second 7 is written and the next is due at 8.
    if (time >= static_cast<double>(nextSecond_) - platform::kTimeEpsilon) {
        const auto second = static_cast<std::uint64_t>(std::floor(time + platform::kTimeEpsilon));
        // Follows the frame's record, because the replay compares after running that frame.
        writer_->AddCheckpoint(second, IslandParts(engine));
        nextSecond_ = second + 1;
    }
}

bool Recorder::Started(std::string& error) {
    if (writer_->Commit()) {
        started_ = true;
        return true;
    }
    error = writer_->error();
    return false;
}

// The end mark is written once, however often this is called; later calls only tell the writer's
// state again. A recording without the mark is replayed as one whose run did not finish.
bool Recorder::Finish(std::string& error) {
    if (!finished_) writer_->End(frames_);
    finished_ = true;
    if (!writer_->ok()) {
        error = writer_->error();
        return false;
    }
    return true;
}

// --- Replay -------------------------------------------------------------------------------------

namespace {

// The order matters: the press lands at the stick's centre, then the pointer moves to its place,
// then it is let go. A frame with `down` set and `held` unset is thus a whole tap. The keys are
// set every frame, so one missing from the record counts as released.
void Feed(platform::Input& input, const recording::FrameInput& frame) {
    if (frame.down) input.PointerDown(frame.centre);
    input.PointerMove(frame.pointer);
    if (!frame.held) input.PointerUp();
    input.SetKeys((frame.keys & recording::kKeyUp) != 0, (frame.keys & recording::kKeyDown) != 0,
                  (frame.keys & recording::kKeyLeft) != 0, (frame.keys & recording::kKeyRight) != 0);
}

// The first field of the replayed text that the recording has otherwise, or that it lacks.
std::pair<std::string, std::string> FirstDifference(std::string_view text,
                                                    const std::map<std::string, std::uint32_t>* recorded) {
    // The recording keeps hashes of the fields, not their values, so a message can show only what
    // the replay has.
    const std::vector<recording::Field> fields = recording::FieldsOf(text);
    for (const recording::Field& field : fields) {
        if (recorded == nullptr)
            return {field.path, DataManagement::DataManager::Printable(field.value, kExcerpt) +
                                    " (the recording has no such part)"};
        const auto it = recorded->find(field.path);
        if (it == recorded->end())
            return {field.path, DataManagement::DataManager::Printable(field.value, kExcerpt) +
                                    " (the recording has no such field)"};
        if (it->second != recording::Hash(field.value))
            return {field.path, DataManagement::DataManager::Printable(field.value, kExcerpt)};
    }
    if (recorded != nullptr) {
        // Reached when every field of the replay matches: what is left to find is a field that
        // only the recording has.
        for (const auto& entry : *recorded) {
            const std::string& path = entry.first;
            const bool present = std::any_of(fields.begin(), fields.end(),
                                             [&](const recording::Field& f) { return f.path == path; });
            if (!present) return {path, "nothing (the field is gone in the replay)"};
        }
    }
    // The fields all agree though the part's hash did not, or the part without a recording has no
    // fields. No field can be named, so the path stays empty and the whole text is shown.
    return {"", DataManagement::DataManager::Printable(text, kExcerpt)};
}

}  // namespace

ReplaySession::ReplaySession() = default;
ReplaySession::~ReplaySession() = default;

// Checks and loads the recording; false means the reason has been written to `err`. The stream is
// kept by address for later messages and must outlive the session.
bool ReplaySession::Open(const std::string& file, std::ostream& err) {
    file_ = file;
    err_ = &err;
    std::string bytes;
    {
        // What is not a plain file (a folder, a pipe, a device) or is far larger than any
        // recording is refused before a byte of it is read.
        std::error_code code;
        // The form with an error code does not throw, so a missing path or a folder that cannot be
        // read ends in a message.
        const std::filesystem::file_status status = std::filesystem::status(file, code);
        if (code || !std::filesystem::exists(status)) {
            err << "isleforge: --replay: cannot read " << file << ": no such file\n";
            return false;
        }
        if (!std::filesystem::is_regular_file(status)) {
            err << "isleforge: --replay: cannot read " << file << ": "
                << (std::filesystem::is_directory(status) ? "it is a folder" : "it is not a regular file")
                << "\n";
            return false;
        }
        const std::uintmax_t size = std::filesystem::file_size(file, code);
        if (code || size > kLargestRecording) {
            err << "isleforge: --replay: " << file << " is "
                << (code ? std::string("of unknown size") : std::to_string(size) + " bytes")
                << ", more than a recording can be (at most " << kLargestRecording << ")\n";
            return false;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            err << "isleforge: --replay: cannot read " << file << "\n";
            return false;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The whole file is checked first: a damaged end is told before a long replay, not after it.
    if (const std::string problem = recording::Check(file, bytes); !problem.empty()) {
        err << "isleforge: --replay: " << problem << "\n";
        return false;
    }
    reader_ = std::make_unique<recording::Reader>(file, std::move(bytes));
    reader_->ReadHeader(header_);
    // Another build is only warned about, and the replay goes on. The note in suspects_ is said
    // again if the run diverges, when it is a likely cause.
    if (header_.version != BuildVersion()) {
        err << "isleforge: --replay: recorded by isleforge " << header_.version << ", replayed by "
            << BuildVersion() << "; the run may go another way\n";
        suspects_.push_back("the build differs from the recording's (isleforge " + header_.version +
                            "): that may be why");
    }
    // Older recordings hold no fingerprint of the designer files, and nothing is said of them.
    if (header_.assets != 0 && header_.assets != recording::FingerprintOf(content::AssetsDir()))
        suspects_.push_back("the designer files differ from the recording's: that may be why");
    return true;
}

// The world as the recording's header has it: the same random seed, device id and stored keys,
// with none of the current player's own.
platform::Services ReplaySession::MakeServices(int& failedFlushes) const {
    platform::Services services = platform::Services::Headless(header_.seed);
    services.device = std::make_unique<platform::Device>(header_.deviceId);
    auto store = std::make_unique<platform::MemoryKeyValueStore>();
    for (const auto& [key, value] : header_.store) {
        if (value.kind == platform::StoredKind::Int)
            store->SetInt(key, value.intValue);
        else
            store->SetString(key, value.stringValue);
    }
    // The keys are filled in and flushed before SaveWatch wraps the store, so this setting up does
    // not pass through the watch.
    store->Flush();
    services.store = std::make_unique<SaveWatch>(std::move(store), failedFlushes);
    return services;
}

// Only what the header holds is set; the other options keep their defaults.
RunOptions ReplaySession::runOptions() const {
    RunOptions options;
    options.scene = header_.scene;
    options.arenaFile = header_.arenaFile;
    options.raise = header_.raise;
    options.utcStamp = header_.utcStamp;
    return options;
}

// The hook keeps pointers to this session and the engine, so the session must live as long as the
// engine ticks.
void ReplaySession::Attach(platform::Engine& engine) {
    engine.AddFrameHook(platform::FramePhase::Input, [this, &engine] { RunActions(engine); });
}

// Runs in the frame's input phase the actions that BeforeFrame put in due_. The first one that
// fails stops the rest, which are dropped, and AfterFrame reports it once the frame is over.
void ReplaySession::RunActions(platform::Engine& engine) {
    for (const recording::UiAction& action : due_) {
        if (!problem_.empty()) break;
        RunAction(engine, action);
    }
    due_.clear();
}

// Carries out one recorded action on the live objects, calling them directly and not through
// ui_actions, so nothing is noted again. Failure is left in problem_ for the caller to report,
// since the message depends on whether a frame is running.
void ReplaySession::RunAction(platform::Engine& engine, const recording::UiAction& action) {
    using Kind = recording::UiAction::Kind;
    switch (action.kind) {
        case Kind::OpenSettings:
            content::OpenSettings(engine);
            return;
        case Kind::CloseSettings:
            if (content::SettingsScreen* screen = content::ShownSettings(engine))
                screen->Hide();
            else
                problem_ = "the recorded closing of the settings finds them not open";
            return;
        case Kind::SoundSetWaiting:
        // Both kinds go through here: the set becomes ready for SoundSetIn and not ready for
        // SoundSetWaiting, so sounds come in at the recorded frame, not when this machine has
        // them.
        case Kind::SoundSetIn: {
            content::SoundClips* clips = nullptr;
            if (content::SoundBank* bank = content::FindSoundBank(engine)) {
                if (const auto it = bank->clips.find(action.path); it != bank->clips.end())
                    clips = it->second.get();
            }
            if (clips == nullptr)
                problem_ = "the recorded sound set \"" + action.path + "\" is not among this build's sounds";
            else
                clips->ready = action.kind == Kind::SoundSetIn;
            return;
        }
        default:
            break;
    }
    // From here on the path names an object. It may be null, which each case below treats like an
    // object without the wanted component.
    platform::GameObject* object = FindByPath(engine, action.path);
    switch (action.kind) {
        case Kind::Click: {
            auto* button = object != nullptr ? object->GetComponent<platform::Button>() : nullptr;
            // A button that is there but refuses the click is a divergence too, because only
            // accepted clicks are recorded.
            if (button == nullptr || !button->Click())
                problem_ = "the recorded tap on " + action.path + " finds no button there to take it";
            return;
        }
        case Kind::Toggle: {
            auto* toggle = object != nullptr ? object->GetComponent<platform::Toggle>() : nullptr;
            if (toggle == nullptr || !toggle->Click())
                problem_ = "the recorded switch " + action.path + " finds no switch there to take it";
            return;
        }
        case Kind::Slide: {
            auto* slider = object != nullptr ? object->GetComponent<platform::Slider>() : nullptr;
            if (slider == nullptr || !slider->DragTo(action.fraction))
                problem_ = "the recorded drag of " + action.path + " finds no slider there to take it";
            return;
        }
        default:
            break;
    }
    auto* input = object != nullptr ? object->GetComponent<platform::TextInput>() : nullptr;
    if (input == nullptr) {
        problem_ = "the recorded typing into " + action.path + " finds no text field there";
        return;
    }
    if (action.kind == Kind::Type) input->TypeText(action.text);
    if (action.kind == Kind::Backspace) input->Backspace();
    if (action.kind == Kind::EndEdit) input->EndEdit();
}

// Reads records until a frame is waiting or the file is over. False means a divergence or a
// damaged record, with result.code set; reaching the end gives true with over_ set. With a frame
// already waiting it does nothing, so AfterFrame and the next BeforeFrame can both call it without
// skipping one.
bool ReplaySession::ReadOn(platform::Engine& engine) {
    // Up to the next frame: the checks of the frame just run, and the pauses before the next.
    while (!over_ && !pending_) {
        switch (reader_->Next()) {
            case recording::Reader::Event::Frame:
                pending_ = true;
                break;
            case recording::Reader::Event::Pause:
                // Passed to the device here, between ticks, where the recorded pause happened.
                engine.device().NotifyPause(reader_->paused());
                break;
            case recording::Reader::Event::ConsoleBattle:
                if (!DebugConsole::StartBattle(static_cast<std::size_t>(reader_->consoleIsland()))) {
                    *err_ << "isleforge: --replay: the run went another way after frame " << result.frames
                          << ": the recorded battle on island " << reader_->consoleIsland() + 1
                          << " from the debug console finds no such island or a battle on\n";
                    result.code = kReplayDivergedExitCode;
                    SaySuspects();
                    result.divergedAt = result.frames;
                    over_ = true;
                    return false;
                }
                break;
            case recording::Reader::Event::BetweenFrames:
                // Run outside any tick, so a failure is reported at once as "after frame" and does
                // not wait for AfterFrame.
                RunAction(engine, reader_->betweenFrames());
                if (!problem_.empty()) {
                    *err_ << "isleforge: --replay: the run went another way after frame " << result.frames
                          << ": " << problem_ << "\n";
                    result.code = kReplayDivergedExitCode;
                    SaySuspects();
                    result.divergedAt = result.frames;
                    over_ = true;
                    return false;
                }
                break;
            case recording::Reader::Event::Check:
                // Counted before the comparison, so result.checks includes the check that fails.
                ++result.checks;
                if (!Compare(engine)) return false;
                lastSecond_ = reader_->checkpoint().second;
                break;
            case recording::Reader::Event::End:
                // Only a real end mark sets ended_. A file that just stops also ends the replay
                // without an error, and Summarise tells the two apart by this flag.
                ended_ = true;
                over_ = true;
                break;
            case recording::Reader::Event::Eof:
                if (!reader_->cut().empty()) {
                    *err_ << "isleforge: --replay: " << file_ << " is cut short inside a record at byte "
                          << reader_->cutOffset() << " (" << reader_->cut()
                          << "); replayed up to the last complete record";
                } else {
                    *err_
                        << "isleforge: --replay: " << file_
                        << " stops without its end mark (the recorded run did not finish); replayed what it "
                           "has";
                }
                if (result.checks > 0)
                    *err_ << ", the check of second " << lastSecond_ << " the last one verified";
                *err_ << "\n";
                over_ = true;
                break;
            case recording::Reader::Event::Error:
                *err_ << "isleforge: --replay: " << reader_->error() << "\n";
                // An unreadable record is an error of the file, so it gets its own code and not
                // the divergence one.
                result.code = 1;
                over_ = true;
                return false;
        }
    }
    return true;
}

// Gives the step to tick with, or nothing when the replay is to stop. The pointer and keys are fed
// now, while the UI actions wait in due_ for the input phase of that tick.
std::optional<double> ReplaySession::BeforeFrame(platform::Engine& engine) {
    if (result.code != 0 || !ReadOn(engine) || !pending_) return std::nullopt;
    pending_ = false;
    const recording::FrameInput& frame = reader_->frame();
    Feed(engine.input(), frame);
    due_ = frame.actions;
    return frame.step;
}

bool ReplaySession::AfterFrame(platform::Engine& engine) {
    // Counted first, so messages number frames from 1. A failed action is then reported before any
    // check is read: the state it left would differ too and hide the cause.
    ++result.frames;
    if (!problem_.empty()) {
        *err_ << "isleforge: --replay: the run went another way at frame " << result.frames << ": "
              << problem_ << "\n";
        result.code = kReplayDivergedExitCode;
        SaySuspects();
        result.divergedAt = result.frames;
        return false;
    }
    return ReadOn(engine) && result.code == 0;
}

// A checkpoint holds only what changed since the one before, so recorded_ is brought up to date
// first and then compared with the live state. Skipping a checkpoint would leave every later
// comparison wrong.
bool ReplaySession::Compare(platform::Engine& engine) {
    for (const recording::PartChange& change : reader_->checkpoint().parts) {
        RecordedPart& part = recorded_[reader_->Name(change.part)];
        part.hash = change.hash;
        // A hash of 0 marks a part that is gone from the recorded state. Its entry stays in the
        // map, and goneKey passes over it.
        if (change.hash == 0) part.fields.clear();
        for (const auto& [field, hash] : change.fields)
            part.fields[reader_->Name(field)] = hash;
        for (const std::uint32_t field : change.removedFields)
            part.fields.erase(reader_->Name(field));
    }
    std::string differs;
    std::pair<std::string, std::string> field;
    const auto parts = IslandParts(engine);
    // Looks for a stored key that the recording still has and the replay does not. The main loop
    // goes through the replay's parts and would never come upon it.
    const auto goneKey = [&] {
        for (const auto& entry : recorded_) {
            const std::string& name = entry.first;
            if (entry.second.hash == 0 || !name.starts_with("store:")) continue;
            const bool present =
                std::any_of(parts.begin(), parts.end(), [&](const auto& p) { return p.first == name; });
            if (!present) {
                differs = name;
                field = {"", "nothing (the key is gone in the replay)"};
                return true;
            }
        }
        return false;
    };
    for (const auto& [name, text] : parts) {
        // A stored key the replay lacks is named before the engine's objects that came of it.
        if (name == "engine" && goneKey()) break;
        const auto it = recorded_.find(name);
        // Hashes of whole parts are compared first; the text is split into fields only for the one
        // part that differs.
        if (it != recorded_.end() && it->second.hash == recording::Hash(text)) continue;
        differs = name;
        field = FirstDifference(text, it != recorded_.end() ? &it->second.fields : nullptr);
        break;
    }
    if (differs.empty()) goneKey();
    if (differs.empty()) return true;
    *err_ << "isleforge: --replay: the run went another way at frame " << result.frames << " (game time "
          << Number(std::round(engine.time().time * 1000.0) / 1000.0) << " s, the check of second "
          << reader_->checkpoint().second << "): " << Describe(differs);
    if (!field.first.empty()) *err_ << ", field " << field.first;
    *err_ << "; the replay has " << field.second << "\n";
    result.code = kReplayDivergedExitCode;
    SaySuspects();
    result.divergedAt = result.frames;
    result.part = differs;
    result.field = field.first;
    return false;
}

// Follows the divergence message with the differences found in Open, which may explain it.
void ReplaySession::SaySuspects() {
    for (const std::string& suspect : suspects_)
        *err_ << "isleforge: --replay: " << suspect << "\n";
}

// Stays quiet when a failure has already been told. Stopping early is not a success, even when
// every check so far agreed, because the rest of the file was not compared.
void ReplaySession::Summarise(std::ostream& out) {
    if (result.code == 0 && !over_) {
        // Closed, quit or stopped before the file's end: what was not replayed was not checked.
        *err_ << "isleforge: --replay: stopped at frame " << result.frames << ", before the end of " << file_
              << " (" << result.checks << " checks as recorded up to there)\n";
        // A signal's own exit code tells that it stopped the replay.
        if (StopSignals::Received() == 0) result.code = kReplayStoppedExitCode;
        return;
    }
    if (result.code != 0) return;
    out << "replay: " << result.frames << " frames, all " << result.checks << " checks as recorded"
        << (ended_ ? "" : " (up to where the file stops)") << "\n";
}

// Opens the recording, builds an engine from its header and ticks it with the recorded steps until
// the file ends, the run diverges or a stop signal comes. `prepared` may be empty; otherwise it is
// called once, after the scene is set up and before the first frame.
ReplayResult Replay(const std::string& file, std::ostream& out, std::ostream& err,
                    const std::function<void(platform::Engine&)>& prepared) {
    ReplaySession session;
    if (!session.Open(file, err)) {
        session.result.code = 1;
        return session.result;
    }
    // Declared before the engine, as the session is, so both outlive the engine that works with
    // them.
    int failedFlushes = 0;
    {
        platform::Engine engine(session.MakeServices(failedFlushes));
        session.Attach(engine);
        if (const int code = PrepareRun(engine, session.runOptions(), err); code != 0) {
            session.result.code = code;
            return session.result;
        }
        if (prepared) prepared(engine);

        const auto wallStart = std::chrono::steady_clock::now();
        const double start = engine.time().time;
        // Signals are looked at between frames only, so a frame that has begun is finished and
        // checked.
        while (StopSignals::Received() == 0) {
            const std::optional<double> step = session.BeforeFrame(engine);
            if (!step) break;
            engine.Tick(*step);
            if (!session.AfterFrame(engine)) break;
        }
        HeadlessResult run;
        run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // The clock need not stand at zero after the preparation, so the simulated time is the
        // difference from where it stood.
        run.simulatedSeconds = engine.time().time - start;
        run.frames = session.result.frames;
        session.result.simulatedSeconds = run.simulatedSeconds;
        session.result.wallSeconds = run.wallSeconds;
        // Printed for a diverged or stopped run as well; Summarise then adds the verdict and may
        // still change the exit code.
        out << DescribeRun(run) << "\n";
        session.Summarise(out);
    }
    return session.result;
}

}  // namespace app
