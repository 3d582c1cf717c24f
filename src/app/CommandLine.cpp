#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "app/AutoPlayer.h"
#include "app/DesktopRun.h"
#include "app/HeadlessRunner.h"
#include "app/PlayReport.h"
#include "app/SaveCommands.h"
#include "content/Content.h"
#include "platform/Analytics.h"
#include "platform/AppName.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/SqliteKeyValueStore.h"

namespace app {

namespace {

// The automatic player and the report of its game (headless runs).
struct PlayOptions {
    bool autoplay = false;
    std::string report;     // JSON
    std::string reportSvg;  // chart
    bool wantsReport() const { return !report.empty() || !reportSvg.empty(); }
};

// A report needs a folder to go to; said before the run rather than after it.
bool CanWriteReport(const std::string& file, const char* option, std::ostream& err) {
    if (file.empty()) return true;
    const std::filesystem::path path(file);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code code;
    if (!std::filesystem::is_directory(folder, code)) {
        err << "isleforge: " << option << ": no folder " << folder.string() << " to write " << file
            << " in\n";
        return false;
    }
    if (std::filesystem::is_directory(path, code)) {
        err << "isleforge: " << option << ": " << file << " is a folder\n";
        return false;
    }
    return true;
}

int WriteReports(const PlayReport& report, const PlayOptions& play, std::ostream& err) {
    int code = 0;
    std::string error;
    if (!play.report.empty() && !PlayReport::WriteFile(play.report, report.ToJson().dump(2) + "\n", error)) {
        err << "isleforge: the report was not written: " << error << "\n";
        code = 1;
    }
    if (!play.reportSvg.empty() && !PlayReport::WriteFile(play.reportSvg, report.ToSvg(), error)) {
        err << "isleforge: the chart was not written: " << error << "\n";
        code = 1;
    }
    return code;
}

std::filesystem::path SaveDirOf(const RunOptions& options) {
    return options.saveDir ? *options.saveDir : platform::SqliteKeyValueStore::DefaultSaveDir();
}

// Registers the game's content and loads the first scene: 0, or the exit code of the failure.
int Prepare(platform::Engine& engine, const RunOptions& options, std::ostream& err) {
    content::ContentError contentError;
    if (!content::Register(engine, contentError)) {
        err << "isleforge: bad game content: " << contentError.Describe() << "\n";
        return 1;
    }
    const std::string scene = options.scene.empty() ? content::kFirstScene : options.scene;
    if (!engine.LoadScene(scene)) {
        err << "isleforge: unknown scene \"" << scene << "\"; the scenes are:";
        for (const auto& name : content::SceneNames()) err << " " << name;
        err << "\n";
        return 2;
    }
    return 0;
}

int Run(const RunOptions& options, const DesktopOptions& desktop, const PlayOptions& play, bool seedGiven,
        std::ostream& out, std::ostream& err) {
    platform::Services services = platform::Services::Headless(options.seed);
    // Headless runs keep their save in memory unless a save folder is named on purpose.
    if (!options.headless || options.saveDir) {
        const std::filesystem::path dir = SaveDirOf(options);
        if (dir.empty()) {
            err << "isleforge: no save folder: set XDG_DATA_HOME or HOME, or pass --save-dir\n";
            return 1;
        }
        std::string error;
        auto store = platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(dir), &error);
        if (!store) {
            err << "isleforge: cannot use the save folder " << dir.string() << ": " << error << "\n";
            return 1;
        }
        services.store = std::move(store);
    }

    if (!options.headless) {
        const std::filesystem::path dir = SaveDirOf(options);
        auto analytics = std::make_unique<platform::FileAnalytics>(dir / platform::FileAnalytics::kFileName);
        if (!analytics->fileOpen()) err << "isleforge: analytics stay in memory: " << analytics->error() << "\n";
        services.analytics = std::move(analytics);
        services.device = std::make_unique<platform::DesktopDevice>(dir);
        // A desktop game is a new game each time unless a seed is asked for.
        if (!seedGiven) services.random = std::make_unique<platform::Random>(platform::Random::SeedFromClock());
        DesktopRun run(desktop, out, err);
        return run.Run(std::move(services), [&](platform::Engine& engine) {
            const int code = Prepare(engine, options, err);
            if (code == 0 && play.autoplay) engine.System<AutoPlayer>();
            return code;
        });
    }

