/*
 * Draws the pause window in the middle of the display and returns the button clicked in this
 * frame, or None; it keeps no state, so the caller draws it anew each frame and acts on the
 * answer.
 */
#include "app/PauseMenu.h"

#include <imgui.h>

namespace app {

PauseMenu::Choice PauseMenu::Draw() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(260.0f, 0.0f));
    Choice choice = Choice::None;
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("Paused", nullptr, kFlags)) {
        const ImVec2 button(-1.0f, 40.0f);
        if (ImGui::Button("Resume", button)) choice = Choice::Resume;
        ImGui::Spacing();
        if (ImGui::Button("Settings", button)) choice = Choice::Settings;
        ImGui::Spacing();
        if (ImGui::Button("Quit", button)) choice = Choice::Quit;
    }
    // ImGui wants End after each Begin, even one that returned false.
    ImGui::End();
    return choice;
}

}  // namespace app
