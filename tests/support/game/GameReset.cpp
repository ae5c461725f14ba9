// Fresh-process state for game tests.
#include "tests/support/game/GameReset.h"

#include "engine/platform/Notices.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Singleton.h"
#include "game/services/ServicesTestAccess.h"

namespace KeloPuzzle::testing {

// Clears the registries, singletons and service state, then opens the store on dataDir. Saved
// values are kept, which lets GameHarness::Relaunch find what the earlier launch wrote.
void ResetGameState(const std::filesystem::path& dataDir) {
    Controllers::Reset();
    Components::Reset();
    ResetAllSingletons();
    SocialSdkTestAccess::Reset();
    ResetServiceLayer();
    engine::Notices::Reset();
    engine::PlayerPrefs::OpenDataDir(dataDir);
}

} // namespace KeloPuzzle::testing
