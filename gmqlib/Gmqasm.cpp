#include "gmqlib/Gmqasm.h"

#include "gmqlib/Gmqfile.h"
#include "gmqlib/Gmqint.h"
#include "vcl/IniFiles.h"
#include "win/Windows.h"

#include <algorithm>
#include <climits>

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

// ---------------------------------------------------------------------------------------------
// Form placement in the settings file

namespace {

const char* const kState = "FFState";
const char* const kTop = "FFTop";
const char* const kLeft = "FFLeft";
const char* const kWidth = "FFWidth";
const char* const kHeight = "FFHeight";
const char* const kTopMF = "FFTopMF";
const char* const kLeftMF = "FFLeftMF";

TForm* AsForm(TObject* object) { return dynamic_cast<TForm*>(object); }

TCustomForm* MainForm() { return Application ? Application->MainForm() : nullptr; }

// Centring halves round down, also for negative values.
long long Half(long long value) { return value >> 1; }

bool HasBoth(TIniFile* ini, const String& section, const char* first, const char* second) {
    return ini->ValueExists(section, first) && ini->ValueExists(section, second);
}

// A stored width or height; one below 1 cannot be a window's and counts as missing.
int StoredSize(TIniFile* ini, const String& section, const char* key, int minimum, int fallback) {
    const int defaultSize = minimum < 1 ? fallback : minimum;
    const int size = ini->ReadInteger(section, key, defaultSize);
    return size < 1 ? defaultSize : size;
}

bool MonitorInfo(HMONITOR monitor, MONITORINFO& info) { return monitor && GetMonitorInfoA(monitor, &info); }

bool IsPrimary(const MONITORINFO& info) { return (info.dwFlags & MONITORINFOF_PRIMARY) != 0; }

// The monitor a stored position was seen on, when that is not the primary monitor: the one that
// holds the top-left corner, else one whose columns hold the left edge.
bool SecondaryMonitorOf(long long left, long long top, MONITORINFO& info) {
    if (left < INT_MIN || left > INT_MAX || top < INT_MIN || top > INT_MAX) return false;
    HMONITOR monitor = MonitorFromPoint(POINT{static_cast<LONG>(left), static_cast<LONG>(top)}, MONITOR_DEFAULTTONULL);
    if (!monitor && left < INT_MAX) {
        const int desktopTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
        const RECT column{static_cast<LONG>(left), desktopTop, static_cast<LONG>(left + 1),
                          desktopTop + std::max(1, GetSystemMetrics(SM_CYVIRTUALSCREEN))};
        monitor = MonitorFromRect(&column, MONITOR_DEFAULTTONULL);
    }
    return MonitorInfo(monitor, info) && !IsPrimary(info);
}

bool SeveralMonitors() { return GetSystemMetrics(SM_CMONITORS) >= 2; }

// Monitors other than the primary one are known from Windows 2000 on.
bool MonitorBoundsAvailable() {
    OSVERSIONINFOA version;
    version.dwOSVersionInfoSize = sizeof(version);
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 4;
}

long long Limit(long long value) { return std::clamp<long long>(value, INT_MIN, INT_MAX); }

void SetSize(TForm* form, const TRect& area, int width, int height) {
    form->SetBounds(form->Left(), form->Top(), std::min(area.Width(), width), std::min(area.Height(), height));
}

// Moves the form to (left, top), kept inside the area; a form larger than the area sticks to its
// top-left corner.
void ClampInto(TForm* form, long long top, long long left, const TRect& area) {
    const long long height = form->Height();
    const long long width = form->Width();
    top = std::max<long long>(top, area.top);
    left = std::max<long long>(left, area.left);
    if (top + height > area.bottom) top = area.bottom - height;
    if (left + width > area.right) left = area.right - width;
    top = std::max<long long>(top, area.top);
    left = std::max<long long>(left, area.left);
    form->SetBounds(static_cast<int>(Limit(left)), static_cast<int>(Limit(top)), form->Width(), form->Height());
}

// Where a window other than the main window goes relative to it: at the stored offset, or
// centred over it when none is stored. Answers false when there is nothing to place against.
bool RelativeTarget(TForm* form, TIniFile* ini, long long& top, long long& left, TRect& area) {
    TCustomForm* main = MainForm();
    if (!main) return false;
    const String section = form->Name();
    long long dx, dy;
    if (HasBoth(ini, section, kTopMF, kLeftMF)) {
        dy = ini->ReadInteger(section, kTopMF, 0);
        dx = ini->ReadInteger(section, kLeftMF, 0);
    } else {
        dx = (static_cast<long long>(main->Width()) - form->Width()) / 2;
        dy = (static_cast<long long>(main->Height()) - form->Height()) / 2;
    }
    top = main->Top() + dy;
    left = main->Left() + dx;
    const TRect mainBounds = Bounds(main->Left(), main->Top(), main->Width(), main->Height());
    area = gmqGetMonitorWorkRect(MonitorFromRect(&mainBounds, MONITOR_DEFAULTTONEAREST));
    return area.Width() >= 1;
}

// A window other than the main window is reopened relative to the main window once its offset is
// stored.
bool RestoresRelative(TForm* form, TIniFile* ini) {
    TCustomForm* main = MainForm();
    return main && main != form && HasBoth(ini, form->Name(), kLeftMF, kTopMF);
}

}  // namespace

