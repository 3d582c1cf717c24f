/*
 * Builds the login and lobby scenes in code and checks the web page settings they use.
 * Registration first turns each page entry into an address and stores the result as a shared
 * asset; the scene builders run later and read it from there. Both builders fetch the user profile
 * before anything else, because the pages and panels they create are handed its shared variables.
 * Objects come first, then components get pointers to them, and button callbacks are bound to
 * those components. The lobby also holds the matchmaking page and two panels, joined by lookups
 * made when a button is tapped.
 */
#include "content/FrameScreens.h"

#include <system_error>

#include "content/AssetReader.h"
#include "content/Frame.h"
#include "content/FrameMusic.h"
#include "content/SettingsScreen.h"
#include "content/TemplateParts.h"
#include "frame/LobbyPage.h"
#include "frame/LoginManager.h"
#include "frame/MatchRewardPanel.h"
#include "frame/MatchmakingPage.h"
#include "frame/NameInputPanel.h"
#include "frame/UserManager.h"
#include "leaderboard/LeaderboardPanel.h"
#include "platform/Assets.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::TextAlign;

// The screens are laid out for a landscape window: 1920 x 1080 units fill 1280 x 720 pixels.
constexpr glm::vec2 kScreenSize{1920.0f, 1080.0f};
constexpr glm::vec4 kBackdrop{0.09f, 0.27f, 0.42f, 1.0f};
// The alpha of 0.94 lets a little of the backdrop tint the panels.
constexpr glm::vec4 kPanel{0.06f, 0.12f, 0.2f, 0.94f};
constexpr glm::vec4 kGold{1.0f, 0.82f, 0.3f, 1.0f};
constexpr glm::vec4 kPale{0.82f, 0.89f, 0.96f, 1.0f};
constexpr glm::vec4 kGreen{0.27f, 0.7f, 0.33f, 1.0f};
constexpr glm::vec4 kOrange{0.96f, 0.62f, 0.18f, 1.0f};
constexpr glm::vec4 kBlue{0.24f, 0.5f, 0.86f, 1.0f};
constexpr glm::vec4 kPurple{0.45f, 0.38f, 0.8f, 1.0f};

// Anchors are fractions of the parent, with y growing downwards: {0.5, 0} is the middle of the top
// edge and {0.5, 1} the middle of the bottom edge. Offsets from a top anchor are therefore
// positive and those from a bottom anchor negative.
const glm::vec2 kCentre{0.5f, 0.5f};

// Each screen gets its own canvas with the same reference size, so all positions below can be
// written in 1920 x 1080 units. A higher sortOrder lies in front: login and lobby use 10,
// matchmaking 60.
GameObject& Screen(Engine& engine, const char* name, int sortOrder) {
    GameObject& screen = engine.CreateObject(name);
    auto& canvas = screen.AddComponent<platform::Canvas>();
    canvas.referenceSize = kScreenSize;
    canvas.sortOrder = sortOrder;
    return screen;
}

// A plain area of colour, larger than the screen so that a wider window shows no edge.
void Backdrop(Engine& engine, GameObject& parent, const glm::vec4& colour) {
    GameObject& back = UiElement(engine, parent, "Backdrop", kCentre, kCentre, {0, 0}, {6000.0f, 6000.0f});
    back.AddComponent<platform::Image>().color = colour;
}

// The pivot is fixed to the centre, so `position` is where the middle of the text box goes, not
// its corner. The login title at y 130 with height 170 spans 45 to 215, and the tagline at 245
// with height 60 starts exactly there.
platform::Text& TextAt(Engine& engine, GameObject& parent, std::string name, glm::vec2 anchor,
                       glm::vec2 position, glm::vec2 size, std::string words, float fontSize,
                       const glm::vec4& colour = glm::vec4(1.0f), TextAlign align = TextAlign::Center) {
    GameObject& object = UiElement(engine, parent, std::move(name), anchor, kCentre, position, size);
    return Label(object, std::move(words), fontSize, align, colour);
}

// Label box and font follow from the button's size: a 480 x 120 button gets a 412.8 x 103.2 label
// box and a font of 50.4. The button is returned unbound; the caller adds its onClick.
platform::Button& ButtonAt(Engine& engine, GameObject& parent, std::string_view name, glm::vec2 anchor,
                           glm::vec2 position, glm::vec2 size, std::string words, const glm::vec4& colour) {
    GameObject& object = UiElement(engine, parent, std::string(name), anchor, kCentre, position, size);
    object.AddComponent<platform::Image>().color = colour;
    auto& button = object.AddComponent<platform::Button>();
    GameObject& label = UiElement(engine, object, "Label", kCentre, kCentre, {0, 0}, size * 0.86f);
    Label(label, std::move(words), size.y * 0.42f, TextAlign::Center);
    return button;
}

