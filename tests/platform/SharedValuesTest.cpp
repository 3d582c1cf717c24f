/*
 * Exercises the shared-value types through their visible effects, with callbacks appending to
 * logs, counters or vectors that are then compared with the expected order. Channel comes first
 * because the later sections build on it: a Variable reports its writes through channels, a
 * ValueRef either holds a constant or forwards to a Variable, and Assets hands out variables,
 * channels, lists and objects by name. Much of the checking concerns re-entry, where a callback
 * changes, raises, clears or destroys the very thing that is calling it. Subscriptions are held in
 * locals or fixture members, since dropping one ends it.
 */
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "platform/Assets.h"
#include "platform/CallbackList.h"
#include "platform/Channel.h"
#include "platform/ValueList.h"
#include "platform/ValueRef.h"
#include "platform/Variable.h"

namespace platform {
// Readable failure messages for the history tables.
static void PrintTo(const IntPair& pair, std::ostream* os) {
    *os << "(" << pair.newValue << ", " << pair.oldValue << ")";
}
}  // namespace platform

namespace {

using platform::Assets;
using platform::CallbackList;
using platform::Channel;
using platform::IntPair;
using platform::Subscription;
using platform::ValueList;
using platform::ValueRef;
using platform::Variable;

// --- Channel -------------------------------------------------------------------------------------

// Three subscribers "A", "B", "C" log their names; during the first raise one of them does
// something to the channel. The second raise shows what stuck.
// The cases' actions reach into the fixture, so its members are public.
struct ChannelReentry : ::testing::Test {
    // Subscription order is call order, so an undisturbed raise logs "ABC". Each handle is kept in
    // the map under its letter, which lets an action drop or replace a subscriber by name.
    void SubscribeAll() {
        for (const char name : std::string("ABC")) {
            subs[name] = channel.Subscribe([this, name](const int&) { Called(name); });
        }
    }
    // The letter is logged before the action runs, so a subscriber that removes itself still
    // appears in the first raise. The raise == 1 check confines the action to the first RaiseOnce.
    void Called(char name) {
        log += name;
        if (raise == 1 && name == actor && action) {
            action(*this);
        }
    }
    // The counter goes up before the channel is raised, because Called reads it to decide whether
    // the action is due. The log is cleared first, so the returned string covers this raise alone,
    // including any raise nested inside it.
    std::string RaiseOnce() {
        log.clear();
        ++raise;
        channel.Raise(raise);
        return log;
    }

