#include "qxlib/QXButtons.h"

#include "qxlib/Nclr.h"
#include "qxlib/QXDBGrid.h"
#include "qxlib/QXTypes.h"
#include "vcl/ADODB.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

namespace {

constexpr TColor kSunkenEdgeColor = 0x808080;
constexpr TColor kDisabledTextColor = 0x808080;
constexpr TColor kDisabledMarkColor = 0x808080;
// The menu button's mark strip at the right of its face.
constexpr int kMarkStrip = 13;

// Draws text in the colour with a transparent background.
void DrawTextIn(TCanvas* canvas, const String& text, TRect rect, UINT format, TColor color) {
    canvas->Font()->SetColor(color);
    HDC dc = canvas->Handle();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), -1, &rect, format);
    SetBkMode(dc, oldMode);
}

// A caption in its colour, grey while disabled; with a shadow first in the shadow colour one pixel
// down and right, then one pixel up and left of its place. Answers where it was drawn last.
TRect DrawCaptionText(TCanvas* canvas, const String& text, TRect rect, UINT format, bool enabled, bool shadowed,
                      TColor shadowColor, TColor color) {
    if (!enabled) {
        DrawTextIn(canvas, text, rect, format, kDisabledTextColor);
        return rect;
    }
    if (shadowed) {
        TRect shadow = rect;
        OffsetRect(shadow, 1, 1);
        DrawTextIn(canvas, text, shadow, format, shadowColor);
        OffsetRect(rect, -1, -1);
    }
    DrawTextIn(canvas, text, rect, format, color);
    return rect;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TQXCustomSpeedBtn

TQXCustomSpeedBtn::TQXCustomSpeedBtn(TComponent* owner) : TGraphicControl(owner), FGlyph(new TBitmap) {
    SetBounds(Left(), Top(), 23, 22);
    FControlStyle |= csCaptureMouse | csReplicatable;
}

TQXCustomSpeedBtn::~TQXCustomSpeedBtn() {
    delete FGlyph;
    FGlyph = nullptr;
}

void TQXCustomSpeedBtn::SetGlyph(TBitmap* value) {
    if (!FGlyph) FGlyph = new TBitmap;
    if (value == FGlyph) return;
    if (value) FGlyph->Assign(value);
    else FGlyph->SetSize(0, 0);
    if (!FGlyph->Empty() && FGlyph->Width() % FGlyph->Height() == 0) {
        const int cells = FGlyph->Width() / FGlyph->Height();
        FNumGlyphs = cells > 2 ? 1 : cells;
    }
    Invalidate();
}

void TQXCustomSpeedBtn::SetNumGlyphs(int value) {
    if (value == 1 || value == 2) ChangeProperty(FNumGlyphs, value);
}

void TQXCustomSpeedBtn::SetTransparent(bool value) { ChangeProperty(FTransparent, value); }

void TQXCustomSpeedBtn::SetFillDownColor(TColor value) { ChangeProperty(FFillDownColor, value); }

void TQXCustomSpeedBtn::SetShadowColor(TColor value) { ChangeProperty(FShadowColor, value); }

bool TQXCustomSpeedBtn::MouseInControlRect() {
    const TPoint origin = ClientToScreen(Point(0, 0));
    POINT cursor;
    GetCursorPos(&cursor);
    return Bounds(origin.x, origin.y, Width(), Height()).Contains(cursor);
}

void TQXCustomSpeedBtn::Paint() {
    if (HasState(csLoading)) return;
    if (!Enabled() || Designing() || !MouseInControlRect()) DrawInactiveButton();
    else if (LeftButtonHolds()) DrawPushButton();
    else DrawActiveButton();
}

void TQXCustomSpeedBtn::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CM_ENABLEDCHANGED:
        TGraphicControl::Dispatch(message);
        Invalidate();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        if (Enabled() && !Designing()) Invalidate();
        break;
    default: break;
    }
    TGraphicControl::Dispatch(message);
}

void TQXCustomSpeedBtn::Click() {
    if (Enabled()) TGraphicControl::Click();
}

void TQXCustomSpeedBtn::DblClick() { Click(); }

void TQXCustomSpeedBtn::MouseDown(TMouseButton, TShiftState, int, int) {
    if (Enabled() && !Designing()) Invalidate();
}

void TQXCustomSpeedBtn::MouseUp(TMouseButton, TShiftState, int, int) {
    if (Enabled() && !Designing()) Invalidate();
}

void TQXCustomSpeedBtn::FillFace(TColor color) {
    const TRect r = ClientRect();
    if (FGradient) {
        qxFillLightGradientVert(Canvas()->Handle(), r.left, r.top, r.right, r.bottom, ColorToRGB(color), false, false);
        return;
    }
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(color);
    Canvas()->FillRect(r);
}

