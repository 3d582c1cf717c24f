/*
 * Builds the battle map as a hidden overlay of UI objects and ties it to shared channels and the
 * ship level variable. RegisterBattleMap makes the channels and the variable exist and registers
 * the island templates; BuildBattleMapInGame then assembles sea, island places, enemy ship and
 * raft, and hands the controller its pointers. From there events drive it: a raise on the open
 * channel refreshes the contents and shows the map, a raise on the close channel hides it again.
 * The places, the enemy ship, the raft and the islands built from the template are all bound to
 * the one ship level variable.
 */
#include "content/BattleMap.h"

#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/BattleMapSpawnPoint.h"
#include "battle/BattleUIHandler.h"
#include "battle/DummyEnemyInfo.h"
#include "battle/EnemyInfoHandler.h"
#include "battle/EnemyShipSpawnPoint.h"
#include "battle/InfoPanel.h"
#include "battle/PlayerRaftInfoHandler.h"
#include "content/BattleTriggerTemplate.h"
#include "content/PlayerTemplate.h"
#include "content/TemplateParts.h"
#include "core/ArmyDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "core/CrewDataHandler.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using Horizontal = SpawnOffsetData::HorizontalDirection;
using Vertical = SpawnOffsetData::VerticalDirection;

// Overlay units per metre of the map's sea.
constexpr float kUnitsPerMetre = 100.0f;
// The sea must hold the places at their widest: at level 1 a lower place lies 3.4 m out, so 340
// units plus half its 260 width reaches 470, inside the sea's half width of 520.
constexpr glm::vec2 kSeaSize{1040.0f, 1000.0f};
constexpr glm::vec2 kPlaceSize{260.0f, 320.0f};

const glm::vec4 kSea{0.11f, 0.42f, 0.66f, 1.0f};
const glm::vec4 kSand{0.93f, 0.83f, 0.55f, 1.0f};
const glm::vec4 kGrass{0.35f, 0.66f, 0.3f, 1.0f};
const glm::vec4 kWood{0.45f, 0.29f, 0.16f, 1.0f};
const glm::vec4 kAccent{1.0f, 0.84f, 0.3f, 1.0f};

// The island places by raft level: two rows over the raft, pushed out when the raft is bigger.
struct PlaceOffsets {
    // These become entries 0 and 1 of the spawn point's offset list, so their order is the raft
    // level. A further level needs a field here, a value in each row below and an entry where the
    // list is filled.
    SpawnOffsetData level0;
    SpawnOffsetData level1;
};
// The number of rows sets how many places are built, and a row's index becomes the place's number.
// The vertical offsets leave little room: 2.3 up and 1.1 down put the centres 340 units apart, and
// with places 320 high only 20 units stay between the rows. Level 1 keeps that sum with 2.4 and
// 1.0.
const PlaceOffsets kPlaces[] = {
    {{Horizontal::Left, 2.6f, Vertical::Up, 2.3f}, {Horizontal::Left, 3.1f, Vertical::Up, 2.4f}},
    {{Horizontal::Right, 2.6f, Vertical::Up, 2.3f}, {Horizontal::Right, 3.1f, Vertical::Up, 2.4f}},
    {{Horizontal::Left, 2.6f, Vertical::Down, 1.1f}, {Horizontal::Left, 3.4f, Vertical::Down, 1.0f}},
    {{Horizontal::Right, 2.6f, Vertical::Down, 1.1f}, {Horizontal::Right, 3.4f, Vertical::Down, 1.0f}},
};
// The enemy ship lies between the rows.
const glm::vec2 kEnemyShipOffsets[] = {{0.0f, 0.6f}, {0.0f, 0.7f}};

