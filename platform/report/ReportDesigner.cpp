/*
 * Implements a report template designer: a page view that draws pages through the preview view and
 * lets the mouse select, move and size objects; a form with menus to add, delete and edit objects,
 * zoom, and load or save templates; and a text dialog used both for editing a text and for a
 * read-only properties summary. The view reads the document and selection from its designer and
 * calls back into Select, CanChange and SetModified. The designer owns the selection (FSelected
 * with FSelectedPage) and the current page, and its edits end in SetModified, which refreshes
 * caption, commands and view. Open must set a document before anything is edited. OpenPage edits a
 * copy of one page, which saving writes back to the source document instead of to a file.
 */
#include "report/ReportDesigner.h"

#include "report/Fr3Format.h"
#include "report/FrfFormat.h"
#include "report/ReportButton_p.h"
#include "report/ReportRenderer.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"
#include "win/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr int kNewTextMargin = 16;  // new texts keep this far from the view's edge
constexpr int kHandleHalf = 3;     // half the side of the sizing handle
constexpr int kHitSlack = 2;       // extra pixels around thin objects and the handle
constexpr double kNewTextWidth = 100;   // at least, and as much as the text needs
constexpr double kNewTextHeight = 20;
const char* const kNewText = "Новый текст";
// The fixed zooms offered on the zoom menu; each gets a radio item that UpdateZoomChecks ticks
// when the view's zoom rounds to that percent.
constexpr int kZoomPercents[] = {50, 75, 100, 150, 200};

// Paper sizes and margins are kept in millimetres, object bounds in pixels at 96 per inch: 25.4 mm
// gives 96 pixels, a 10 mm margin about 37.8.
double MmToPixels(double mm) { return mm * 96.0 / 25.4; }

// Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// Keeps two decimals of a page coordinate: drags at any zoom land on tidy values.
double Tidy(double value) { return std::round(value * 100.0) / 100.0; }

// The first place (pixels from the printable area's edge) drawn at or past a caption's edge
// (pixels on the paper): a band's edge drawn there when there is one, so that a box moved below a
// band's caption lands in that band; else the edge itself.
double PastCaption(int edge, double margin, const std::vector<double>& bandEdges) {
    // A band edge counts when it is drawn on the same pixel as the caption's edge; of several, the
    // largest is kept. With margin 37.8 and edge 120, a band at 82.4 (drawn at 120.2, rounded to
    // 120) is returned; with no such band the result is Tidy(82.2) = 82.2.
    std::optional<double> band;
    for (double bandEdge : bandEdges)
        if (Round(margin + bandEdge) == edge && (!band || bandEdge > *band)) band = bandEdge;
    return band.value_or(Tidy(edge - margin));
}

// Where a new box goes: the nearest place at or right of and below its start that stays inside
// the printable area and where the box as drawn meets none of the bands' captions, which are drawn
// over objects. The place moves down past a caption across the page or right past a vertical
// band's caption, which may reach to the foot of the page. The start when no such place exists.
TReportBounds ClearOfCaptions(const TReportPage& page, const TReportBounds& box, double printableWidth,
                              double printableHeight) {
    // The caption tabs are taken at zoom 1 and so are in pixels from the paper's corner, while
    // boxes are placed from the printable area's corner; meets adds the margins to compare them.
    const double marginLeft = MmToPixels(page.LeftMargin), marginTop = MmToPixels(page.TopMargin);
    const std::vector<TRect> tabs = TReportRenderer::BandCaptionTabs(page, 1);
    std::vector<double> bandLefts, bandTops;
    for (const TReportObject* band : PageBands(page)) {
        bandLefts.push_back(band->Bounds.Left);
        bandTops.push_back(band->Bounds.Top);
    }
    auto meets = [&](double left, double top) {
        const TRect drawn = Rect(Round(marginLeft + left), Round(marginTop + top), Round(marginLeft + left + box.Width),
                                 Round(marginTop + top + box.Height));
        return std::any_of(tabs.begin(), tabs.end(), [&](const TRect& tab) {
            TRect common;
            return IntersectRect(&common, &drawn, &tab) != FALSE;
        });
    };
    // Candidates are the start plus, for each caption, the place just past its right edge and just
    // past its bottom edge. Every left is tried with every top.
    std::vector<double> lefts{box.Left}, tops{box.Top};
    for (const TRect& tab : tabs) {
        lefts.push_back(PastCaption(tab.right, marginLeft, bandLefts));
        tops.push_back(PastCaption(tab.bottom, marginTop, bandTops));
    }
    std::optional<TReportBounds> best;
    for (double left : lefts)
        for (double top : tops) {
            // A pair is dropped when it lies left of or above the start, leaves the printable
            // area, or overlaps any caption as drawn.
            if (left < box.Left || top < box.Top || left + box.Width > printableWidth || top + box.Height > printableHeight ||
                meets(left, top))
                continue;
            // Distance is the sum of both moves. For a start at (10, 10) and a caption across the
            // page that ends at top 30, the pair (10, 30) scores 20. Only a strictly smaller
            // distance replaces the best, so ties keep the pair found first.
            const double distance = (left - box.Left) + (top - box.Top);
            if (!best || distance < (best->Left - box.Left) + (best->Top - box.Top))
                best = TReportBounds{left, top, box.Width, box.Height};
        }
    // When every pair is rejected the box comes back unchanged, even if it meets a caption.
    return best.value_or(box);
}

// The band a new object at that place of the page belongs to: a band across the page that holds
// its top, else a vertical band that holds both its left and its top; null when none. Where the
// two cross, the objects belong to the band across the page, which prints them in each column.
TReportObject* NewObjectBand(const TReportPage& page, double left, double top) {
    // Bands across the page are all kept; vertical bands only when the left lies within their
    // width, so BandAt need only test the top.
    std::vector<TReportObject*> across, vertical;
    for (TReportObject* band : PageBands(page)) {
        if (!static_cast<const TReportBand*>(band)->Vertical) across.push_back(band);
        else if (left >= band->Bounds.Left && left < band->Bounds.Left + band->Bounds.Width) vertical.push_back(band);
    }
    // Bands across the page are searched first, which makes them win where both kinds hold the
    // place.
    if (TReportObject* band = BandAt(across, top)) return band;
    return BandAt(vertical, top);
}

