#include "MFm.h"

int main() { return WinMain(); }
