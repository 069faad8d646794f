// Test entry: an offscreen toolkit, a private runtime folder, then GoogleTest.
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
    testing::InitGoogleTest(&argc, argv);
    vclCreateToolkitApplication(argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    if (ownRuntime) std::filesystem::remove_all(runtime, ignored);
    return result;
}
