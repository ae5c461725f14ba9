// The scenario reader of `tilewise sim`: any text is a scenario or a ScenarioError, never a crash.
// The board is the shipped one (8 x 10); a second read on the narrowest and widest boards the data
// files allow puts the board checks' bounds at their ends.
#include "game/sim/Scenario.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeloPuzzle::fuzz::SetUpProcess();
    const std::string text(KeloPuzzle::fuzz::Text(data, size));
    struct Board {
        int width, height;
    };
    for (Board b : {Board{8, 10}, Board{4, 6}, Board{16, 24}}) {
        try {
            KeloPuzzle::ParseScenario(text, b.width, b.height);
        } catch (const KeloPuzzle::ScenarioError&) {
        }
    }
    return 0;
}