static void FrameIn(TCanvas* canvas, const TRect& rect, TColor color) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FrameRect(rect);
}

void TQXCustomSpeedBtn::DrawInactiveButton() {
    if (!FTransparent) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ClientRect());
    }
    if (Designing()) FrameIn(Canvas(), ClientRect(), clSilver);
}

void TQXCustomSpeedBtn::DrawActiveButton() {
    FillFace(FFillMouseColor);
    FrameIn(Canvas(), ClientRect(), FBorderMouseColor);
}

void TQXCustomSpeedBtn::DrawPushButton() {
    FillFace(!Enabled() ? Color() : MouseInControlRect() ? FFillMouseColor : FFillDownColor);
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(kSunkenEdgeColor);
    canvas->MoveTo(0, Height());
    canvas->LineTo(0, 0);
    canvas->LineTo(Width() - 1, 0);
}

bool TQXCustomSpeedBtn::HasGlyph() const { return FGlyph && !FGlyph->Empty(); }

void TQXCustomSpeedBtn::ResetGlyphGeometry() {
    FGlyphTop = FGlyphLeft = FCellWidth = FDisabledOffset = 0;
}

void TQXCustomSpeedBtn::CalcCoords() {
    ResetGlyphGeometry();
    if (!HasGlyph() || FNumGlyphs < 1) return;
    const int glyphHeight = FGlyph->Height();
    FCellWidth = FGlyph->Width() / FNumGlyphs;
    if (!Enabled() && FNumGlyphs == 2) FDisabledOffset = FCellWidth;
    FGlyphTop = glyphHeight < ClientHeight() ? (ClientHeight() - glyphHeight) >> 1 : 1;
    FGlyphLeft = FCellWidth < ClientWidth() ? ((ClientWidth() - FCellWidth) >> 1) + 1 : 1;
    FKeyColor = FGlyph->Canvas()->Pixels(0, glyphHeight - 1);
}

void TQXCustomSpeedBtn::CopyCell(TBitmap& cell, int offset) const {
    const int height = FGlyph->Height();
    cell.SetSize(FCellWidth, height);
    cell.Canvas()->CopyRect(Rect(0, 0, FCellWidth, height), FGlyph->Canvas(),
                            Rect(offset, 0, offset + FCellWidth, height));
}

void TQXCustomSpeedBtn::DrawNormalGlyph() {
    if (!HasGlyph() || FCellWidth < 1) return;
    TBitmap cell;
    CopyCell(cell, 0);
    if (!Enabled()) {
        if (FDisabledOffset != 0) CopyCell(cell, FDisabledOffset);
        else qxWashOutGlyph(&cell);
    }
    cell.SetTransparent(true);
    Canvas()->Draw(FGlyphLeft, FGlyphTop, &cell);
}

void TQXCustomSpeedBtn::DrawShadowedGlyph() {
    if (!HasGlyph() || FCellWidth < 1) return;
    TBitmap silhouette;
    CopyCell(silhouette, 0);
    TCanvas* pixels = silhouette.Canvas();
    for (int y = 0; y < silhouette.Height(); ++y)
        for (int x = 0; x < silhouette.Width(); ++x)
            if (pixels->Pixels(x, y) != FKeyColor) pixels->SetPixels(x, y, FShadowColor);
    silhouette.SetTransparent(true);
    Canvas()->Draw(FGlyphLeft + 1, FGlyphTop + 1, &silhouette);
    TBitmap cell;
    CopyCell(cell, 0);
    cell.SetTransparent(true);
    Canvas()->Draw(FGlyphLeft - 1, FGlyphTop - 1, &cell);
}

void TQXCustomSpeedBtn::DrawGlyphFor(bool down) {
    CalcCoords();
    if (!Enabled() || Designing() || !MouseInControlRect() || LeftButtonHolds() || down || FGlyphShadowDisabled)
        DrawNormalGlyph();
    else
        DrawShadowedGlyph();
}

void TQXCustomSpeedBtn::DrawMark(int left, int y) {
    TCanvas* canvas = Canvas();
    for (int row = 0; row < 3; ++row) {
        canvas->MoveTo(left + row, y + row);
        canvas->LineTo(left + 5 - row, y + row);
    }
}

// ---------------------------------------------------------------------------------------------
// TQXCustomGroupBtn

TQXCustomGroupBtn::TQXCustomGroupBtn(TComponent* owner) : TQXCustomSpeedBtn(owner), FTimer(new TTimer(nullptr)) {
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this](TObject* sender) { TimerTick(sender); };
}

TQXCustomGroupBtn::~TQXCustomGroupBtn() {
    delete FTimer;
    FTimer = nullptr;
}

