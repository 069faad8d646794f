#include "qxlib/QXMenus.h"

#include "qxlib/Nclr.h"
#include "vcl/ImgList.h"

#include <algorithm>

namespace {

// The menus' handlers as the items hold them; a menu recognises its own by type and menu.
template <class Menu>
struct MeasureHandler {
    Menu* menu;
    void operator()(TObject* sender, TCanvas* canvas, int& width, int& height) const {
        menu->MeasureItemEvent(sender, canvas, width, height);
    }
};

template <class Menu>
struct DrawHandler {
    Menu* menu;
    void operator()(TObject* sender, TCanvas* canvas, TRect rect, TOwnerDrawState state) const {
        menu->AdvancedDrawItemEvent(sender, canvas, rect, state);
    }
};

template <class Handler, class Event, class Menu>
bool IsOwnHandler(const Event& event, Menu* menu) {
    const Handler* handler = event.template target<Handler>();
    return handler && handler->menu == menu;
}

// Both menus hook their items the same way: every item below parent draws through the menu, and is
// measured by it unless it stands in a menu bar (measureTopRow false: a main menu's bar keeps the
// toolkit's measure). Handlers a form set are replaced; the menu's own stay as they are.
template <class Menu>
void HookItems(Menu* menu, TMenuItem* parent, bool measureTopRow) {
    using Measure = MeasureHandler<Menu>;
    using Draw = DrawHandler<Menu>;
    const bool measured = measureTopRow || parent != menu->Items();
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (measured && !IsOwnHandler<Measure>(item->OnMeasureItem, menu)) item->OnMeasureItem = Measure{menu};
        if (!IsOwnHandler<Draw>(item->OnAdvancedDrawItem, menu)) item->OnAdvancedDrawItem = Draw{menu};
        HookItems(menu, item, measureTopRow);
    }
}

// DrawText with the canvas's font and font colour, whatever the canvas has selected so far.
void DrawCanvasText(TCanvas* canvas, const String& text, const TRect& rect, UINT format) {
    HDC dc = canvas->Handle();
    HGDIOBJ oldFont = SelectObject(dc, canvas->Font()->Handle());
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(canvas->Font()->Color())));
    RECT r = rect;
    DrawTextA(dc, text.c_str(), -1, &r, format);
    if (oldFont) SelectObject(dc, oldFont);
}

// The framework's luminance of a colour, 0..255.
int Luminance(TColor color) {
    const auto rgb = static_cast<DWORD>(ColorToRGB(color));
    return (77 * GetRValue(rgb) + 150 * GetGValue(rgb) + 29 * GetBValue(rgb) + 128) >> 8;
}