// The box that shows a text's one line whole inside its gaps, with a pixel to spare each way for
// the rounding of other zooms.
TSize NewTextSize(const TReportText& text) {
    // A scratch bitmap's canvas measures the text in its own font. Example: text 60 wide with GapX
    // 2 gives ceil(64) + 2 = 66.
    TBitmap bitmap;
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font()->SetName(text.Font.Name);
    canvas->Font()->SetHeight(text.Font.Height);
    canvas->Font()->SetStyle(text.Font.Style);
    const int width = canvas->TextWidth(text.Text), height = canvas->TextHeight(text.Text);
    return TSize{static_cast<int>(std::ceil(width + 2 * text.GapX)) + 2, static_cast<int>(std::ceil(height + 2 * text.GapY)) + 2};
}

// A null action leaves the item without a click handler, as for submenu headers and "-"
// separators; a zero shortcut sets none.
TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const String& caption, std::function<void()> action,
                   TShortCut shortCut = 0) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    if (shortCut) item->SetShortCut(shortCut);
    if (action) item->OnClick = [action](TObject*) { action(); };
    parent->Add(item);
    return item;
}

const char* const kTitle = "Дизайнер отчётов";

void ShowError(const String& text) {
    // Nothing is shown when there is no Application object.
    if (Application) Application->MessageBox(text, kTitle, MB_OK | MB_ICONERROR);
}

}  // namespace

// ---- What the properties window tells --------------------------------------------------------

namespace {

// The names follow the order of the kinds; the static_assert keeps the table as long as the kinds
// up to rkOther, and kind must lie in that range.
const char* KindName(TReportObjectKind kind) {
    static constexpr const char* names[] = {
        "текст", "флажок", "линия", "фигура", "рисунок", "бэнд", "градиент", "штрихкод", "форматированный текст",
        "таблица", "столбец таблицы", "строка таблицы", "диаграмма", "вложенный отчёт", "перекрёстная таблица",
        "объект OLE", "объект"};
    static_assert(std::size(names) == rkOther + 1);
    return names[kind];
}

String YesNo(bool value) { return value ? "да" : "нет"; }

// Two decimals at most: 12.345 shows as 12.35 (or as FloatToStr renders that value).
String Pixels(double value) { return FloatToStr(std::round(value * 100) / 100); }

// The value of the first of the names the object's file holds; "" when none.
String PropOf(const TReportProps& props, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (const String* value = FindProp(props, name)) return *value;
    return "";
}

String FontText(const TReportFont& font) {
    // Heights are pixels at 96 per inch turned into points; the sign is dropped, so -16 gives 12
    // pt.
    String text = font.Name + ", " + IntToStr(Round(std::abs(font.Height) * 72.0 / 96.0)) + " пт";
    for (const auto& [style, name] : {std::pair{fsBold, "жирный"}, std::pair{fsItalic, "курсив"},
                                      std::pair{fsUnderline, "подчёркнутый"}, std::pair{fsStrikeOut, "зачёркнутый"}})
        if (font.Style.contains(style)) text += String(", ") + name;
    return text + ", кодировка " + IntToStr(font.Charset);
}

String FrameText(const TReportFrame& frame) {
    // No sides at all shows as "нет" without width or style.
    if (frame.Sides.empty()) return "нет";
    String sides;
    for (const auto& [side, name] : {std::pair{ftLeft, "слева"}, std::pair{ftTop, "сверху"}, std::pair{ftRight, "справа"},
                                     std::pair{ftBottom, "снизу"}})
        if (frame.Sides.contains(side)) sides += (sides.empty() ? "" : ", ") + String(name);
    // Indexed by frame.Style, so the style must be one of these eight.
    static const char* const styles[] = {"сплошная", "штрих", "точки", "штрих-точка", "штрих-точка-точка",
                                         "двойная", "редкие точки", "квадраты"};
    return sides + "; толщина " + Pixels(frame.Width) + "; " + styles[frame.Style];
}

// A display format as either generation keeps it.
String FormatText(const TReportProps& props) {
    // Empty only when neither Kind nor FormatStr is set. A missing Kind reads as text; a Kind not
    // in the table is shown by its own name.
    const String kind = PropOf(props, {"DisplayFormat.Kind"});
    if (kind.empty() && PropOf(props, {"DisplayFormat.FormatStr"}).empty()) return "";
    static const std::pair<const char*, const char*> kinds[] = {
        {"fkText", "текст"},     {"fkNumeric", "число"}, {"fkDateTime", "дата и время"},
        {"fkDate", "дата"},      {"fkTime", "время"},    {"fkBoolean", "логическое"}};
    String text = kind.empty() ? String("текст") : kind;
    for (const auto& [name, shown] : kinds)
        if (kind == name) text = shown;
    if (const String variant = PropOf(props, {"DisplayFormat.Variant"}); !variant.empty()) text += ", вариант " + variant;
    if (const String format = PropOf(props, {"DisplayFormat.FormatStr"}); !format.empty()) text += ", «" + format + "»";
    if (const String digits = PropOf(props, {"DisplayFormat.Digits"}); !digits.empty()) text += ", знаков после запятой " + digits;
    if (const String separator = PropOf(props, {"DisplayFormat.DecimalSeparator"}); !separator.empty())
        text += ", разделитель «" + separator + "»";
    return text;
}

// A text of several lines after its label, indented.
void AddBlock(String& out, const char* label, const String& text) {
    if (text.empty()) return;
    out += String(label) + ":\r\n";
    std::size_t start = 0;
    // The loop runs once more for a start equal to the size, which is how the empty last line
    // after a trailing CRLF is emitted.
    while (start <= text.size()) {
        const std::size_t end = text.find("\r\n", start);
        out += "    " + text.substr(start, end == String::npos ? String::npos : end - start) + "\r\n";
        if (end == String::npos) break;
        start = end + 2;
    }
}

// Empty values give no line, so absent properties simply drop out of the summary.
void AddLine(String& out, const char* label, const String& value) {
    if (!value.empty()) out += String(label) + ": " + value + "\r\n";
}

String ObjectText(const TReportObject& object) {
    String out;
    AddLine(out, "Имя", object.Name.empty() ? String("(без имени)") : object.Name);
    // A band of the usual class keeps no class name.
    const String className = object.ClassName.empty() && object.Kind() == rkBand ? String("TfrxMasterData") : object.ClassName;
    AddLine(out, "Вид", String(KindName(object.Kind())) + (className.empty() ? String() : " (" + className + ")"));
    // The nearest band among the ancestors is named; objects outside any band get no band line.
    for (const TReportObject* parent = object.Parent(); parent; parent = parent->Parent())
        if (parent->Kind() == rkBand) {
            AddLine(out, "Бэнд", parent->Name);
            break;
        }
    const TReportBounds b = PlacedBounds(object);
    AddLine(out, "Положение", Pixels(b.Left) + "; " + Pixels(b.Top));
    AddLine(out, "Размер", Pixels(b.Width) + " × " + Pixels(b.Height));
    AddLine(out, "Видимый", YesNo(object.Visible));
    AddLine(out, "Данные", PropOf(object.Props, {"DataSetName", "DataSet"}));
    AddLine(out, "Условие", PropOf(object.Props, {"Condition"}));
    AddLine(out, "Формат", FormatText(object.Props));
    static const std::pair<const char*, const char*> flags[] = {
        {"Stretched", "Растягивается"},           {"WordBreak", "Разрывать слова"},
        {"AutoSize", "Автоматический размер"},    {"PrintOnFirstPage", "На первой странице"},
        {"PrintOnLastPage", "На последней странице"}};
    // A flag is listed only when the object's file holds it; any value other than True, in any
    // case, reads as no.
    for (const auto& [name, label] : flags)
        if (const String* value = FindProp(object.Props, name)) AddLine(out, label, YesNo(SameText(*value, "True")));
    if (object.Kind() == rkText) {
        const auto& text = static_cast<const TReportText&>(object);
        AddLine(out, "Шрифт", FontText(text.Font));
        AddLine(out, "Перенос слов", YesNo(text.WordWrap));
    }
    if (object.Kind() != rkBand && object.Kind() != rkLine) AddLine(out, "Рамка", FrameText(object.Frame));
    // Event handlers are properties named "On" plus a capital, such as OnBeforePrint; "On" alone
    // or "Once" are not listed.
    for (const auto& [name, value] : object.Props)
        if (name.size() > 2 && name.rfind("On", 0) == 0 && std::isupper(static_cast<unsigned char>(name[2])))
            AddLine(out, ("Событие " + name).c_str(), value);
    AddBlock(out, "Скрипт", PropOf(object.Props, {"Script"}));
    return out;
}

String DocumentText(const TReportDocument& document) {
    String out;
    const String printer = PropOf(document.RootProps, {"PrintOptions.Printer"});
    AddLine(out, "Принтер", printer.empty() ? String("по умолчанию") : printer);
    // A missing DoublePass reads as no.
    AddLine(out, "Два прохода", YesNo(SameText(PropOf(document.RootProps, {"EngineOptions.DoublePass"}), "True")));
    AddLine(out, "Страниц", IntToStr(document.PageCount()));
    AddLine(out, "Объектов", IntToStr(document.ObjectCount()));
    // Each Variables node adds its own block.
    for (const TReportNode& node : document.Nodes) {
        if (node.Name != "Variables") continue;
        String variables;
        for (const TReportNode& item : node.Children) {
            const String name = PropOf(item.Props, {"Name"});
            // A name beginning with a blank is a category of the variables after it.
            variables += !name.empty() && name[0] == ' ' ? "[" + name.substr(1) + "]\r\n"
                                                         : name + " = " + PropOf(item.Props, {"Value"}) + "\r\n";
        }
        // Drops the CRLF after the last variable so AddBlock adds no empty line.
        if (!variables.empty()) variables.resize(variables.size() - 2);
        AddBlock(out, "Переменные", variables);
    }
    AddBlock(out, "Скрипт отчёта", PropOf(document.RootProps, {"ScriptText.Text"}));
    return out;
}

}  // namespace

