// The analytics uploader's batch: the event log as the store holds it (names and parameter texts
// anyone can edit) read into one upload body. The bytes are the log, one event a line ("name",
// a tab, then the parameters' text); the first byte caps the log, so some events are dropped and
// counted. The upload goes to an address the client refuses before any network is touched.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/store/KeyValueStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/services/AnalyticsService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KeloPuzzle;
    fuzz::SetUpProcess();
    if (size == 0) {
        return 0;
    }
    const size_t cap = data[0] % 16;
    std::string_view log = fuzz::Text(data + 1, size - 1);
    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::OpenInMemory();
    int64_t time = 1772625600000;
    while (!log.empty()) {
        const size_t end = std::min(log.find('\n'), log.size());
        std::string_view line = log.substr(0, end);
        log.remove_prefix(std::min(end + 1, log.size()));
        const size_t tab = line.find('\t');
        const std::string_view name = tab == std::string_view::npos ? std::string_view("event") : line.substr(0, tab);
        const std::string_view params = tab == std::string_view::npos ? line : line.substr(tab + 1);
        store->AppendEvent(name, params, time++, cap);
    }
    AnalyticsService::UploadSettings settings;
    settings.Url = "refused://collector";
    settings.BatchSize = 1 + int(data[0] / 16);
    settings.Version = "fuzz";
    AnalyticsService::SendPending(*store, settings);
    return 0;
}