TRect gmqGetFormNormalRect(TObject* object) {
    TForm* form = AsForm(object);
    if (!form) return TRect(0, 0, 0, 0);
    WINDOWPLACEMENT placement;
    if (form->HandleAllocated() && GetWindowPlacement(form->Handle(), &placement)) return placement.rcNormalPosition;
    return Bounds(form->Left(), form->Top(), form->Width(), form->Height());
}

TRect gmqGetMonitorWorkRect(HMONITOR monitor) {
    MONITORINFO info;
    if (!MonitorInfo(monitor, info)) return TRect(0, 0, 0, 0);
    if (IsPrimary(info)) return gmqGetWorkArea();
    if (!MonitorBoundsAvailable()) return TRect(0, 0, 0, 0);
    return info.rcMonitor;
}

// Writes the window's normal rectangle (its bounds when that is unknown); answers whether the
// normal rectangle was known.
static bool WriteNormalRect(TForm* form, TIniFile* ini, const String& section, bool withHeight) {
    const TRect normal = gmqGetFormNormalRect(form);
    const bool known = normal.Width() >= 1;
    const TRect r = known ? normal : form->BoundsRect();
    ini->WriteInteger(section, kTop, r.top);
    ini->WriteInteger(section, kLeft, r.left);
    ini->WriteInteger(section, kWidth, r.Width());
    if (withHeight) ini->WriteInteger(section, kHeight, r.Height());
    return known;
}

// The stored position, with the computed one as the default. With several monitors both values
// must be stored, and a window on another monitor than the primary is kept inside that monitor.
static void ReadStoredPosition(TIniFile* ini, const String& section, long long& top, long long& left, TRect& area) {
    if (!SeveralMonitors()) {
        top = ini->ReadInteger(section, kTop, static_cast<int>(Limit(top)));
        left = ini->ReadInteger(section, kLeft, static_cast<int>(Limit(left)));
    } else if (HasBoth(ini, section, kLeft, kTop)) {
        top = ini->ReadInteger(section, kTop, 0);
        left = ini->ReadInteger(section, kLeft, 0);
        MONITORINFO monitor;
        if (SecondaryMonitorOf(left, top, monitor)) area = monitor.rcMonitor;
    }
}

void gmqSaveFormPlacement(TObject* object, TIniFile* ini) {
    TForm* form = AsForm(object);
    if (!form || !ini) return;
    const String section = form->Name();
    ini->WriteInteger(section, kState, form->WindowState());
    if (!WriteNormalRect(form, ini, section, true)) return;
    const TRect r = gmqGetFormNormalRect(form);
    TCustomForm* main = MainForm();
    if (!main || main == form) return;
    const TRect m = gmqGetFormNormalRect(main);
    if (m.Width() < 1) return;
    ini->WriteInteger(section, kTopMF, r.top - m.top);
    ini->WriteInteger(section, kLeftMF, r.left - m.left);
}

