// The test harness: the application fixture, a scratch folder, answers for modal forms, dialogs and
// message boxes, recorded text, tones and shell opens.
#pragma once

#include "vcl/Automation.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "win/Gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A folder of its own for one test, removed afterwards.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const String& Path() const { return FPath; }
    String File(const String& name) const { return FPath + "/" + name; }
    // Writes a file (folders below are created) and answers its full name.
    String Write(const String& name, const String& content) const;
    String Read(const String& name) const;

private:
    String FPath;
};

// Every test that touches the class library derives from this: it makes sure the application and
// screen objects exist and resets every platform hook afterwards. With ORBELIN_TEST_SHOTS=DIR in the
// environment, each control the test paints into a bitmap is also saved as a PNG in DIR.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScratchDir Scratch;

    // Answers the next modal forms in order; each answer runs inside the form's modal loop.
    void AnswerModal(std::function<void(TCustomForm*)> answer);
    // Answers file dialogs: the file to choose, or "" to cancel.
    void AnswerFileDialogs(std::vector<String> fileNames);
    std::vector<String> DialogTitles;
    // Answers the next print dialogs in order: an answer sets the dialog's pages and copies and
    // Printer()'s printer or file, and confirms with true.
    void AnswerPrintDialog(std::function<bool(TPrintDialog*)> answer);
    // Message boxes are answered with IDOK and recorded.
    struct ShownMessage {
        String Text;
        String Caption;
        UINT Flags;
    };
    std::vector<ShownMessage> Messages;
    // Tones and shell opens are recorded, never played or run.
    std::vector<std::pair<DWORD, DWORD>> Tones;
    std::vector<std::pair<std::string, std::string>> ShellOpens;

private:
    std::vector<String> FBesideTheProgram;
    std::vector<std::function<void(TCustomForm*)>> FModalAnswers;
    std::vector<String> FFileAnswers;
    std::vector<std::function<bool(TPrintDialog*)>> FPrintAnswers;
};

// While it lives, timers tick only when the test moves their clock on: no test sleeps for a timer.
class ManualTimers {
public:
    ManualTimers();
    ~ManualTimers();
    ManualTimers(const ManualTimers&) = delete;
    ManualTimers& operator=(const ManualTimers&) = delete;
    // Delivers every tick that falls due within the next milliseconds, in time order.
    void Advance(DWORD milliseconds);
};

// Records every text drawn while it lives.
class TextRecorder {
public:
    TextRecorder();
    ~TextRecorder();
    const std::vector<GdiTextCall>& Calls() const { return FCalls; }
    // The calls that drew the text (DT_CALCRECT measurements left out).
    std::vector<GdiTextCall> Drawn(const std::string& text) const;

private:
    std::vector<GdiTextCall> FCalls;
};

// Success when no control holds the mouse capture and no window of the toolkit grabs the mouse;
// else what holds it. The tear-down frees the mouse silently from controls that are gone by then,
// so a test of how a press ends asks here while its controls live.
::testing::AssertionResult MouseIsFree();

// The colour of one pixel of a bitmap as a TColor.
TColor PixelAt(TBitmap* bitmap, int x, int y);

// The growth of this process's heap from its making: now, and the highest it reached. Counted
// through the address sanitizer's allocation hooks, in every thread; Available() is false in a
// build without the sanitizer.
class HeapWatch {
public:
    HeapWatch();
    static bool Available();
    std::int64_t Growth() const;
    std::int64_t PeakGrowth() const;

private:
    std::int64_t FStart;
};