void TQXCustomGroupBtn::SetBorderCheckedColor(TColor value) { ChangeProperty(FBorderCheckedColor, value); }

// Buttons of the same class (exactly) and GroupIndex on the same parent make a group.
static bool SameGroup(const TQXCustomGroupBtn* button, TControl* other) {
    auto* sibling = dynamic_cast<TQXCustomGroupBtn*>(other);
    return sibling && sibling->ClassName() == button->ClassName() && sibling->GroupIndex() == button->GroupIndex();
}

void TQXCustomGroupBtn::SetDown(bool value) {
    if (value == FDown) return;
    if (value && Parent()) {
        TWinControl* parent = Parent();
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* other = parent->Controls(i);
            if (other != this && SameGroup(this, other)) static_cast<TQXCustomGroupBtn*>(other)->SetDown(false);
        }
    }
    FDown = value;
    Invalidate();
}

int TQXCustomGroupBtn::ObjectsInGroup() const {
    if (!Parent()) return 0;
    int count = 0;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (SameGroup(this, Parent()->Controls(i))) ++count;
    return count;
}

void TQXCustomGroupBtn::Paint() {
    if (HasState(csLoading)) return;
    if (Enabled() && !Designing() && MouseInControlRect()) {
        if (FDown && LeftButtonHolds()) DrawPushButton();
        else DrawActiveButton();
    } else if (FDown) {
        DrawCheckedButton();
    } else {
        DrawInactiveButton();
    }
}

void TQXCustomGroupBtn::DrawCheckedButton() {
    FillFace(FillDownColor());
    FrameIn(Canvas(), ClientRect(), FBorderCheckedColor);
}

void TQXCustomGroupBtn::Click() {
    if (!Enabled()) return;
    // Either the button releases itself (alone in its group) or it goes down: never both.
    if (FDown) {
        if (FGroupIndex != 0 && ObjectsInGroup() == 1) SetDown(false);
    } else if (FGroupIndex != 0) {
        SetDown(true);
    }
    if (OnClick) OnClick(this);
}

void TQXCustomGroupBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    if (button == mbLeft) Invalidate();
    if (!FTimer->Enabled() && FTimerEnabled && LeftButtonHolds() && !Designing() && FGroupIndex == 0) {
        FTimer->SetInterval(FTimerInterval);
        FTickCount = 0;
        FTimer->SetEnabled(true);
    }
}

void TQXCustomGroupBtn::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    StopRepeat();
    if (Enabled() && button == mbLeft) Invalidate();
}

void TQXCustomGroupBtn::Dispatch(TMessage& message) {
    // A disabled or hidden button never sees the release: its repeat ends here.
    if ((message.Msg == CM_ENABLEDCHANGED && !Enabled()) || (message.Msg == CM_VISIBLECHANGED && !Visible()))
        StopRepeat();
    TQXCustomSpeedBtn::Dispatch(message);
}

bool TQXCustomGroupBtn::StillPressed() const {
    return Enabled() && Showing() && (ControlState() & csLButtonDown) && MouseCapture();
}

void TQXCustomGroupBtn::StopRepeat() {
    FTimer->SetEnabled(false);
    FTickCount = 0;
}

void TQXCustomGroupBtn::TimerTick(TObject*) {
    if (!StillPressed()) {
        StopRepeat();
        return;
    }
    if (FTickCount < FTimerBlankTicks) {
        ++FTickCount;
        return;
    }
    // No tick may come while the click runs: its handler may show a modal window, which ends the
    // press.
    FTimer->SetEnabled(false);
    Click();
    if (StillPressed()) FTimer->SetEnabled(true);
    else StopRepeat();
}

// ---------------------------------------------------------------------------------------------
// TQXBmpBtn, TQXSpeedBmpBtn

TQXBmpBtn::TQXBmpBtn(TComponent* owner) : TQXCustomGroupBtn(owner) { SetNumGlyphs(1); }

void TQXBmpBtn::Paint() {
    if (HasState(csLoading)) return;
    TQXCustomGroupBtn::Paint();
    DrawGlyphFor(Down());
}

TQXSpeedBmpBtn::TQXSpeedBmpBtn(TComponent* owner) : TQXCustomSpeedBtn(owner) { SetNumGlyphs(1); }

void TQXSpeedBmpBtn::Paint() {
    if (HasState(csLoading)) return;
    TQXCustomSpeedBtn::Paint();
    DrawGlyphFor(false);
}

// ---------------------------------------------------------------------------------------------
// TQXSpeedBtn

TQXSpeedBtn::TQXSpeedBtn(TComponent* owner) : TQXCustomGroupBtn(owner), FCaption(new TStringList) {
    SetNumGlyphs(1);
}

TQXSpeedBtn::~TQXSpeedBtn() {
    delete FCaption;
    FCaption = nullptr;
}