// RegisterFrameScenes fills this object and registers the scenes only after that succeeded, so a
// scene builder finds checked addresses here.
const WebPages& PagesOf(Engine& engine) {
    return engine.assets().Object<WebPages>(kWebPagesAsset);
}

// The terms panel and the name panel take up the same place and both start hidden. LoginManager
// gets pointers to both, so it must be added after they are built.
void BuildLogin(Engine& engine) {
    UserManager& user = EnsureUserManager(engine);
    platform::Assets& assets = engine.assets();

    GameObject& screen = Screen(engine, "LoginScreen", 10);
    screen.AddComponent<FrameMusic>();
    Backdrop(engine, screen, kBackdrop);
    TextAt(engine, screen, "Title", {0.5f, 0.0f}, {0, 130}, {1400, 170}, "ISLEFORGE", 150.0f, kGold);
    TextAt(engine, screen, "Tagline", {0.5f, 0.0f}, {0, 245}, {1400, 60},
           "Harvest, serve, unlock, sail out - and climb the league.", 44.0f, kPale);

    GameObject& terms =
        UiElement(engine, screen, std::string(kTermsPanel), kCentre, kCentre, {0, 110}, {1240, 620});
    terms.AddComponent<platform::Image>().color = kPanel;
    TextAt(engine, terms, "Heading", {0.5f, 0.0f}, {0, 80}, {1100, 90}, "Before you play", 72.0f, kGold);
    TextAt(engine, terms, "Body", {0.5f, 0.0f}, {0, 265}, {1120, 240},
           "Isleforge keeps everything on this computer: your island,\n"
           "your name, your cups and the league. Nothing is sent anywhere.\n"
           "Please read the terms of service and the privacy policy\n"
           "and accept them to start.",
           40.0f, kPale);
    // Two 480-wide buttons at -280 and +280 leave a gap of 80 units between them (-40 to 40).
    auto& readTerms = ButtonAt(engine, terms, kLoginShowTermsButton, {0.5f, 1.0f}, {-280, -110}, {480, 120},
                               "READ THE TERMS", kBlue);
    auto& accept = ButtonAt(engine, terms, kLoginAcceptTermsButton, {0.5f, 1.0f}, {280, -110}, {480, 120},
                            "ACCEPT", kGreen);
    terms.SetActive(false);

    GameObject& namePanel =
        UiElement(engine, screen, std::string(kNamePanel), kCentre, kCentre, {0, 110}, {1240, 620});
    namePanel.AddComponent<platform::Image>().color = kPanel;
    TextAt(engine, namePanel, "Heading", {0.5f, 0.0f}, {0, 80}, {1100, 90}, "Choose your name", 72.0f, kGold);
    GameObject& fieldObject =
        UiElement(engine, namePanel, std::string(kNameField), {0.5f, 0.0f}, kCentre, {0, 250}, {860, 120});
    auto& field = fieldObject.AddComponent<platform::TextInput>();
    field.placeholder = "Your name";
    // The field takes its limit from the panel's own constant, so the two cannot drift apart. The
    // hint below spells the number out by hand and has to be changed along with it.
    field.SetCharacterLimit(NameInputPanel::kLongestName);
    TextAt(engine, namePanel, "Hint", {0.5f, 0.0f}, {0, 355}, {1100, 60},
           "Click the field to type; up to 24 characters. Others see this name in the league.", 34.0f, kPale);
    auto& submit = ButtonAt(engine, namePanel, kLoginSubmitNameButton, {0.5f, 1.0f}, {0, -110}, {480, 120},
                            "LET'S GO", kGreen);
    auto& panel = namePanel.AddComponent<NameInputPanel>();
    panel.nameInputField = &field;
    // The same channel is handed to LoginManager below under the same key; that shared channel is
    // the link from submitting a name to the login flow. It carries no value.
    panel.submitEvent = &assets.Chan<>(kNameSubmitChannel);
    panel.userModel = user.userModel;
    namePanel.SetActive(false);

    auto& login = screen.AddComponent<LoginManager>();
    login.privacyPolicy = &terms;
    login.nameInputPanel = &panel;
    login.matchCountVariable = user.matchCountVariable;
    login.nameSubmitEvent = &assets.Chan<>(kNameSubmitChannel);
    login.termsOfServiceUrl = PagesOf(engine).termsOfService;
    login.privacyPolicyUrl = PagesOf(engine).privacyPolicy;

    // The callbacks capture references to components, not to this function's locals, so they stay
    // usable after the builder returns. The components sit on the screen or the name panel, which
    // are ancestors of the buttons that call them.
    readTerms.onClick.Add([&login] { login.ButtonShowTerms(); });
    accept.onClick.Add([&login] { login.ButtonAcceptTerms(); });
    submit.onClick.Add([&panel] { panel.ButtonSubmitName(); });
}

