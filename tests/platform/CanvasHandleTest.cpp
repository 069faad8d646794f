#include "support/Harness.h"

using CanvasHandleTest = AppTest;

// Code that draws on the canvas's handle directly draws with the canvas's objects.
TEST_F(CanvasHandleTest, TheHandleCarriesTheCanvasFont) {
    TBitmap bitmap;
    bitmap.SetSize(100, 30);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font()->SetName("DejaVu Sans");
    canvas->Font()->SetStyle(TFontStyles(fsBold));
    TextRecorder recorder;
    RECT r{0, 0, 100, 30};
    DrawTextA(canvas->Handle(), "Bold", -1, &r, DT_SINGLELINE);
    auto drawn = recorder.Drawn("Bold");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].fontName, "DejaVu Sans");
    EXPECT_TRUE(drawn[0].bold);
}
