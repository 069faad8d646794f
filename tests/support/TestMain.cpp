// Test entry: an offscreen toolkit, a private runtime folder, then GoogleTest.
#include "vcl/QtHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_FONT_DPI", "96", 1);
    std::string runtime = "/tmp/orbelin-test-XXXXXX";
    if (mkdtemp(runtime.data())) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    vclCreateToolkitApplication(argc, argv);
    return RUN_ALL_TESTS();
}
