// Test entry: an offscreen toolkit, private runtime and configuration folders, then GoogleTest.
#include "vcl/QtHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_FONT_DPI", "96", 1);
    // Each test process has a runtime folder of its own: instances of other tests stay unseen.
    std::string runtime = "/tmp/orbelin-test-XXXXXX";
    bool ownRuntime = mkdtemp(runtime.data()) != nullptr;
    if (ownRuntime) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Settings the libraries keep for the user go there too, never into the user's own folder.
    std::string config = "/tmp/orbelin-test-config-XXXXXX";
    bool ownConfig = mkdtemp(config.data()) != nullptr;
    if (ownConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    vclCreateToolkitApplication(argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    if (ownRuntime) std::filesystem::remove_all(runtime, ignored);
    if (ownConfig) std::filesystem::remove_all(config, ignored);
    return result;
}
