/*
 * Builds the panel shown after a match: a result title, the cups, the level with its experience
 * bar, and two buttons. The parts are made once, with the titles switched off and the texts at
 * starting values, and their pointers go to MatchRewardPanel, which is also given the shared
 * league and experience models. The buttons call methods of that component, and what those open is
 * bound elsewhere.
 */
#include <string>

#include "content/Frame.h"
#include "content/TemplateParts.h"
#include "frame/ExperienceModel.h"
#include "frame/LeagueModel.h"
#include "frame/MatchRewardPanel.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::TextAlign;

constexpr glm::vec4 kCardColour{0.09f, 0.12f, 0.17f, 0.97f};
constexpr glm::vec4 kGold{1.0f, 0.84f, 0.3f, 1.0f};
constexpr glm::vec4 kPale{0.78f, 0.86f, 0.95f, 1.0f};

// Makes one result title, switched off. The three titles share the same place on the card, from 40
// to 190 units down, so no more than one should be switched on at a time.
GameObject& Title(Engine& engine, GameObject& card, const char* name, const char* words,
                  const glm::vec4& ribbon) {
    GameObject& title =
        UiElement(engine, card, name, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 40.0f}, {740.0f, 150.0f});
    title.AddComponent<platform::Image>().color = ribbon;
    GameObject& text =
        UiElement(engine, title, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {740.0f, 150.0f});
    Label(text, words, 104.0f, TextAlign::Center);
    title.SetActive(false);
    return title;
}

// Makes a button along the card's lower edge, x units off its middle. At -195 and 195 with a width
// of 340, the two buttons run from -365 to -25 and from 25 to 365: 50 apart, and 55 from the edges
// of the 840 wide card.
platform::Button& PanelButton(Engine& engine, GameObject& card, std::string_view name, const char* words,
                              float x, const glm::vec4& colour) {
    GameObject& object =
        UiElement(engine, card, std::string(name), {0.5f, 1.0f}, {0.5f, 1.0f}, {x, -48.0f}, {340.0f, 124.0f});
    object.AddComponent<platform::Image>().color = colour;
    GameObject& text =
        UiElement(engine, object, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {340.0f, 124.0f});
    Label(text, words, 46.0f, TextAlign::Center);
    // Handed back so that the caller can add its click handler; the caption is a child, while the
    // image and the button share one object.
    return object.AddComponent<platform::Button>();
}

}  // namespace

void BuildMatchRewardPanel(Engine& engine) {
    platform::Assets& assets = engine.assets();
    GameObject& panel = engine.CreateObject("MatchRewardPanel");
    // Over the lobby page; under the leaderboard it opens and the matchmaking of PLAY AGAIN.
    panel.AddComponent<platform::Canvas>().sortOrder = 40;
    auto& group = panel.AddComponent<platform::FadeGroup>();
    group.alpha = 0.0f;
    group.interactable = false;
    // The cover below lies over the whole page, so while the panel is still unseen it must not
    // stop touches on their way to the lobby.
    group.blocksInput = false;
    // A dim cover keeps the lobby's buttons from taking the touches meant for the panel.
    panel.AddComponent<platform::Image>().color = {0.0f, 0.0f, 0.0f, 0.55f};

    GameObject& card =
        UiElement(engine, panel, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {840.0f, 940.0f});
    card.AddComponent<platform::Image>().color = kCardColour;

    auto& reward = panel.AddComponent<MatchRewardPanel>();
    reward._canvasGroup = &group;
    reward.leagueModel = &assets.Var<LeagueModel>(kLeagueModelVariable);
    reward.experienceModel = &assets.Var<ExperienceModel>(kExperienceModelVariable);
    reward.winTitle = &Title(engine, card, "Win", "VICTORY!", {0.85f, 0.6f, 0.1f, 1.0f});
    reward.loseTitle = &Title(engine, card, "Lose", "DEFEAT", {0.62f, 0.16f, 0.16f, 1.0f});
    reward.drawTitle = &Title(engine, card, "Draw", "DRAW", {0.36f, 0.42f, 0.5f, 1.0f});

    GameObject& cupsCaption =
        UiElement(engine, card, "CupsCaption", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 230.0f}, {700.0f, 60.0f});
    Label(cupsCaption, "CUPS WON", 44.0f, TextAlign::Center, kPale);
    GameObject& cups =
        UiElement(engine, card, "Cups", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 292.0f}, {700.0f, 130.0f});
    reward.currentCupCountText = &Label(cups, "0", 120.0f, TextAlign::Center, kGold);

    GameObject& levelCaption =
        UiElement(engine, card, "LevelCaption", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 450.0f}, {700.0f, 60.0f});
    Label(levelCaption, "LEVEL", 44.0f, TextAlign::Center, kPale);
    GameObject& badge =
        UiElement(engine, card, "LevelBadge", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 512.0f}, {150.0f, 120.0f});
    badge.AddComponent<platform::Image>().color = {0.2f, 0.5f, 0.9f, 1.0f};
    GameObject& level =
        UiElement(engine, badge, "Level", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {150.0f, 120.0f});
    reward.levelText = &Label(level, "1", 88.0f, TextAlign::Center);

    // Sits between the badge, which ends at 632, and the buttons, which start at 768: the bar
    // takes 660 to 724 of the card's 940.
    GameObject& bar =
        UiElement(engine, card, "ExpBar", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 660.0f}, {680.0f, 64.0f});
    auto& slider = bar.AddComponent<platform::Slider>();
    slider.fillColor = {0.3f, 0.8f, 0.95f, 1.0f};
    slider.backgroundColor = {0.0f, 0.0f, 0.0f, 0.6f};
    reward.expBar = &slider;
    GameObject& percent =
        UiElement(engine, bar, "ExpText", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {680.0f, 64.0f});
    reward.expPercentText = &Label(percent, "0/ 100", 44.0f, TextAlign::Center);

    // The handlers copy this pointer. The component sits on the panel that also holds the buttons,
    // so it is there as long as they are.
    MatchRewardPanel* const bound = &reward;
    PanelButton(engine, card, kRewardAgainButton, "PLAY AGAIN", -195.0f, {0.13f, 0.55f, 0.25f, 1.0f})
        .onClick.Add([bound] { bound->ButtonAgain(); });
    PanelButton(engine, card, kRewardLeaderboardButton, "LEADERBOARD", 195.0f, {0.18f, 0.38f, 0.72f, 1.0f})
        .onClick.Add([bound] { bound->ButtonBack(); });
    // What the buttons open is bound by the lobby, which has those screens: the matchmaking page
    // to reward.showMatchmaking, the leaderboard (shown at once) to reward.showLeaderboard.
}

}  // namespace content
