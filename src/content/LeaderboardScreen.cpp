/*
 * Builds the leaderboard from code: templates for the two row looks and three medals, and the
 * panel that shows them. RegisterLeaderboard stores the builders under their resource names;
 * BuildLeaderboardPanel later loads the two row templates by those names, so registration has to
 * come first. The panel starts invisible, and its close button calls the board's Hide. The
 * builders lay out objects and hand pointers to LeaderboardItem and LeaderboardPanel; the panel
 * also gets the league and user models, the store and the random source from the engine.
 */
#include "content/LeaderboardScreen.h"

#include <string>

#include "content/DataHandlers.h"
#include "content/Frame.h"
#include "content/TemplateParts.h"
#include "frame/UserManager.h"
#include "leaderboard/LeaderboardItem.h"
#include "leaderboard/LeaderboardPanel.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

namespace content {

namespace {

using Game::Script::Leaderboard::LeaderboardItem;
using Game::Script::Leaderboard::LeaderboardPanel;
using platform::Engine;
using platform::GameObject;
using platform::TextAlign;

// Canvas units of the default reference size: at 1280 x 720 the screen is 1920 x 1080 of them.
constexpr glm::vec2 kPanelSize{1000.0f, 1010.0f};
constexpr glm::vec2 kListSize{920.0f, 840.0f};
// In units of the panel, whose y grows downwards: the list runs from 140 to 980, which leaves 30
// below it in a panel 1010 high.
constexpr float kListTop = 140.0f;
constexpr glm::vec2 kRowSize{kListSize.x, LeaderboardPanel::RowHeight};

const glm::vec4 kPanelColour{0.09f, 0.12f, 0.16f, 0.96f};
const glm::vec4 kListColour{0.05f, 0.07f, 0.1f, 1.0f};
const glm::vec4 kOtherRowColour{0.18f, 0.23f, 0.29f, 1.0f};
const glm::vec4 kSelfRowColour{0.96f, 0.62f, 0.18f, 1.0f};
const glm::vec4 kAccent{1.0f, 0.84f, 0.3f, 1.0f};

// Fills the template's root with one row and wires its LeaderboardItem. The texts start empty and
// are reached through the pointers set at the end. Across the 920 units the rank spans 20 to 150,
// the name 160 to 620, the cup count 630 to 800 and the cup 812 to 884.
void BuildRow(GameObject& root, const glm::vec4& colour, const glm::vec4& ink) {
    Engine& engine = root.engine();
    platform::UiRect& rect = platform::UiRect::Of(root);
    rect.size = kRowSize;
    rect.anchor = {0.0f, 0.0f};
    rect.pivot = {0.5f, 0.5f};
    // Sixteen units less than the row both ways, so rows laid edge to edge still show a gap of 16
    // between their backs.
    GameObject& back = UiElement(engine, root, "Back", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f},
                                 {kRowSize.x - 16.0f, kRowSize.y - 16.0f});
    back.AddComponent<platform::Image>().color = colour;
    // The text first, so a medal over it hides the number it still holds.
    GameObject& rank =
        UiElement(engine, root, "RankText", {0.0f, 0.5f}, {0.5f, 0.5f}, {85.0f, 0.0f}, {130.0f, 100.0f});
    platform::Text& rankText = Label(rank, "", 56.0f, TextAlign::Center, ink);
    GameObject& iconPoint =
        UiElement(engine, root, "RankIconPoint", {0.0f, 0.5f}, {0.5f, 0.5f}, {85.0f, 0.0f}, {116.0f, 116.0f});
    GameObject& name =
        UiElement(engine, root, "Name", {0.0f, 0.5f}, {0.0f, 0.5f}, {160.0f, 0.0f}, {460.0f, 90.0f});
    platform::Text& nameText = Label(name, "", 52.0f, TextAlign::Left, ink);
    GameObject& cups =
        UiElement(engine, root, "Cups", {1.0f, 0.5f}, {1.0f, 0.5f}, {-120.0f, 0.0f}, {170.0f, 90.0f});
    platform::Text& cupText = Label(cups, "", 52.0f, TextAlign::Right, ink);
    GameObject& cup =
        UiElement(engine, root, "CupIcon", {1.0f, 0.5f}, {1.0f, 0.5f}, {-36.0f, 0.0f}, {72.0f, 72.0f});
    auto& cupImage = cup.AddComponent<platform::Image>();
    cupImage.sprite = "Icons/Cup";
    cupImage.color = {1.0f, 0.8f, 0.12f, 1.0f};

    auto& item = root.AddComponent<LeaderboardItem>();
    item.rankIconPoint = &iconPoint;
    item.rankText = &rankText;
    item.nameText = &nameText;
    item.cupText = &cupText;
}

// Draws one medal of 116 by 116 units, the size of RankIconPoint in a row.
void BuildMedal(GameObject& root, int place, const glm::vec4& colour) {
    platform::UiRect& rect = platform::UiRect::Of(root);
    rect.size = {116.0f, 116.0f};
    auto& disc = root.AddComponent<platform::Image>();
    // A "round" sprite draws as a disc.
    disc.sprite = "Leaderboard/RankIcon/round";
    disc.color = colour;
    GameObject& number =
        UiElement(root.engine(), root, "Place", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 90.0f});
    Label(number, std::to_string(place), 60.0f, TextAlign::Center, {0.2f, 0.13f, 0.03f, 1.0f});
}

}  // namespace

