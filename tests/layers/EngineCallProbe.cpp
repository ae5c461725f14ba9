// A call into the engine's log declared by hand, as rules code would make it past its include root.
// Built only by the layer tests: linked as the rules' tests are, it must not find the engine.
#include <string_view>

namespace engine::Log {
void Info(std::string_view message);
}

int main() {
    engine::Log::Info("probe");
    return 0;
}
