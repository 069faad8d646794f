#include "workbench/SayMsgFm.h"

#include "gmqlib/Gmqasm.h"
#include "vcl/Forms.h"

namespace {

struct Kind {
    UINT icon;
    DWORD frequency;
    DWORD duration;
};

// Kinds 0 to 4: warning, question, error, urgent question, information.
constexpr Kind Kinds[] = {
    {MB_ICONWARNING, 300, 200}, {MB_ICONQUESTION, 200, 200}, {MB_ICONERROR, 100, 200},
    {MB_ICONQUESTION, 400, 200}, {MB_ICONINFORMATION, 3000, 20},
};

}  // namespace

void gmqSayMsg(const String& caption, const String& text, int kind, int, int) {
    UINT icon = 0;
    if (kind >= 0 && kind < static_cast<int>(std::size(Kinds))) {
        icon = Kinds[kind].icon;
        gmqBeep(static_cast<WORD>(Kinds[kind].frequency), Kinds[kind].duration);
    }
    Application->MessageBox(text, caption, MB_OK | icon);
}

void gmqSayWarning(const String& text) { gmqSayMsg("Внимание !", text, 0, 0, 0); }

void gmqSayInfo(const String& caption, const String& text) { gmqSayMsg(caption, text, 4, 0, 0); }