void gmqRestoreFormPlacement(TObject* object, TIniFile* ini, bool centre, bool useDefault) {
    TForm* form = AsForm(object);
    if (!form || !ini) return;
    if (RestoresRelative(form, ini)) {
        gmqRestoreFormRelative(form, ini);
        return;
    }
    const String section = form->Name();
    TRect area = gmqGetWorkArea();
    const int width = StoredSize(ini, section, kWidth, form->Constraints().MinWidth, 200);
    const int height = StoredSize(ini, section, kHeight, form->Constraints().MinHeight, 100);

    long long top, left;
    if (centre) {
        top = Half(static_cast<long long>(area.bottom) - form->Height());
        left = Half(static_cast<long long>(area.right) - form->Width());
    } else if (!useDefault) {
        top = form->Top();
        left = form->Left();
    } else {
        top = area.top;
        left = Half(static_cast<long long>(area.right) - form->Width());
    }
    ReadStoredPosition(ini, section, top, left, area);
    SetSize(form, area, width, height);
    ClampInto(form, top, left, area);
}

void gmqRestoreFormRelative(TObject* object, TIniFile* ini) {
    TForm* form = AsForm(object);
    if (!form || !ini) return;
    const String section = form->Name();
    const int width = StoredSize(ini, section, kWidth, form->Constraints().MinWidth, 200);
    const int height = StoredSize(ini, section, kHeight, form->Constraints().MinHeight, 100);
    long long top, left;
    TRect area;
    if (!RelativeTarget(form, ini, top, left, area)) return;
    SetSize(form, area, width, height);
    ClampInto(form, top, left, area);
}

void gmqRestoreWindowState(TObject* object, const String& iniFileName) {
    TForm* form = AsForm(object);
    if (!form || !gmqFileExists(iniFileName)) return;
    if (form->BorderStyle() != bsSingle && form->BorderStyle() != bsSizeable) return;
    // A window saved minimised opens normally.
    if (TIniFile(iniFileName).ReadInteger(form->Name(), kState, wsNormal) == wsMaximized)
        form->SetWindowState(wsMaximized);
}

void gmqSaveDialogPosition(TObject* object, TIniFile* ini) {
    TForm* form = AsForm(object);
    if (!form || !ini) return;
    const String section = form->Name();
    ini->WriteInteger(section, kTop, form->Top());
    ini->WriteInteger(section, kLeft, form->Left());
    TCustomForm* main = MainForm();
    if (!main || main == form) return;
    ini->WriteInteger(section, kTopMF, form->Top() - main->Top());
    ini->WriteInteger(section, kLeftMF, form->Left() - main->Left());
}

void gmqRestoreDialogPosition(TObject* object, TIniFile* ini, bool centreVertically) {
    TForm* form = AsForm(object);
    if (!form || !ini) return;
    if (RestoresRelative(form, ini)) {
        gmqRestoreDialogRelative(form, ini);
        return;
    }
    const String section = form->Name();
    TRect area = gmqGetWorkArea();
    long long top = centreVertically ? Half(static_cast<long long>(area.bottom) - form->Height()) : area.top;
    long long left = Half(static_cast<long long>(area.right) - form->Width());
    ReadStoredPosition(ini, section, top, left, area);
    ClampInto(form, top, left, area);
}

void gmqRestoreDialogRelative(TObject* object, TIniFile* ini) {
    TForm* form = AsForm(object);
    if (!form || !ini) return;
    long long top, left;
    TRect area;
    if (RelativeTarget(form, ini, top, left, area)) ClampInto(form, top, left, area);
}

void gmqSaveMainFormPlacement(TObject* object, TIniFile* ini) {
    TForm* form = AsForm(object);
    if (!form || !ini) return;
    const String section = form->Name();
    ini->WriteInteger(section, kState, form->WindowState());
    WriteNormalRect(form, ini, section, false);
}

void gmqRestoreMainFormPlacement(TObject* object, TIniFile* ini) {
    TForm* form = AsForm(object);
    if (!form || !ini) return;
    const String section = form->Name();
    int maxWidth = gmqGetWorkArea().Width();
    MONITORINFO monitor;
    if (SeveralMonitors() && HasBoth(ini, section, kLeft, kTop) &&
        SecondaryMonitorOf(ini->ReadInteger(section, kLeft, 0), ini->ReadInteger(section, kTop, 0), monitor))
        maxWidth = monitor.rcMonitor.right - monitor.rcMonitor.left;
    form->SetWidth(std::min(maxWidth, StoredSize(ini, section, kWidth, form->Constraints().MinWidth, 500)));
    gmqRestoreDialogPosition(form, ini, false);
}
