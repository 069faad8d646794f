#include "zjlib/ZJStringGrid.h"

#include "support/Harness.h"
#include "win/Windows.h"

#include <memory>

namespace {

class ZJStringGridTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        form->SetColor(clYellow);
        grid = new TZJStringGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(10, 10, 300, 200);
        grid->SetColCount(2);
        grid->SetDefaultColWidth(60);
        grid->SetDefaultRowHeight(20);
        grid->OnBeforeRemoveRow = [this](TObject*, int row) { removed.push_back(row); };
    }

    // Column 0 holds the texts, column 1 an object per row.
    void Fill(const std::vector<String>& texts) {
        grid->SetRowCount(static_cast<int>(texts.size()));
        for (int r = 0; r < grid->RowCount(); ++r) {
            grid->SetCells(0, r, texts[static_cast<std::size_t>(r)]);
            grid->SetObjects(1, r, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(r + 1)));
        }
    }

    std::vector<String> Texts() {
        std::vector<String> texts;
        for (int r = 0; r < grid->RowCount(); ++r) texts.push_back(grid->Cells(0, r));
        return texts;
    }

    std::intptr_t ObjectOf(int row) { return reinterpret_cast<std::intptr_t>(grid->Objects(1, row)); }

    std::unique_ptr<TForm> form;
    TZJStringGrid* grid = nullptr;
    std::vector<int> removed;
};

TEST_F(ZJStringGridTest, InsertAndAppendGiveEmptyRowsAndRowsOutsideTheGridAreLeftAlone) {
    Fill({"A", "B", "C"});
    grid->InsertRow(1);
    EXPECT_EQ(Texts(), (std::vector<String>{"A", "", "B", "C"}));
    EXPECT_EQ(ObjectOf(1), 0);
    EXPECT_EQ(ObjectOf(2), 2) << "the objects move with their rows";
    grid->InsertRow(4);
    EXPECT_EQ(Texts(), (std::vector<String>{"A", "", "B", "C", ""})) << "at the row count: an empty last row";
    grid->InsertRow(-1);
    grid->InsertRow(6);
    EXPECT_EQ(grid->RowCount(), 5);

    grid->SetRowCount(2);
    grid->AppendRow();
    EXPECT_EQ(Texts(), (std::vector<String>{"A", "", ""})) << "what the cut rows held stays away";
    EXPECT_EQ(ObjectOf(2), 0);
}

TEST_F(ZJStringGridTest, RemoveRowTellsWhichRowGoesAndKeepsTheLastRow) {
    Fill({"A", "B", "C"});
    grid->RemoveRow(1000);
    grid->RemoveRow(-1);
    EXPECT_EQ(Texts(), (std::vector<String>{"A", "B", "C"}));
    grid->RemoveRow(1);
    EXPECT_EQ(Texts(), (std::vector<String>{"A", "C"}));
    EXPECT_EQ(ObjectOf(1), 3);
    grid->RemoveRow(1);
    grid->RemoveRow(0);
    EXPECT_EQ(Texts(), std::vector<String>{""}) << "the only row is cleared";
    EXPECT_EQ(ObjectOf(0), 0);
    EXPECT_EQ(removed, (std::vector<int>{1, 1, 0}));
    grid->SetRowCount(2);
    EXPECT_EQ(grid->Cells(0, 1), "") << "the removed rows do not come back";
}

TEST_F(ZJStringGridTest, TheOnlyRowIsClearedWhicheverRowIsAskedFor) {
    for (int asked : {-1, 0, 1, 7}) {
        SCOPED_TRACE(asked);
        removed.clear();
        Fill({"A"});
        grid->RemoveRow(asked);
        EXPECT_EQ(Texts(), std::vector<String>{""});
        EXPECT_EQ(ObjectOf(0), 0);
        EXPECT_EQ(removed, std::vector<int>{0});
    }
}