// A null object gives the summary of the whole document.
String ReportPropertiesText(const TReportDocument& document, const TReportObject* object) {
    return object ? ObjectText(*object) : DocumentText(document);
}

// Sizes in millimetres; any code not listed falls back to A4.
void ReportPaperSize(int paperSize, double& width, double& height) {
    switch (paperSize) {
    case 1: width = 215.9; height = 279.4; break;   // Letter
    case 5: width = 215.9; height = 355.6; break;   // Legal
    case 8: width = 297; height = 420; break;       // A3
    case 11: width = 148; height = 210; break;      // A5
    default: width = 210; height = 297; break;      // A4
    }
}

// ---- The text dialog's parts ---------------------------------------------------------------------

namespace {

// A push button that ends its form's modal loop with its result.
class TReportDialogButton : public TReportButton {
public:
    TReportDialogButton(TComponent* owner, const String& caption, TModalResult result)
        : TReportButton(owner), FResult(result) {
        SetCaption(caption);
    }

protected:
    // The base click behaviour runs first; then the enclosing form's modal result is set, which
    // ends its ShowModal with that result. Without a parent form only the base click happens.
    void Click() override {
        TReportButton::Click();
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FResult);
    }

private:
    TModalResult FResult;
};

}  // namespace

// ---- TReportTextDialog ---------------------------------------------------------------------------

TReportTextDialog::TReportTextDialog(TComponent* owner) : TForm(owner) {
    SetCaption("Текст");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientWidth(480);
    SetClientHeight(300);
    FMemo = new TMemo(this);
    FMemo->SetParent(this);
    FMemo->SetScrollBars(ssVertical);
    FOk = new TReportDialogButton(this, "OK", mrOk);
    FOk->SetParent(this);
    FCancel = new TReportDialogButton(this, "Отмена", mrCancel);
    FCancel->SetParent(this);
    // The memo and buttons are placed by hand, so every resize lays them out again.
    OnResize = [this](TObject*) { Arrange(); };
    Arrange();
    SetActiveControl(FMemo);
}

String TReportTextDialog::EditText() const { return FMemo->Text(); }

// Read-only mode is the properties viewer: Cancel is hidden, OK becomes a close button and moves
// into Cancel's place on the next Arrange.
void TReportTextDialog::SetReadOnly(bool value) {
    FMemo->SetReadOnly(value);
    FCancel->SetVisible(!value);
    FOk->SetCaption(value ? "Закрыть" : "OK");
    Arrange();
}

