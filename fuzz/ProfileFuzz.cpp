// The stored profile read at the start of the app: the input's lines are the texts of "user",
// "league" and "experience" (a missing line leaves its entry out). Whatever they hold, the
// profile in play is sound (level 1 or above, no negative experience), what is stored afterwards
// reads back as the same profile without a word, and nothing stored is lost: a damaged text is
// kept under its ".bad" key.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/DataHandlers.h"
#include "content/Frame.h"
#include "frame/UserManager.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Json.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

template <class Record>
Record Stored(platform::Engine& engine, std::string_view key) {
    Record record;
    if (!platform::FromJsonText(engine.store().GetString(key), record))
        Fail("a stored entry does not read back");
    return record;
}

// The text reads as exactly the record stored now (the same values, whatever the spelling).
template <class Record>
bool ReadsAs(std::string_view text, const Record& record) {
    Record read;
    return platform::FromJsonText(text, read) && read == record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    platform::Engine engine;
    platform::KeyValueStore& store = engine.store();
    store.SetInt(UserManager::kMatchCountKey, 1);
    store.SetInt(UserManager::kModelVersionKey, UserManager::ModelVersion);
    const std::string_view keys[] = {UserManager::kUserKey, UserManager::kLeagueKey,
                                     UserManager::kExperienceKey};
    std::string given[3];
    bool present[3] = {false, false, false};
    std::size_t start = 0;
    for (int i = 0; i < 3 && start <= input.size(); ++i) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        given[i] = std::string(input.substr(start, end - start));
        present[i] = true;
        store.SetString(keys[i], given[i]);
        start = end + 1;
    }

    UserManager& manager = content::EnsureUserManager(engine);
    const ExperienceModel experience = manager.experienceModel->value();
    if (experience.level < 1 || experience.exp < 0) Fail("a level below 1 or negative experience in play");
    if (!(Stored<UserModel>(engine, UserManager::kUserKey) == manager.userModel->value()) ||
        !(Stored<LeagueModel>(engine, UserManager::kLeagueKey) == manager.leagueModel->value()) ||
        !(Stored<ExperienceModel>(engine, UserManager::kExperienceKey) == experience)) {
        Fail("the stored profile is not the one in play");
    }
    // A text written back differently was kept aside as it was, or only spelt differently.
    const bool sameSpelling[3] = {
        ReadsAs(given[0], manager.userModel->value()),
        ReadsAs(given[1], manager.leagueModel->value()),
        ReadsAs(given[2], experience),
    };
    for (int i = 0; i < 3; ++i) {
        const std::string kept = std::string(keys[i]) + std::string(UserManager::kDamagedSuffix);
        if (!present[i] || store.GetString(keys[i]) == given[i] || sameSpelling[i]) continue;
        if (store.GetString(kept) != given[i]) Fail("a damaged text was not kept as it was");
    }

    // The next start reads it without finding damage.
    const std::size_t reports =
        engine.assets().Object<std::vector<std::string>>(content::kDebugConsoleAsset).size();
    engine.Destroy(&manager.gameObject());
    content::EnsureUserManager(engine);
    if (engine.assets().Object<std::vector<std::string>>(content::kDebugConsoleAsset).size() != reports)
        Fail("the profile written back was found damaged");
    return 0;
}
