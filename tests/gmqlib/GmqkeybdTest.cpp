#include "gmqlib/Gmqkeybd.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

TEST(GmqkeybdTest, CtrlDownFollowsTheKeyState) {
    winResetKeyState();
    EXPECT_FALSE(gmqCtrlDown());
    winNoteKeyState(VK_CONTROL, true);
    EXPECT_TRUE(gmqCtrlDown());
    winNoteKeyState(VK_SHIFT, true);
    winNoteKeyState(VK_CONTROL, false);
    EXPECT_FALSE(gmqCtrlDown());
    winResetKeyState();
}