void TReportTextDialog::Arrange() {
    const int w = ClientWidth();
    const int h = ClientHeight();
    // The memo keeps an 8-pixel border and leaves 52 pixels below for the button row; both sides
    // stay at least 10 even in a tiny form.
    FMemo->SetBounds(8, 8, std::max(10, w - 16), std::max(10, h - 52));
    FCancel->SetBounds(w - 88, h - 36, 80, 26);
    // Alone, OK stands where Cancel stands.
    FOk->SetBounds(FCancel->Visible() ? w - 176 : w - 88, h - 36, 80, 26);
}

void TReportTextDialog::SetEditText(const String& value) { FMemo->SetText(value); }

TWinControl* TReportTextDialog::Memo() const { return FMemo; }

// Clearing the key keeps the memo from handling it as well. Escape cancels and Ctrl+Enter accepts,
// in read-only mode too.
void TReportTextDialog::KeyDown(WORD& key, TShiftState shift) {
    if (key == VK_ESCAPE) {
        key = 0;
        SetModalResult(mrCancel);
        return;
    }
    if (key == VK_RETURN && (shift & ssCtrl)) {
        key = 0;
        SetModalResult(mrOk);
        return;
    }
    TForm::KeyDown(key, shift);
}

// The character of the key that gave the dialog its answer (Ctrl+Enter's line break) types nothing.
void TReportTextDialog::KeyPress(char32_t& key) {
    if (ModalResult() != mrNone) key = 0;
    else TForm::KeyPress(key);
}

// ---- TReportPageView -----------------------------------------------------------------------------

TReportPageView::TReportPageView(TComponent* owner, TReportDesigner* designer)
    : TReportPreviewView(owner), FDesigner(designer) {}

const TReportDocument* TReportPageView::Pages() const { return FDesigner->Document(); }

// Page coordinates are pixels from the printable area's corner; the margin in pixels is added and
// the sum is scaled. Example at zoom 2 with a 10 mm left margin and x = 10: r.left + Round(47.8 *
// 2) = r.left + 96. A missing document or page gives (0, 0).
TPoint TReportPageView::PageToView(int pageIndex, double x, double y) {
    const TReportDocument* doc = Pages();
    if (!doc || pageIndex < 0 || pageIndex >= doc->PageCount()) return Point(0, 0);
    const TReportPage& page = doc->Pages[static_cast<std::size_t>(pageIndex)];
    const TRect r = PageRect(pageIndex);
    return Point(r.left + Round((MmToPixels(page.LeftMargin) + x) * Zoom()),
                 r.top + Round((MmToPixels(page.TopMargin) + y) * Zoom()));
}

TRect TReportPageView::ObjectRect(int pageIndex, const TReportObject* object) {
    const TReportDocument* doc = Pages();
    if (!doc || !object || pageIndex < 0 || pageIndex >= doc->PageCount()) return TRect(0, 0, 0, 0);
    const TRect r = PageRect(pageIndex);
    return TReportRenderer::ObjectRect(doc->Pages[static_cast<std::size_t>(pageIndex)], *object, r.left, r.top, Zoom());
}

// A 7 by 7 square centred on the object's bottom right corner: three pixels each way plus one for
// the exclusive right and bottom edges.
TRect TReportPageView::HandleRect(int pageIndex, const TReportObject* object) {
    const TRect r = ObjectRect(pageIndex, object);
    return TRect(r.right - kHandleHalf, r.bottom - kHandleHalf, r.right + kHandleHalf + 1, r.bottom + kHandleHalf + 1);
}

// The page under the point is reported even when no object is found, and -1 when the point lies on
// no page.
TReportObject* TReportPageView::DesignObjectAt(int x, int y, int* pageIndex) {
    const int index = PageAt(x, y);
    if (pageIndex) *pageIndex = index;
    if (index < 0) return nullptr;
    const TReportPage& page = Pages()->Pages[static_cast<std::size_t>(index)];
    // The smallest object there, so that texts inside bands, frames and shapes drawn over them can
    // be reached; of equal ones the topmost, the last drawn (children after their parents).
    TReportObject* found = nullptr;
    std::int64_t foundArea = 0;
    ForEachObject(page.Objects(), [&](TReportObject& object) {
        // Table rows and columns are never picked; their table is.
        if (object.Kind() == rkTableRow || object.Kind() == rkTableColumn) return;
        TRect r = ObjectRect(index, &object);
        // A rect drawn with negative width or height, as a line may have, is normalised before
        // testing.
        if (r.right < r.left) std::swap(r.left, r.right);
        if (r.bottom < r.top) std::swap(r.top, r.bottom);
        // The right and bottom pixels are drawn too, so they are part of the hit area.
        r.right += 1;
        r.bottom += 1;
        // Objects at most four pixels wide or high, like flat lines, get two extra pixels each way
        // so they can be hit.
        if (r.Width() <= 2 * kHitSlack || r.Height() <= 2 * kHitSlack) InflateRect(&r, kHitSlack, kHitSlack);
        if (!r.Contains(Point(x, y))) return;
        // Areas are 64-bit so that large zooms cannot overflow the product. A text of 100 by 20
        // inside a band of 400 by 100 wins with 2000 against 40000.
        const std::int64_t area = std::int64_t{r.Width()} * r.Height();
        // Equal areas replace the earlier find, so the one drawn last wins.
        if (found && area > foundArea) return;
        found = &object;
        foundArea = area;
    });
    return found;
}

