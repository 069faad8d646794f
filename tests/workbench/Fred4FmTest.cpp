/*
 * Drives the text editor form through its modal loop to check how it reads and writes its font
 * settings in an ini file, what it hands back on Ok and on the close box, and how its size box and
 * a middle-click paste behave. Each test gets a scratch settings file: Store writes a [fmFred4]
 * section into it and Stored reads one key back. Edit creates the editor, loads the text and
 * queues the test's steps with AnswerModal before ShowModal, so they run while the form is up. It
 * then reads the memo's text and deletes the form. The X-server variant skips itself when no real
 * server is present.
 */
#include "workbench/Fred4Fm.h"

#include "qxlib/QXButtons.h"
#include "support/Harness.h"
#include "support/XDesktop.h"
#include "vcl/IniFiles.h"
#include "zjlib/ZJFComboBox.h"
#include "zjlib/ZJFFontCombo.h"
#include "zjlib/ZJFMemo.h"

#include <sys/stat.h>

#include <memory>

namespace {

class TextEditor : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Every editor made by Edit reads and writes this one path through its IniFileName.
        iniFile = Scratch.File("Orbelin.ini");
    }
    // The header comes first, so the settings given are bare lines such as "FontSize=14\n", and an
    // empty string gives a section with no keys, as in the NoSettings case.
    void Store(const String& settings) { Scratch.Write("Orbelin.ini", "[fmFred4]\n" + settings); }
    String Stored(const String& key) const { return TIniFile(iniFile).ReadString("fmFred4", key, "<none>"); }
    // Shows the editor with the text; the answer runs inside its modal loop.
    TModalResult Edit(const String& text, const std::function<void(TfmFred4*)>& answer, String* result = nullptr) {
        // The form goes into the global fmFred4, which its destructor is expected to clear; see
        // the check after delete.
        fmFred4 = new TfmFred4(Application);
        fmFred4->IniFileName = iniFile;
        fmFred4->me->SetText(text);
        // The answer must be queued before ShowModal, because ShowModal only returns once the
        // answer has closed the form.
        AnswerModal([&](TCustomForm* form) { answer(static_cast<TfmFred4*>(form)); });
        const TModalResult modal = fmFred4->ShowModal();
        // Read after ShowModal returns but before delete, while the memo still exists.
        if (result) *result = fmFred4->me->Text();
        delete fmFred4;
        EXPECT_EQ(fmFred4, nullptr) << "the editor clears its global pointer";
        return modal;
    }

    String iniFile;
};

}  // namespace

