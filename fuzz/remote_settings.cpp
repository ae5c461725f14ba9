// The remote-settings answer, as the fetch's worker checks it: any body is a document whose fitting
// entries are taken, or a refusal with its reason. The defaults hold one key of each kind the game
// asks for (text, switch, whole number), under the game's own names.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/services/FireBaseController.h"
#include "game/services/RemoteConfigService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KeloPuzzle;
    fuzz::SetUpProcess();
    static const std::map<std::string, ConfigDefault> defaults = {
        {FireBaseController::notify_day_title, ConfigDefault(std::string("Come back"))},
        {FireBaseController::display_banner_ads, ConfigDefault(true)},
        {FireBaseController::game_play_seconds_each_intertitial_ads, ConfigDefault(int64_t(120))},
    };
    std::map<std::string, std::string> values;
    size_t logged = 0;
    RemoteConfigService::ParseDocument(std::string(fuzz::Text(data, size)), defaults, values,
                                       [&logged](const std::string& line) { logged += line.size(); });
    return 0;
}
