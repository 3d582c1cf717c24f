#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <thread>

#include "app/AssetsFolder.h"
#include "app/AutoPlayer.h"
#include "app/Balance.h"
#include "app/DesktopHaptics.h"
#include "app/DesktopRun.h"
#include "app/HeadlessRunner.h"
#include "app/PlayReport.h"
#include "app/Replay.h"
#include "app/SaveCommands.h"
#include "app/SaveWatch.h"
#include "app/SoundRenderer.h"
#include "app/Spawn.h"
#include "app/StopSignals.h"
#include "content/ArenaScene.h"
#include "content/AssetFiles.h"
#include "content/Content.h"
#include "content/DataHandlers.h"
#include "core/DataManager.h"
#include "platform/Analytics.h"
#include "platform/AppName.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/SqliteKeyValueStore.h"
#include "platform/Time.h"
#include "platform/UtcStamp.h"

namespace app {

namespace {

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

// The longest run the command line takes: about eleven and a half days of game time, far beyond
// any balance report, and small enough that the frame count and the game clock stay exact.
constexpr double kMostSeconds = 1'000'000.0;

// The shortest run is one frame: less would run none at all and report success for nothing.
constexpr double kFewestSeconds = 1.0 / 60.0;

// The whole text must be the number: "5s", " 5", "nan" and "inf" are not numbers of seconds.
std::optional<double> ParseSeconds(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // "0.016667" is one frame as typed.
    if (!std::isfinite(value) || value < kFewestSeconds - platform::kTimeEpsilon || value > kMostSeconds)
        return std::nullopt;
    return value;
}

// Decimal digits only: a minus sign must not wrap around to a huge seed.
std::optional<std::uint64_t> ParseSeed(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::filesystem::path SaveDirOf(const RunOptions& options) {
    return options.saveDir ? *options.saveDir : platform::SqliteKeyValueStore::DefaultSaveDir();
}

// A problem of a file the user named, told by the path as given (not as one of assets/).
std::string DescribeGivenFile(const content::ContentError& error) {
    std::string text;
    const auto line = [&](const std::string& field, const std::string& reason) {
        if (!text.empty()) text += '\n';
        text.append(error.file);
        if (!field.empty()) text.append(", field ").append(field);
        text.append(": ").append(reason);
    };
    line(error.field, error.reason);
    for (const auto& problem : error.more)
        line(problem.field, problem.reason);
    return text;
}

// Registers the game's content and loads the first scene: 0, or the exit code of the failure.
int Prepare(platform::Engine& engine, const RunOptions& options, std::ostream& err) {
    content::ContentError contentError;
    if (!content::Register(engine, contentError)) {
        err << "isleforge: bad game content: " << contentError.Describe() << "\n";
        return 1;
    }
    if (!options.utcStamp.empty()) {
        if (auto* manager = engine.assets().Find<DataManagement::DataManager>(content::kDataManagerAsset))
            manager->utcStamp = [stamp = options.utcStamp] { return stamp; };
    }
    const std::string scene = options.scene.empty() ? content::kFirstScene : options.scene;
    if (!options.arenaFile.empty() && !content::UseArenaFile(engine, options.arenaFile, contentError)) {
        err << "isleforge: bad arena file: " << DescribeGivenFile(contentError) << "\n";
        return 1;
    }
    if (!engine.LoadScene(scene)) {
        err << "isleforge: unknown scene \"" << scene << "\"; the scenes are:";
        for (const auto& name : content::SceneNames())
            err << " " << name;
        err << "\n";
        return 2;
    }
    for (const std::string& name : options.raise) {
        platform::Channel<>* channel = engine.assets().FindChan<>(name);
        if (channel == nullptr) {
            err << "isleforge: --raise: the game has no channel \"" << name << "\" without payload\n";
            return 2;
        }
        engine.After(1.0, [channel] { channel->Raise(); });
    }
    return 0;
}

// `assets check`: the content registered on an engine of its own, as a start-up would.
int CheckAssets(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
    platform::Engine engine(platform::Services::Headless(1));
    content::ContentError contentError;
    if (!content::Register(engine, contentError)) {
        err << "isleforge: bad game content: " << contentError.Describe() << "\n";
        return 1;
    }
    out << "isleforge: the designer files in " << dir.string() << " load\n";
    return 0;
}

// `--record`: the recorder of a run about to start, its start time taken now. False, said, when
// the file cannot be made; no recorder and true when none is asked for.
bool StartRecording(RunOptions& options, const platform::Services& services,
                    std::unique_ptr<Recorder>& recorder, std::ostream& err) {
    if (options.record.empty()) return true;
    std::string error;
    options.utcStamp = platform::UtcStampNow();
    recorder = Recorder::Start(options.record, CaptureHeader(services, options), error);
    if (!recorder) err << "isleforge: --record: cannot write the recording: " << error << "\n";
    return recorder != nullptr;
}

// After a start that went well: the recording takes the place of the file named.
int RecordingStarted(Recorder* recorder, std::ostream& err) {
    if (recorder == nullptr) return 0;
    std::string error;
    if (recorder->Started(error)) return 0;
    err << "isleforge: --record: cannot write the recording: " << error << "\n";
    return 1;
}

// The recording's end mark, and one line saying what it holds.
int FinishRecording(Recorder& recorder, const std::string& file, std::ostream& out, std::ostream& err,
                    int code) {
    std::string error;
    // A run that never started leaves the file named as it was, and has said why it did not start.
    if (!recorder.started()) return code != 0 ? code : 1;
    if (!recorder.Finish(error)) {
        err << "isleforge: --record: the recording is incomplete: " << error << "\n";
        return code != 0 ? code : 1;
    }
    out << "recorded " << recorder.frames() << " frames into " << file << " (" << recorder.bytes()
        << " bytes)\n";
    return code;
}

// A run stopped by a signal ends like any other, with its save, and says so.
int StoppedBySignal(int code, std::ostream& err) {
    const int signal = StopSignals::Received();
    if (signal == 0) return code;
    err << "isleforge: stopped by " << StopSignals::Name(signal) << "\n";
    return code != 0 ? code : StopSignals::ExitCode(signal);
}

// The save folder's store, or null with the reason said; nothing is left behind on a refusal.
std::unique_ptr<platform::KeyValueStore> OpenSave(const RunOptions& options, std::ostream& err) {
    const std::filesystem::path dir = SaveDirOf(options);
    if (dir.empty()) {
        err << "isleforge: no save folder: set XDG_DATA_HOME or HOME, or pass --save-dir\n";
        return nullptr;
    }
    std::string error;
    auto store = platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(dir), &error);
    if (!store) err << "isleforge: cannot use the save folder " << dir.string() << ": " << error << "\n";
    return store;
}

int Run(const RunOptions& givenOptions, const DesktopOptions& desktop, const PlayOptions& play,
        bool seedGiven, std::ostream& out, std::ostream& err) {
    RunOptions options = givenOptions;
    // Before the save is opened, and kept until after the scene's final save.
    const StopSignals signals;
    platform::Services services = platform::Services::Headless(options.seed);
    const bool usesSave =
        content::SceneUsesSave(options.scene.empty() ? content::kFirstScene : options.scene);
    if (options.headless) {
        // Headless runs keep their save in memory unless a save folder is named on purpose.
        if (options.saveDir && usesSave) {
            services.store = OpenSave(options, err);
            if (!services.store) return 1;
        }
        return RunHeadlessGame(std::move(services), options, play, out, err);
    }

    int failedFlushes = 0;
    int code = 0;
    std::unique_ptr<Recorder> recorder;
    {
        DesktopRun run(desktop, out, err);
        // The window first: a machine that cannot show the game must not find its save folder
        // changed by the attempt.
        if (const int opened = run.Open(); opened != 0) return opened;
        const std::filesystem::path dir = SaveDirOf(options);
        // A reload (F5 after the designer files changed) ends the scene, which saves, and starts it
        // again in the same window from the save, with the files read anew.
        RunOptions current = options;
        for (bool again = true; again;) {
            // A scene without a save keeps the in-memory store and analytics, so it can be watched
            // while a game holds the save folder.
            if (usesSave) {
                services.store = OpenSave(options, err);
                if (!services.store) return 1;
                auto analytics =
                    std::make_unique<platform::FileAnalytics>(dir / platform::FileAnalytics::kFileName);
                if (!analytics->fileOpen())
                    err << "isleforge: analytics stay in memory: " << analytics->error() << "\n";
                services.analytics = std::move(analytics);
            }
            services.store = std::make_unique<SaveWatch>(std::move(services.store), failedFlushes);
            services.device = std::make_unique<platform::DesktopDevice>(dir);
            services.haptics = std::make_unique<DesktopHaptics>();  // a game controller's rumble, if any
            // A desktop game is a new game each time unless a seed is asked for.
            if (!seedGiven)
                services.random = std::make_unique<platform::Random>(platform::Random::SeedFromClock());
            if (!StartRecording(current, services, recorder, err)) return 1;
            code = run.Run(std::move(services), [&](platform::Engine& engine) {
                int prepared = Prepare(engine, current, err);
                if (prepared == 0) prepared = RecordingStarted(recorder.get(), err);
                if (prepared == 0 && play.autoplay) engine.System<AutoPlayer>();
                return prepared;
            });
            if (recorder) {
                code = FinishRecording(*recorder, current.record, out, err, code);
                recorder.reset();
            }
            again = code == 0 && run.reloadRequested() && StopSignals::Received() == 0;
            if (again) {
                // A recording ends at a reload: the next run reads other designer files, which a
                // replay could not follow.
                current.record.clear();
                current.scene = run.reloadScene();
                current.raise.clear();
                services = platform::Services::Headless(options.seed);
                out << "isleforge: reloaded the designer files; back in " << current.scene << "\n";
            }
        }
    }  // the scene has ended and saved for the last time
    return StoppedBySignal(code == 0 && failedFlushes > 0 ? kSaveFailedExitCode : code, err);
}

// A recording played back: headless as fast as it goes, or in the window at its own pace.
int RunReplay(const RunOptions& options, DesktopOptions desktop, std::ostream& out, std::ostream& err) {
    const StopSignals signals;
    if (options.headless) return StoppedBySignal(Replay(options.replay, out, err).code, err);
    ReplaySession session;
    if (!session.Open(options.replay, err)) return 1;
    desktop.replay = &session;
    int failedFlushes = 0;
    int code = 0;
    {
        DesktopRun run(desktop, out, err);
        if (const int opened = run.Open(); opened != 0) return opened;
        code = run.Run(session.MakeServices(failedFlushes), [&](platform::Engine& engine) {
            session.Attach(engine);
            return Prepare(engine, session.runOptions(), err);
        });
    }
    if (code == 0) session.Summarise(out);
    return StoppedBySignal(code != 0 ? code : session.result.code, err);
}

}  // namespace

std::string_view BuildVersion() {
    return ISLEFORGE_VERSION;
}

int PrepareRun(platform::Engine& engine, const RunOptions& options, std::ostream& err) {
    return Prepare(engine, options, err);
}

int RunHeadlessGame(platform::Services services, const RunOptions& givenOptions, const PlayOptions& play,
                    std::ostream& out, std::ostream& err) {
    RunOptions options = givenOptions;
    std::unique_ptr<Recorder> recorder;
    if (!StartRecording(options, services, recorder, err)) return 1;
    int failedFlushes = 0;
    services.store = std::make_unique<SaveWatch>(std::move(services.store), failedFlushes);
    int code = 0;
    {
        platform::Engine engine(std::move(services));
        if (const int prepared = Prepare(engine, options, err); prepared != 0) return prepared;
        if (const int started = RecordingStarted(recorder.get(), err); started != 0) return started;
        if (play.autoplay) engine.System<AutoPlayer>();
        PlayReport* report = play.wantsReport() ? &engine.System<PlayReport>() : nullptr;
        // An arena run ends as soon as one side has nobody left standing.
        const HeadlessResult result = RunHeadless(engine, options.seconds, [&engine, &recorder] {
            if (recorder) recorder->AfterFrame(engine);
            const content::ArenaReferee* arena = content::FindArenaReferee(engine);
            return StopSignals::Received() != 0 || (arena != nullptr && arena->decided());
        });
        if (const content::ArenaReferee* arena = content::FindArenaReferee(engine)) {
            for (const std::string& line : arena->Describe())
                out << line << "\n";
        }
        out << DescribeRun(result) << std::endl;
        if (report != nullptr) {
            report->Finish();
            code = WriteReports(*report, play, err);
        }
        if (recorder) code = FinishRecording(*recorder, options.record, out, err, code);
    }  // the scene has ended and saved for the last time
    return StoppedBySignal(code == 0 && failedFlushes > 0 ? kSaveFailedExitCode : code, err);
}

int Main(int argc, char** argv, std::ostream& out, std::ostream& err) {
    platform::SetAppName(kAppName);
    CLI::App cli{"Isleforge: an island-base arcade game. Harvest, serve, unlock, sail out.", "isleforge"};
    std::string assetsError;
    const std::optional<AssetsFolder> assets = FindAssets(AssetsSearch::ForThisProgram(), assetsError);
    cli.set_version_flag("--version",
                         std::string("isleforge ") + ISLEFORGE_VERSION + "\nassets: " +
                             (assets ? assets->dir.string() + " (" + assets->why + ")" : assetsError));

    RunOptions options;
    std::string saveDir;
    CLI::Option* headless =
        cli.add_flag("--headless", options.headless, "Run without a window, as fast as possible");
    // Numbers are read here rather than by CLI11, which takes "nan" and wraps "-1" around.
    std::string secondsText;
    std::string seedText;
    cli.add_option("--seconds", secondsText,
                   "Seconds of game time to run (headless: 60 unless given; in a window: until it is closed)")
        ->type_name("SECONDS");
    cli.add_option("--seed", seedText, "Seed of the random numbers")->type_name("SEED");
    cli.add_option("--save-dir", saveDir, "Folder of the save (default: $XDG_DATA_HOME/isleforge)");
    cli.add_option("--scene", options.scene,
                   "Scene to start in: Login (the default, which goes on to the lobby once a match has been "
                   "played), Lobby, Game (the island without a match), Arena or Empty");
    cli.add_option("--arena", options.arenaFile,
                   "With --scene Arena: the JSON file of the two sides (default: the assets' arena.json)")
        ->type_name("FILE");
    cli.add_option("--raise", options.raise,
                   "Raise this channel (no payload) one second into the scene, e.g. openBattleMapEvent")
        ->type_name("CHANNEL");
    cli.add_option("--record", options.record,
                   "Record the run (what it starts from and every frame's input) into this file")
        ->type_name("FILE");
    cli.add_option("--replay", options.replay,
                   "Play a recording back, as fast as possible, and stop where it goes another way")
        ->type_name("FILE");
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
    cli.add_flag("--stats", desktop.stats,
                 "Print frame-time figures (median, 95th percentile, worst) at the end")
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

    CLI::App* assetsCommand = cli.add_subcommand("assets", "Look at the designer files");
    assetsCommand->require_subcommand(1);
    CLI::App* assetsCheck = assetsCommand->add_subcommand(
        "check", "Load every designer file as the game's start does and say what is wrong");
    CLI::App* balanceCommand = cli.add_subcommand(
        "balance", "Run the automatic player over many seeds and summarise the pace of the game");
    std::string balanceSeeds = "1-10";
    std::string balanceSecondsText = "10800";
    int balanceJobs = UsableCores();
    std::string balanceOut = "balance";
    balanceCommand->add_option("--seeds", balanceSeeds, "Seeds to run, e.g. 1-50 or 1,4,9-12 (default 1-10)");
    balanceCommand->add_option("--seconds", balanceSecondsText, "Game seconds of each run (default 10800)")
        ->type_name("SECONDS");
    balanceCommand->add_option("--jobs", balanceJobs, "Runs at once (default: one per core)")
        ->check(CLI::Range(1, 1024));
    CLI::Option* balanceOutOption = balanceCommand->add_option(
        "--out", balanceOut, "Folder for the runs and summary.json/summary.html (default: balance)");
    CLI::App* compare =
        balanceCommand->add_subcommand("compare", "Print and draw what changed between two summaries");
    std::string compareBefore, compareAfter, compareOut;
    compare->add_option("BEFORE", compareBefore, "A summary.json, or the folder of a sweep")->required();
    compare->add_option("AFTER", compareAfter, "A summary.json, or the folder of a sweep")->required();
    compare->add_option("--out", compareOut, "Also draw the difference into this HTML file");
    CLI::App* sounds = cli.add_subcommand("sounds", "Look at or listen to the game's sounds without playing");
    sounds->require_subcommand(1);
    CLI::App* soundList = sounds->add_subcommand("list", "Print every sound key with its variants");
    std::string soundDir;
    CLI::App* soundRender =
        sounds->add_subcommand("render", "Write every variant of every key as a WAV file (48 kHz, 16-bit)");
    soundRender->add_option("DIR", soundDir, "The folder to write them to (made when missing)")
        ->required()
        ->type_name("DIR");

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
    if (cli.count("--seconds")) {
        const std::optional<double> seconds = ParseSeconds(secondsText);
        if (!seconds) {
            err << "isleforge: --seconds must be a number from 1/60 (one frame) to "
                << static_cast<long long>(kMostSeconds) << "\n";
            return 2;
        }
        options.seconds = *seconds;
        desktop.seconds = *seconds;
    }
    if (cli.count("--seed")) {
        const std::optional<std::uint64_t> seed = ParseSeed(seedText);
        if (!seed) {
            err << "isleforge: --seed must be a whole number from 0 to "
                << std::numeric_limits<std::uint64_t>::max() << "\n";
            return 2;
        }
        options.seed = *seed;
    }
    if (!options.arenaFile.empty() && options.scene != content::kArenaScene) {
        err << "isleforge: --arena sets up the arena: it needs --scene " << content::kArenaScene << "\n";
        return 2;
    }
    if (!options.replay.empty()) {
        // The run comes from the file, whole.
        for (const char* taken : {"--seconds", "--seed", "--save-dir", "--scene", "--arena", "--raise",
                                  "--autoplay", "--record", "--report", "--report-svg"}) {
            if (cli.count(taken) > 0) {
                err << "isleforge: --replay takes the whole run from the recording: " << taken
                    << " cannot go with it\n";
                return 2;
            }
        }
    }
    if (!saveDir.empty()) options.saveDir = saveDir;
    if (!screenshot.empty()) desktop.screenshot = screenshot;
    desktop.autoplay = play.autoplay;

    if (*assetsCheck) {
        if (!assets) {
            err << "isleforge: " << assetsError << "\n";
            return 1;
        }
        content::UseAssetsDir(assets->dir);
        return CheckAssets(assets->dir, out, err);
    }
    if (*compare) {
        if (*balanceOutOption) {
            err << "isleforge: balance compare takes its own --out after compare\n";
            return 2;
        }
        return balance::Compare(compareBefore, compareAfter, compareOut, out, err);
    }
    if (*balanceCommand) {
        balance::SweepOptions sweep;
        std::string error;
        if (!balance::ParseSeeds(balanceSeeds, sweep.seeds, error)) {
            err << "isleforge: --seeds: " << error << "\n";
            return 2;
        }
        const std::optional<double> seconds = ParseSeconds(balanceSecondsText);
        if (!seconds) {
            err << "isleforge: balance --seconds must be a number from 1/60 (one frame) to "
                << static_cast<long long>(kMostSeconds) << "\n";
            return 2;
        }
        sweep.seconds = *seconds;
        sweep.jobs = balanceJobs;
        if (balanceOut.empty()) {
            err << "isleforge: balance --out needs a folder\n";
            return 2;
        }
        sweep.out = balanceOut;
        // Every run would fail the same way: say it once, before any starts.
        if (!assets) {
            err << "isleforge: " << assetsError << "\n";
            return 1;
        }
        content::UseAssetsDir(assets->dir);
        if (const int checked = CheckAssets(assets->dir, out, err); checked != 0) return checked;
        std::error_code code;
        sweep.program = std::filesystem::read_symlink("/proc/self/exe", code);
        if (code) {
            err << "isleforge: cannot find this program to run the seeds: " << code.message() << "\n";
            return 1;
        }
        return balance::Sweep(sweep, out, err);
    }
    if (*dump) {
        return DumpSave(SaveDirOf(options),
                        dump->count("--key") ? std::optional<std::string>(key) : std::nullopt, pretty, out,
                        err);
    }
    if (*reset) {
        if (!yes) {
            err << "isleforge: save reset deletes the whole save; confirm with --yes\n";
            return 2;
        }
        return ResetSave(SaveDirOf(options), out, err);
    }
    if (*soundList || *soundRender) {
        if (!assets) {
            err << "isleforge: " << assetsError << "\n";
            return 1;
        }
        content::UseAssetsDir(assets->dir);
        return *soundList ? ListSounds(out, err) : RenderSounds(soundDir, out, err);
    }
    if (!CanWriteReport(play.report, "--report", err) ||
        !CanWriteReport(play.reportSvg, "--report-svg", err)) {
        return 2;
    }
    if (!assets) {
        err << "isleforge: " << assetsError << "\n";
        return 1;
    }
    content::UseAssetsDir(assets->dir);
    if (!options.replay.empty()) return RunReplay(options, desktop, out, err);
    return Run(options, desktop, play, cli.count("--seed") > 0, out, err);
}

}  // namespace app