// The opponent slot and the user's, face to face, over the lobby and its panels: the search
// runs into the match, and PLAY AGAIN shows it while the results fade out.
void BuildMatchmaking(Engine& engine, UserManager& user) {
    GameObject& holder = Screen(engine, "MatchmakingScreen", 60);
    GameObject& page =
        UiElement(engine, holder, std::string(kMatchmakingPage), kCentre, kCentre, {0, 0}, kScreenSize);
    auto& fade = page.AddComponent<platform::FadeGroup>();
    // The page starts both transparent and inactive. The fade group is handed to MatchmakingPage
    // together with the page, so both have to be brought back for the page to be seen.
    fade.alpha = 0.0f;
    // Opaque: the lobby's texts showing through read as part of the page.
    Backdrop(engine, page, {0.05f, 0.1f, 0.18f, 1.0f});
    TextAt(engine, page, "Heading", {0.5f, 0.0f}, {0, 150}, {1400, 100}, "FINDING AN OPPONENT", 84.0f, kGold);
    // Builds one player card and returns its name and cup texts, which stay empty here and are
    // handed to MatchmakingPage. At x -420 and 420 the 640-wide cards have their inner edges at
    // -100 and 100, just the width of the 200-unit VS box.
    const auto side = [&](const char* name, float x, const glm::vec4& colour, const char* title) {
        GameObject& card = UiElement(engine, page, name, kCentre, kCentre, {x, 40}, {640, 460});
        card.AddComponent<platform::Image>().color = colour;
        TextAt(engine, card, "Title", {0.5f, 0.0f}, {0, 70}, {560, 60}, title, 44.0f, kPale);
        platform::Text& nameText =
            TextAt(engine, card, "Name", {0.5f, 0.0f}, {0, 200}, {580, 110}, "", 70.0f, glm::vec4(1.0f));
        platform::Text& cupText =
            TextAt(engine, card, "Cups", {0.5f, 0.0f}, {0, 340}, {580, 90}, "", 64.0f, kGold);
        TextAt(engine, card, "CupsTitle", {0.5f, 0.0f}, {0, 405}, {580, 50}, "cups", 36.0f, kPale);
        return std::pair{&nameText, &cupText};
    };
    const auto [playerName, playerCups] = side("You", -420.0f, {0.16f, 0.38f, 0.72f, 1.0f}, "YOU");
    const auto [enemyName, enemyCups] = side("Opponent", 420.0f, {0.7f, 0.22f, 0.22f, 1.0f}, "OPPONENT");
    TextAt(engine, page, "Versus", kCentre, {0, 40}, {200, 120}, "VS", 100.0f, kGold);

    // The component sits on the holder, which stays active; only the page below it is switched off
    // at the end.
    auto& matchmaking = holder.AddComponent<MatchmakingPage>();
    matchmaking.playerNameText = playerName;
    matchmaking.playerCupText = playerCups;
    matchmaking.enemyNameText = enemyName;
    matchmaking.enemyCupText = enemyCups;
    matchmaking.leagueModel = user.leagueModel;
    matchmaking.userModel = user.userModel;
    matchmaking.matchCountVariable = user.matchCountVariable;
    // A pointer to the shared pool text, which RegisterFrame has to have loaded before this scene
    // is built.
    matchmaking.userNamePool = &engine.assets().Object<std::string>(kNamePool);
    matchmaking.page = &page;
    matchmaking._canvasGroup = &fade;
    page.SetActive(false);
}

