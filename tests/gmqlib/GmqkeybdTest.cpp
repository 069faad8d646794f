#include "gmqlib/Gmqkeybd.h"
#include "support/Harness.h"
#include "win/Windows.h"

namespace {

class GmqkeybdTest : public AppTest {};

}  // namespace

TEST_F(GmqkeybdTest, CtrlDownFollowsTheKeyState) {
    EXPECT_FALSE(gmqCtrlDown());
    winNoteKeyState(VK_CONTROL, true);
    EXPECT_TRUE(gmqCtrlDown());
    winNoteKeyState(VK_SHIFT, true);
    winNoteKeyState(VK_CONTROL, false);
    EXPECT_FALSE(gmqCtrlDown());
}