void TQXSpeedBtn::SetCaption(TStrings* value) {
    if (!value || value->Text() == FCaption->Text()) return;
    FCaption->Assign(value);
    Invalidate();
}

void TQXSpeedBtn::SetLayout(TButtonLayout value) { ChangeProperty(FLayout, value); }

void TQXSpeedBtn::SetMargin(int value) { ChangeProperty(FMargin, value); }

void TQXSpeedBtn::SetSpacing(int value) { ChangeProperty(FSpacing, value); }

void TQXSpeedBtn::SetWordWrap(bool value) { ChangeProperty(FWordWrap, value); }

void TQXSpeedBtn::ShortKeyChanged() {
    if (!FCaption->Text().empty()) Invalidate();
}

void TQXSpeedBtn::SetShortKey(const String& value) {
    if (ChangeField(FShortKey, value)) ShortKeyChanged();
}

void TQXSpeedBtn::SetShortKeyColor(TColor value) {
    if (ChangeField(FShortKeyColor, value)) ShortKeyChanged();
}

void TQXSpeedBtn::SetShortKeyMargin(WORD value) {
    if (ChangeField(FShortKeyMargin, value)) ShortKeyChanged();
}

void TQXSpeedBtn::SetShortKeyBold(bool value) {
    if (ChangeField(FShortKeyBold, value)) ShortKeyChanged();
}

void TQXSpeedBtn::SetShortKeyItalic(bool value) {
    if (ChangeField(FShortKeyItalic, value)) ShortKeyChanged();
}

String TQXSpeedBtn::PreparedCaption(const TStrings* lines) { return qxCaptionText(lines); }

void TQXSpeedBtn::CalcCoords() {
    FCaptionText = PreparedCaption(FCaption);
    ResetGlyphGeometry();
    const int width = ClientWidth();
    const int height = ClientHeight();
    const bool hasText = !FCaptionText.empty();
    if (HasGlyph() && NumGlyphs() >= 1) {
        const int glyphHeight = Glyph()->Height();
        FCellWidth = Glyph()->Width() / NumGlyphs();
        const int middleTop = glyphHeight < height ? (height - glyphHeight) >> 1 : 1;
        const int middleLeft = FCellWidth < width ? (width - FCellWidth) >> 1 : 1;
        if (!hasText) {
            FGlyphTop = middleTop;
            FGlyphLeft = FCellWidth < width ? middleLeft + 1 : 1;
        } else {
            switch (FLayout) {
            case blGlyphRight: FGlyphTop = middleTop; FGlyphLeft = width - FMargin - FCellWidth; break;
            case blGlyphTop: FGlyphTop = FMargin; FGlyphLeft = middleLeft; break;
            case blGlyphBottom: FGlyphTop = height - FMargin - glyphHeight; FGlyphLeft = middleLeft; break;
            case blGlyphLeft: FGlyphTop = middleTop; FGlyphLeft = FMargin; break;
            }
        }
        if (!Enabled() && NumGlyphs() == 2) FDisabledOffset = FCellWidth;
        FKeyColor = Glyph()->Canvas()->Pixels(0, glyphHeight - 1);
    }
    if (!hasText) return;

    const bool vertical = FLayout == blGlyphTop || FLayout == blGlyphBottom;
    FTextFormat = (vertical ? DT_CENTER : DT_LEFT) | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    FMeasuredRect = ClientRect();
    HDC dc = CaptionDC();
    DrawTextA(dc, FCaptionText.c_str(), -1, &FMeasuredRect, FTextFormat | DT_CALCRECT);
    const int textWidth = FMeasuredRect.Width();
    const int textHeight = FMeasuredRect.Height();

    if (FCellWidth == 0) {
        FTextRect = ClientRect();
        FTextRect.left = FMargin < 0 ? 1 : FMargin;
        FTextRect.top = (height - textHeight) >> 1;
        FTextRect.bottom = FTextRect.top + textHeight;
        return;
    }
    FTextRect = FMeasuredRect;
    const int glyphHeight = Glyph()->Height();
    switch (FLayout) {
    case blGlyphRight:
        FTextRect.right = FGlyphLeft - FSpacing;
        FTextRect.left = FTextRect.right - textWidth;
        OffsetRect(FTextRect, 0, (height - textHeight) >> 1);
        break;
    case blGlyphTop: OffsetRect(FTextRect, (width - textWidth) >> 1, FGlyphTop + glyphHeight + FSpacing); break;
    case blGlyphBottom:
        FTextRect.bottom = FGlyphTop - FSpacing;
        FTextRect.top = FTextRect.bottom - textHeight;
        OffsetRect(FTextRect, (width - textWidth) >> 1, 0);
        break;
    case blGlyphLeft: OffsetRect(FTextRect, FGlyphLeft + FCellWidth + FSpacing, (height - textHeight) >> 1); break;
    }
}

