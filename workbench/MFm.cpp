#include "MFm.h"

int WinMain() { return 0; }