int ImageOffset(TImageList* images, const TRect& rect) { return std::max(1, (rect.Height() - images->Height()) / 2); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TQXMenuColors

void TQXMenuColors::MeasureMenuItem(TMenu* menu, TMenuItem* item, int& width, int& height) {
    if (item->IsLine()) return;
    height += 4;
    if (!menu->Images()) width += 10;
    if (item->ShortCut() != 0 || item->Count() > 0) width += 20;
}

void TQXMenuColors::DrawMenuItem(TMenu* menu, TMenuItem* item, TCanvas* canvas, TRect rect, TOwnerDrawState state,
                                 bool frameBottomInBarColor, bool menuBarItem, TColor barColor) {
    TImageList* images = menuBarItem ? nullptr : menu->Images();
    HDC dc = canvas->Handle();
    FIconBarWidth = images ? images->Width() + 16 : 16;
    const int barWidth = FIconBarWidth;
    const bool selected = (state & (odSelected | odHotLight)) != 0;
    const bool disabled = (state & (odDisabled | odGrayed)) != 0 || !item->Enabled();
    const bool checked = item->Checked();

    if (images)
        qxFillLightGradientHorz(dc, rect.left, rect.top, rect.left + barWidth - 2, rect.bottom,
                                ColorToRGB(FIconBarColor), false, false);

    canvas->Brush()->SetStyle(bsSolid);
    if (selected) {
        qxFillLightGradientVert(dc, rect.left, rect.top, rect.right, rect.bottom, ColorToRGB(FSelectBarColor), false,
                                false);
        canvas->Brush()->SetColor(FSelectBarBorderColor);
        canvas->FrameRect(rect);
        if (frameBottomInBarColor) {
            canvas->Pen()->SetColor(FSelectBarColor);
            canvas->MoveTo(rect.left + 1, rect.bottom - 1);
            canvas->LineTo(rect.right - 1, rect.bottom - 1);
        }
    } else if (menuBarItem) {
        canvas->Brush()->SetColor(barColor);
        canvas->FillRect(rect);
    } else {
        const TColor back = item->HelpContext() > 0xFFFF ? static_cast<TColor>(item->HelpContext()) : clWhite;
        const int left = images ? rect.left + barWidth - 2 : rect.left;
        if (back == clWhite) {
            canvas->Brush()->SetColor(clWhite);
            canvas->FillRect(Rect(left, rect.top, rect.right, rect.bottom));
        } else {
            qxFillLightGradientHorz(dc, left, rect.top, rect.right, rect.bottom, back, true, true);
        }
    }

    if (item->IsLine()) {
        const int middle = rect.top + (rect.bottom - rect.top) / 2;
        canvas->Pen()->SetColor(FSeparatorColor);
        canvas->MoveTo(images ? rect.left + barWidth : rect.left, middle);
        canvas->LineTo(rect.right, middle);
        return;
    }

    TFont* font = canvas->Font();
    font->SetColor(disabled ? FColorDisableItem : selected ? FColorSelectedItem : FColorEnableItem);
    font->SetStyle(item->Default() ? font->Style() + fsBold : font->Style() - fsBold);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    TRect text = rect;
    if (!menuBarItem) text.left += barWidth;
    DrawCanvasText(canvas, item->Caption(), text, DT_SINGLELINE | DT_VCENTER | (menuBarItem ? DT_CENTER : DT_LEFT));
    if (item->ShortCut() != 0 && !disabled) {
        font->SetColor(FColorShortCut);
        TRect shortCut = rect;
        shortCut.right -= 12;
        DrawCanvasText(canvas, ShortCutToText(item->ShortCut()), shortCut, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    SetBkMode(dc, oldMode);

    if (menuBarItem) return;

    TRect mark(rect.left + 2, rect.top + 1, rect.left + rect.Height(), rect.bottom - 1);
    const int index = item->ImageIndex();
    if (images && index >= 0 && index <= 65534) {
        if (disabled) {
            DrawGrayedImage(images, canvas, rect, index, FGrayScale);
            return;
        }
        if (selected && !checked) {
            DrawShadowedImage(images, canvas, rect, index);
            return;
        }
        if (checked) {
            TRect frame = mark;
            if (!selected) InflateRect(frame, -1, -1);
            qxFillLightGradientVert(dc, frame.left, frame.top, frame.right, frame.bottom,
                                    ColorToRGB(FColorCheckedItem), false, false);
            canvas->Brush()->SetColor(FColorCheckedItemBorder);
            canvas->FrameRect(frame);
        }
        DrawImage(images, canvas, rect, index);
        return;
    }
    if (!checked) return;

    canvas->Pen()->SetColor(FStandardCheckBorderColor);
    if (images) {
        canvas->Brush()->SetColor(clWhite);
        if (item->RadioItem()) {
            TRect circle = mark;
            InflateRect(circle, -6, -6);
            canvas->Ellipse(circle);
            InflateRect(circle, -1, -1);
            qxFillLightGradientRadial(dc, ColorToRGB(FStandardCheckGradientColor), circle);
        } else {
            TRect box = mark;
            InflateRect(box, -5, -5);
            canvas->Rectangle(box);
            TRect inside = box;
            InflateRect(inside, -1, -1);
            qxFillLightGradientMirror(dc, inside.left, inside.top, inside.right, inside.bottom,
                                      ColorToRGB(FStandardCheckGradientColor), false);
            DrawCheckMark(canvas, box.left, box.top);
        }
        return;
    }
    OffsetRect(mark, -5, 0);
    if (item->RadioItem()) {
        canvas->Brush()->SetColor(FStandardCheckGradientColor);
        TRect circle = mark;
        InflateRect(circle, -7, -7);
        canvas->Ellipse(circle);
    } else {
        DrawCheckMark(canvas, mark.left + 5, mark.top + 5);
    }
}

void TQXMenuColors::DrawCheckMark(TCanvas* canvas, int x, int y) {
    canvas->Pen()->SetColor(FStandardCheckMarkColor);
    canvas->MoveTo(x + 8, y + 4);
    canvas->LineTo(x + 5, y + 7);
    canvas->LineTo(x + 2, y + 4);
    canvas->LineTo(x + 3, y + 4);
    canvas->LineTo(x + 5, y + 6);
    canvas->LineTo(x + 13, y - 2);
    canvas->MoveTo(x + 5, y + 8);
    canvas->LineTo(x + 1, y + 4);
}

void TQXMenuColors::DrawImage(TImageList* images, TCanvas* canvas, TRect rect, int index) {
    images->Draw(canvas, rect.left + 4, rect.top + ImageOffset(images, rect), index, true);
}

// A silhouette of the image in IconShadowColor, with the image lifted one pixel up and left.
void TQXMenuColors::DrawShadowedImage(TImageList* images, TCanvas* canvas, TRect rect, int index) {
    const int offset = ImageOffset(images, rect);
    TBitmap image;
    images->GetBitmap(index, &image);
    TCanvas* source = image.Canvas();
    const TColor background = source->Pixels(0, image.Height() - 1);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (source->Pixels(x, y) != background)
                canvas->SetPixels(rect.left + 4 + x, rect.top + offset + y, FIconShadowColor);
    images->Draw(canvas, rect.left + 3, rect.top + offset - 1, index, true);
}

void TQXMenuColors::DrawGrayedImage(TImageList* images, TCanvas* canvas, TRect rect, int index, int) {
    // $FFFF00 marks the background; the copy is drawn with it as the transparent colour.
    constexpr TColor transparent = 0xFFFF00;
    TBitmap image;
    images->GetBitmap(index, &image);
    TCanvas* pixels = image.Canvas();
    const TColor background = pixels->Pixels(0, image.Height() - 1);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const TColor color = pixels->Pixels(x, y);
            if (color == background) {
                pixels->SetPixels(x, y, transparent);
                continue;
            }
            const int grey = std::max(Luminance(color), 160);
            pixels->SetPixels(x, y, grey >= 240 ? background : static_cast<TColor>(RGB(grey, grey, grey)));
        }
    image.SetTransparent(true);
    canvas->Draw(rect.left + 4, rect.top + ImageOffset(images, rect), &image);
}

// ---------------------------------------------------------------------------------------------
// TQXMainMenu

TQXMainMenu::TQXMainMenu(TComponent* owner) : TMainMenu(owner) { SetOwnerDraw(true); }

void TQXMainMenu::Loaded() {
    TMainMenu::Loaded();
    HookItems(this, Items(), false);
}

void TQXMainMenu::DoChange(TMenuItem* source, bool rebuild) {
    TMainMenu::DoChange(source, rebuild);
    HookItems(this, Items(), false);
}

void TQXMainMenu::MeasureItemEvent(TObject* sender, TCanvas*, int& width, int& height) {
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) MeasureMenuItem(this, item, width, height);
}

void TQXMainMenu::AdvancedDrawItemEvent(TObject* sender, TCanvas* canvas, TRect rect, TOwnerDrawState state) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    const bool menuBarItem = item->Parent() == Items();
    TColor barColor = clBtnFace;
    if (auto* window = dynamic_cast<TControl*>(WindowOwner() ? WindowOwner() : Owner())) barColor = window->Color();
    DrawMenuItem(this, item, canvas, rect, state, true, menuBarItem, ColorToRGB(barColor));
}

