#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "app/HeadlessRunner.h"
#include "app/SaveCommands.h"
#include "content/Content.h"
#include "platform/Engine.h"
#include "platform/SqliteKeyValueStore.h"

namespace app {

namespace {

std::filesystem::path SaveDirOf(const RunOptions& options) {
    return options.saveDir ? *options.saveDir : platform::SqliteKeyValueStore::DefaultSaveDir();
}

int Run(const RunOptions& options, std::ostream& out, std::ostream& err) {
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
        err << "isleforge: this build has no desktop window yet; running headless instead\n";
    }

    platform::Engine engine(std::move(services));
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
    const HeadlessResult result = RunHeadless(engine, options.seconds);
    out << DescribeRun(result) << std::endl;
    return 0;
}

}  // namespace

int Main(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App cli{"Isleforge: an island-base arcade game. Harvest, serve, unlock, sail out.", "isleforge"};
    cli.set_version_flag("--version", std::string("isleforge ") + ISLEFORGE_VERSION);

    RunOptions options;
    std::string saveDir;
    cli.add_flag("--headless", options.headless, "Run without a window, as fast as possible");
    cli.add_option("--seconds", options.seconds, "Seconds of game time to simulate (headless)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--seed", options.seed, "Seed of the random numbers");
    cli.add_option("--save-dir", saveDir, "Folder of the save (default: $XDG_DATA_HOME/isleforge)");
    cli.add_option("--scene", options.scene, "Scene to start in");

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
    return Run(options, out, err);
}

}  // namespace app