    // Declared before subs, so it is destroyed after them and the handles let go while the channel
    // still exists.
    Channel<int> channel;
    std::map<char, Subscription> subs;
    std::string log;
    // Counts calls to RaiseOnce, not raises of the channel: a nested channel.Raise leaves it at 1.
    int raise = 0;
    char actor = 0;
    std::function<void(ChannelReentry&)> action;
};

// One row of the table: actor performs action during the first raise, and the two strings are the
// letters expected from the first and second raise. A null action leaves the subscribers
// undisturbed.
struct ReentryCase {
    const char* what;
    char actor;
    std::function<void(ChannelReentry&)> action;
    const char* firstRaise;
    const char* secondRaise;
};

TEST_F(ChannelReentry, SubscribersSeeChangesMadeDuringARaiseAtTheRightTime) {
    // A subscriber removed before its turn is skipped at once: A drops B and the first raise reads
    // "AC". One removed after its turn has already logged, so C dropping A gives "ABC" and then
    // "BC". One added during a raise waits for the next, and a replacement joins at the end
    // instead of taking the old place, hence "ACb".
    const std::vector<ReentryCase> cases = {
        {"nothing happens", 'A', nullptr, "ABC", "ABC"},
        {"an earlier one removes a later one", 'A', [](auto& f) { f.subs['B'].Reset(); }, "AC", "AC"},
        {"a later one removes an earlier one", 'C', [](auto& f) { f.subs['A'].Reset(); }, "ABC", "BC"},
        {"one removes itself", 'B', [](auto& f) { f.subs['B'].Reset(); }, "ABC", "AC"},
        {"one removes all the others", 'B',
         [](auto& f) {
             f.subs['A'].Reset();
             f.subs['C'].Reset();
         },
         "AB", "B"},
        {"one adds a new subscriber", 'A',
         [](auto& f) { f.subs['D'] = f.channel.Subscribe([&f](const int&) { f.log += 'D'; }); }, "ABC",
         "ABCD"},
        {"one replaces itself", 'B',
         [](auto& f) { f.subs['B'] = f.channel.Subscribe([&f](const int&) { f.log += 'b'; }); }, "ABC",
         "ACb"},
        {"one raises again and removes a later one inside", 'A',
         [](auto& f) {
             // A has to leave before the nested raise. The counter is still 1 there, so A would
             // otherwise be called again and run this action again without end.
             f.subs['A'].Reset();
             f.channel.Raise(0);  // nested: B and C hear it
             // By now the log is "ABC", and C is dropped before the outer raise gets to it. The
             // outer raise therefore adds only B, giving "ABCB", and B alone remains for the
             // second.
             f.subs['C'].Reset();
         },
         "ABCB", "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the previous case left behind, such as the extra 'D', so each case starts
        // from an empty channel.
        subs.clear();
        // Must return to 0 so that the next RaiseOnce counts as the first and triggers this case's
        // action.
        raise = 0;
        actor = c.actor;
        action = c.action;
        SubscribeAll();
        EXPECT_EQ(RaiseOnce(), c.firstRaise);
        EXPECT_EQ(RaiseOnce(), c.secondRaise);
        // Each remaining subscriber logs one letter in the second raise, so the length of that
        // string is also the number of live subscriptions.
        EXPECT_EQ(channel.subscriberCount(), std::string(c.secondRaise).size());
    }
}

TEST(Channel, PassesThePayloadToEverySubscriberInOrder) {
    Channel<std::string, int> channel;
    std::vector<std::string> heard;
    Subscription first = channel.Subscribe(
        [&](const std::string& s, const int& n) { heard.push_back("1:" + s + std::to_string(n)); });
    Subscription second = channel.Subscribe(
        [&](const std::string& s, const int& n) { heard.push_back("2:" + s + std::to_string(n)); });
    channel.Raise("gold", 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"1:gold3", "2:gold3"}));
}

TEST(Channel, SubscriptionUnsubscribesWhenItGoesOutOfScopeOrIsReplaced) {
    Channel<> channel;
    int calls = 0;
    {
        Subscription scoped = channel.Subscribe([&] { ++calls; });
        channel.Raise();
    }
    // The scoped handle is gone, so this raise reaches nobody and calls stays at 1.
    channel.Raise();
    EXPECT_EQ(calls, 1);

    Subscription kept = channel.Subscribe([&] { calls += 10; });
    Subscription moved = std::move(kept);  // the moved-from one must not take the subscription along
    EXPECT_FALSE(kept.active());
    EXPECT_TRUE(moved.active());
    // Distinct increments show who was called: 1 + 10 = 11 means the moved handler ran exactly
    // once and the scoped one did not run again.
    channel.Raise();
    EXPECT_EQ(calls, 11);

    moved = channel.Subscribe([&] { calls += 100; });  // assigning drops the old subscription
    channel.Raise();
    // 11 + 100 = 111. Had the replaced handler survived the assignment, its extra 10 would have
    // made this 121.
    EXPECT_EQ(calls, 111);
    EXPECT_EQ(channel.subscriberCount(), 1u);
}

TEST(Channel, SubscriptionOutlivingItsChannelIsHarmless) {
    auto channel = std::make_unique<Channel<int>>();
    Subscription early = channel->Subscribe([](const int&) {});
    Subscription late = channel->Subscribe([](const int&) {});
    channel.reset();
    // A handle turns inactive when its channel dies, without being reset itself, and the explicit
    // Reset that follows must then do nothing.
    EXPECT_FALSE(late.active());
    late.Reset();
    // `early` unsubscribes in its destructor after the channel is gone.
}

