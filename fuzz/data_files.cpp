// The data files as the game loads them at start: the first byte picks a file of the shipped set,
// the rest replaces its content in a private copy of the set, and the copy is loaded the way the
// game and `tilewise sim` load theirs (the game's files or the services' files, then the hint's
// experiment against the A/B tests). Any content is loaded or refused with a DataError.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/services/ServicesConfig.h"

namespace {

constexpr const char* kFiles[] = {"board.json", "spawn.json",    "gameplay.json", "strings.json", "effects.json",
                                  "hint.json",  "tutorial.json", "services.json", "ads.json",     "notifications.json"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KeloPuzzle;
    fuzz::SetUpProcess();
    if (size == 0) {
        return 0;
    }
    const std::string name = kFiles[data[0] % std::size(kFiles)];
    fuzz::WriteAsset(name, fuzz::Text(data + 1, size - 1));
    const std::filesystem::path& dir = fuzz::AssetsCopy();
    // The shipped files as the game loads them; a damaged one then refuses the same way whichever
    // loader reads it. The half the damaged file is not in is loaded once, from the shipped set.
    static const GameDataFiles shippedFiles = LoadGameDataFiles(TILEWISE_FUZZ_ASSETS);
    static const ServicesConfig shippedServices =
        LoadServicesConfig(std::filesystem::path(TILEWISE_FUZZ_ASSETS) / "services.json");
    const bool isServices = name == "services.json" || name == "ads.json" || name == "notifications.json";
    try {
        if (isServices) {
            CheckHintDelayTest(shippedFiles.Hint, LoadServicesConfig(dir / "services.json"));
        } else {
            CheckHintDelayTest(LoadGameDataFiles(dir).Hint, shippedServices);
        }
    } catch (const DataError&) {
    }
    fuzz::RestoreAsset(name);
    return 0;
}