// Anchor and pivot are both the middle, so a position is the distance between the two centres and
// does not change with either size. Positive y goes down.
GameObject& Centred(Engine& engine, GameObject& parent, std::string name, glm::vec2 position,
                    glm::vec2 size) {
    return UiElement(engine, parent, std::move(name), {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
}

// Each call adds an Image, so it is meant to be called once per object. The reference returned
// lets a caller set more on the image, as the selection ring does with its fill.
platform::Image& Colour(GameObject& object, const glm::vec4& colour, std::string sprite = {}) {
    auto& image = object.AddComponent<platform::Image>();
    image.color = colour;
    image.sprite = std::move(sprite);
    return image;
}

// --- The looks of a map island ------------------------------------------------------------------

void BuildIslandLook(GameObject& root, int level) {
    Engine& engine = root.engine();
    // The other round layers are sized from this one. Level 0 gives shallows of 186, sand of 160
    // and grass of 96; from level 1 on it is 222, 196 and 117.6. They are added from the largest
    // to the smallest so that each lies over the one before.
    const float sand = level == 0 ? 160.0f : 196.0f;
    Colour(Centred(engine, root, "Shallows", {0.0f, 8.0f}, glm::vec2(sand + 26.0f)),
           {0.45f, 0.75f, 0.85f, 0.55f}, "BattleMap/IslandRound");
    Colour(Centred(engine, root, "Sand", {0.0f, 8.0f}, glm::vec2(sand)), kSand, "BattleMap/IslandRound");
    Colour(Centred(engine, root, "Grass", {-12.0f, 0.0f}, glm::vec2(sand * 0.6f)), kGrass,
           "BattleMap/IslandRound");
    // The enemy's tower and flag; a bigger raft meets a walled camp.
    const int towers = level == 0 ? 1 : 2;
    for (int t = 0; t < towers; ++t) {
        // A lone tower stands at 10, a pair at -34 and 38. The flag's centre is 18 further right
        // and the flag is 34 wide, so its left edge starts 1 unit right of the tower's middle,
        // like cloth on a pole.
        const float x = towers == 1 ? 10.0f : (t == 0 ? -34.0f : 38.0f);
        Colour(Centred(engine, root, "Tower " + std::to_string(t), {x, -6.0f}, {28.0f, 62.0f}),
               {0.32f, 0.28f, 0.26f, 1.0f});
        Colour(Centred(engine, root, "Flag " + std::to_string(t), {x + 18.0f, -42.0f}, {34.0f, 20.0f}),
               {0.85f, 0.15f, 0.12f, 1.0f});
    }
    // Centred at 2, the midpoint of the two towers, and 110 wide, it runs from -53 to 57 and so
    // passes their outer edges at -48 and 52 by 5 units on each side.
    if (level > 0)
        Colour(Centred(engine, root, "Wall", {2.0f, 22.0f}, {110.0f, 14.0f}), {0.4f, 0.35f, 0.3f, 1.0f});

    GameObject& check = Centred(engine, root, "CheckCanvas", {0.0f, 0.0f}, {220.0f, 180.0f});
    auto& checkCanvas = check.AddComponent<platform::Canvas>();
    GameObject& cross = Centred(engine, check, "Cross", {0.0f, 0.0f}, {200.0f, 180.0f});
    Label(cross, "X", 190.0f, platform::TextAlign::Center, {0.9f, 0.1f, 0.08f, 0.95f});
    // The cross is built along with the look but starts inactive, so a fresh island shows no X
    // until it is switched on through the pointer given to DummyEnemyInfo.
    cross.SetActive(false);

    auto& look = root.AddComponent<DummyEnemyInfo>();
    look.checkCanvas = &checkCanvas;
    look.cross = &cross;
}

// --- The map island ---------------------------------------------------------------------------

void BuildMapIsland(GameObject& root) {
    Engine& engine = root.engine();
    platform::Assets& assets = engine.assets();

    GameObject& ship =
        UiElement(engine, root, "Ship", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 12.0f}, {220.0f, 180.0f});
    // At 236 across, the ring is larger than the 220 by 180 ship area, so it shows around what is
    // placed there. As a radial image with a fill of 0 it draws nothing until the fill is raised.
    GameObject& circle = Centred(engine, ship, "SelectionCircle", {0.0f, 8.0f}, {236.0f, 236.0f});
    platform::Image& ring = Colour(circle, kAccent, "BattleMap/SelectRing");
    ring.fillMethod = platform::Image::FillMethod::Radial;
    ring.fillAmount = 0.0f;

    GameObject& panelObject =
        UiElement(engine, root, "InfoPanel", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -8.0f}, {250.0f, 100.0f});
    panelObject.AddComponent<platform::Canvas>();
    // Everything visible in the panel hangs under this child, while InfoPanel sits on the parent.
    // Switching the child off hides the panel and leaves the component's own object active.
    GameObject& info = Centred(engine, panelObject, "Info", {0.0f, 0.0f}, {250.0f, 100.0f});
    Colour(info, {0.05f, 0.1f, 0.16f, 0.88f});
    GameObject& caption =
        UiElement(engine, info, "DangerCaption", {0.0f, 0.0f}, {0.0f, 0.0f}, {8.0f, 4.0f}, {110.0f, 28.0f});
    Label(caption, "ENEMIES", 24.0f, platform::TextAlign::Center, {0.8f, 0.85f, 0.9f, 1.0f});
    GameObject& danger =
        UiElement(engine, info, "Danger", {0.0f, 0.0f}, {0.0f, 0.0f}, {8.0f, 32.0f}, {110.0f, 64.0f});
    platform::Text& dangerText = Label(danger, "0", 60.0f, platform::TextAlign::Center);
    // The columns are fitted by hand into 250 units: danger takes 8 to 118, the coin 126 to 166
    // and the gold amount 170 to 246. Widening one means moving those to its right.
    GameObject& coin =
        UiElement(engine, info, "Coin", {0.0f, 0.5f}, {0.0f, 0.5f}, {126.0f, 0.0f}, {40.0f, 40.0f});
    Colour(coin, {1.0f, 0.84f, 0.05f, 1.0f}, "Icons/Gold");
    GameObject& gold =
        UiElement(engine, info, "Gold", {0.0f, 0.5f}, {0.0f, 0.5f}, {170.0f, 0.0f}, {76.0f, 64.0f});
    platform::Text& goldText = Label(gold, "0", 46.0f, platform::TextAlign::Left, kAccent);

    auto& panel = panelObject.AddComponent<InfoPanel>();
    panel.dangerLevel = &dangerText;
    panel.goldAmount = &goldText;
    panel.infoObject = &info;
    panel.armyDataHandler = assets.Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler");

    // The whole place is the tap, over the island and its panel so that no picture of them
    // takes the touch first; a clear face, so the button draws no face of its own.
    GameObject& tap = Centred(engine, root, "Tap", {0.0f, 0.0f}, kPlaceSize);
    Colour(tap, glm::vec4(0.0f));
    auto& button = tap.AddComponent<platform::Button>();

    auto& handler = root.AddComponent<EnemyInfoHandler>();
    handler.defaultInfoPanel = &panel;
    // This is the channel the map's close button raises too, so a raise from here closes the
    // overlay through the same subscription.
    handler.closeBattleMapEvent = &assets.Chan<>(kCloseBattleMapChannel);
    handler.circleImage = &ring;
    handler.shipParent = &ship.transform();
    handler.shipLevel = platform::ValueRef<int>(assets.Var<int>(kShipLevelVariable, 0));
    handler.chapterDataHandler =
        assets.Find<DataManagement::Handlers::ChapterDataHandler>("ChapterDataHandler");
    handler.button = &button;
    // The handler is captured by reference. It sits on the root and the button on a child, so it
    // must not be removed alone while the button can still be pressed.
    button.onClick.Add([&handler] { handler.StartBattle(); });
}

