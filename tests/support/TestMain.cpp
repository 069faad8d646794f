// Test entry: an offscreen toolkit, private runtime and configuration folders, then GoogleTest.
#include "vcl/QtHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

// Whether the filter runs only tests named UnderX (their CTest entry: xcb under xvfb-run).
bool OnlyTestsUnderX(const std::string& filter) {
    std::stringstream positive(filter.substr(0, filter.find('-')));
    bool any = false;
    for (std::string pattern; std::getline(positive, pattern, ':'); any = true)
        if (pattern.find("UnderX") == std::string::npos) return false;
    return any;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The toolkit runs offscreen whatever the caller's environment asks, so that focus, activation
    // and the mouse are the same in a whole run as in CTest's runs of single tests; only a run of
    // the tests under a real X server alone takes the platform it is given.
    setenv("QT_QPA_PLATFORM", "offscreen", OnlyTestsUnderX(GTEST_FLAG_GET(filter)) ? 0 : 1);
    setenv("QT_FONT_DPI", "96", 1);
    // Each test process has a runtime folder of its own: instances of other tests stay unseen.
    std::string runtime = "/tmp/orbelin-test-XXXXXX";
    bool ownRuntime = mkdtemp(runtime.data()) != nullptr;
    if (ownRuntime) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Settings the libraries keep for the user go there too, never into the user's own folder.
    std::string config = "/tmp/orbelin-test-config-XXXXXX";
    bool ownConfig = mkdtemp(config.data()) != nullptr;
    if (ownConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    vclCreateToolkitApplication(argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    if (ownRuntime) std::filesystem::remove_all(runtime, ignored);
    if (ownConfig) std::filesystem::remove_all(config, ignored);
    return result;
}