HDC TQXSpeedBtn::CaptionDC() {
    Canvas()->Font()->Assign(Font());
    return Canvas()->Handle();
}

void TQXSpeedBtn::Paint() {
    if (HasState(csLoading)) return;
    TQXCustomGroupBtn::Paint();
    DrawGlyphFor(Down());
    if (!FCaptionText.empty()) DrawCaption();
}

void TQXSpeedBtn::DrawCaption() {
    CaptionDC();
    const bool shadowed = MouseInControlRect() && !LeftButtonHolds() && !Down() && FTextShadow;
    FTextRect = DrawCaptionText(Canvas(), FCaptionText, FTextRect, FTextFormat, Enabled(), shadowed, ShadowColor(),
                                Font()->Color());
    if (Enabled() && !FShortKey.empty()) DrawShortKey();
}

void TQXSpeedBtn::DrawShortKey() {
    TFont* font = Canvas()->Font();
    TFontStyles style = font->Style() - (fsBold | fsItalic);
    if (FShortKeyBold) style += fsBold;
    if (FShortKeyItalic) style += fsItalic;
    font->SetStyle(style);
    const TRect rect(0, FTextRect.top, ClientWidth() - FShortKeyMargin, FTextRect.bottom);
    DrawTextIn(Canvas(), FShortKey, rect, DT_SINGLELINE | DT_RIGHT, FShortKeyColor);
}

void TQXSpeedBtn::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CM_DIALOGCHAR:
        if (Enabled() && IsAccel(message.WParam, FCaption->Text())) {
            message.Result = 1;
            Click();
            return;
        }
        break;
    case CM_FONTCHANGED: Invalidate(); break;
    default: break;
    }
    TQXCustomGroupBtn::Dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// TQXCustomMenuBtn

TQXCustomMenuBtn::TQXCustomMenuBtn(TComponent* owner) : TQXCustomSpeedBtn(owner) { SetNumGlyphs(1); }

void TQXCustomMenuBtn::SetDropdownMenu(TPopupMenu* value) {
    if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
    FDropdownMenu = value;
    if (value) value->FreeNotification(this);
}

void TQXCustomMenuBtn::Notification(TComponent* component, TOperation operation) {
    TQXCustomSpeedBtn::Notification(component, operation);
    if (operation == opRemove && component == FDropdownMenu) FDropdownMenu = nullptr;
}

void TQXCustomMenuBtn::SetDown(bool value) { ChangeProperty(FPressed, value); }

TPoint TQXCustomMenuBtn::GetDropdownMenuPos() const {
    if (!FDropdownMenu) return Point(0, 0);
    switch (FDropdownMenu->Alignment()) {
    case paRight: return Point(Width() + 1, Height());
    case paCenter: return Point(Width() >> 1, Height());
    default: return Point(-1, Height());
    }
}

bool TQXCustomMenuBtn::CheckMenu(TPoint point) {
    if (Designing()) return false;
    if (!FDropdownMenu) {
        Invalidate();
        return false;
    }
    if (TCustomForm* form = GetParentForm(this)) form->SendCancelMode(this);
    FDropdownMenu->SetPopupComponent(this);
    const TPoint screen = ClientToScreen(point);
    if (AllowDropdown()) FDropdownMenu->Popup(screen.x, screen.y);
    Invalidate();
    return true;
}

void TQXCustomMenuBtn::CheckMenuDropdown() {
    if (!Enabled() || FDropping) return;
    FDropping = true;
    Repaint();
    EndDroppingAfter([this] {
        if (CheckMenu(GetDropdownMenuPos())) RemoveClosingPress([this](TPoint p) { return OpensMenuAt(p); });
    });
}

bool TQXCustomMenuBtn::ThisFormActive() const {
    TCustomForm* form = GetParentForm(const_cast<TQXCustomMenuBtn*>(this));
    return form && Screen && Screen->ActiveForm() == form;
}

void TQXCustomMenuBtn::DropDownFromPress(TMouseButton button, TShiftState shift, int x, int y) {
    EndDroppingAfter([&] {
        if (CheckMenu(GetDropdownMenuPos())) DoMouseUp(button, shift, x, y);
        RemoveClosingPress([this](TPoint p) { return OpensMenuAt(p); });
    });
}

void TQXCustomMenuBtn::EndDroppingAfter(const std::function<void()>& dropDown) {
    struct Finish {
        TQXCustomMenuBtn* button;
        ~Finish() {
            button->FDropping = false;
            button->Invalidate();
        }
    } finish{this};
    dropDown();
}

