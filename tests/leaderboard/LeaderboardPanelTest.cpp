/*
 * Drives the leaderboard panel and its rows in a scene of their own and checks what a player would
 * see: order, texts, medals, visibility and touch. A test stores a table first, because loading
 * the scene in Open() already reads it; Open() then sets the league's cups, and after that
 * Init(true) or Show() starts the panel. Time passes when a test runs frames, so the checks inside
 * the climb hold for the total time run up to that point and depend on the calls before them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/DataHandlers.h"
#include "content/Frame.h"
#include "content/LeaderboardScreen.h"
#include "frame/LeagueModel.h"
#include "leaderboard/LeaderboardItem.h"
#include "leaderboard/LeaderboardPanel.h"
#include "platform/Json.h"
#include "platform/UiElements.h"
#include "support/TestWorld.h"

namespace {

using Game::Script::Leaderboard::BoardUser;
using Game::Script::Leaderboard::LeaderboardData;
using Game::Script::Leaderboard::LeaderboardItem;
using Game::Script::Leaderboard::LeaderboardManager;
using Game::Script::Leaderboard::LeaderboardPanel;
using platform::GameObject;
using platform::UiRect;

// The panel as the lobby builds it, in a scene of its own.
class LeaderboardPanelTest : public testing_support::TestWorld {
protected:
    LeaderboardPanel* panel = nullptr;

    void SetUp() override {
        std::string pool = "Name1";
        for (int i = 2; i <= 40; ++i)
            pool += "\nName" + std::to_string(i);
        engine.assets().Object<std::string>(content::kNamePool) = pool;
        content::RegisterLeaderboard(engine);
        engine.RegisterScene("Board", [](platform::Engine& e) { content::BuildLeaderboardPanel(e); });
    }

    // The user at rank 12 with 1850 cups among players of 100, 200, ... 2900 cups: 100 apart, so
    // the load's gains of 1 to 9 keep the order.
    void StoreTwelfthPlace() {
        LeaderboardData data;
        // 29 players go in, and the user is placed before the one with 1800: the 11 from 2900 down
        // to 1900 are above it, hence rank 12. Ranks are stored as 0, so the ones the tests see
        // are worked out from the order.
        for (int cups = 2900; cups >= 100; cups -= 100) {
            if (cups == 1800)
                data.users.push_back(std::make_shared<BoardUser>(BoardUser{"self", 0, "Me", 1850}));
            data.users.push_back(std::make_shared<BoardUser>(
                BoardUser{"fake" + std::to_string(cups), 0, "P" + std::to_string(cups), cups}));
        }
        engine.store().SetString(LeaderboardManager::StoreKey, platform::ToJsonText(data));
    }
    void Open(int leagueCups) {
        ASSERT_TRUE(engine.LoadScene("Board"));
        panel = engine.FindObjectOfType<LeaderboardPanel>();
        ASSERT_NE(panel, nullptr);
        // Set after the scene is loaded, so the table still shows the stored 1850 when Init(true)
        // meets the new cups, which is what makes a climb.
        engine.assets().Var<LeagueModel>(content::kLeagueModelVariable).SetValue(LeagueModel{leagueCups});
    }

    // Children without a LeaderboardItem and rows already being destroyed are passed over, so
    // places are counted among live rows alone.
    std::vector<LeaderboardItem*> Rows() const {
        std::vector<LeaderboardItem*> rows;
        for (platform::Transform* child : panel->contextPanel->transform().children())
            if (auto* row = child->gameObject().GetComponent<LeaderboardItem>();
                row && !child->gameObject().destroying())
                rows.push_back(row);
        return rows;
    }
    // Counts from 0, so rank 12 is place 11. A row lifted out of the list is not found and gives
    // the number of rows left.
    int PlaceOf(const LeaderboardItem* row) const {
        const auto rows = Rows();
        return static_cast<int>(std::find(rows.begin(), rows.end(), row) - rows.begin());
    }
    static float Middle(const GameObject& object) { return UiRect::CanvasRectOf(object).center().y; }
    // Canvas y grows downwards here: a positive result means the row is below the centre point.
    float Offcentre(const LeaderboardItem& row) const {
        return Middle(row.gameObject()) - Middle(*panel->centerPoint);
    }
    bool Touchable() const { return panel->canvasGroup->interactable; }
    float Alpha() const { return panel->canvasGroup->alpha; }
    // Each row in list order shows its place: the number from 4 on, a medal above.
    void ExpectRowsShowTheirPlaces() const {
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 30u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i]->Data->rank, static_cast<int>(i) + 1);
            if (i >= 3) {
                EXPECT_EQ(rows[i]->rankText->text, std::to_string(i + 1));
            } else {
                // Medals are told apart by the name of their object: "1", "2" or "3".
                ASSERT_NE(rows[i]->rankIcon(), nullptr);
                EXPECT_EQ(rows[i]->rankIcon()->name(), std::to_string(i + 1));
            }
        }
    }
};

TEST_F(LeaderboardPanelTest, AClimbLiftsTheUsersRowOutAndDropsItAtItsNewPlace) {
    StoreTwelfthPlace();
    Open(2550);  // above the players of 2500 (+ up to 9), below those of 2600
    // A tie with the user's new cups: the player listed above stays above.
    panel->manager()->leaderboard.users[3]->cup = 2550;
    panel->Init(true);

    LeaderboardItem& self = *panel->selfItem();
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(PlaceOf(&self), 11);  // the old order, where the climb starts
    EXPECT_EQ(self.cupText->text, "1850");
    // Taken before the list changes: it is the player stored with 2500, at most 2509 after the
    // load, and the reference follows that row as it moves.
    LeaderboardItem& target = *Rows()[4];  // the first row below the user's new cups
    EXPECT_LT(target.Data->cup, 2550);

    RunFrames(2);
    EXPECT_NEAR(Offcentre(self), 0.0f, 0.5f);  // shown centred on the user's old place
    EXPECT_FALSE(Touchable());

    RunSeconds(0.5);  // the jump begins: the row is lifted, refreshed, and its gap closes
    EXPECT_EQ(self.transform().parent(), &panel->jumpObjectParent->transform());
    EXPECT_EQ(self.cupText->text, "2550");
    EXPECT_EQ(self.rankText->text, "5");
    // Where the row is at the start of the jump, the reference for the check below that it barely
    // moves while the list slides under it.
    const float lifted = Middle(self.gameObject());
    RunSeconds(0.25);
    EXPECT_NEAR(self.transform().localScale().x, 1.2f, 1e-3f);
    // The spacer that held the row's old place has shrunk to nothing, so the rows around it have
    // closed up.
    EXPECT_NEAR(UiRect::Of(*panel->emptyObject).size.y, 0.0f, 1e-3f);
    const float targetAt = Middle(target.gameObject());

    RunSeconds(0.25);  // the list brings the target row down to the centre under the row
    EXPECT_GT(Middle(target.gameObject()), targetAt);
    EXPECT_LT(Middle(target.gameObject()), Middle(*panel->centerPoint));
    EXPECT_NEAR(Middle(self.gameObject()), lifted, 5.0f);  // the row stays in sight
    EXPECT_FALSE(Touchable());

    RunSeconds(0.45);  // landed in the gap opened above the target row
    EXPECT_EQ(self.transform().parent(), &panel->contextPanel->transform());
    EXPECT_EQ(PlaceOf(&self), 4);
    EXPECT_EQ(PlaceOf(&target), 5);
    EXPECT_EQ(panel->emptyObject->transform().parent(), &panel->jumpObjectParent->transform());
    EXPECT_NEAR(self.transform().localScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(Offcentre(self), 0.0f, 0.5f);
    ExpectRowsShowTheirPlaces();
    EXPECT_FALSE(Touchable());

    RunSeconds(0.55);  // the list comes to rest on the row
    EXPECT_NEAR(Offcentre(self), 0.0f, 0.5f);
    EXPECT_TRUE(Touchable());
    EXPECT_FALSE(panel->climbing());
    EXPECT_EQ(panel->manager()->selfUser->rank, 5);
}

TEST_F(LeaderboardPanelTest, WithoutAClimbTheListNeitherShowsNorJumps) {
    // With 250 cups the 27 players from 2900 down to 300 are above the user, so it lands at place
    // 27, rank 28, with the players of 200 and 100 below.
    const struct {
        const char* name;
        int cups;
        int place;
    } cases[] = {
        {"the same cups", 1850, 11},
        {"cups lost: the rows take the new order at once", 250, 27},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored afresh each round, since the load before has saved its own gains.
        StoreTwelfthPlace();
        Open(c.cups);
        panel->Init(true);
        RunSeconds(1.5);
        EXPECT_EQ(Alpha(), 0.0f);
        LeaderboardItem& self = *panel->selfItem();
        EXPECT_EQ(self.transform().parent(), &panel->contextPanel->transform());
        EXPECT_EQ(PlaceOf(&self), c.place);
        EXPECT_EQ(self.cupText->text, std::to_string(c.cups));
        EXPECT_EQ(self.rankText->text, std::to_string(c.place + 1));
        ExpectRowsShowTheirPlaces();
    }
}

TEST_F(LeaderboardPanelTest, ShowingBuildsTheRowsCentresTheUserAndTheCloseButtonHides) {
    StoreTwelfthPlace();
    Open(1850);
    EXPECT_TRUE(Rows().empty());
    panel->Show();
    ASSERT_EQ(Rows().size(), 30u);
    EXPECT_EQ(Alpha(), 1.0f);
    auto* close = engine.Find(content::kLeaderboardCloseButton)->GetComponent<platform::Button>();
    EXPECT_FALSE(close->Click());  // no touches until the list has settled

    RunFrames(1);
    EXPECT_NEAR(Offcentre(*panel->selfItem()), 0.0f, 0.5f);
    EXPECT_TRUE(Touchable());
    EXPECT_TRUE(close->Click());
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(Touchable());
}

TEST_F(LeaderboardPanelTest, ADamagedStoredTableIsReportedInTheDebugConsole) {
    engine.store().SetString(LeaderboardManager::StoreKey, "{\"users\":[]}");
    testing::internal::CaptureStderr();
    // The table is read while the scene loads, so the report is there before the panel is shown.
    Open(0);
    testing::internal::GetCapturedStderr();
    const auto& console = engine.assets().Object<std::vector<std::string>>(content::kDebugConsoleAsset);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_NE(console[0].find("no entry with id \"self\""), std::string::npos) << console[0];
    EXPECT_EQ(engine.store().GetString(LeaderboardManager::DamagedKey), "{\"users\":[]}");
    panel->Show();
    EXPECT_EQ(Rows().size(), 30u);
}

TEST_F(LeaderboardPanelTest, ARowShowsAMedalForTheFirstThreePlacesAndTheNumberBelow) {
    GameObject* row = engine.Instantiate(content::kLeaderboardOtherRow);
    ASSERT_NE(row, nullptr);
    auto& item = *row->GetComponent<LeaderboardItem>();
    // The row keeps this shared entry rather than its values, so changing user->rank and calling
    // UpdateView() is enough to redraw it.
    auto user = std::make_shared<BoardUser>(BoardUser{"fake1", 4, "Ann", 17});
    item.Init(user);
    EXPECT_EQ(item.nameText->text, "Ann");
    EXPECT_EQ(item.cupText->text, "17");
    EXPECT_EQ(item.rankText->text, "4");
    EXPECT_EQ(item.rankIcon(), nullptr);

    for (int rank : {3, 1}) {
        SCOPED_TRACE(rank);
        user->rank = rank;
        item.UpdateView();
        ASSERT_NE(item.rankIcon(), nullptr);
        EXPECT_EQ(item.rankIcon()->transform().parent(), &item.rankIconPoint->transform());
        EXPECT_EQ(item.rankIcon()->name(), std::to_string(rank));
        EXPECT_EQ(item.rankText->text, "4");  // left as it was, under the medal
    }
    // The handle is taken while the medal exists and tests false once the object is gone, so it
    // shows that the medal is destroyed and not just hidden.
    const platform::Handle<GameObject> medal(item.rankIcon());
    user->rank = 12;
    item.UpdateView();
    EXPECT_EQ(item.rankIcon(), nullptr);
    EXPECT_FALSE(medal);
    EXPECT_EQ(item.rankIconPoint->transform().childCount(), 0);
    EXPECT_EQ(item.rankText->text, "12");
}

}  // namespace