void RegisterLeaderboard(Engine& engine) {
    platform::Templates& templates = engine.templates();
    templates.Register(std::string(kLeaderboardSelfRow), [](GameObject& root) {
        BuildRow(root, kSelfRowColour, {1.0f, 1.0f, 1.0f, 1.0f});
    });
    templates.Register(std::string(kLeaderboardOtherRow), [](GameObject& root) {
        BuildRow(root, kOtherRowColour, {0.92f, 0.95f, 1.0f, 1.0f});
    });
    const glm::vec4 medals[] = {
        {1.0f, 0.8f, 0.1f, 1.0f}, {0.8f, 0.82f, 0.87f, 1.0f}, {0.84f, 0.53f, 0.26f, 1.0f}};
    for (int place = 1; place <= 3; ++place) {
        // The name is the path prefix with the place after it, so place 2 ends in "2" and takes
        // its colour from medals[1]. Place and colour are captured by value, since the counter and
        // the array are gone once this function has returned.
        templates.Register(
            std::string(LeaderboardItem::RankIconPath) + std::to_string(place),
            [place, colour = medals[place - 1]](GameObject& root) { BuildMedal(root, place, colour); });
    }
}

void BuildLeaderboardPanel(Engine& engine) {
    // The panel is made with the user's name, so the profile must be there first.
    EnsureUserManager(engine);
    platform::Assets& assets = engine.assets();
    // Awakened together once wired, also when built outside a scene's build.
    engine.BeginBuild();

    GameObject& screen = engine.CreateObject(std::string(kLeaderboardScreen));
    screen.AddComponent<platform::Canvas>().sortOrder = 50;
    auto& group = screen.AddComponent<platform::FadeGroup>();
    group.alpha = 0.0f;
    group.interactable = false;
    // While shown, the lobby behind takes no touches.
    GameObject& dim = engine.CreateObject("Dim", &screen.transform());
    dim.AddComponent<platform::Image>().color = {0.0f, 0.0f, 0.04f, 0.6f};

    GameObject& panel =
        UiElement(engine, screen, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, kPanelSize);
    panel.AddComponent<platform::Image>().color = kPanelColour;
    GameObject& heading =
        UiElement(engine, panel, "Heading", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 26.0f}, {700.0f, 90.0f});
    Label(heading, "LEADERBOARD", 72.0f, TextAlign::Center, kAccent);
    auto& closeButton = CloseButton(engine, panel, std::string(kLeaderboardCloseButton));

    // The window onto the list; the list scrolls by moving under it.
    GameObject& view = UiElement(engine, panel, std::string(kLeaderboardList), {0.5f, 0.0f}, {0.5f, 0.0f},
                                 {0.0f, kListTop}, kListSize);
    view.AddComponent<platform::Image>().color = kListColour;
    view.AddComponent<platform::RectMask>();
    // Pinned to the middle of the view's top edge and without height of its own at first, since no
    // rows are made here.
    GameObject& content =
        UiElement(engine, view, "Content", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {kListSize.x, 0.0f});
    content.AddComponent<platform::VerticalLayout>();
    // The player scrolls it too, a row per notch of the wheel, while the panel takes touches.
    auto& scroll = view.AddComponent<platform::ScrollArea>();
    scroll.content = &content;
    scroll.wheelStep = LeaderboardPanel::RowHeight;
    // A point without size in the middle of the window, 420 units below its top. It hangs on the
    // view and not on the content, so it stays put while the list scrolls.
    GameObject& centre =
        UiElement(engine, view, "CenterPoint", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    // Over the list: the flying row. Its mask keeps the list's top and bottom but is wider than
    // the panel, so the row, grown as it is lifted, stands out over the panel's edges.
    GameObject& jumpClip = UiElement(engine, panel, "JumpClip", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, kListTop},
                                     {kListSize.x * 1.3f, kListSize.y});
    jumpClip.AddComponent<platform::RectMask>();
    // Back to the list's own size inside the wider clip: 920 centred in 1196 leaves 138 on each
    // side, so positions across this layer match those across the list.
    GameObject& layer =
        UiElement(engine, jumpClip, "JumpLayer", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, kListSize);
    GameObject& spacer =
        UiElement(engine, layer, "EmptySpace", {0.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {kRowSize.x, 0.0f});

    auto& board = screen.AddComponent<LeaderboardPanel>();
    board.contextPanel = &content;
    board.selfItemTemplate = engine.templates().Load(kLeaderboardSelfRow);
    board.otherItemTemplate = engine.templates().Load(kLeaderboardOtherRow);
    board.canvasGroup = &group;
    board.centerPoint = &centre;
    board.jumpObjectParent = &layer;
    board.emptyObject = &spacer;
    board.leagueModel = &assets.Var<LeagueModel>(kLeagueModelVariable);
    board.userModel = &assets.Var<UserModel>(kUserModelVariable);
    board.managerContext.store = &engine.store();
    board.managerContext.random = &engine.random();
    // The name pool is optional: when no such asset is found, the context keeps the pool it was
    // made with.
    if (const auto* pool = assets.Find<std::string>(kNamePool)) board.managerContext.namePool = *pool;
    board.managerContext.debugConsole = &assets.Object<std::vector<std::string>>(kDebugConsoleAsset);
    // The lambda refers to the board component itself, not to a local, so it stays valid after
    // this function returns, for as long as the screen lives.
    closeButton.onClick.Add([&board] { board.Hide(); });
    engine.EndBuild();
}

}  // namespace content
