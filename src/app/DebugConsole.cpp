/*
 * Draws one ImGui window per call and keeps no state of its own: every section reads the engine,
 * the frame statistics or the battle manager afresh. The analytics and haptics sections find out
 * by a cast whether the engine's service keeps a record, and show a single dimmed line if it
 * doesn't. The battle section and StartBattle both go through BattleManager::Instance and make the
 * same checks, since StartBattle can also be called without the window. The window acts on the
 * game in two ways only: its battle buttons, and the reload flag, which the caller has to carry
 * out.
 */
#include "app/DebugConsole.h"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DesktopHaptics.h"
#include "app/FrameStats.h"
#include "app/Replay.h"
#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "content/DataHandlers.h"
#include "core/ChapterDataHandler.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/Haptics.h"

namespace app {

namespace {

constexpr int kListed = 200;  // the newest entries; a long session must not slow the console

void Events(platform::Engine& engine) {
    // Casting the address gives null for another kind of analytics, where casting the reference
    // would throw.
    const auto* recorder = dynamic_cast<const platform::AnalyticsRecorder*>(&engine.analytics());
    if (recorder == nullptr) {
        ImGui::TextDisabled("this run's analytics keep no record");
        return;
    }
    const auto& events = recorder->events();
    ImGui::Text("%zu events", events.size());
    const int shown = std::min<int>(kListed, static_cast<int>(events.size()));
    for (int i = 0; i < shown; ++i) {
        // Counts back from the end: with 250 events, i runs from 0 to 199 and reads entries 249
        // down to 50.
        const platform::AnalyticsEvent& event = events[events.size() - 1 - static_cast<std::size_t>(i)];
        const std::string kind(platform::AnalyticsEventKindName(event.kind));
        // Tests that a value is present, not what it is, so a value of zero still prints "= 0".
        if (event.value) {
            ImGui::Text("%s  %s = %g", kind.c_str(), event.name.c_str(), static_cast<double>(*event.value));
        } else {
            ImGui::Text("%s  %s", kind.c_str(), event.name.c_str());
        }
    }
}

void Pulses(platform::Engine& engine) {
    const auto* recorder = dynamic_cast<const platform::HapticsRecorder*>(&engine.haptics());
    if (recorder == nullptr) {
        ImGui::TextDisabled("this run's haptics keep no record");
        return;
    }
    const auto& played = recorder->played();
    // Only the desktop's recorder knows of controllers; with any other recorder the count is left
    // out.
    if (const auto* desktop = dynamic_cast<const DesktopHaptics*>(recorder)) {
        ImGui::Text("%zu pulses; game controllers that feel them: %zu", played.size(),
                    desktop->controllerCount());
    } else {
        ImGui::Text("%zu pulses", played.size());
    }
    const int shown = std::min<int>(kListed, static_cast<int>(played.size()));
    for (int i = 0; i < shown; ++i) {
        const std::string name(
            platform::HapticPatternName(played[played.size() - 1 - static_cast<std::size_t>(i)]));
        ImGui::TextUnformatted(name.c_str());
    }
}

// What the game itself had to say (a damaged or failed save), oldest first.
void Messages(platform::Engine& engine) {
    const auto* lines = engine.assets().Find<std::vector<std::string>>(content::kDebugConsoleAsset);
    if (lines == nullptr || lines->empty()) {
        ImGui::TextDisabled("nothing to report");
        return;
    }
    // The line goes in as an argument, not as the format, so a percent sign in a message is
    // harmless.
    for (const std::string& line : *lines)
        ImGui::TextWrapped("%s", line.c_str());
}

// A battle on any island of the current chapter, beaten or not, without the battle trigger: for
// trying out the chapters' islands.
void Battles(bool actions) {
    BattleManager* battle = BattleManager::Instance;
    if (battle == nullptr || battle->battleMapController == nullptr ||
        battle->chapterDataHandler == nullptr) {
        ImGui::TextDisabled("no battles in this scene");
        return;
    }
    const int chapter = battle->chapterDataHandler->chapterStatus.chapterNumber;
    const auto& chapters = battle->battleMapController->chapterInfos;
    // Chapters count from 1 but the list from 0: chapter 1 reads entry 0. This check keeps the
    // index below in range.
    if (chapter < 1 || chapter > static_cast<int>(chapters.size())) {
        ImGui::TextDisabled("chapter %d has no islands", chapter);
        return;
    }
    if (battle->isTargetSelected || battle->BattleRunning()) {
        ImGui::Text("chapter %d: a battle is on", chapter);
        return;
    }
    // A replay's battles are the recording's: the console shows the chapter and starts none.
    if (!actions) {
        ImGui::Text("chapter %d (a replay: battles come from the recording)", chapter);
        return;
    }
    ImGui::Text("chapter %d:", chapter);
    const auto& islands = chapters[static_cast<std::size_t>(chapter - 1)].islands;
    for (std::size_t i = 0; i < islands.size(); ++i) {
        ImGui::SameLine();
        // ImGui hides what follows "##" but keeps it in the button's id. The label counts from 1,
        // StartBattle from 0: "island 1" starts island 0.
        const std::string label = "island " + std::to_string(i + 1) + "##battle";
        if (ImGui::SmallButton(label.c_str())) DebugConsole::StartBattle(i);
    }
}

}  // namespace

// Checks everything before it touches the game, so a false return has changed and recorded
// nothing.
bool DebugConsole::StartBattle(std::size_t island) {
    BattleManager* battle = BattleManager::Instance;
    if (battle == nullptr || battle->battleMapController == nullptr ||
        battle->chapterDataHandler == nullptr || battle->isTargetSelected || battle->BattleRunning())
        return false;
    const int chapter = battle->chapterDataHandler->chapterStatus.chapterNumber;
    const auto& chapters = battle->battleMapController->chapterInfos;
    if (chapter < 1 || chapter > static_cast<int>(chapters.size())) return false;
    const auto& islands = chapters[static_cast<std::size_t>(chapter - 1)].islands;
    if (island >= islands.size()) return false;
    // Comes after the last check, so a refused request never reaches the recording, and before the
    // battle starts, so the request precedes whatever the start brings about.
    if (Recorder* recorder = Recorder::Active()) recorder->ConsoleBattle(island);
    battle->OnBattleStarted(islands[island]);
    return true;
}

// Needs an ImGui frame in progress. `reload` is only ever set to true here; clearing it is up to
// the caller.
bool DebugConsole::Draw(platform::Engine& engine, const FrameStats& stats, bool* reload, bool actions) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot (1, 0) places the window's top right corner: at a display width of 1280 it sits at
    // x = 1268. Position and size apply only when the window appears, so the player can move it
    // afterwards.
    ImGui::SetNextWindowPos(ImVec2(display.x - 12.0f, 12.0f), ImGuiCond_Appearing, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(420.0f, std::min(560.0f, display.y - 24.0f)), ImGuiCond_Appearing);
    ImGui::SetNextWindowBgAlpha(0.85f);
    bool open = true;
    if (ImGui::Begin("Debug console", &open)) {
        if (actions && reload != nullptr && ImGui::Button("Reload the designer files (F5)")) *reload = true;
        const FrameStats::Summary summary = stats.Summarize();
        const auto& recent = stats.recent();
        // Before the first frame is measured the list is empty, and back() on it would be
        // undefined.
        ImGui::Text("frame %.2f ms", recent.empty() ? 0.0 : static_cast<double>(recent.back()));
        ImGui::Text("median %.2f   95th percentile %.2f   worst %.2f", summary.median, summary.p95,
                    summary.worst);
        if (!recent.empty()) {
            // Scaled to two frames at 60 per second: a spike over the budget stands out.
            ImGui::PlotHistogram("##frames", recent.data(), static_cast<int>(recent.size()), 0, nullptr, 0.0f,
                                 33.4f, ImVec2(ImGui::GetContentRegionAvail().x, 60.0f));
        }
        ImGui::Text("game time %.1f s, %llu frames", engine.time().time,
                    static_cast<unsigned long long>(engine.time().frameCount));
        if (ImGui::CollapsingHeader("Battle", ImGuiTreeNodeFlags_DefaultOpen)) Battles(actions);
        if (ImGui::CollapsingHeader("Messages", ImGuiTreeNodeFlags_DefaultOpen)) Messages(engine);
        if (ImGui::CollapsingHeader("Analytics", ImGuiTreeNodeFlags_DefaultOpen)) Events(engine);
        if (ImGui::CollapsingHeader("Haptics", ImGuiTreeNodeFlags_DefaultOpen)) Pulses(engine);
    }
    // Needed even when Begin returned false for a collapsed window; ImGui requires the pair to
    // match.
    ImGui::End();
    return open;
}

}  // namespace app