void TReportPageView::Paint() {
    TReportPreviewView::Paint();
    const TReportDocument* doc = Pages();
    if (!doc) return;
    TCanvas* canvas = Canvas();
    const TRect view = ViewRect();
    HDC dc = canvas->Handle();
    // The clip is set on a saved DC state and restored at the end, so it does not outlast this
    // paint or reach outside ViewRect.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, view.left, view.top, view.right, view.bottom);
    canvas->Brush()->SetStyle(bsSolid);
    for (int i = 0; i < doc->PageCount(); ++i) {
        const TRect pr = PageRect(i);
        // Only pages reaching into the view vertically are drawn over.
        if (pr.bottom <= view.top || pr.top >= view.bottom) continue;
        // Objects without a frame show their extent while designing.
        canvas->Brush()->SetColor(clSilver);
        ForEachObject(doc->Pages[static_cast<std::size_t>(i)].Objects(), [&](TReportObject& object) {
            // Hidden bands are not outlined here; they fall through to the switch, which skips
            // every band.
            if (!object.Visible && object.Kind() != rkBand) {
                // Hidden objects show a dotted outline: they are not printed.
                const TRect r = ObjectRect(i, &object);
                // The pen and brush go back to solid silver afterwards, as the frame outlines
                // below rely on that brush.
                canvas->Pen()->SetStyle(psDot);
                canvas->Pen()->SetColor(clGray);
                canvas->Brush()->SetStyle(bsClear);
                canvas->Rectangle(Rect(r.left, r.top, r.right + 1, r.bottom + 1));
                canvas->Pen()->SetStyle(psSolid);
                canvas->Brush()->SetStyle(bsSolid);
                canvas->Brush()->SetColor(clSilver);
                return;
            }
            switch (object.Kind()) {
            case rkLine: case rkShape: case rkBand: case rkTableRow: case rkTableColumn: return;
            default: break;
            }
            // Objects with any frame side already show their extent when printed, so they get no
            // design outline.
            if (!object.Frame.Sides.empty()) return;
            const TRect r = ObjectRect(i, &object);
            // FrameRect draws with the silver brush set for the page.
            canvas->FrameRect(Rect(r.left, r.top, r.right + 1, r.bottom + 1));
        });
    }
    // The selection gets a navy frame one pixel outside the object and a filled sizing handle on
    // top of everything else.
    if (TReportObject* selected = FDesigner->Selected()) {
        const int page = FDesigner->SelectedPage();
        const TRect r = ObjectRect(page, selected);
        canvas->Brush()->SetColor(clNavy);
        canvas->FrameRect(Rect(r.left - 1, r.top - 1, r.right + 2, r.bottom + 2));
        canvas->FillRect(HandleRect(page, selected));
    }
    RestoreDC(dc, saved);
}

void TReportPageView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TReportPreviewView::MouseDown(button, shift, x, y);
    FDrag = dmNone;
    FDragged = false;
    // The scroll bars belong to the view. A press already ended (the text dialog a double click
    // opened took the mouse) drags nothing.
    if (button != mbLeft || !Pages() || !ViewRect().Contains(Point(x, y))) return;
    if (!(ControlState() & csLButtonDown)) return;
    FDragStart = Point(x, y);

    // The handle is tested before any object, so it wins even over a smaller object beneath it.
    // With sizing forbidden, a press on the handle does nothing, not even a new selection.
    if (TReportObject* selected = FDesigner->Selected()) {
        TRect h = HandleRect(FDesigner->SelectedPage(), selected);
        InflateRect(&h, kHitSlack, kHitSlack);
        if (h.Contains(Point(x, y))) {
            if (FDesigner->CanChange(rfDontSize)) {
                FDrag = dmSize;
                FDragBounds = selected->Bounds;
            }
            return;
        }
    }
    int pageIndex = -1;
    TReportObject* object = DesignObjectAt(x, y, &pageIndex);
    // A press on no object clears the selection; a press on a page's empty area still makes that
    // page the current one for AddText.
    FDesigner->Select(pageIndex, object);
    if (!object) {
        if (pageIndex >= 0) FDesigner->FCurrentPage = pageIndex;
        return;
    }
    // The object is selected whether or not it may move; only the drag depends on its
    // restrictions.
    if (FDesigner->CanChange(rfDontMove)) {
        FDrag = dmMove;
        FDragBounds = object->Bounds;
    }
}

void TReportPageView::MouseMove(TShiftState shift, int x, int y) {
    TReportPreviewView::MouseMove(shift, x, y);
    TReportObject* selected = FDesigner->Selected();
    // Without a drag, the pointer only shows the sizing cursor over the handle of a selection that
    // may be sized.
    if (FDrag == dmNone || !selected) {
        if (selected) {
            TRect h = HandleRect(FDesigner->SelectedPage(), selected);
            InflateRect(&h, kHitSlack, kHitSlack);
            SetCursor(h.Contains(Point(x, y)) && FDesigner->CanChange(rfDontSize) ? crSizeNWSE : crDefault);
        }
        return;
    }
    // The mouse's total travel is turned into page pixels and kept to two decimals; at zoom 1.5 a
    // travel of 10 pixels gives 6.67.
    const double dx = Tidy((x - FDragStart.x) / Zoom());
    const double dy = Tidy((y - FDragStart.y) / Zoom());
    // Nothing happens until the travel is non-zero; once dragging has begun, a travel of zero
    // still applies and puts the object back at its start.
    if (!FDragged && dx == 0 && dy == 0) return;
    TReportBounds b = FDragBounds;
    if (FDrag == dmMove) {
        // The new place is the start bounds plus the total travel rather than a sum of steps, so
        // rounding never drifts during a drag.
        b.Left = std::clamp(FDragBounds.Left + dx, -kReportMaxCoordinate, kReportMaxCoordinate);
        b.Top = std::clamp(FDragBounds.Top + dy, -kReportMaxCoordinate, kReportMaxCoordinate);
    } else {
        // Lines may be flat; everything else keeps at least a pixel.
        const double least = selected->Kind() == rkLine ? 0 : 1;
        b.Width = std::clamp(FDragBounds.Width + dx, least, kReportMaxCoordinate);
        b.Height = std::clamp(FDragBounds.Height + dy, least, kReportMaxCoordinate);
    }
    // Moves that do not change the bounds neither repaint nor mark the drag as done.
    if (b == selected->Bounds) return;
    selected->Bounds = b;
    FDragged = true;
    Invalidate();
}

void TReportPageView::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TReportPreviewView::MouseUp(button, shift, x, y);
    if (button != mbLeft) return;
    // A drag marks the document modified once, on release, and only after it really changed the
    // bounds.
    if (FDrag != dmNone && FDragged) FDesigner->SetModified();
    FDrag = dmNone;
    FDragged = false;
}

