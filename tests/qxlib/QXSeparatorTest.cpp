#include "qxlib/QXSeparator.h"

#include "support/Harness.h"
#include "vcl/ExtCtrls.h"

#include <memory>

namespace {

// The separator on a red panel, so that its white line shows.
class QXSeparatorTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clRed);
        separator = new TQXSeparator(form.get());
        separator->SetParent(panel);
    }
    std::unique_ptr<TForm> form;
    TPanel* panel = nullptr;
    TQXSeparator* separator = nullptr;
};

}  // namespace

TEST_F(QXSeparatorTest, ALineAcrossTheMiddleWithItsWhiteCompanionWhereThereIsRoom) {
    EXPECT_EQ(separator->Width(), 7);
    EXPECT_EQ(separator->Height(), 18);
    EXPECT_EQ(separator->Color(), clSilver);
    struct Case {
        const char* name;
        TQXSeparatorDirection direction;
        TQXSeparatorStyle style;
        int width, height;
        int line;   // x of a vertical line, y of a horizontal one
        int white;  // the companion line, -1 when none
    } cases[] = {
        {"HorizontalSingle", qxsdHorz, qxssSingleLine, 30, 9, 4, -1},
        {"HorizontalLowered", qxsdHorz, qxssLowered, 30, 9, 4, 5},
        {"HorizontalRaised", qxsdHorz, qxssRaised, 30, 9, 4, 3},
        {"VerticalLowered", qxsdVert, qxssLowered, 7, 20, 3, 4},
        {"OnePixelLowered", qxsdVert, qxssLowered, 1, 20, 0, -1},
        {"OnePixelRaised", qxsdVert, qxssRaised, 1, 20, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetBounds(0, 0, c.width, c.height);
        separator->SetBounds(0, 0, c.width, c.height);
        separator->SetDirection(c.direction);
        separator->SetStyle(c.style);
        TBitmap bitmap;
        vclPaintControl(panel, &bitmap);
        const bool vertical = c.direction == qxsdVert;
        const int extent = vertical ? c.width : c.height;
        for (int pos = 0; pos < extent; ++pos) {
            const TColor expected = pos == c.line ? clSilver : pos == c.white ? clWhite : clRed;
            // Along the whole line, end to end.
            for (int along : {0, (vertical ? c.height : c.width) - 1})
                EXPECT_EQ(vertical ? PixelAt(&bitmap, pos, along) : PixelAt(&bitmap, along, pos), expected) << pos;
        }
    }
}