// ---------------------------------------------------------------------------------------------
// TQXPopupMenu

TQXPopupMenu::TQXPopupMenu(TComponent* owner) : TPopupMenu(owner) { SetOwnerDraw(true); }

void TQXPopupMenu::Loaded() {
    TPopupMenu::Loaded();
    HookItems(this, Items(), true);
}

void TQXPopupMenu::DoChange(TMenuItem* source, bool rebuild) {
    TPopupMenu::DoChange(source, rebuild);
    HookItems(this, Items(), true);
}

void TQXPopupMenu::MeasureItemEvent(TObject* sender, TCanvas*, int& width, int& height) {
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) MeasureMenuItem(this, item, width, height);
}

void TQXPopupMenu::AdvancedDrawItemEvent(TObject* sender, TCanvas* canvas, TRect rect, TOwnerDrawState state) {
    if (auto* item = dynamic_cast<TMenuItem*>(sender))
        DrawMenuItem(this, item, canvas, rect, state, false, false, clNone);
}

void TQXPopupMenu::ShowAtControl(TControl* control) {
    if (!control || !control->Parent()) return;
    const int bottom = control->Top() + control->Height();
    TPoint at = Point(control->Left(), bottom);
    if (Alignment() == paRight) at.x = control->Left() + control->Width();
    else if (Alignment() == paCenter) at.x = control->Left() + control->Width() / 2;
    at = control->Parent()->ClientToScreen(at);
    Popup(at.x, at.y);
}