    platform::Engine engine(std::move(services));
    if (const int code = Prepare(engine, options, err); code != 0) return code;
    if (play.autoplay) engine.System<AutoPlayer>();
    const PlayReport* report = play.wantsReport() ? &engine.System<PlayReport>() : nullptr;
    const HeadlessResult result = RunHeadless(engine, options.seconds);
    out << DescribeRun(result) << std::endl;
    return report != nullptr ? WriteReports(*report, play, err) : 0;
}

}  // namespace

int Main(int argc, char** argv, std::ostream& out, std::ostream& err) {
    platform::SetAppName(kAppName);
    CLI::App cli{"Isleforge: an island-base arcade game. Harvest, serve, unlock, sail out.", "isleforge"};
    cli.set_version_flag("--version", std::string("isleforge ") + ISLEFORGE_VERSION);

    RunOptions options;
    std::string saveDir;
    CLI::Option* headless =
        cli.add_flag("--headless", options.headless, "Run without a window, as fast as possible");
    cli.add_option("--seconds", options.seconds,
                   "Seconds of game time to run (headless: 60 unless given; in a window: until it is closed)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--seed", options.seed, "Seed of the random numbers");
    cli.add_option("--save-dir", saveDir, "Folder of the save (default: $XDG_DATA_HOME/isleforge)");
    cli.add_option("--scene", options.scene, "Scene to start in");
    PlayOptions play;
    cli.add_flag("--autoplay", play.autoplay, "Let the automatic player play (in a window: watch it)");
    cli.add_option("--report", play.report,
                   "Write the unlocks, gold and stations of the run to this JSON file")
        ->needs(headless);
    cli.add_option("--report-svg", play.reportSvg,
                   "Draw the gold over time and the unlocks into this SVG file")
        ->needs(headless);
    DesktopOptions desktop;
    std::string screenshot;
    cli.add_option("--screenshot", screenshot, "Write the window's last frame to this PNG file at the end")
        ->excludes(headless);
    cli.add_flag("--stats", desktop.stats, "Print frame-time figures (median, 95th percentile, worst) at the end")
        ->excludes(headless);

    CLI::App* save = cli.add_subcommand("save", "Look at or delete the save");
    save->require_subcommand(1);
    save->fallthrough();
    std::string key;
    CLI::App* dump = save->add_subcommand("dump", "Print every stored key with its kind and size");
    CLI::Option* keyOption = dump->add_option("--key", key, "Print this key's value as stored");
    bool pretty = false;
    dump->add_flag("--pretty", pretty, "Indent the value, with the snapshot's handler texts parsed")
        ->needs(keyOption);
    dump->fallthrough();
    bool yes = false;
    CLI::App* reset = save->add_subcommand("reset", "Delete the save");
    reset->add_flag("--yes", yes, "Confirm the deletion");
    reset->fallthrough();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << cli.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << cli.version() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "isleforge: " << e.what() << "\n\n" << cli.help();
        return 2;
    }
    if (!saveDir.empty()) options.saveDir = saveDir;
    if (cli.count("--seconds")) desktop.seconds = options.seconds;
    if (!screenshot.empty()) desktop.screenshot = screenshot;
    desktop.autoplay = play.autoplay;

    if (*dump) {
        return DumpSave(SaveDirOf(options), dump->count("--key") ? std::optional<std::string>(key) : std::nullopt,
                        pretty, out, err);
    }
    if (*reset) {
        if (!yes) {
            err << "isleforge: save reset deletes the whole save; confirm with --yes\n";
            return 2;
        }
        return ResetSave(SaveDirOf(options), out, err);
    }
    if (!CanWriteReport(play.report, "--report", err) ||
        !CanWriteReport(play.reportSvg, "--report-svg", err)) {
        return 2;
    }
    return Run(options, desktop, play, cli.count("--seed") > 0, out, err);
}

}  // namespace app