void TReportPageView::DblClick() {
    TReportPreviewView::DblClick();
    // The double click's press started a drag state that must not survive into the dialog that
    // follows.
    FDrag = dmNone;
    TReportObject* selected = FDesigner->Selected();
    if (!selected) return;
    // Texts open the text editor; other objects show their read-only properties.
    if (selected->Kind() == rkText) FDesigner->EditSelectedText();
    else FDesigner->ShowProperties();
}

// ---- TReportDesigner -----------------------------------------------------------------------------

TReportDesigner::TReportDesigner(TComponent* owner) : TForm(owner) {
    SetBounds(0, 0, 1000, 760);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);

    FMainMenu = new TMainMenu(this);
    TMenuItem* root = FMainMenu->Items();
    TMenuItem* file = NewItem(this, root, "Файл", nullptr);
    FOpenItem = NewItem(this, file, "Открыть ...", [this] { Load(); }, ShortCut('O', ssCtrl));
    FSaveItem = NewItem(this, file, "Сохранить", [this] { Save(); }, ShortCut('S', ssCtrl));
    FSaveAsItem = NewItem(this, file, "Сохранить как ...", [this] { SaveAs(); }, ShortCut('S', ssShift | ssCtrl));
    NewItem(this, file, "-", nullptr);
    FCloseItem = NewItem(this, file, "Закрыть", [this] { Close(); });
    TMenuItem* edit = NewItem(this, root, "Правка", nullptr);
    FAddTextItem = NewItem(this, edit, "Добавить текст", [this] { AddText(); });
    FDeleteItem = NewItem(this, edit, "Удалить", [this] { DeleteSelected(); }, ShortCut(VK_DELETE, 0));
    FEditTextItem = NewItem(this, edit, "Изменить текст ...", [this] { EditSelectedText(); }, ShortCut(VK_RETURN, 0));
    FPropertiesItem = NewItem(this, edit, "Свойства ...", [this] { ShowProperties(); }, ShortCut(VK_F11, 0));
    FView = new TReportPageView(this, this);
    // Clicking the zoom menu open refreshes its checks from the view's current zoom mode.
    TMenuItem* zoom = NewItem(this, root, "Масштаб", [this] { UpdateZoomChecks(); });
    FWholePageItem = NewItem(this, zoom, "Вся страница", [this] {
        FView->SetZoomMode(zmWholePage);
        UpdateZoomChecks();
    });
    FPageWidthItem = NewItem(this, zoom, "По ширине страницы", [this] {
        FView->SetZoomMode(zmPageWidth);
        UpdateZoomChecks();
    });
    NewItem(this, zoom, "-", nullptr);
    for (int percent : kZoomPercents)
        FZoomItems.emplace_back(percent, NewItem(this, zoom, IntToStr(percent) + "%", [this, percent] {
                                    SetZoom(percent / 100.0);
                                }));
    // All zoom items are radio items, so at most one shows a check at a time.
    for (TMenuItem* item : {FWholePageItem, FPageWidthItem}) item->SetRadioItem(true);
    for (auto& entry : FZoomItems) entry.second->SetRadioItem(true);
    SetMenu(FMainMenu);

    FView->SetParent(this);
    FView->SetAlign(alClient);
    SetActiveControl(FView);

    // Sets zoom 1 and its check; the view and every menu item exist by now, which UpdateZoomChecks
    // and UpdateCommands need.
    SetZoom(1);
    UpdateCaption();
    UpdateCommands();
}

TReportDesigner::~TReportDesigner() = default;

void TReportDesigner::Open(TReportDocument* document, const String& fileName) {
    FDocument = document;
    // A document without pages gets one copied from FNewPage with its objects cleared, so only the
    // page's settings carry over.
    if (FDocument && FDocument->PageCount() == 0) {
        TReportPage page(FNewPage);
        page.Objects().clear();
        FDocument->Pages.push_back(std::move(page));
    }
    FFileName = fileName;
    // Opening resets the modified flag, selection, current page, remembered font and scroll
    // position.
    FModified = false;
    FSelected = nullptr;
    FSelectedPage = -1;
    FCurrentPage = 0;
    FLastFont.reset();
    FView->PagesChanged();
    FView->SetHorzPosition(0);
    FView->SetVertPosition(0);
    UpdateCaption();
    UpdateCommands();
    FView->Invalidate();
}

// The copy holds only that page and the source's Base. Loading is disabled and Save As is hidden;
// the file name set to the page caption is non-empty, so Save goes straight to WriteTo, and
// WriteDocument stores the page back. An index outside the source makes at() throw
// std::out_of_range.
void TReportDesigner::OpenPage(TReportDocument* pages, int index) {
    FPageSource = pages;
    FPageIndex = index;
    FPageStored = false;
    FPageCopy = TReportDocument();
    FPageCopy.Base = pages->Base;
    FPageCopy.Pages.push_back(pages->Pages.at(static_cast<std::size_t>(index)));
    SetAllowLoad(false);
    FSaveAsItem->SetVisible(false);
    Open(&FPageCopy, "Страница " + IntToStr(index + 1));
}

void TReportDesigner::SetAllowSave(bool value) {
    FAllowSave = value;
    UpdateCommands();
}

void TReportDesigner::SetAllowLoad(bool value) {
    FAllowLoad = value;
    UpdateCommands();
}

void TReportDesigner::SetAllowInsert(bool value) {
    FAllowInsert = value;
    UpdateCommands();
}

double TReportDesigner::Zoom() const { return FView->Zoom(); }

void TReportDesigner::SetZoom(double value) {
    FView->SetZoom(value);
    UpdateZoomChecks();
}

void TReportDesigner::UpdateZoomChecks() {
    const TfrxZoomMode mode = FView->ZoomMode();
    FWholePageItem->SetChecked(mode == zmWholePage);
    FPageWidthItem->SetChecked(mode == zmPageWidth);
    // A percent item is checked only in the default zoom mode and when the zoom rounds to its
    // percent: 0.75 checks 75%.
    for (auto& [percent, item] : FZoomItems) item->SetChecked(mode == zmDefault && Round(Zoom() * 100) == percent);
}

TMenuItem* TReportDesigner::ZoomItem(int percent) const {
    for (auto& [p, item] : FZoomItems)
        if (p == percent) return item;
    return nullptr;
}