void TQXCustomMenuBtn::RemoveClosingPress(const std::function<bool(TPoint client)>& where) {
    TQueuedMousePress press;
    if (!vclPeekMenuClosingPress(press)) return;
    if (press.Msg != WM_LBUTTONDOWN && press.Msg != WM_LBUTTONDBLCLK) return;
    if (where(ScreenToClient(press.ScreenPos))) vclRemoveMenuClosingPress();
}

bool TQXCustomMenuBtn::OnButton(TPoint client) const {
    return client.x >= 0 && client.x < ClientWidth() && client.y >= 0 && client.y <= ClientHeight();
}

void TQXCustomMenuBtn::PaintFace() {
    if (!Enabled() || Designing()) DrawInactiveButton();
    else if (FDropping || FPressed) DrawPushButton();
    else if (MouseInControlRect()) DrawActiveButton();
    else DrawInactiveButton();
}

void TQXCustomMenuBtn::PaintMenuGlyph() {
    if (!Enabled() || Designing() || !MouseInControlRect() || FDropping || FPressed || GlyphShadowDisabled())
        DrawNormalGlyph();
    else
        DrawShadowedGlyph();
}

void TQXCustomMenuBtn::DrawInactiveButton() {
    TCanvas* canvas = Canvas();
    if (Designing()) {
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetColor(clSilver);
        canvas->Brush()->SetStyle(Transparent() ? bsClear : bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->Rectangle(ClientRect());
        DrawDivider(clSilver);
    } else if (!Transparent()) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(ClientRect());
    }
    DrawMarkInColor(Enabled() ? clBlack : kDisabledMarkColor);
}

void TQXCustomMenuBtn::DrawActiveButton() {
    TQXCustomSpeedBtn::DrawActiveButton();
    DrawDivider(BorderMouseColor());
    DrawMarkInColor(FDropping ? clWhite : clBlack);
}

void TQXCustomMenuBtn::DrawMarkInColor(TColor color) {
    if (!ShowsMark()) return;
    Canvas()->Pen()->SetStyle(psSolid);
    Canvas()->Pen()->SetColor(color);
    DrawMark(MarkLeft(), (ClientHeight() >> 1) - 1);
}

// ---------------------------------------------------------------------------------------------
// TQXMenuBtn

TQXMenuBtn::TQXMenuBtn(TComponent* owner) : TQXCustomMenuBtn(owner) { SetBounds(Left(), Top(), 36, 22); }

bool TQXMenuBtn::MouseOnMark() {
    const TPoint origin = ClientToScreen(Point(0, 0));
    const TRect strip(origin.x + ClientWidth() - kMarkStrip, origin.y, origin.x + ClientWidth(),
                      origin.y + ClientHeight());
    POINT cursor;
    GetCursorPos(&cursor);
    return strip.Contains(cursor);
}

// The mark strip; without OnClick the face opens the menu as well (on the release, through Click).
bool TQXMenuBtn::OpensMenuAt(TPoint client) const {
    if (!OnClick) return OnButton(client);
    return client.x >= ClientWidth() - kMarkStrip && client.x <= ClientWidth() - 1 && client.y >= 0 &&
           client.y <= ClientHeight();
}

bool TQXMenuBtn::AllowDropdown() {
    if (OnDropdown) OnDropdown(this);
    return true;
}

void TQXMenuBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled()) return;
    const bool leftPress = button == mbLeft && !(shift & ssDouble);
    if (leftPress) {
        FPressed = true;
        Repaint();
    }
    if (FDropping || !MouseOnMark()) return;
    TQXCustomSpeedBtn::MouseDown(button, shift, x, y);
    if (button == mbLeft) FDropping = true;
    DropDownFromPress(button, shift, x, y);
}

void TQXMenuBtn::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && !(shift & ssDouble)) {
        const bool onFace = x >= 0 && x < ClientWidth() - kMarkStrip && y >= 0 && y <= ClientHeight();
        if (onFace && !FDropping && !MouseOnMark()) Click();
        FPressed = false;
    }
    Invalidate();
}

void TQXMenuBtn::MouseUp(TMouseButton, TShiftState, int, int) {
    if (Enabled()) Invalidate();
}

void TQXMenuBtn::Click() {
    if (!Enabled()) return;
    FPressed = false;
    if (OnClick) {
        if (!MouseOnMark()) OnClick(this);
    } else if (DropdownMenu()) {
        CheckMenuDropdown();
    }
    Invalidate();
}

void TQXMenuBtn::CalcCoords() {
    TQXCustomSpeedBtn::CalcCoords();
    if (FCellWidth == 0) return;
    const int faceWidth = ClientWidth() - kMarkStrip;
    FGlyphLeft = FCellWidth < faceWidth ? ((faceWidth - FCellWidth) >> 1) + 1 : 1;
}

