/*
 * Loads a text file of names, one per line, into a shared string asset once every line has passed
 * its checks, and supplies the UserManager bound to the shared player models. The two jobs do not
 * call each other; they meet in the engine's assets, where the models and the pool live.
 */
#include "content/Frame.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/AssetFiles.h"
#include "content/DataHandlers.h"
#include "frame/UserManager.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace content {

bool ReadNamePool(std::string_view text, std::string_view file, std::string& pool, ContentError& error) {
    // The error may already hold problems from other files, so success is judged by whether the
    // count grew.
    const std::size_t problemsBefore = error.count();
    int lines = 1;
    std::size_t lineStart = 0;
    // Runs one step past the end so that a last line without a line feed is measured too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            if (i - lineStart > kLongestPoolName) {
                error.Add(file, "line " + std::to_string(lines),
                          "a name of " + std::to_string(i - lineStart) + " bytes; at most " +
                              std::to_string(kLongestPoolName));
            }
            if (i < text.size()) ++lines;
            lineStart = i + 1;
            continue;
        }
        // Without the unsigned cast, bytes of UTF-8 letters could be negative where char is signed
        // and pass for control characters.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            error.Add(file, "line " + std::to_string(lines),
                      byte == '\r' ? "a carriage return: save the file with plain line feeds"
                                   : "a control character (byte " + std::to_string(byte) + ")");
        }
    }
    if (lines < kFewestPoolNames) {
        error.Add(
            file, "",
            std::to_string(lines) + " names; at least " + std::to_string(kFewestPoolNames) + " are needed");
    }
    if (error.count() != problemsBefore) return false;
    pool = std::string(text);
    return true;
}

bool RegisterFrame(platform::Engine& engine, ContentError& error) {
    const std::filesystem::path path = AssetsDir() / kNamePoolFile;
    // Binary mode keeps carriage returns in the text on Windows, so the check can report them.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error.Add(kNamePoolFile, "", "cannot open " + path.string());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ReadNamePool(text.str(), kNamePoolFile, engine.assets().Object<std::string>(kNamePool), error);
}

UserManager& EnsureUserManager(platform::Engine& engine) {
    // Makes repeated calls harmless: an existing manager is returned with its bindings untouched.
    if (auto* existing = engine.FindObjectOfType<UserManager>()) return *existing;
    platform::Assets& assets = engine.assets();
    engine.BeginBuild();
    platform::GameObject& object = engine.CreateObject("UserManager");
    auto& manager = object.AddComponent<UserManager>();
    manager.matchCountVariable = &assets.Var<int>(kMatchCountVariable);
    manager.experienceModel = &assets.Var<ExperienceModel>(kExperienceModelVariable);
    manager.leagueModel = &assets.Var<LeagueModel>(kLeagueModelVariable);
    manager.userModel = &assets.Var<UserModel>(kUserModelVariable);
    manager.nameSubmitEvent = &assets.Chan<>(kNameSubmitChannel);
    manager.debugConsole = &assets.Object<std::vector<std::string>>(kDebugConsoleAsset);
    engine.EndBuild();
    return manager;
}

}  // namespace content
