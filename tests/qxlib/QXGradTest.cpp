#include "qxlib/QXGrad.h"

#include "support/Harness.h"

#include <memory>

namespace {

class QXGradTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        band = new TQXGrad(form.get());
        band->SetParent(form.get());
    }
    void Paint() { vclPaintControl(band, &bitmap); }
    TColor At(int x, int y) { return PixelAt(&bitmap, x, y); }
    // The green channel: the gradient only changes lightness of a grey.
    int Light(int x, int y) { return (At(x, y) >> 8) & 0xFF; }

    std::unique_ptr<TForm> form;
    TQXGrad* band = nullptr;
    TBitmap bitmap;
};

}  // namespace

TEST_F(QXGradTest, DefaultsAreASilverBandWithHalvesLeftAndRight) {
    EXPECT_EQ(band->Width(), 25);
    EXPECT_EQ(band->Height(), 25);
    EXPECT_EQ(band->GradColor(), clSilver);
    EXPECT_EQ(band->BorderColor(), clSilver);
    EXPECT_EQ(band->Direction(), grdrHorz);
}

// The header band of the dialogs: a vertical band, darkest at its top and bottom rows and lightest
// in the middle, or the other way round with LightToDark, inside a silver frame.
TEST_F(QXGradTest, AVerticalBandFadesFromBothEdgesTowardItsMiddle) {
    band->SetBounds(0, 0, 406, 50);
    band->SetDirection(grdrVert);
    band->SetGradColor(static_cast<TColor>(0xDADADA));
    Paint();
    for (TPoint p : {Point(0, 0), Point(200, 0), Point(405, 49), Point(0, 30)}) EXPECT_EQ(At(p.x, p.y), clSilver);
    EXPECT_LE(Light(200, 1), 0xDA + 4);
    EXPECT_LE(Light(200, 48), 0xDA + 4);
    EXPECT_GE(Light(200, 24), 0xF8);
    EXPECT_GE(Light(200, 25), 0xF8);
    for (int y = 2; y <= 24; ++y) EXPECT_GE(Light(200, y), Light(200, y - 1)) << y;
    for (int y = 26; y <= 48; ++y) EXPECT_LE(Light(200, y), Light(200, y - 1)) << y;
    EXPECT_EQ(At(5, 10), At(400, 10)) << "rows are even";

    band->SetLightToDark(true);
    Paint();
    EXPECT_GE(Light(200, 1), 0xF8);
    EXPECT_GE(Light(200, 48), 0xF8);
    EXPECT_LE(Light(200, 24), 0xDA + 4);
    EXPECT_LE(Light(200, 25), 0xDA + 4);
}

TEST_F(QXGradTest, AHorizontalBandFadesFromItsLeftAndRightEdges) {
    band->SetBounds(0, 0, 60, 20);
    band->SetGradColor(clGray);
    band->SetDisableBorder(true);
    Paint();
    EXPECT_LE(Light(0, 10), 0x80 + 8) << "no border: the colour reaches the edge";
    EXPECT_LE(Light(59, 10), 0x80 + 8);
    EXPECT_GE(Light(29, 10), 0xF8);
    EXPECT_EQ(At(10, 0), At(10, 19)) << "columns are even";
}

// Four pixels or less across the gradient leave no room for it: the border alone.
TEST_F(QXGradTest, ABandTooThinForTheGradientShowsOnlyItsBorder) {
    struct Case {
        const char* name;
        TQXGradientDirection direction;
        int width, height;
        bool filled;
    } cases[] = {
        {"VerticalFour", grdrVert, 40, 4, false},
        {"VerticalFive", grdrVert, 40, 5, true},
        {"HorizontalFour", grdrHorz, 4, 40, false},
    };
    band->SetGradColor(clGray);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        band->SetDirection(c.direction);
        band->SetBounds(0, 0, c.width, c.height);
        Paint();
        EXPECT_EQ(At(0, 0), clSilver);
        EXPECT_EQ(At(1, 1) != clWhite, c.filled);
    }
}
