// CommDlg: the system's common file dialogs under their Windows names, shown as the toolkit's file
// dialog. The structure comes in two sizes: the older one (OPENFILENAME_SIZE_VERSION_400) shows no
// places bar, the full one does unless FlagsEx says otherwise.
#pragma once

#include "win/Windows.h"

#include <cstddef>
#include <string>
#include <vector>

using LPOFNHOOKPROC = UINT_PTR (*)(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

struct OPENFILENAMEA {
    DWORD lStructSize = 0;
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    // Pairs of a description and its patterns ("*.txt;*.log"), each NUL-terminated, with a second
    // NUL at the end.
    const char* lpstrFilter = nullptr;
    char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    // 1 for the first pair; the chosen one on return.
    DWORD nFilterIndex = 0;
    // The file shown at first; the chosen one on return.
    char* lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    char* lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    // A dialog template (vclAddDialogTemplate) laid out beside the standard controls.
    const char* lpTemplateName = nullptr;
    // The full structure only.
    void* pvReserved = nullptr;
    DWORD dwReserved = 0;
    DWORD FlagsEx = 0;
};

constexpr DWORD OPENFILENAME_SIZE_VERSION_400 = offsetof(OPENFILENAMEA, pvReserved);

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;
constexpr DWORD OFN_EX_NOPLACESBAR = 0x00000001;

// The hook hears WM_INITDIALOG (lParam: the structure), WM_NOTIFY (lParam: an OFNOTIFYA) with
// CDN_INITDONE once the dialog shows and CDN_SELCHANGE whenever another file or folder becomes the
// current one, and WM_DESTROY when the dialog goes.
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT CDN_FIRST = 0U - 601U;
constexpr UINT CDN_INITDONE = CDN_FIRST;
constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
// Platform: with OFN_OVERWRITEPROMPT, CDN_OVERWRITEQUERY (pszFile: the existing file chosen) comes
// before the dialog asks whether to replace that file; a hook answering nonzero spares the
// question, as a caller does that writes another file and asks about that one itself.
constexpr UINT CDN_OVERWRITEQUERY = CDN_FIRST - 90;

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

struct OFNOTIFYA {
    NMHDR hdr;
    OPENFILENAMEA* lpOFN = nullptr;
    // The current file or folder, full name.
    char* pszFile = nullptr;
};

// The placeholder of the standard controls in a dialog template.
constexpr int stc32 = 0x045F;

constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Run the dialog modally; TRUE when the user chose a file (written to lpstrFile), FALSE when he
// cancelled or the call failed (CommDlgExtendedError tells which).
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
DWORD CommDlgExtendedError();

// ---- Platform --------------------------------------------------------------------------------

// A dialog template as the program's resources hold one, found by name: its size and the
// placeholder of the standard controls (stc32), in dialog units of its font.
struct VclDialogTemplate {
    SIZE size{};
    RECT standardControls{};
    const char* fontName = "MS Sans Serif";
    int pointSize = 8;
};
void vclAddDialogTemplate(const char* name, const VclDialogTemplate& dialogTemplate);

// While the dialog runs: the rectangle of its standard controls in its client coordinates (what
// the placeholder's window gives on the original system); FALSE for another window.
BOOL vclGetStandardControlsRect(HWND dialog, RECT* rect);

// Driving a file dialog that runs now, for tests and scripts: whether it shows the places bar;
// making a file the current one (the hook hears CDN_SELCHANGE); closing it as Open (Save) with
// the file named in it, or as Cancel (a dialog that has closed already keeps its answer).
bool vclFileDialogShowsPlaces();
void vclFileDialogSelect(const char* fileName);
void vclFileDialogClose(bool accept);
// Pressing the dialog's Save (Open) button on the file named in it: the dialog's own checks run,
// its replace question included.
void vclFileDialogPressAccept();
// The name in the dialog's file name field now, as typed there.
std::string vclFileDialogTypedName();
// The file types the dialog offers, as its list shows them.
std::vector<std::string> vclFileDialogFileTypes();
// The text of the question the dialog asks now (whether to replace a file), answered with "Да" or
// "Нет"; empty when it asks none.
std::string vclFileDialogAnswerQuestion(bool yes);