void TReportDesigner::Select(int pageIndex, TReportObject* object) {
    // A null object, a missing document or a page index out of range clears the selection instead.
    if (!object || !FDocument || pageIndex < 0 || pageIndex >= FDocument->PageCount()) {
        object = nullptr;
        pageIndex = -1;
    }
    FSelected = object;
    FSelectedPage = pageIndex;
    if (object) {
        FCurrentPage = pageIndex;
        // A selected text's font is remembered for the next AddText when FUseObjectFont is set.
        if (object->Kind() == rkText) FLastFont = static_cast<const TReportText*>(object)->Font;
    }
    UpdateCommands();
    FView->Invalidate();
}

bool TReportDesigner::CanChange(TObjectRestriction restriction) const {
    if (!FSelected) return false;
    // Nothing may change without a selection, and rfDontModify forbids every change whatever is
    // asked.
    return !FSelected->Restrictions.contains(restriction) && !FSelected->Restrictions.contains(rfDontModify);
}

// The template's author edits every text: rfDontEdit keeps only the viewers' quick edit away.
bool TReportDesigner::CanEditText() const {
    return FSelected && FSelected->Kind() == rkText && !FSelected->Restrictions.contains(rfDontModify);
}

String TReportDesigner::UniqueName(const String& base) const {
    // Counts up from 1 and returns the first name no object holds: Memo1, then Memo2 if Memo1
    // exists. Without a document it returns base plus 1.
    for (int n = 1;; ++n) {
        String name = base + IntToStr(n);
        if (!FDocument || !FDocument->FindObject(name)) return name;
    }
}

TReportText* TReportDesigner::AddText() {
    if (!FAllowInsert || !FDocument || FDocument->PageCount() == 0) return nullptr;
    // The current page is clamped in case pages were removed since it was set.
    const int pageIndex = std::clamp(FCurrentPage, 0, FDocument->PageCount() - 1);
    TReportPage& page = FDocument->Pages[static_cast<std::size_t>(pageIndex)];

    auto text = std::make_unique<TReportText>();
    text->Name = UniqueName("Memo");
    text->Text = kNewText;
    // Measured before placing, so the box is at least as large as the default size and as the
    // sample text needs.
    text->Font = (FUseObjectFont && FLastFont) ? *FLastFont : FDefaultFont;
    const TSize needed = NewTextSize(*text);
    // At the top left of what the view shows of the page's printable area.
    const TPoint origin = FView->PageToView(pageIndex, 0, 0);
    const double printableWidth = MmToPixels(page.PaperWidth - page.LeftMargin - page.RightMargin);
    const double printableHeight = MmToPixels(page.PaperHeight - page.TopMargin - page.BottomMargin);
    const TRect view = FView->ViewRect();
    // Screen position back to page pixels. Example: view.left 0, page origin at -50 (scrolled),
    // zoom 2: (0 + 16 + 50) / 2 = 33.
    const double left = Tidy((view.left + kNewTextMargin - origin.x) / Zoom());
    const double top = Tidy((view.top + kNewTextMargin - origin.y) / Zoom());
    text->Bounds.Width = std::max<double>(kNewTextWidth, needed.cx);
    text->Bounds.Height = std::max<double>(kNewTextHeight, needed.cy);
    // Kept inside the printable area; a text wider than that area starts at 0.
    text->Bounds.Left = std::clamp(left, 0.0, std::max(0.0, printableWidth - text->Bounds.Width));
    text->Bounds.Top = std::clamp(top, 0.0, std::max(0.0, printableHeight - text->Bounds.Height));
    text->Bounds = ClearOfCaptions(page, text->Bounds, printableWidth, printableHeight);
    // Into the band it stands in, as the generators print an object with the band holding its top.
    TReportText* added;
    if (TReportObject* band = NewObjectBand(page, text->Bounds.Left, text->Bounds.Top)) {
        // Objects in a band are placed relative to the band's corner, so the page coordinates are
        // shifted by the band's.
        text->Bounds.Left -= band->Bounds.Left;
        text->Bounds.Top -= band->Bounds.Top;
        added = band->Add(std::move(text));
    } else {
        added = page.Add(std::move(text));
    }
    Select(pageIndex, added);
    SetModified();
    return added;
}

void TReportDesigner::DeleteSelected() {
    if (!FSelected || !CanChange(rfDontDelete)) return;
    TReportPage& page = FDocument->Pages[static_cast<std::size_t>(FSelectedPage)];
    TReportObject* victim = FSelected;
    // The selection is cleared first so FSelected never refers to the removed object.
    Select(-1, nullptr);
    page.Remove(victim);
    SetModified();
}

bool TReportDesigner::EditSelectedText() {
    // Returns true only when the user accepted and the text really changed.
    if (!CanEditText()) return false;
    auto* text = static_cast<TReportText*>(FSelected);
    std::unique_ptr<TReportTextDialog> dialog(Construct<TReportTextDialog>(this));
    dialog->SetEditText(text->Text);
    if (dialog->ShowModal() != mrOk) return false;
    const String value = dialog->EditText();
    // The dialog's modal loop may have let the selection go.
    if (FSelected != text || value == text->Text) return false;
    text->Text = value;
    SetModified();
    return true;
}

void TReportDesigner::ShowProperties() {
    if (!FDocument) return;
    std::unique_ptr<TReportTextDialog> dialog(Construct<TReportTextDialog>(this));
    dialog->SetCaption(FSelected ? "Свойства: " + (FSelected->Name.empty() ? String("(без имени)") : FSelected->Name)
                                 : String("Свойства отчёта"));
    // The dialog is read-only, so nothing typed in it is kept.
    dialog->SetEditText(ReportPropertiesText(*FDocument, FSelected));
    dialog->SetReadOnly(true);
    dialog->ShowModal();
}

String TReportDesigner::Filter() const {
    // Pairs of caption and mask separated by bars, for the dialogs of the current format.
    return FFormat == dfFr3 ? "Шаблон 4.x (*.fr3)|*.fr3|Все файлы (*.*)|*.*"
                            : "Шаблон 2.x (*.frf)|*.frf|Все файлы (*.*)|*.*";
}