void BuildLobby(Engine& engine) {
    UserManager& user = EnsureUserManager(engine);

    GameObject& screen = Screen(engine, "LobbyScreen", 10);
    screen.AddComponent<FrameMusic>();
    Backdrop(engine, screen, kBackdrop);
    TextAt(engine, screen, "Title", {0.5f, 0.0f}, {0, 120}, {1400, 140}, "ISLEFORGE", 120.0f, kGold);

    GameObject& card = UiElement(engine, screen, "ProfileCard", kCentre, kCentre, {0, -40}, {1100, 420});
    card.AddComponent<platform::Image>().color = kPanel;
    platform::Text& name = TextAt(engine, card, "UserName", {0.5f, 0.0f}, {0, 90}, {1000, 110}, "", 84.0f);
    // Two columns anchored at a quarter and three quarters of the 1100-wide card: centres at 275
    // and 825, each 420 wide, so they span 65 to 485 and 615 to 1035.
    TextAt(engine, card, "CupsTitle", {0.25f, 0.0f}, {0, 215}, {420, 60}, "CUPS", 44.0f, kPale);
    platform::Text& cups =
        TextAt(engine, card, "CupCount", {0.25f, 0.0f}, {0, 310}, {420, 110}, "", 96.0f, kGold);
    TextAt(engine, card, "LevelTitle", {0.75f, 0.0f}, {0, 215}, {420, 60}, "LEVEL", 44.0f, kPale);
    platform::Text& level =
        TextAt(engine, card, "LevelCount", {0.75f, 0.0f}, {0, 310}, {420, 110}, "", 96.0f, kGold);

    // The profile card ends at y 170 (-40 plus half of 420) and this button starts at 215, which
    // leaves 45 units between them.
    auto& play = ButtonAt(engine, screen, kLobbyPlayButton, kCentre, {0, 290}, {560, 150}, "PLAY", kGreen);
    auto& leaderboard = ButtonAt(engine, screen, kLobbyLeaderboardButton, {0.0f, 1.0f}, {320, -110},
                                 {520, 120}, "LEADERBOARD", kOrange);
    auto& community = ButtonAt(engine, screen, kLobbyCommunityButton, {1.0f, 1.0f}, {-320, -110}, {520, 120},
                               "COMMUNITY", kPurple);
    auto& settings = ButtonAt(engine, screen, kLobbySettingsButton, {1.0f, 0.0f}, {-210, 90}, {340, 100},
                              "SETTINGS", kBlue);
    // The button only raises a channel, so the lobby needs no pointer to the settings screen.
    platform::Channel<>& openSettings = engine.assets().Chan<>(kOpenSettingsChannel);
    settings.onClick.Add([&openSettings] { openSettings.Raise(); });

    auto& lobby = screen.AddComponent<LobbyPage>();
    lobby.userNameText = &name;
    lobby.cupCountText = &cups;
    lobby.levelText = &level;
    lobby.userModel = user.userModel;
    lobby.leagueModel = user.leagueModel;
    lobby.expModel = user.experienceModel;
    lobby.matchCountVariable = user.matchCountVariable;
    lobby.communityUrl = PagesOf(engine).community;
    play.onClick.Add([&lobby] { lobby.ButtonPlay(); });
    community.onClick.Add([&lobby] { lobby.ButtonCommunity(); });

    // These three have to be built before the lookup below: if no MatchRewardPanel exists by then,
    // its two ways on are silently left unbound.
    BuildMatchmaking(engine, user);
    BuildMatchRewardPanel(engine);
    BuildLeaderboardPanel(engine);

    // The results panel's two ways on, and the lobby's own way to the leaderboard: each finds its
    // screen when tapped, as a designer's binding would.
    if (auto* reward = engine.FindObjectOfType<MatchRewardPanel>()) {
        reward->showMatchmaking.Add([&engine] {
            if (auto* page = engine.FindObjectOfType<MatchmakingPage>()) page->Show();
        });
        reward->showLeaderboard.Add([&engine] {
            if (auto* board = engine.FindObjectOfType<Game::Script::Leaderboard::LeaderboardPanel>()) {
                // Init comes before climbing() is asked, and Show is called only when Init has not
                // shown the panel already.
                board->Init(true);
                // Init shows the panel only for a climb; the button opens it in any case, where
                // it would otherwise just close the results.
                if (!board->climbing()) board->Show();
            }
        });
    }
    // Opened from the lobby there is no match result to present, so the panel is shown without
    // Init.
    leaderboard.onClick.Add([&engine] {
        if (auto* board = engine.FindObjectOfType<Game::Script::Leaderboard::LeaderboardPanel>())
            board->Show();
    });
}

