/*
 * Reads the rules of a match from a file and builds the board that shows its score and time.
 * RegisterMatch should run before the game scene is built: it stores the checked rules as a shared
 * asset and registers the flying points text. BuildScoreboardInGame then, in a scene with a match,
 * builds both sides and the time, hands them to ScoreboardManager, and gives that manager and the
 * rules to MatchDriver.
 */
#include "content/MatchScoreboard.h"

#include <string>

#include "content/AssetReader.h"
#include "content/PlayerTemplate.h"
#include "content/TemplateParts.h"
#include "frame/Match.h"
#include "frame/MatchDriver.h"
#include "frame/ScoreBoardUser.h"
#include "frame/ScoreboardManager.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Templates.h"
#include "platform/UiElements.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::Json;
using platform::TextAlign;

// Both sides flank the gold counter at the top middle (320 wide), clear of the upgrade button in
// the top right corner.
constexpr glm::vec2 kSideSize{400.0f, 130.0f};
// Measured from the screen's middle to the inner edge of each side. Half of the 320 wide counter
// is 160, so 40 units stay free, and each side reaches from 200 to 600.
constexpr float kSideGap = 200.0f;
constexpr glm::vec4 kBlue{0.15f, 0.36f, 0.78f, 0.88f};
constexpr glm::vec4 kRed{0.78f, 0.18f, 0.16f, 0.88f};
constexpr glm::vec4 kPointsColour{1.0f, 0.88f, 0.25f, 1.0f};

ScoreBoardUser& BuildSide(Engine& engine, GameObject& board, std::string_view name, bool left,
                          const glm::vec4& colour) {
    // The outer edge carries the name and the score, away from the counter between them.
    const glm::vec2 corner{left ? 0.0f : 1.0f, 0.0f};
    // The pivot is the inner edge, so the offset places that edge and the side extends outwards
    // from it.
    GameObject& side = UiElement(engine, board, std::string(name), {0.5f, 0.0f}, {left ? 1.0f : 0.0f, 0.0f},
                                 {left ? -kSideGap : kSideGap, 50.0f}, kSideSize);
    side.AddComponent<platform::Image>().color = colour;
    const TextAlign align = left ? TextAlign::Left : TextAlign::Right;
    const float inset = left ? 24.0f : -24.0f;
    // The texts are 352 wide: the side's 400 less 24 at either end.
    GameObject& playerName = UiElement(engine, side, "Name", corner, corner, {inset, 10.0f}, {352.0f, 50.0f});
    GameObject& score = UiElement(engine, side, "Score", corner, corner, {inset, 58.0f}, {352.0f, 66.0f});
    auto& user = side.AddComponent<ScoreBoardUser>();
    user.playerNameText = &Label(playerName, "", 38.0f, align, {0.92f, 0.95f, 1.0f, 1.0f});
    user.playerScoreText = &Label(score, "0", 62.0f, align);
    return user;
}

// A label placed in the world and not on the screen, which lets touches through.
void BuildScoreHitPoint(GameObject& root) {
    auto& canvas = root.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    canvas.referenceSize = {220.0f, 100.0f};
    auto& group = root.AddComponent<platform::FadeGroup>();
    group.blocksInput = false;
    group.interactable = false;
    Label(root, "+1", 80.0f, TextAlign::Center, kPointsColour);
}

}  // namespace

bool ReadMatchRules(const Json& json, std::string_view file, MatchRules& rules, ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    // A failed key check does not stop the reading of an object, so the checks below can report
    // further problems in the same pass. Only a value that is no object ends it here.
    if (!read.Exactly(json, "",
                      {"pointsPerCoin", "strengthMin", "strengthMax", "leastPace", "scoreGapMin",
                       "scoreGapMax", "largestScore"}) &&
        !json.is_object()) {
        return false;
    }
    MatchRules result;
    read.Integer(json, "", "pointsPerCoin", 1, kMostPointsPerCoin, result.pointsPerCoin);
    const bool strongest =
        read.Between(json, "", "strengthMax", 0.0f, kStrongestOpponent, result.strengthMax);
    // The bounds are compared only when both could be read. With a strengthMin of 1.2 and a
    // strengthMax of 0.8 the problem is reported at strengthMax; equal values pass.
    if (read.Above(json, "", "strengthMin", 0.0f, result.strengthMin) && strongest &&
        result.strengthMin > result.strengthMax) {
        read.Fail("strengthMax", "must not be below strengthMin");
    }
    read.Between(json, "", "leastPace", 0.0f, kFastestPace, result.leastPace);
    const bool shortest = read.Above(json, "", "scoreGapMin", 0.0f, result.scoreGapMin);
    // The wait check comes before the comparison, so a gap that is too long is reported for that
    // and not compared with scoreGapMin.
    if (read.Above(json, "", "scoreGapMax", 0.0f, result.scoreGapMax) &&
        read.NotLongerThanAWait("", "scoreGapMax", result.scoreGapMax) && shortest &&
        result.scoreGapMin > result.scoreGapMax) {
        read.Fail("scoreGapMax", "must not be below scoreGapMin");
    }
    read.Integer(json, "", "largestScore", 1, kLargestOpponentScore, result.largestScore);
    // Copied only when no check failed, so the caller never sees half a set of rules.
    if (!read.Ok()) return false;
    rules = result;
    return true;
}

bool RegisterMatch(Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kMatchFile, error);
    if (!json) return false;
    MatchRules rules;
    if (!ReadMatchRules(*json, kMatchFile, rules, error)) return false;
    engine.assets().Object<MatchRules>(kMatchRulesAsset) = rules;
    engine.templates().Register(ScoreBoardUser::kHitPointTemplate, BuildScoreHitPoint);
    return true;
}

void BuildScoreboardInGame(Engine& engine) {
    if (Match::Instance == nullptr) return;
    platform::Assets& assets = engine.assets();
    GameObject& board = engine.CreateObject(std::string(kScoreboard));
    board.AddComponent<platform::Canvas>().sortOrder = 10;
    auto& group = board.AddComponent<platform::FadeGroup>();
    // The board only shows: touches on it still steer.
    group.blocksInput = false;
    group.interactable = false;

    auto& manager = board.AddComponent<ScoreboardManager>();
    manager._canvasGroup = &group;
    manager.blueUser = &BuildSide(engine, board, kBlueSide, true, kBlue);
    manager.redUser = &BuildSide(engine, board, kRedSide, false, kRed);
    // Under the gold counter at the top middle.
    GameObject& time = UiElement(engine, board, std::string(kRemainingTime), {0.5f, 0.0f}, {0.5f, 0.0f},
                                 {0.0f, 190.0f}, {220.0f, 84.0f});
    time.AddComponent<platform::Image>().color = {0.0f, 0.0f, 0.0f, 0.45f};
    GameObject& timeText =
        UiElement(engine, time, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {220.0f, 84.0f});
    manager.remainingTimeText = &Label(timeText, "", 60.0f, TextAlign::Center);

    auto& driver = board.AddComponent<MatchDriver>();
    driver.scoreboard = &manager;
    driver.firstTimeClickEvent = &assets.Chan<>(kFirstTimeClickChannel);
    // The driver keeps its default rules when RegisterMatch has not stored any.
    if (const auto* rules = assets.Find<MatchRules>(kMatchRulesAsset)) driver.rules = *rules;
}

}  // namespace content