bool TReportDesigner::Load() {
    // Unsaved work is offered for saving first; a refusal or a failed save stops the load.
    if (!FAllowLoad || !FDocument || !ConfirmDiscard()) return false;
    try {
        return LoadDocument();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
}

String TReportDesigner::ChooseTemplate() {
    TOpenDialog dialog(nullptr);
    dialog.SetTitle("Открыть");
    dialog.SetFilter(Filter());
    dialog.SetOptions(ofHideReadOnly | ofFileMustExist | ofPathMustExist | ofEnableSizing);
    // Starts in the current file's folder, else in FInitialDir.
    dialog.SetInitialDir(FFileName.empty() ? FInitialDir : ExtractFileDir(FFileName));
    return dialog.Execute() ? dialog.FileName() : String();
}

bool TReportDesigner::LoadDocument() {
    const String name = ChooseTemplate();
    if (name.empty()) return false;
    const String data = ReadReportFile(name);
    TReportDocument loaded = FFormat == dfFr3 ? LoadFr3(data, fkTemplate, name) : LoadFrf(data, fkTemplate, name);
    *FDocument = std::move(loaded);
    Open(FDocument, name);
    return true;
}

bool TReportDesigner::ConfirmDiscard() {
    // No question is asked when nothing changed or saving is not allowed; the changes are then
    // dropped.
    if (!FModified || !FAllowSave || !FDocument || !Application) return true;
    const int answer = Application->MessageBox("Сохранить изменения в \"" + DocumentName() + "\"?", kTitle,
                                               MB_YESNOCANCEL | MB_ICONQUESTION);
    switch (answer) {
    case IDCANCEL: return false;
    // A save that fails or is cancelled keeps the work open.
    case IDYES: return Save();
    // No, or no answer at all (the program is ending).
    default: return true;
    }
}

bool TReportDesigner::Save() {
    if (!FAllowSave || !FDocument) return false;
    // A document without a file name asks for one first.
    if (FFileName.empty()) return SaveAs();
    return WriteTo(FFileName);
}

bool TReportDesigner::SaveAs() {
    if (!FAllowSave || !FDocument) return false;
    const String ext = FFormat == dfFr3 ? "fr3" : "frf";
    TSaveDialog dialog(nullptr);
    dialog.SetTitle("Сохранить как");
    dialog.SetFilter(Filter());
    dialog.SetDefaultExt(ext);
    dialog.SetOptions(ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofEnableSizing);
    if (!FFileName.empty()) {
        dialog.SetInitialDir(ExtractFileDir(FFileName));
        dialog.SetFileName(ExtractFileName(FFileName));
    } else {
        dialog.SetInitialDir(FInitialDir);
    }
    if (!dialog.Execute()) return false;
    String name = dialog.FileName();
    if (name.empty()) return false;
    // A name typed without an extension gets the format's one.
    if (ExtractFileExt(name).empty()) name += "." + ext;
    return WriteTo(name);
}

// On failure a message is shown and the name and modified flag stay as they were. On success the
// written name becomes the document's file name.
bool TReportDesigner::WriteTo(const String& fileName) {
    try {
        WriteDocument(fileName);
    } catch (const std::exception& e) {
        ShowError("Не удалось сохранить \"" + ExtractFileName(fileName) + "\".\n\n" + e.what());
        return false;
    }
    FFileName = fileName;
    FModified = false;
    UpdateCaption();
    DocumentSaved(fileName);
    return true;
}

void TReportDesigner::WriteDocument(const String& fileName) {
    // In page-editing mode the page is copied back into its source instead of written; the source
    // must still have that page.
    if (FPageSource) {
        if (FPageIndex >= FPageSource->PageCount() || FPageCopy.Pages.empty())
            throw EReportError("Страницы " + IntToStr(FPageIndex + 1) + " больше нет");
        FPageSource->Pages[static_cast<std::size_t>(FPageIndex)] = FPageCopy.Pages.front();
        FPageStored = true;
        return;
    }
    const String data = FFormat == dfFr3 ? SaveFr3(*FDocument, fkTemplate, fileName) : SaveFrf(*FDocument, fkTemplate, fileName);
    WriteReportFile(fileName, data);
}

// Does nothing here; WriteTo calls it after every successful write.
void TReportDesigner::DocumentSaved(const String&) {}

void TReportDesigner::SetModified() {
    FModified = true;
    UpdateCaption();
    UpdateCommands();
    FView->Invalidate();
}

String TReportDesigner::DocumentName() const {
    return FFileName.empty() ? String("Без имени") : ExtractFileName(FFileName);
}

void TReportDesigner::UpdateCaption() {
    String caption = String(kTitle) + " - " + DocumentName();
    if (FModified) caption += " *";
    SetCaption(caption);
}

// Open is hidden rather than disabled when loading is not allowed.
void TReportDesigner::UpdateCommands() {
    FOpenItem->SetVisible(FAllowLoad);
    FSaveItem->SetEnabled(FAllowSave);
    FSaveAsItem->SetEnabled(FAllowSave);
    FAddTextItem->SetEnabled(FAllowInsert);
    FDeleteItem->SetEnabled(CanChange(rfDontDelete));
    FEditTextItem->SetEnabled(CanEditText());
}

void TReportDesigner::KeyDown(WORD& key, TShiftState shift) {
    // The base handler runs first and may consume the key by setting it to 0.
    TForm::KeyDown(key, shift);
    if (key == 0) return;
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        // Arrows move the selection by a pixel; with Shift they size it.
        const bool size = (shift & ssShift) != 0;
        // Arrows step one page pixel whatever the zoom; sizing keeps at least a pixel, lines may
        // become flat.
        if (!FSelected || !CanChange(size ? rfDontSize : rfDontMove)) break;
        const double dx = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0;
        const double dy = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
        TReportBounds& b = FSelected->Bounds;
        if (size) {
            b.Width = std::max(FSelected->Kind() == rkLine ? 0.0 : 1.0, b.Width + dx);
            b.Height = std::max(FSelected->Kind() == rkLine ? 0.0 : 1.0, b.Height + dy);
        } else {
            b.Left += dx;
            b.Top += dy;
        }
        key = 0;
        SetModified();
        break;
    }
    default: break;
    }
}

// Closing also asks about unsaved changes; a cancel keeps the designer open.
bool TReportDesigner::CloseQuery() { return TForm::CloseQuery() && ConfirmDiscard(); }