// Without settings: Arial, 10 points, not bold, wrapped; a stored size out of the list shows "10"
// and a font that is not installed "Arial".
TEST_F(TextEditor, ShowsTheStoredFontOrItsDefaults) {
    // The size is kept as text because the size box shows text; std::stoi turns it into the number
    // the memo's font must have.
    struct Case {
        const char* name;
        String settings;
        String font, size;
        bool bold, wrap;
    } cases[] = {
        {"NoSettings", "", "Arial", "10", false, true},
        {"Stored", "FontName=DejaVu Serif\nFontSize=14\nFBold=1\nFWrap=0\n", "DejaVu Serif", "14", true, false},
        {"SizeOutOfTheList", "FontSize=13\n", "Arial", "10", false, true},
        {"FontNotInstalled", "FontName=Not Installed Anywhere\n", "Arial", "10", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one settings file, and the editor saves its settings on exit, so each
        // case writes the file anew to keep the last case's FBold=1 and FWrap=0 from carrying
        // over.
        Store(c.settings);
        Edit("text", [&](TfmFred4* editor) {
            EXPECT_EQ(editor->cbName->GetFontName(), c.font);
            EXPECT_EQ(editor->me->Font()->Name(), c.font);
            EXPECT_EQ(editor->cbSize->Text(), c.size);
            EXPECT_EQ(editor->me->Font()->Size(), std::stoi(c.size));
            EXPECT_EQ(editor->sbBold->Down(), c.bold);
            EXPECT_EQ(editor->me->Font()->Style().contains(fsBold), c.bold);
            EXPECT_EQ(editor->sbWrap->Down(), c.wrap);
            // Wrapping needs only the vertical bar; without it both bars show.
            EXPECT_EQ(editor->me->ScrollBars(), c.wrap ? ssVertical : ssBoth) << "both scroll bars: no wrapping";
            // The memo is only focused once the window is active, so pending messages are handled
            // first.
            Application->ProcessMessages();
            EXPECT_TRUE(editor->me->Focused()) << "once the window is active";
            EXPECT_EQ(vclWindowTitle(editor), "Редактор текста");
            editor->sbExitClick(editor);
        });
    }
}

// Ok answers mrOk with the memo's text; the close box answers mrCancel and still keeps the font
// settings and the placement.
TEST_F(TextEditor, OkGivesTheTextBackAndTheCloseBoxCancelsButKeepsTheSettings) {
    String result;
    EXPECT_EQ(Edit("one",
                   [](TfmFred4* editor) {
                       // End, then Enter with its '\r' character, then "two" gives "one\r\ntwo":
                       // Enter adds a line in the memo instead of closing the form.
                       vclKey(editor->me, VK_END);
                       vclKey(editor->me, VK_RETURN, 0, U'\r');
                       vclTypeText(editor->me, "two");
                       vclClick(editor->sbOk, 20, 10);
                   },
                   &result),
              mrOk);
    EXPECT_EQ(result, "one\r\ntwo") << "Enter is a line break in the memo";

    EXPECT_EQ(Edit("text",
                   [](TfmFred4* editor) {
                       editor->cbName->SetFontName("DejaVu Sans Mono");
                       // Index 5 in the size list is stored as "14" below.
                       editor->cbSize->SetItemIndex(5);
                       vclClick(editor->sbBold, 10, 10);
                       vclClick(editor->sbWrap, 10, 10);
                       EXPECT_EQ(editor->me->Font()->Name(), "DejaVu Sans Mono");
                       EXPECT_TRUE(editor->me->Font()->Style().contains(fsBold));
                       // Esc leaves the form open; only Close ends it, with mrCancel.
                       vclKey(editor->me, VK_ESCAPE, 0, 27);
                       EXPECT_TRUE(editor->Showing()) << "Esc does nothing";
                       editor->Close();
                   }),
              mrCancel);
    EXPECT_EQ(Stored("FontName"), "DejaVu Sans Mono");
    EXPECT_EQ(Stored("FontSize"), "14");
    EXPECT_EQ(Stored("FBold"), "1");
    EXPECT_EQ(Stored("FWrap"), "0");
    EXPECT_NE(Stored("FFWidth"), "<none>");
}

// A settings file that cannot be written is left alone, without a word, and the window closes.
TEST_F(TextEditor, AReadOnlySettingsFileIsNeverWritten) {
    Store("FontSize=12\n");
    const String before = Scratch.Read("Orbelin.ini");
    // Read-only, so the editor's save on Ok must fail without a message; the bytes read before are
    // compared after.
    chmod(iniFile.c_str(), 0444);
    EXPECT_EQ(Edit("text", [](TfmFred4* editor) {
                  // A new size gives the editor something it would want to save.
                  editor->cbSize->SetItemIndex(0);
                  editor->sbOkClick(editor);
              }),
              mrOk);
    EXPECT_EQ(Scratch.Read("Orbelin.ini"), before);
    EXPECT_TRUE(Messages.empty());
}

// Choosing a size in the list sizes the memo's font, and the memo has the focus again.
TEST_F(TextEditor, ChoosingInTheSizeBoxSizesTheMemoAndFocusesIt) {
    Edit("text", [](TfmFred4* editor) {
        Application->ProcessMessages();
        vclClick(editor->cbSize, 10, 10);
        ASSERT_TRUE(editor->cbSize->DroppedDown());
        vclKey(editor->cbSize, VK_DOWN);
        vclKey(editor->cbSize, VK_RETURN, 0, U'\r');
        EXPECT_EQ(editor->cbSize->Text(), "11");
        EXPECT_EQ(editor->me->Font()->Size(), 11);
        EXPECT_TRUE(editor->me->Focused());
        editor->sbExitClick(editor);
    });
}

namespace {

class TextEditorUnderX : public TextEditor {
protected:
    void SetUp() override {
        TextEditor::SetUp();
        // A skip in SetUp also skips the test body.
        if (!UnderXServer()) GTEST_SKIP() << "needs a real X server";
    }
};

}  // namespace

// A middle click pastes the primary selection, which another program owns, into the memo's text,
// which Ok hands back.
TEST_F(TextEditorUnderX, AMiddleClickPasteReachesTheTextOkHandsBack) {
    ForeignSelection owner("pasted\ntwo");
    ASSERT_TRUE(owner.Ready());
    String result;
    const TModalResult modal = Edit("", [](TfmFred4* editor) {
        ASSERT_TRUE(vclWaitFor([editor] { return vclIsShown(editor->me); }, 5000));
        // Button 2 is the middle button, which pastes the primary selection.
        ASSERT_TRUE(XClick(editor->me, 10, 10, 2));
        // The paste arrives from the X server later, so the test waits up to 5000 ms instead of
        // checking at once.
        EXPECT_TRUE(vclWaitFor([editor] { return !editor->me->Text().empty(); }, 5000));
        vclClick(editor->sbOk, 10, 10);
    }, &result);
    EXPECT_EQ(modal, mrOk);
    // The selection's "\n" comes back from the memo as "\r\n".
    EXPECT_EQ(result, "pasted\r\ntwo");
}
