#include "zjlib/unit_DialogsEx.h"

#include "support/Harness.h"
#include "vcl/Forms.h"

#include <cstring>
#include <memory>

namespace {

class ProbeOpen : public TOpenDialogEx {
public:
    using TOpenDialogEx::TaskModalDialog;
    using TOpenDialogEx::TOpenDialogEx;
};

// What the dialog function saw, and what it answers.
struct Seen {
    DWORD size = 0;
    DWORD flagsEx = 0;
} seen;

BOOL RecordingDialog(OPENFILENAMEA* ofn) {
    seen = {ofn->lStructSize, ofn->FlagsEx};
    std::strcpy(ofn->lpstrFile, "/tmp/chosen.fp3");
    ofn->nFilterIndex = 2;
    ofn->FlagsEx = 7;
    return TRUE;
}

class DialogsEx : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The dialogs run for real; the test answers them from inside.
        vclFileDialogHook = nullptr;
    }

    String Picture(const String& name, int width, int height, TColor colour) {
        TBitmap bitmap;
        bitmap.SetSize(width, height);
        bitmap.Canvas()->Brush()->SetColor(colour);
        bitmap.Canvas()->FillRect(Rect(0, 0, width, height));
        bitmap.SaveToFile(Scratch.File(name));
        return Scratch.File(name);
    }

    TColor PanePixel(TOpenPictureDialogEx& dialog, int x, int y) {
        vclPaintControl(dialog.PaintBox(), &pane);
        return PixelAt(&pane, x, y);
    }

    TBitmap pane;
};

}  // namespace

TEST_F(DialogsEx, TheDialogFunctionGetsTheFullStructureAndTheCallerItsPartBack) {
    ProbeOpen dialog(nullptr);
    char file[260] = "";
    OPENFILENAMEA ofn;
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.FlagsEx = 0xDEAD;  // past the caller's part
    EXPECT_TRUE(dialog.TaskModalDialog(RecordingDialog, ofn));
    EXPECT_EQ(seen.size, sizeof(OPENFILENAMEA)) << "the places bar shows on this system";
    EXPECT_EQ(seen.flagsEx, 0u) << "the extension is zero-filled";
    EXPECT_STREQ(file, "/tmp/chosen.fp3");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_EQ(ofn.FlagsEx, 0xDEADu) << "only the caller's part is copied back";
}

TEST_F(DialogsEx, OpenAndSaveDialogsShowThePlacesBarAndTheChoiceReachesThem) {
    const String report = Scratch.Write("r.fp3", "x");
    TOpenDialogEx open(nullptr);
    TSaveDialogEx save(nullptr);
    for (TOpenDialog* dialog : {static_cast<TOpenDialog*>(&open), static_cast<TOpenDialog*>(&save)}) {
        dialog->SetInitialDir(Scratch.Path());
        dialog->SetFilter("Отчёты|*.fp3");
        bool places = false;
        vclPost([&] {
            places = vclFileDialogShowsPlaces();
            vclFileDialogSelect(report.c_str());
            vclFileDialogClose(true);
        });
        EXPECT_TRUE(dialog->Execute());
        EXPECT_TRUE(places);
        EXPECT_EQ(dialog->FileName(), report);
    }
}