TEST(Channel, ChannelDestroyedByItsOwnSubscriberFinishesTheRaise) {
    // A unit's death channel may be raised while the unit (and the channel inside it) is destroyed.
    auto channel = std::make_unique<Channel<>>();
    int later = 0;
    // The lambda captures the unique_ptr by reference, so the reset destroys the channel while its
    // own Raise is still on the stack. Raise therefore cannot rely on the channel object once a
    // callback has returned, yet it still has to call the subscriber after this one.
    Subscription killer = channel->Subscribe([&] { channel.reset(); });
    Subscription after = channel->Subscribe([&] { ++later; });
    channel->Raise();
    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(later, 1);
}

// --- Variable ------------------------------------------------------------------------------------

struct Write {
    enum Kind { Set, Force, Add, Reset } kind;
    int value = 0;
};

// Starting value, writes in order, then what both channels must have reported and where the value
// ends. History pairs are written new value first: 5 overwritten by 7 is {7, 5}.
struct VariableCase {
    const char* what;
    int initial;
    std::vector<Write> writes;
    std::vector<int> changed;
    std::vector<IntPair> history;
    // Legal as a member name, because final is a keyword only in certain positions.
    int final;
};

TEST(Variable, NotifiesOnChangeOnlyUnlessForced) {
    // Add reports the resulting value, not the delta: from 3, adding 1 and then -2 reports 4 and
    // 2, with pairs {4, 3} and {2, 4}. Reset follows the same rule as a plain write and is silent
    // when nothing changes.
    const std::vector<VariableCase> cases = {
        {"same value is silent", 5, {{Write::Set, 5}}, {}, {}, 5},
        {"new value notifies with the old one", 5, {{Write::Set, 7}}, {7}, {{7, 5}}, 7},
        {"forced write of the same value notifies", 5, {{Write::Force, 5}}, {5}, {{5, 5}}, 5},
        {"repeated write notifies once", 0, {{Write::Set, 2}, {Write::Set, 2}}, {2}, {{2, 0}}, 2},
        {"add raises and lowers", 3, {{Write::Add, 1}, {Write::Add, -2}}, {4, 2}, {{4, 3}, {2, 4}}, 2},
        {"add of zero is silent", 3, {{Write::Add, 0}}, {}, {}, 3},
        {"reset goes back to the initial value",
         1,
         {{Write::Set, 9}, {Write::Reset}},
         {9, 1},
         {{9, 1}, {1, 9}},
         1},
        {"reset at the initial value is silent", 1, {{Write::Reset}}, {}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh variable per case, declared ahead of the subscriptions so that it outlives them.
        Variable<int> count("storeCount", c.initial);
        std::vector<int> changed;
        std::vector<IntPair> history;
        Subscription s1 = count.Changed.Subscribe([&](const int& now) { changed.push_back(now); });
        // IntPairHandler adapts a callback taking one IntPair to this channel, which passes the
        // new and old value as two arguments.
        Subscription s2 = count.ChangedWithHistory.Subscribe(
            platform::IntPairHandler([&](IntPair pair) { history.push_back(pair); }));
        for (const Write& w : c.writes) {
            switch (w.kind) {
                case Write::Set:
                    count.SetValue(w.value);
                    break;
                case Write::Force:
                    count.SetValue(w.value, true);
                    break;
                case Write::Add:
                    count.Add(w.value);
                    break;
                case Write::Reset:
                    count.Reset();
                    break;
            }
        }
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(history, c.history);
        EXPECT_EQ(count.value(), c.final);
        // Writes must leave the initial value alone, since Reset depends on it.
        EXPECT_EQ(count.initialValue(), c.initial);
    }
}

TEST(Variable, SubscriberWritingDuringANotificationLeavesEveryoneAConsistentPicture) {
    // The step sequencer raises the level from inside a level listener; listeners after it must
    // still be told about each change with the values that belong to it.
    Variable<int> level("level", 0);
    std::vector<int> laterSaw;
    std::vector<IntPair> history;
    Subscription bump = level.Changed.Subscribe([&](const int& now) {
        // The guard ends the recursion: the nested write calls this listener again with 2, which
        // does nothing further.
        if (now == 1) {
            level.SetValue(2);
        }
    });
    Subscription later = level.Changed.Subscribe([&](const int& now) { laterSaw.push_back(now); });
    Subscription pairs = level.ChangedWithHistory.Subscribe([&](const int& now, const int& before) {
        history.push_back({now, before});
    });

    level.SetValue(1);

    // The nested write wins. The outer notification still goes on to deliver 1, so a listener's
    // argument can be older than what value() returns at that moment.
    EXPECT_EQ(level.value(), 2);
    EXPECT_EQ(laterSaw, (std::vector<int>{2, 1}));  // the nested change is told first
    // This also fixes the order of the two channels: Changed is raised before ChangedWithHistory.
    // The nested write happens inside Changed and reports {2, 1} in full before the outer write
    // gets to report {1, 0}. With the channels swapped, {1, 0} would come first.
    EXPECT_EQ(history, (std::vector<IntPair>{{2, 1}, {1, 0}}));
}

TEST(Variable, WorksForStringsVectorsAndRecordsWithoutEquality) {
    Variable<std::string> key("unlockItemKey", "Store");
    int keyChanges = 0;
    Subscription s1 = key.Changed.Subscribe([&](const std::string&) { ++keyChanges; });
    // Equal to the initial value, so it is silent and only the write of "Forest" is counted.
    key.SetValue("Store");
    key.SetValue("Forest");
    EXPECT_EQ(keyChanges, 1);
    // Goes through the variable's implicit conversion, so a Variable can stand where its plain
    // value is expected.
    const std::string& read = key;
    EXPECT_EQ(read, "Forest");

    Variable<glm::vec3> space("space", glm::vec3(1.0f, 0.5f, 1.0f));
    int spaceChanges = 0;
    Subscription s2 = space.Changed.Subscribe([&](const glm::vec3&) { ++spaceChanges; });
    space.SetValue(glm::vec3(1.0f, 0.5f, 1.0f));
    space.SetValue(glm::vec3(2.0f, 0.5f, 1.0f));
    EXPECT_EQ(spaceChanges, 1);

    // A profile record has no ==, so a change cannot be told from a rewrite: every write notifies.
    struct Profile {
        std::string name;
        int cups = 0;
    };
    Variable<Profile> user("userModel", Profile{"guest", 0});
    std::vector<std::pair<int, int>> cupHistory;
    Subscription s3 = user.ChangedWithHistory.Subscribe(
        [&](const Profile& now, const Profile& before) { cupHistory.emplace_back(now.cups, before.cups); });
    // The history must carry the record as it was before the edit: cups go from 0 to 12, giving
    // (12, 0). The rewrite on the next line gives (12, 12).
    user.Modify([](Profile& p) { p.cups += 12; });
    user.SetValue(user.value());
    EXPECT_EQ(cupHistory, (std::vector<std::pair<int, int>>{{12, 0}, {12, 12}}));
    EXPECT_EQ(user.value().name, "guest");
}

TEST(Variable, ModifyOfAComparableValueNotifiesOnlyOnChange) {
    Variable<glm::vec2> groundSize("groundSize", glm::vec2(2.0f, 2.0f));
    int changes = 0;
    Subscription s = groundSize.Changed.Subscribe([&](const glm::vec2&) { ++changes; });
    groundSize.Modify([](glm::vec2& v) { v.x = 2.0f; });
    groundSize.Modify([](glm::vec2& v) { v.x = 3.0f; });
    // The edit changes nothing, but the force flag notifies anyway. Together with the change of x
    // from 2 to 3 that makes two; the first Modify stored an equal value and stayed silent.
    groundSize.Modify([](glm::vec2&) {}, true);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(groundSize.value(), glm::vec2(3.0f, 2.0f));
}

// --- ValueRef ------------------------------------------------------------------------------------

TEST(ValueRef, ConstantAndVariableReadAndWriteTheSameWay) {
    Variable<int> gold("goldAmount", 10);
    int notified = 0;
    Subscription s = gold.Changed.Subscribe([&](const int&) { ++notified; });

    // Built from a plain number, the reference owns its value and variable() is null. Built from a
    // Variable, it points at that variable.
    ValueRef<int> constant = 4;
    ValueRef<int> bound = gold;
    ValueRef<int> copyOfBound = bound;

    EXPECT_EQ(constant.variable(), nullptr);
    EXPECT_EQ(bound.variable(), &gold);
    EXPECT_EQ(constant.value(), 4);
    EXPECT_EQ(static_cast<int>(bound), 10);

    constant.Add(1);
    // Writes through to gold, 10 - 3 = 7, and so reaches its listener. The Add on the constant has
    // no listener to tell, which leaves notified at 1.
    bound.Add(-3);
    EXPECT_EQ(constant.value(), 5);
    EXPECT_EQ(gold.value(), 7);
    EXPECT_EQ(copyOfBound.value(), 7);  // copies share the variable
    EXPECT_EQ(notified, 1);

    // The value is already 7, so only the force flag makes gold notify. It also shows that the
    // flag is passed on through a copied reference.
    copyOfBound.SetValue(7, true);
    EXPECT_EQ(notified, 2);

    ValueRef<int> copyOfConstant = constant;
    copyOfConstant.SetValue(100);
    EXPECT_EQ(constant.value(), 5);  // a constant is the field's own
}

// --- ValueList -----------------------------------------------------------------------------------

TEST(ValueList, ReadsLikeAVector) {
    ValueList<int> prices("crewPriceList", {10, 20, 40});
    EXPECT_EQ(prices.name(), "crewPriceList");
    ASSERT_EQ(prices.size(), 3u);
    EXPECT_EQ(prices[2], 40);
    int sum = 0;
    for (const int p : prices) {
        sum += p;
    }
    EXPECT_EQ(sum, 70);
    // items is the list's public storage, so editing it directly is immediately visible through
    // size().
    prices.items.push_back(80);
    EXPECT_EQ(prices.size(), 4u);
    EXPECT_TRUE(ValueList<glm::vec2>().empty());
}

// --- CallbackList --------------------------------------------------------------------------------

TEST(CallbackList, InvokesInOrderAndLeavesChangesMadeDuringARunForTheNext) {
    CallbackList<int> onAddItem;
    std::string log;
    onAddItem.Add([&](int n) {
        log += 'a';
        log += std::to_string(n);
    });
    onAddItem.Add([&](int n) {
        log += 'b';
        log += std::to_string(n);
        // Limits the addition to the first run. Without the check, Invoke(2) would add yet another
        // callback and the final size would be 4 instead of 3.
        if (n == 1) {
            onAddItem.Add([&](int m) {
                log += 'c';
                log += std::to_string(m);
            });
        }
    });
    onAddItem.Add({});  // an empty binding is ignored, not called

    EXPECT_EQ(onAddItem.size(), 2u);
    // The callback added during this run has to wait, so 'c' first appears in the run with 2.
    onAddItem.Invoke(1);
    EXPECT_EQ(log, "a1b1");
    log.clear();
    onAddItem.Invoke(2);
    EXPECT_EQ(log, "a2b2c2");
    EXPECT_EQ(onAddItem.size(), 3u);
}

TEST(CallbackList, ClearDuringARunStopsTheRestAndKeepsWhatIsAddedAfter) {
    CallbackList<> onLevelUp;
    std::string log;
    onLevelUp.Add([&] {
        log += 'a';
        // This removes the callback that is currently running, which then goes on to use its
        // captured onLevelUp, so the list has to keep a running callback alive until it returns.
        onLevelUp.Clear();
        onLevelUp.Add([&] { log += 'n'; });
    });
    onLevelUp.Add([&] { log += 'b'; });

    onLevelUp.Invoke();
    // 'b' was still due but was cleared, and 'n' was added too late for this run. The next run
    // calls only 'n', and since the log is not cleared it reads "an".
    EXPECT_EQ(log, "a");
    EXPECT_EQ(onLevelUp.size(), 1u);
    onLevelUp.Invoke();
    EXPECT_EQ(log, "an");

    onLevelUp.Clear();
    EXPECT_TRUE(onLevelUp.empty());
    onLevelUp.Invoke();
    EXPECT_EQ(log, "an");
}

TEST(CallbackList, PassesReferenceArgumentsThrough) {
    struct Item {
        bool visible = true;
    };
    // With a reference as the argument type, the callback must receive the caller's own object. A
    // copy made on the way would leave item.visible true.
    CallbackList<Item&> onRemoveItem;
    onRemoveItem.Add([](Item& item) { item.visible = false; });
    Item item;
    onRemoveItem.Invoke(item);
    EXPECT_FALSE(item.visible);
}

// --- Assets --------------------------------------------------------------------------------------

TEST(Assets, SameNameGivesTheSameObjectOfEachKind) {
    Assets assets;
    Variable<int>& gold = assets.Var<int>("goldAmount", 25);
    // Compares addresses, so getting an equal variable is not enough. The 999 is dropped because
    // the name already exists.
    EXPECT_EQ(&assets.Var<int>("goldAmount", 999), &gold);
    EXPECT_EQ(gold.value(), 25);  // the initial value counts only on creation
    EXPECT_EQ(gold.name(), "goldAmount");

    Channel<bool>& battleMode = assets.Chan<bool>("battleMode");
    EXPECT_EQ(&assets.Chan<bool>("battleMode"), &battleMode);
    EXPECT_EQ(assets.FindChan<bool>("battleMode"), &battleMode);

    ValueList<int>& prices = assets.List<int>("levelUpPrize");
    prices.items = {5, 10};
    EXPECT_EQ(&assets.List<int>("levelUpPrize"), &prices);
    EXPECT_EQ(assets.FindList<int>("levelUpPrize")->size(), 2u);
    EXPECT_EQ(prices.name(), "levelUpPrize");

    struct GameSettings {
        int botCount = 3;
    };
    GameSettings& settings = assets.Object<GameSettings>("GameSettings");
    settings.botCount = 7;
    EXPECT_EQ(assets.Object<GameSettings>("GameSettings").botCount, 7);
    EXPECT_EQ(assets.Find<GameSettings>("GameSettings"), &settings);

    // Each kind has its own names.
    Channel<>& goldChannel = assets.Chan<>("goldAmount");
    // The two types are unrelated and their pointers cannot be compared directly, hence the casts
    // to void*.
    EXPECT_NE(static_cast<void*>(&goldChannel), static_cast<void*>(&gold));
}

TEST(Assets, FindResolvesNamesAndAnswersNullForMissingOrOtherTypes) {
    Assets assets;
    Variable<std::string>& key = assets.Var<std::string>("StoreKey", "Store");

    // A saved link is the variable's name; loading resolves it back.
    EXPECT_EQ(assets.FindVar<std::string>(key.name()), &key);
    EXPECT_EQ(assets.FindVar<std::string>("NoSuchKey"), nullptr);
    // A lookup with the wrong type answers null, unlike Var and Chan, which stop the program on a
    // type mismatch.
    EXPECT_EQ(assets.FindVar<int>("StoreKey"), nullptr);
    EXPECT_EQ(assets.FindChan<int>("StoreKey"), nullptr);
    EXPECT_EQ(assets.FindList<std::string>("StoreKey"), nullptr);
    EXPECT_EQ(assets.Find<std::string>("StoreKey"), nullptr);
    EXPECT_EQ(assets.FindVar<std::string>("NoSuchKey"), nullptr);  // looking did not create it
}

struct Handler {
    // Needed because the registered object is owned through a pointer to Handler. Without a
    // virtual destructor, deleting a StoreDataHandler that way would be undefined.
    virtual ~Handler() = default;
    virtual std::string Key() const = 0;
};
struct StoreDataHandler final : Handler {
    std::string Key() const override { return "Store"; }
};

TEST(Assets, AddKeepsTheFirstObjectOfAName) {
    Assets assets;
    // The object is registered under the type given to Add, here the interface, and Find is asked
    // with that same type.
    Handler* added = assets.Add<Handler>("StoreDataHandler", std::make_unique<StoreDataHandler>());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(assets.Find<Handler>("StoreDataHandler"), added);
    EXPECT_EQ(added->Key(), "Store");

    // A taken name makes Add return null and leaves the first object in place, so callers must
    // check the result before using it. A null object is refused too, and its name stays
    // unregistered.
    EXPECT_EQ(assets.Add<Handler>("StoreDataHandler", std::make_unique<StoreDataHandler>()), nullptr);
    EXPECT_EQ(assets.Find<Handler>("StoreDataHandler"), added);
    EXPECT_EQ(assets.Add<Handler>("Empty", nullptr), nullptr);
    EXPECT_EQ(assets.Find<Handler>("Empty"), nullptr);
}

TEST(Assets, ResetVariablesPutsTheCountsBackAndTellsTheirListeners) {
    Assets assets;
    Variable<int>& stores = assets.Var<int>("storeCount", 0);
    Variable<int>& archers = assets.Var<int>("archerCount", 0);
    Variable<int>& gold = assets.Var<int>("goldAmount", 0);
    stores.Add(3);
    archers.Add(2);
    gold.Add(50);
    std::vector<int> storeCounts;
    // Subscribed after the adds, so the only change it can hear is the reset from 3 to 0.
    Subscription s = stores.Changed.Subscribe([&](const int& now) { storeCounts.push_back(now); });

    // Returns how many of the names were found. Variables not listed keep their value, and a
    // missing name is skipped without being created.
    const std::size_t reset = assets.ResetVariables({"storeCount", "archerCount", "warriorCount"});

    EXPECT_EQ(reset, 2u);  // warriorCount does not exist yet
    EXPECT_EQ(stores.value(), 0);
    EXPECT_EQ(archers.value(), 0);
    EXPECT_EQ(gold.value(), 50);
    EXPECT_EQ(storeCounts, (std::vector<int>{0}));
    EXPECT_EQ(assets.FindVar<int>("warriorCount"), nullptr);
}

TEST(Assets, SharedObjectsDieBeforeTheVariablesTheyUse) {
    // A shared object that still holds a subscription and reads a variable while it dies.
    struct Watcher {
        Variable<int>* level = nullptr;
        // Released after the destructor body has run, so both the read in the body and this
        // unsubscribe need the variable to be still alive.
        Subscription subscription;
        int* lastSeen = nullptr;
        ~Watcher() {
            if (level != nullptr) {
                *lastSeen = level->value();
            }
        }
    };
    // Lives outside the block so the destructor can write to it while assets is torn down. -1
    // would mean that the destructor did not report, and 4 is the value of the variable it read.
    int lastSeen = -1;
    {
        Assets assets;
        Variable<int>& level = assets.Var<int>("level", 4);
        auto& watcher = assets.Object<Watcher>("watcher");
        watcher.level = &level;
        watcher.lastSeen = &lastSeen;
        watcher.subscription = level.Changed.Subscribe([](const int&) {});
    }
    EXPECT_EQ(lastSeen, 4);
}

using AssetsDeathTest = ::testing::Test;

TEST_F(AssetsDeathTest, AskingANameWithAnotherTypeStopsWithBothTypes) {
    Assets assets;
    assets.Var<int>("goldAmount");
    // EXPECT_DEATH runs the statement in a separate process and matches the pattern against its
    // error output, so this process and its assets carry on. The .* parts leave room for however
    // the type names are spelled.
    EXPECT_DEATH(assets.Var<float>("goldAmount"),
                 "variable \"goldAmount\" is registered as .*int.* but was asked for as .*float");
    assets.Chan<int>("victory");
    // The payload types are part of a channel's type, so Chan<int> and Chan<> under one name
    // conflict just as two variable types do.
    EXPECT_DEATH(assets.Chan<>("victory"), "channel \"victory\"");
}

}  // namespace
