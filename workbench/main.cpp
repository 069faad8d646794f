#include "workbench/MFm.h"

#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    InitApplication(argc, argv);
    int result = WinMain();
    DoneApplication();
    return result;
}