void TQXMenuBtn::Paint() {
    if (HasState(csLoading)) return;
    PaintFace();
    CalcCoords();
    PaintMenuGlyph();
}

void TQXMenuBtn::DrawDivider(TColor color) {
    Canvas()->Pen()->SetStyle(psSolid);
    Canvas()->Pen()->SetColor(color);
    Canvas()->MoveTo(ClientWidth() - kMarkStrip, 0);
    Canvas()->LineTo(ClientWidth() - kMarkStrip, ClientHeight());
}

void TQXMenuBtn::DrawPushButton() {
    TQXCustomSpeedBtn::DrawActiveButton();
    DrawDivider(BorderMouseColor());
    DrawMarkInColor(clWhite);
}

// ---------------------------------------------------------------------------------------------
// TQXSpeedMenuBtn

TQXSpeedMenuBtn::TQXSpeedMenuBtn(TComponent* owner) : TQXCustomMenuBtn(owner) {}

bool TQXSpeedMenuBtn::OpensMenuAt(TPoint client) const { return OnButton(client); }

bool TQXSpeedMenuBtn::AllowDropdown() {
    FAllow = true;
    if (BeforeDropdown) BeforeDropdown(this, FAllow);
    const bool allowed = FAllow;
    FAllow = true;
    return allowed;
}

void TQXSpeedMenuBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Enabled() || !DropdownMenu()) return;
    const bool leftPress = button == mbLeft && !(shift & ssDouble);
    if (leftPress) {
        FPressed = true;
        Repaint();
    }
    if (FDropping) return;
    TQXCustomSpeedBtn::MouseDown(button, shift, x, y);
    if (button == mbLeft) FDropping = true;
    DropDownFromPress(button, shift, x, y);
}

void TQXSpeedMenuBtn::DoMouseUp(TMouseButton button, TShiftState shift, int, int) {
    if (button == mbLeft && !(shift & ssDouble)) FPressed = false;
    Invalidate();
}

void TQXSpeedMenuBtn::MouseUp(TMouseButton, TShiftState, int, int) {
    if (Enabled()) Invalidate();
}

void TQXSpeedMenuBtn::Paint() {
    if (HasState(csLoading)) return;
    PaintFace();
    if (!HasGlyph()) return;
    CalcCoords();
    PaintMenuGlyph();
}

void TQXSpeedMenuBtn::DrawPushButton() {
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(BorderMouseColor());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FillMouseColor());
    canvas->Rectangle(ClientRect());
    if (Gradient()) {
        TRect inside = ClientRect();
        InflateRect(inside, -1, -1);
        qxFillLightGradientVert(canvas->Handle(), inside.left, inside.top, inside.right, inside.bottom,
                                ColorToRGB(FillMouseColor()), false, false);
    }
    DrawMarkInColor(clWhite);
}

// ---------------------------------------------------------------------------------------------
// TQXInplaceBtn

TQXInplaceBtn::TQXInplaceBtn(TComponent* owner) : TQXCustomSpeedBtn(owner) {
    SetNumGlyphs(1);
    SetCursor(crArrow);
}

void TQXInplaceBtn::SetFillColor(TColor value) {
    if (ChangeProperty(FFillColor, value)) SetFillMouseColor(value);
}

void TQXInplaceBtn::SetBorderColor(TColor value) {
    if (ChangeProperty(FBorderColor, value)) SetBorderMouseColor(value);
}

void TQXInplaceBtn::Paint() { DrawButtonControl(); }

void TQXInplaceBtn::DrawButtonControl() {
    if (HasState(csLoading)) return;
    TQXCustomSpeedBtn::DrawActiveButton();
    if (HasGlyph()) {
        DrawGlyphFor(FPressed);
        return;
    }
    Canvas()->Pen()->SetStyle(psSolid);
    Canvas()->Pen()->SetColor(FPressed ? clWhite : clBlack);
    DrawMark((ClientWidth() >> 1) - 1, (ClientHeight() >> 1) - 1);
}

void TQXInplaceBtn::Dispatch(TMessage& message) {
    // No hover face: the mouse's coming and going is swallowed.
    if (message.Msg == CM_MOUSEENTER || message.Msg == CM_MOUSELEAVE) return;
    TQXCustomSpeedBtn::Dispatch(message);
}

void TQXInplaceBtn::MouseDown(TMouseButton button, TShiftState, int, int) {
    if (!Enabled() || button != mbLeft) return;
    FPressed = true;
    Invalidate();
}

