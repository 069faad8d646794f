#include "Gmqasm.h"

#include "Gmqint.h"
#include "win/Windows.h"

namespace {

constexpr int kFormStartingBit = 31;

DWORD PlatformId() {
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = sizeof(info);
    return GetVersionExA(&info) ? info.dwPlatformId : VER_PLATFORM_WIN32s;
}

}  // namespace

void gmqBeep(WORD frequency, DWORD duration) {
    // There is no direct speaker port here; the 9x branch takes the same tone generator.
    if (gmqIsWinNT() || gmqIsWin9x())
        Beep(frequency, duration);
    else
        MessageBeep(MB_OK);
}

bool gmqIsWinNT() { return PlatformId() == VER_PLATFORM_WIN32_NT; }

bool gmqIsWin9x() { return PlatformId() == VER_PLATFORM_WIN32_WINDOWS; }

TRect gmqGetWorkArea() {
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

void gmqSetFormStarting(TObject* form) {
    if (auto* f = dynamic_cast<TCustomForm*>(form)) {
        std::int32_t tag = f->Tag();
        gmqSetBit(tag, kFormStartingBit);
        f->SetTag(tag);
    }
}

void gmqClearFormStarting(TObject* form) {
    if (auto* f = dynamic_cast<TCustomForm*>(form)) {
        std::int32_t tag = f->Tag();
        gmqClearBit(tag, kFormStartingBit);
        f->SetTag(tag);
    }
}

bool gmqIsFormStarting(TObject* form) {
    auto* f = dynamic_cast<TCustomForm*>(form);
    return f && ((f->FormState() & fsCreating) != 0 || f->Tag() < 0);
}

void gmqKillHintWindow() {
    static const char* const classNames[] = {"TQXHintWindow", "TZJHintWindow", "THintWindow", "TGMQHintWindow"};
    for (const char* className : classNames) {
        if (HWND window = FindWindowA(className, nullptr)) {
            DestroyWindow(window);
            return;
        }
    }
}