// --- The raft and the enemy ship ------------------------------------------------------------------

PlayerRaftInfoHandler& BuildRaft(Engine& engine, GameObject& sea, platform::Variable<int>& shipLevel) {
    // Hung from the sea's bottom edge, the raft's top lies 292 units below the sea's centre (500 -
    // 28 - 180). The lower places end at 270 on level 0 and 260 on level 1, so they stay clear of
    // it.
    GameObject& raft = UiElement(engine, sea, std::string(kPlayerRaft), {0.5f, 1.0f}, {0.5f, 1.0f},
                                 {0.0f, -28.0f}, {330.0f, 180.0f});
    GameObject& border = Centred(engine, raft, "RaftBorder", {0.0f, 0.0f}, {330.0f, 180.0f});
    Colour(border, {1.0f, 1.0f, 1.0f, 0.22f});
    Colour(Centred(engine, raft, "Logs", {-40.0f, 44.0f}, {200.0f, 56.0f}), kWood);
    Colour(Centred(engine, raft, "Mast", {-40.0f, -8.0f}, {10.0f, 100.0f}), {0.3f, 0.2f, 0.1f, 1.0f});
    // The sails of the raft at the battle trigger: a small pale one, then the wide striped war sail.
    GameObject& firstSail = Centred(engine, raft, "Sail", {-10.0f, -20.0f}, {60.0f, 70.0f});
    Colour(firstSail, {0.96f, 0.94f, 0.86f, 1.0f});
    GameObject& warSail = Centred(engine, raft, "WarSail", {-40.0f, -14.0f}, {120.0f, 76.0f});
    Colour(warSail, {0.82f, 0.16f, 0.14f, 1.0f});
    // The stripe and pennant are children of the war sail, so they appear and vanish with it.
    Colour(Centred(engine, warSail, "Stripe", {0.0f, 0.0f}, {120.0f, 18.0f}), {0.96f, 0.94f, 0.9f, 1.0f});
    Colour(Centred(engine, warSail, "Pennant", {16.0f, -52.0f}, {28.0f, 14.0f}), {0.82f, 0.16f, 0.14f, 1.0f});
    GameObject& caption = Centred(engine, raft, "CrewCaption", {100.0f, -34.0f}, {110.0f, 34.0f});
    Label(caption, "CREW", 30.0f, platform::TextAlign::Center, {0.85f, 0.9f, 0.95f, 1.0f});
    GameObject& count = Centred(engine, raft, "CrewCount", {100.0f, 22.0f}, {110.0f, 72.0f});
    platform::Text& countText = Label(count, "1", 66.0f, platform::TextAlign::Center);

    auto& info = raft.AddComponent<PlayerRaftInfoHandler>();
    info.crewCountInfo = &countText;
    info.borderObject = &border;
    info.crewDataHandler = engine.assets().Find<DataManagement::Handlers::CrewDataHandler>("CrewDataHandler");
    // Both sails are built active and handed over together with the ship level; nothing in this
    // function chooses between them.
    info.level1Sail = &firstSail;
    info.level2Sail = &warSail;
    info.shipLevel = platform::ValueRef<int>(shipLevel);
    return info;
}

