// DBGrids: the data-aware grid. It shows the records of its data link's window, one row each below
// a title row, with an indicator column that marks the current record; its columns show fields of
// the data set (by default one column per visible field). The keys, the wheel and the vertical
// scroll bar move the data set's cursor rather than the grid's rows. Cells are not edited in the
// grid.
#pragma once

#include "vcl/DB.h"
#include "vcl/Grids.h"

#include <memory>

using TDBGridOptions = unsigned;
constexpr TDBGridOptions dgTitles = 1u << 0;
constexpr TDBGridOptions dgIndicator = 1u << 1;
constexpr TDBGridOptions dgColLines = 1u << 2;
constexpr TDBGridOptions dgRowLines = 1u << 3;
constexpr TDBGridOptions dgRowSelect = 1u << 4;
// The current cell is highlighted also while the grid has not the focus.
constexpr TDBGridOptions dgAlwaysShowSelection = 1u << 5;

class TCustomDBGrid;
class TColumn;

class TColumnTitle : public TPersistent {
public:
    explicit TColumnTitle(TColumn* column) : FColumn(column) {}

    // The field's display label (its name without a field) unless set.
    String Caption() const;
    void SetCaption(const String& value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

private:
    TColumn* FColumn;
    String FCaption;
    bool FCaptionAssigned = false;
    TAlignment FAlignment = taLeftJustify;
};

// A column of the grid. Until set, its colour and font are the grid's, its alignment the field's
// and its width what the field's display width and the title take.
class TColumn : public TCollectionItem {
public:
    explicit TColumn(TCollection* collection);
    ~TColumn() override;

    TCustomDBGrid* Grid() const;
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& value);
    // The data set's field of that name while the data set is open; null otherwise.
    TField* Field() const { return FField; }
    int Width() const;
    void SetWidth(int value);
    TColor Color() const;
    void SetColor(TColor value);
    TFont* Font() const { return FFont.get(); }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    TColumnTitle* Title() const { return FTitle.get(); }
    // Made by the grid from a field rather than by the program.
    bool IsDefault() const { return FDefault; }

private:
    friend class TCustomDBGrid;
    int DefaultWidth() const;
    void FontChanged();

    String FFieldName;
    TField* FField = nullptr;
    int FWidth = -1;
    TColor FColor = clWindow;
    bool FColorAssigned = false;
    TAlignment FAlignment = taLeftJustify;
    bool FAlignmentAssigned = false;
    std::unique_ptr<TFont> FFont;
    bool FFontAssigned = false;
    // Set while the grid gives the column its own font, which is no assignment by the program.
    bool FTakingGridFont = false;
    std::unique_ptr<TColumnTitle> FTitle;
    bool FDefault = false;
};

class TDBGridColumns : public TCollection {
public:
    explicit TDBGridColumns(TCustomDBGrid* grid);

    TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
    TColumn* Items(int index) const { return static_cast<TColumn*>(TCollection::Items(index)); }
    TCustomDBGrid* Grid() const { return FGrid; }

protected:
    void Update(TCollectionItem* item) override;

private:
    TCustomDBGrid* FGrid;
};

using TDrawColumnCellEvent =
    std::function<void(TObject* sender, const TRect& rect, int dataCol, TColumn* column, TGridDrawState state)>;

class TGridDataLink;

// Warning: Options hides the grid options of TCustomGrid, which follow the grid's own.
class TCustomDBGrid : public TCustomGrid {
public:
    explicit TCustomDBGrid(TComponent* owner);
    ~TCustomDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    TDBGridColumns* Columns() const { return FColumns.get(); }
    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions value);
    // The current column's index in Columns, and its field.
    int SelectedIndex() const { return Col() - IndicatorOffset(); }
    TField* SelectedField() const;

    // Fills the cell and writes the field's display text 2 pixels in, by the column's alignment.
    void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state);

    // Changes of the layout (columns, options, the data set's fields) between BeginLayout and the
    // last EndLayout are laid out once, at the end.
    void BeginLayout() { ++FLayoutLock; }
    virtual void EndLayout();
    void LayoutChanged();

    TDrawColumnCellEvent OnDrawColumnCell;

protected:
    TDataLink* DataLink() const;
    int TitleOffset() const { return (FOptions & dgTitles) ? 1 : 0; }
    int IndicatorOffset() const { return (FOptions & dgIndicator) ? 1 : 0; }
    // Takes the focus when it may; answers whether the grid has it (true when it may not ask).
    virtual bool AcquireFocus();
    // Whether the grid takes the focus when a click, the wheel or the scroll bar asks for it.
    bool FAcquireFocus = true;

    void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) override;
    // Titles and the indicator are drawn whatever DefaultDrawing says; it governs the data cells.
    bool DefaultDrawsCell(TGridDrawState state) const override;
    // Raises OnDrawColumnCell.
    virtual void DrawColumnCell(const TRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    void KeyDown(WORD& key, TShiftState shift) override;
    // A press moves the cursor to the record and the current cell to the column under it.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // OnMouseWheelDown (Up) first; then the data set moves one record, handled when it moved.
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    // The vertical scroll bar stands for the records: shown for more than one, its thumb at the
    // current record.
    bool NeedsVertScrollBar(int clientHeight) const override;
    void UpdateVertScrollInfo() override;
    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    // Lays the grid out once its form is loaded.
    void Loaded() override;

private:
    friend class TGridDataLink;
    friend class TDBGridColumns;
    friend class TColumn;

    // From the data link.
    void LinkActive();
    void DataChanged();
    void Scrolled();
    void RecordChanged();

    void InternalLayout();
    void BuildColumns();
    void UpdateRowCount();
    // The grid's current row follows the data set's current record.
    void UpdateActive();
    // Whole data rows that fit below the title.
    int DataRowCapacity() const;
    void ScrollMessage(int code);
    void DrawTitleCell(const TRect& rect, int dataCol);
    void DrawIndicatorCell(const TRect& rect, int dataRow);

    std::unique_ptr<TGridDataLink> FDataLink;
    std::unique_ptr<TDBGridColumns> FColumns;
    TDBGridOptions FOptions = dgTitles | dgIndicator | dgColLines | dgRowLines;
    int FLayoutLock = 0;
    bool FUpdatingRows = false;
};

class TDBGrid : public TCustomDBGrid {
public:
    explicit TDBGrid(TComponent* owner) : TCustomDBGrid(owner) {}
};

// The grid's data link: tells the grid what happens to its data set.
class TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TCustomDBGrid* grid) : FGrid(grid) { SetVisualControl(true); }

protected:
    void ActiveChanged() override { FGrid->LinkActive(); }
    void DataSetChanged() override { FGrid->DataChanged(); }
    void DataSetScrolled(int) override { FGrid->Scrolled(); }
    void LayoutChanged() override { FGrid->LayoutChanged(); }
    void RecordChanged(TField*) override { FGrid->RecordChanged(); }
    void EditingChanged() override { FGrid->RecordChanged(); }

private:
    TCustomDBGrid* FGrid;
};