void TQXInplaceBtn::MouseUp(TMouseButton button, TShiftState, int, int) {
    if (!Enabled() || button != mbLeft) return;
    FPressed = false;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TQXLinesBtn

TQXLinesBtn::TQXLinesBtn(TComponent* owner) : TQXCustomGroupBtn(owner), FCaption(new TStringList) {}

TQXLinesBtn::~TQXLinesBtn() {
    Destroying();
    delete FCaption;
    FGrid = nullptr;
}

void TQXLinesBtn::SetCaption(TStrings* value) {
    if (!value || value->Text() == FCaption->Text()) return;
    FCaption->SetText(value->Text());
    Invalidate();
}

void TQXLinesBtn::Loaded() {
    TQXCustomGroupBtn::Loaded();
    if (!HasState(csDesigning) && !LinkedGridName.empty() && Owner()) {
        FGrid = dynamic_cast<TCustomDBGrid*>(Owner()->FindComponent(LinkedGridName));
        if (FGrid) FreeNotification(FGrid);
    }
    Invalidate();
}

void TQXLinesBtn::Notification(TComponent* component, TOperation operation) {
    TQXCustomGroupBtn::Notification(component, operation);
    if (operation == opRemove && component == FGrid) FGrid = nullptr;
}

void TQXLinesBtn::Paint() {
    if (HasState(csLoading)) return;
    const String text = TQXSpeedBtn::PreparedCaption(FCaption);
    TQXCustomGroupBtn::Paint();
    if (text.empty()) return;
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    UINT format = FAlignment == taRightJustify ? DT_RIGHT : FAlignment == taCenter ? DT_CENTER : DT_LEFT;
    format |= FWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
    const TRect client = ClientRect();
    RECT measured = client;
    DrawTextA(canvas->Handle(), text.c_str(), -1, &measured, format | DT_CALCRECT);
    const int textHeight = measured.bottom - measured.top;
    TRect area = client;
    if (FMargin < 0) area.left = 1;
    else if (FAlignment == taLeftJustify) area.left = FMargin;
    else if (FAlignment == taRightJustify) area.right -= FMargin;
    area.top = client.top + ((client.Height() - textHeight) >> 1);
    area.bottom = area.top + textHeight;
    const bool shadowed = MouseInControlRect() && !Down() && !LeftButtonHolds() && TextShadow;
    DrawCaptionText(canvas, text, area, format, Enabled(), shadowed, ShadowColor(), Font()->Color());
}

void TQXLinesBtn::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CM_DIALOGCHAR:
        if (Enabled() && IsAccel(message.WParam, TQXSpeedBtn::PreparedCaption(FCaption))) {
            message.Result = 1;
            Click();
            return;
        }
        break;
    case CM_FONTCHANGED:
        message.Result = 1;
        Invalidate();
        return;
    default: break;
    }
    TQXCustomGroupBtn::Dispatch(message);
}

void TQXLinesBtn::Click() {
    TQXCustomGroupBtn::Click();
    if (HasState(csDesigning)) return;
    if (auto* grid = dynamic_cast<TQXDBGrid*>(FGrid)) {
        if (grid->CanFocus()) grid->SetFocus();
        if (Tag() != grid->CurrentOrderCol) {
            grid->CurrentOrderCol = Tag();
            Reorder(grid);
        }
    }
    if (OnClick) OnClick(this);
}

void TQXLinesBtn::Reorder(TQXDBGrid* grid) {
    TDataSet* dataSet = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    if (!dataSet) return;
    auto reopen = [dataSet] {
        if (dataSet->Active()) dataSet->Close();
        dataSet->Open();
    };
    if (ReorderViaReopen || !dataSet->Active()) {
        reopen();
        return;
    }
    // Without a column at the order column, only a sort text of the button's own can sort.
    const int col = grid->CurrentOrderCol;
    TColumn* column = col >= 0 && col < grid->Columns()->Count() ? grid->Columns()->Items(col) : nullptr;
    const String sortOrder = !LinkedOrder.empty() ? LinkedOrder : column ? column->FieldName() : String();
    auto* query = dynamic_cast<TCustomADODataSet*>(dataSet);
    if (!query) {
        if (OnExternalSort && !sortOrder.empty()) OnExternalSort(this, sortOrder);
    } else if (!LinkedOrder.empty()) {
        try {
            query->SetSort(LinkedOrder);
        } catch (const Exception&) {
            reopen();
            return;
        }
    } else if (!sortOrder.empty()) {
        query->SetSort(sortOrder);
    }
    ClearLinkedPanel(grid);
    grid->SetOrderColors();
}

void TQXLinesBtn::ClearLinkedPanel(TQXDBGrid* grid) {
    if (Trim(grid->LinkedStatusName).empty() || grid->LinkedPanel < 0 || !Owner()) return;
    auto* bar = dynamic_cast<TStatusBar*>(Owner()->FindComponent(grid->LinkedStatusName));
    if (bar && grid->LinkedPanel < bar->Panels()->Count()) bar->Panels()->Items(grid->LinkedPanel)->SetText("");
}