// The ship starts at the centre of the places and is moved as a whole through its own rect, since
// its parts are its children. It is 120 wide, and the level 0 columns leave 260 units between
// them, so 70 stay free on each side.
void BuildEnemyShip(Engine& engine, GameObject& places, platform::Variable<int>& shipLevel) {
    GameObject& ship = Centred(engine, places, "EnemyShip", {0.0f, 0.0f}, {120.0f, 100.0f});
    Colour(UiElement(engine, ship, "Hull", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -6.0f}, {116.0f, 26.0f}),
           {0.22f, 0.13f, 0.08f, 1.0f});
    Colour(Centred(engine, ship, "Mast", {0.0f, -6.0f}, {8.0f, 76.0f}), {0.16f, 0.1f, 0.06f, 1.0f});
    Colour(Centred(engine, ship, "Sail", {-16.0f, -10.0f}, {30.0f, 44.0f}), {0.16f, 0.16f, 0.18f, 1.0f});
    Colour(Centred(engine, ship, "Flag", {14.0f, -38.0f}, {24.0f, 14.0f}), {0.85f, 0.15f, 0.12f, 1.0f});
    auto& point = ship.AddComponent<EnemyShipSpawnPoint>();
    // Copied in order, so the index is the ship level, as with the offsets of the places.
    point.offset.assign(std::begin(kEnemyShipOffsets), std::end(kEnemyShipOffsets));
    point.shipLevel = platform::ValueRef<int>(shipLevel);
    point.mapRect = ship.GetComponent<platform::UiRect>();
    point.mapUnitsPerMetre = kUnitsPerMetre;
}

}  // namespace

std::string BattleMapPlaceName(int place) {
    return "BattleMapPlace " + std::to_string(place);
}

void RegisterBattleMap(Engine& engine) {
    platform::Assets& assets = engine.assets();
    // The results are dropped on purpose: asking for a channel or variable is what makes it exist.
    // The ship level is asked for with 0 in several places here, and those first values should
    // stay equal, because the first call decides.
    assets.Chan<>(kOpenBattleMapChannel);
    assets.Chan<>(kCloseBattleMapChannel);
    assets.Chan<>(kStartUpgradeSequenceChannel);
    assets.Var<int>(kShipLevelVariable, 0);
    engine.templates().Register(std::string(kDummyIslandTemplate), BuildMapIsland);
    for (int level = 0; level < kShipLevels; ++level) {
        // The level is captured by value because the template is built long after the loop
        // variable is gone. The name's number and the level drawn must match, so look 1 is the one
        // with two towers and a wall.
        engine.templates().Register(std::string(kDummyIslandLooks) + std::to_string(level),
                                    [level](GameObject& root) { BuildIslandLook(root, level); });
    }
}