TEST_F(ZJStringGridTest, AnyButtonSelectsTheRowUnderTheMouseButNeverTheFixedRow) {
    Fill({"head", "1", "2", "3", "4"});
    form->Show();
    Application->ProcessMessages();
    std::vector<TMouseButton> presses;
    grid->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState, int, int) { presses.push_back(button); };
    auto press = [&](TMouseButton button, int row) {
        const TRect cell = grid->CellRect(1, row);
        vclMouseDown(grid, button, cell.left + 3, cell.top + 3);
        vclMouseUp(grid, button, cell.left + 3, cell.top + 3);
    };
    press(mbRight, 3);
    EXPECT_EQ(grid->Row(), 3);
    press(mbRight, 0);
    EXPECT_EQ(grid->Row(), 3);
    grid->SetRightClickSelect(false);
    press(mbRight, 1);
    EXPECT_EQ(grid->Row(), 3);
    press(mbLeft, 2);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(presses, (std::vector<TMouseButton>{mbRight, mbRight, mbRight, mbLeft}));
    grid->OnMouseDown = nullptr;
}

TEST_F(ZJStringGridTest, WithoutFixedRowsARightPressStillLeavesRowZeroAlone) {
    Fill({"0", "1", "2"});
    grid->SetFixedRows(0);
    form->Show();
    Application->ProcessMessages();
    grid->SetRow(1);
    auto rightPress = [&](int row) {
        const TRect cell = grid->CellRect(1, row);
        vclMouseDown(grid, mbRight, cell.left + 3, cell.top + 3);
        vclMouseUp(grid, mbRight, cell.left + 3, cell.top + 3);
    };
    rightPress(0);
    EXPECT_EQ(grid->Row(), 1);
    rightPress(2);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(ZJStringGridTest, WhileUpdatingNoCellIsDrawnAndOneEndUpdateEndsIt) {
    Fill({"A", "B"});
    form->Show();
    int drawn = 0;
    grid->OnDrawCell = [&](TObject*, int, int, TRect, TGridDrawState) { ++drawn; };
    TBitmap bitmap;
    grid->BeginUpdate();
    grid->BeginUpdate();
    vclPaintControl(grid, &bitmap);
    EXPECT_EQ(drawn, 0);
    grid->EndUpdate();
    vclPaintControl(grid, &bitmap);
    EXPECT_EQ(drawn, 4);
    grid->OnDrawCell = nullptr;
}

TEST_F(ZJStringGridTest, TheFrameIsFlatOrShadowedUnlessTheParentHasTheShadowsColour) {
    Fill({"A", "B"});
    grid->SetFlatBorderColor(0x336699);
    grid->SetColor(0x00EEDDCC);
    TBitmap bitmap;
    const int w = grid->Width(), h = grid->Height();
    auto ring = [&](int inset) {
        return std::vector<TColor>{PixelAt(&bitmap, inset, h / 2), PixelAt(&bitmap, w / 2, inset),
                                   PixelAt(&bitmap, w - 1 - inset, h / 2), PixelAt(&bitmap, w / 2, h - 1 - inset)};
    };
    const std::vector<TColor> flat(4, 0x336699), inner(4, 0x00EEDDCC);
    vclPaintControl(grid, &bitmap);
    EXPECT_EQ(ring(0), flat);
    EXPECT_EQ(ring(1), inner);

    grid->SetShadow(true);
    grid->SetShadowColor(0x112233);
    vclPaintControl(grid, &bitmap);
    EXPECT_EQ(ring(0), (std::vector<TColor>{clYellow, clYellow, 0x112233, 0x112233}));
    EXPECT_EQ(ring(1), flat);
    EXPECT_EQ(PixelAt(&bitmap, 2, h - 1), clYellow);
    EXPECT_EQ(PixelAt(&bitmap, 3, h - 1), 0x112233);
    EXPECT_EQ(PixelAt(&bitmap, w - 1, 2), clYellow);
    EXPECT_EQ(PixelAt(&bitmap, w - 1, 3), 0x112233);

    grid->SetShadowColor(clYellow);
    vclPaintControl(grid, &bitmap);
    EXPECT_EQ(ring(0), flat) << "a shadow in the parent's colour is drawn as none";
    EXPECT_EQ(ring(1), inner);
}

}  // namespace
