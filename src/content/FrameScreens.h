#pragma once

#include <string>
#include <string_view>

#include "content/AssetFiles.h"
#include "platform/Json.h"

namespace platform {
class Engine;
}

namespace content {

// The three pages the first screens open in the system browser: the game's own HTML pages in
// assets/web/, or web addresses. Named in assets/web_pages.json.
inline constexpr std::string_view kWebPagesFile = "web_pages.json";
inline constexpr std::string_view kWebPagesAsset = "WebPages";

struct WebPages {
    std::string termsOfService;
    std::string privacyPolicy;
    std::string community;
};

// Each value of the file is an http or https address, or the path of an HTML page inside
// `assetsDir` (relative, without "." or ".." steps, ending in ".html", present), which becomes
// its file address. False, `pages` untouched, with every problem in `error`.
bool ReadWebPages(const platform::Json& json, std::string_view file, const std::filesystem::path& assetsDir,
                  WebPages& pages, ContentError& error);
// The file address of a page on the disk, every byte outside the plain URL characters escaped.
std::string FileAddress(const std::filesystem::path& absolutePath);

// Objects of the first screens by name, for whatever taps them (the automatic player, tests).
inline constexpr std::string_view kTermsPanel = "TermsPanel";
inline constexpr std::string_view kLoginShowTermsButton = "LoginShowTerms";
inline constexpr std::string_view kLoginAcceptTermsButton = "LoginAcceptTerms";
inline constexpr std::string_view kNamePanel = "NamePanel";
inline constexpr std::string_view kNameField = "NameField";
inline constexpr std::string_view kLoginSubmitNameButton = "LoginSubmitName";
inline constexpr std::string_view kLobbyPlayButton = "LobbyPlay";
inline constexpr std::string_view kLobbyCommunityButton = "LobbyCommunity";
inline constexpr std::string_view kMatchmakingPage = "MatchmakingPage";

// Reads the web pages and registers the "Login" and "Lobby" scenes. After RegisterFrame (the
// lobby's matchmaking draws from the name pool).
bool RegisterFrameScenes(platform::Engine& engine, ContentError& error);
bool RegisterFrameScenes(platform::Engine& engine, const platform::Json& webPages, std::string_view file,
                         ContentError& error);

}  // namespace content