// Letters, digits and - . _ ~ stand for themselves in an address; the slash is added so that path
// separators survive. Everything else gets escaped, the percent sign included, so a % in a file
// name becomes %25 and is not taken for an escape.
bool IsPlainUrlByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// Returns at the first problem of this one page, reported under its name, and writes `out` only on
// success.
bool ReadPage(AssetReader& read, const platform::Json& json, std::string_view name,
              const std::filesystem::path& assetsDir, std::string& out) {
    std::string value;
    if (!read.NonEmptyText(json, "", name, value)) return false;
    const std::string field(name);
    // Only lower-case schemes count as web addresses. Any other text goes on as a path inside
    // assets/.
    if (value.starts_with("http://") || value.starts_with("https://")) {
        if (!platform::IsWebAddress(value))
            return read.Fail(field, "not a web address a browser can be given");
        out = value;
        return true;
    }
    const std::filesystem::path relative(value);
    if (relative.is_absolute())
        return read.Fail(field, "a page must lie inside assets/: give its path from there");
    // Whole steps are compared before the disk is touched: "web/../a.html" is refused at its
    // second step, while a file called "a..b.html" passes.
    for (const auto& step : relative) {
        if (step == "." || step == "..")
            return read.Fail(field, "a page must lie inside assets/: no . or .. steps");
    }
    // The comparison is exact, so ".HTML" is refused too.
    if (relative.extension() != ".html") return read.Fail(field, "a page must be an .html file");
    std::error_code code;
    // The error_code forms turn a file system failure into a report instead of an exception. A
    // directory whose name ends in .html fails the regular file test.
    const std::filesystem::path absolute = std::filesystem::absolute(assetsDir / relative, code);
    if (code || !std::filesystem::is_regular_file(absolute, code))
        return read.Fail(field, "no page " + (assetsDir / relative).string());
    const std::string address = FileAddress(absolute);
    // The finished address is checked as well, since it is what the browser will be given.
    if (!platform::IsLocalPage(address))
        return read.Fail(field, "the page's path cannot be handed to a browser");
    out = address;
    return true;
}

}  // namespace

std::string FileAddress(const std::filesystem::path& absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    // generic_string gives forward slashes on every platform.
    for (const char c : absolutePath.generic_string()) {
        // As a signed char a byte above 127 would be negative, and the shifts below would then
        // index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (IsPlainUrlByte(byte)) {
            address += c;
        } else {
            address += '%';
            address += kHex[byte >> 4];
            address += kHex[byte & 15];
        }
    }
    return address;
}

bool ReadWebPages(const platform::Json& json, std::string_view file, const std::filesystem::path& assetsDir,
                  WebPages& pages, ContentError& error) {
    AssetReader read(file, error);
    // Only a value that is no object stops here. An object with missing or extra members is read
    // on, so that its bad pages are reported in the same run; Ok() below still refuses it.
    if (!read.Exactly(json, "", {"termsOfService", "privacyPolicy", "community"}) && !json.is_object())
        return false;
    WebPages result;
    // A braced list evaluates all three reads in order, where && would stop at the first bad page
    // and hide the rest.
    read.All({ReadPage(read, json, "termsOfService", assetsDir, result.termsOfService),
              ReadPage(read, json, "privacyPolicy", assetsDir, result.privacyPolicy),
              ReadPage(read, json, "community", assetsDir, result.community)});
    if (!read.Ok()) return false;
    // Assigned in one go after the last check, so a failed read leaves the caller's pages as they
    // were.
    pages = result;
    return true;
}

bool RegisterFrameScenes(Engine& engine, const platform::Json& webPages, std::string_view file,
                         ContentError& error) {
    // The shared asset itself is the output. If the read fails, neither scene is registered.
    if (!ReadWebPages(webPages, file, AssetsDir(), engine.assets().Object<WebPages>(kWebPagesAsset), error))
        return false;
    engine.RegisterScene(std::string(kLoginScene), BuildLogin);
    engine.RegisterScene(std::string(kLobbyScene), BuildLobby);
    return true;
}

bool RegisterFrameScenes(Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kWebPagesFile, error);
    // The file is used only if it could be read; otherwise `error` already holds the reason from
    // ReadAssetFile.
    return json && RegisterFrameScenes(engine, *json, kWebPagesFile, error);
}

}  // namespace content
