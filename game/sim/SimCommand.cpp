// The `sim` command line.
#include "game/sim/SimCommand.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/core/Log.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/persistence/SecurityPlayerPrefs.h"
#include "game/sim/SimRunner.h"

namespace KeloPuzzle {

namespace {

/// The whole stream into `text`; false when reading failed (a folder, say).
bool ReadAll(std::istream& in, std::string& text) {
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, size_t(in.gcount()));
    }
    return !in.bad();
}

} // namespace

SimCommand::SimCommand(CLI::App& app) {
    m_Sim = app.add_subcommand("sim", "Play a scenario headless and print the board after every move (JSON Lines)");
    m_Sim->add_option("--assets", m_Assets, "Load the data files from this folder")->check(CLI::ExistingDirectory);
    m_Sim->add_option("FILE", m_File, "The scenario: one JSON object (- reads standard input)")->required();
}

bool SimCommand::Chosen() const {
    return m_Sim->parsed();
}

int SimCommand::Run(const std::filesystem::path& assetsDir, std::istream& in, std::ostream& out, std::ostream& err) {
    GameLaunch launch;
    launch.AssetsDir = assetsDir;
    try {
        launch.Data = LoadGameDataFiles(assetsDir);
        launch.Services = LoadServicesConfig(assetsDir / "services.json");
        CheckHintDelayTest(launch.Data.Hint, launch.Services);
    } catch (const DataError& e) {
        err << "sim: " << e.what() << '\n';
        return 2;
    }
    launch.PrivacyPolicyUrl = launch.Services.privacyPolicyUrl;

    Scenario scenario;
    {
        // The text goes once it is read: a run holds its moves, not its file.
        std::string text;
        const std::string name = m_File == "-" ? "standard input" : m_File;
        std::ifstream file;
        if (m_File != "-") {
            file.open(m_File, std::ios::binary);
        }
        if ((m_File != "-" && !file) || !ReadAll(m_File == "-" ? in : file, text)) {
            err << "sim: cannot read " << m_File << '\n';
            return 2;
        }
        try {
            scenario = ParseScenario(text, launch.Data.Board.width, launch.Data.Board.height);
        } catch (const ScenarioError& e) {
            err << "sim: " << name << ": " << e.what() << '\n';
            return 2;
        }
    }
    // The addresses the environment may give the services are for the game; a run stays offline.
    ::unsetenv("TILEWISE_REMOTE_CONFIG_URL");
    ::unsetenv("TILEWISE_ANALYTICS_URL");
    // Offline, the system's TLS settings concern nothing the run does: the crypto library that
    // seals the run's store starts without reading them.
    SecurityPlayerPrefs::StartCryptoWithoutSystemConfig();
    // The game's log stays off the error stream unless the run fails, when it helps to see why.
    engine::Log::Capture log;
    engine::Log::SetQuiet(true);
    const int code = RunScenario(launch, scenario, out, err);
    engine::Log::SetQuiet(false);
    if (code != 0) {
        err << "sim: the game's log of the run:\n" << log.Text();
    }
    return code;
}

std::unique_ptr<SimCommand> AddSimCommand(CLI::App& app) {
    return std::make_unique<SimCommand>(app);
}

} // namespace KeloPuzzle