// Meant to run once per game scene: a second call would create another overlay, with both
// answering the same open and close channels.
void BuildBattleMapInGame(Engine& engine) {
    platform::Assets& assets = engine.assets();
    platform::Variable<int>& shipLevel = assets.Var<int>(kShipLevelVariable, 0);
    auto* chapters = assets.Find<DataManagement::Handlers::ChapterDataHandler>("ChapterDataHandler");

    GameObject& overlay = engine.CreateObject(std::string(kBattleMap));
    overlay.AddComponent<platform::Canvas>().sortOrder = 40;
    auto& fade = overlay.AddComponent<platform::FadeGroup>();
    // Closed until the battle trigger opens it.
    fade.alpha = 0.0f;
    // Zero alpha only hides the overlay. These two also keep its unseen buttons and backdrop from
    // catching touches meant for the island.
    fade.interactable = false;
    fade.blocksInput = false;
    auto& ui = overlay.AddComponent<BattleUIHandler>();

    // The island behind is dimmed and takes no touch while the map is up.
    GameObject& backdrop = engine.CreateObject("Backdrop", &overlay.transform());
    Colour(backdrop, {0.0f, 0.0f, 0.0f, 0.55f});

    GameObject& sea = Centred(engine, overlay, "Sea", {0.0f, 0.0f}, kSeaSize);
    Colour(sea, kSea);
    GameObject& heading =
        UiElement(engine, sea, "Heading", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 20.0f}, {700.0f, 84.0f});
    platform::Text& headingText = Label(heading, "CHAPTER 1", 70.0f, platform::TextAlign::Center, kAccent);
    auto& closeButton = CloseButton(engine, sea, std::string(kBattleMapClose), 20.0f);

    // The places hang from the sea's centre; each one's marker follows where its spawn point puts it.
    GameObject& places = Centred(engine, sea, "Places", {0.0f, 0.0f}, {0.0f, 0.0f});
    auto& map = overlay.AddComponent<BattleMapController>();
    for (int i = 0; i < static_cast<int>(std::size(kPlaces)); ++i) {
        GameObject& place = Centred(engine, places, BattleMapPlaceName(i), {0.0f, 0.0f}, kPlaceSize);
        auto& point = place.AddComponent<BattleMapSpawnPoint>();
        point.spawnOffsetData = {kPlaces[i].level0, kPlaces[i].level1};
        point.shipLevel = platform::ValueRef<int>(shipLevel);
        point.mapRect = place.GetComponent<platform::UiRect>();
        point.mapUnitsPerMetre = kUnitsPerMetre;
        // Added in row order, so an index in this list is also the number in the place's name.
        map.enemyUnitSpawnPoints.push_back(&place.transform());
    }
    BuildEnemyShip(engine, places, shipLevel);
    PlayerRaftInfoHandler* raft = &BuildRaft(engine, sea, shipLevel);

    platform::Channel<>& open = assets.Chan<>(kOpenBattleMapChannel);
    platform::Channel<>& closeChannel = assets.Chan<>(kCloseBattleMapChannel);
    map.battleEndEvent = &assets.Chan<>(kBattleEndedChannel);
    map.chapterDataHandler = chapters;
    map.shipLevel = &shipLevel;
    map.startUpgradeSequenceEvent = &assets.Chan<>(kStartUpgradeSequenceChannel);
    map.armyDataHandler = assets.Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler");
    map.chapterCompletedEvent = &assets.Chan<int>(kChapterCompletedChannel);
    map.chapterMovedOnEvent = &assets.Chan<int>(kChapterMovedOnChannel);
    // The link is made only if a BattleManager exists at this moment; one created later gets no
    // controller from here, so it has to be built first.
    if (auto* battle = engine.FindObjectOfType<BattleManager>()) battle->battleMapController = &map;

    auto& bindings = overlay.AddComponent<ChannelBindings>();
    // The subscriptions are kept on the overlay, beside the components they use. The reference
    // captures name objects that outlast this function, while raft and chapters are local pointers
    // and must be copied.
    bindings.subscriptions.push_back(open.Subscribe([&map, &ui, raft, &headingText, chapters] {
        // A refused request is dropped, not queued: nothing is refreshed or shown, and the channel
        // has to be raised again.
        if (!map.CanOpen()) return;
        // The army may have grown since the last battle: the danger colours are judged afresh.
        map.SetEnemyInfos();
        map.SetMapActive(true);
        if (raft != nullptr) raft->UpdateCrewCountInfo();
        // Without a chapter handler the heading keeps the text it was built with.
        if (chapters != nullptr)
            headingText.text = "CHAPTER " + std::to_string(chapters->chapterStatus.chapterNumber);
        // Showing comes last, after the enemies, crew count and heading are up to date, so the
        // player does not see the previous battle's values.
        ui.EnableMap();
    }));
    // Closing runs in the reverse order of opening: the overlay is disabled first, then the map
    // behind it is made inactive.
    bindings.subscriptions.push_back(closeChannel.Subscribe([&map, &ui] {
        ui.DisableMap();
        map.SetMapActive(false);
    }));
    // The button raises the channel instead of hiding the map itself, so any other listener on
    // that channel hears of this close as well.
    closeButton.onClick.Add([&closeChannel] { closeChannel.Raise(); });
}

}  // namespace content
