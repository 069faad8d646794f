#include "gmqlib/Gmqkeybd.h"

#include "win/Windows.h"

bool gmqCtrlDown() {
    return static_cast<WORD>(GetAsyncKeyState(VK_CONTROL)) >= 256;
}