TEST_F(DialogsEx, ThePicturePaneStandsRightOfTheStandardControlsAndShowsTheCurrentPicture) {
    const String wide = Picture("wide.bmp", 1000, 500, clRed);
    const String small = Picture("small.bmp", 20, 10, clBlue);
    const String text = Scratch.Write("notes.txt", "no picture");
    TOpenPictureDialogEx dialog(nullptr);
    EXPECT_EQ(dialog.Filter(), GraphicFilter());
    dialog.SetInitialDir(Scratch.Path());
    vclPost([&] {
        RECT standard{}, client{};
        ASSERT_TRUE(vclGetStandardControlsRect(dialog.Handle(), &standard));
        GetClientRect(dialog.Handle(), &client);
        EXPECT_EQ(dialog.PicturePanel()->ParentWindow(), dialog.Handle());
        EXPECT_EQ(dialog.PicturePanel()->BoundsRect(), Rect(standard.right, 4, client.right, client.bottom));
        EXPECT_TRUE(vclIsShown(dialog.PaintBox()));

        vclFileDialogSelect(wide.c_str());
        EXPECT_EQ(dialog.PictureLabel()->Caption(), " (1000x500)");
        EXPECT_TRUE(dialog.PreviewButton()->Enabled());
        // Scaled to the pane's width with half that height, from the top.
        const int w = dialog.PaintBox()->Width();
        EXPECT_EQ(PanePixel(dialog, 0, 0), clRed);
        EXPECT_EQ(PanePixel(dialog, w - 1, w / 2 - 1), clRed);
        EXPECT_EQ(PanePixel(dialog, w - 1, w / 2 + 1), clWhite);

        // A pane wider than the picture's proportions: it fits by the height.
        dialog.PicturePanel()->SetBounds(standard.right, 4, 600, 200);
        const int h = dialog.PaintBox()->Height();
        ASSERT_GT(dialog.PaintBox()->Width(), 2 * h + 4);
        EXPECT_EQ(PanePixel(dialog, 2 * h - 2, h - 1), clRed);
        EXPECT_EQ(PanePixel(dialog, 2 * h + 2, 0), clWhite);

        vclFileDialogSelect(small.c_str());
        const int cx = dialog.PaintBox()->Width() / 2, cy = dialog.PaintBox()->Height() / 2;
        EXPECT_EQ(PanePixel(dialog, cx, cy), clBlue) << "a small picture is centred, unscaled";
        EXPECT_EQ(PanePixel(dialog, cx - 11, cy), clWhite);

        vclFileDialogSelect(text.c_str());
        EXPECT_EQ(dialog.PictureLabel()->Caption(), "");
        EXPECT_FALSE(dialog.PreviewButton()->Enabled());
        EXPECT_EQ(dialog.Picture()->Width(), 0);
        vclFileDialogClose(false);
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(DialogsEx, ThePreviewButtonsHintGoesWhenTheDialogCloses) {
    const String small = Picture("small.bmp", 20, 10, clBlue);
    ManualTimers timers;
    Application->SetHintPause(500);
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        std::unique_ptr<TOpenPictureDialogEx> dialog(save ? new TSavePictureDialogEx(nullptr)
                                                          : new TOpenPictureDialogEx(nullptr));
        dialog->SetInitialDir(Scratch.Path());
        vclPost([&] {
            vclFileDialogSelect(small.c_str());
            vclMouseMove(dialog->PreviewButton(), 5, 5);
            timers.Advance(500);
            THintWindow* hint = Application->ShownHintWindow();
            ASSERT_NE(hint, nullptr);
            EXPECT_EQ(hint->Caption(), "Preview");
            vclFileDialogClose(false);
        });
        dialog->Execute();
        EXPECT_EQ(Application->ShownHintWindow(), nullptr);
        timers.Advance(3000);
        EXPECT_EQ(Application->ShownHintWindow(), nullptr) << "nor does it come back";
    }
}

TEST_F(DialogsEx, ThePreviewShowsThePictureWholeAndEscClosesOnlyThePreview) {
    const String small = Picture("small.bmp", 20, 10, clBlue);
    TSavePictureDialogEx dialog(nullptr);
    dialog.SetInitialDir(Scratch.Path());
    AnswerModal([&](TCustomForm* form) {
        EXPECT_EQ(form->Name(), "PreviewForm");
        EXPECT_EQ(vclWindowTitle(form), "Preview");
        auto* image = dynamic_cast<TImage*>(form->FindComponent("Image"));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width(), 20);
        EXPECT_EQ(image->Height(), 10);
        vclKey(form, VK_ESCAPE, 0, 27);
    });
    bool stillUp = false;
    vclPost([&] {
        vclFileDialogSelect(small.c_str());
        vclClick(dialog.PreviewButton(), 5, 5);
        stillUp = dialog.Handle() != nullptr;
        vclFileDialogClose(true);
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(dialog.FileName(), small);
}
