#include "vcl/Menus.h"

#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "win/Gdi_p.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

std::function<void(TPopupMenu* menu)> vclPopupMenuHook;

namespace {

QIcon IconOf(TImageList* images, int index) {
    if (!images || index < 0 || index >= images->Count()) return {};
    TBitmap bitmap;
    images->GetBitmap(index, &bitmap);
    QImage image = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return {};
    QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == transparent) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QIcon(QPixmap::fromImage(image));
}

TMenuItem* ItemOf(const QAction* action) {
    return action ? static_cast<TMenuItem*>(action->data().value<void*>()) : nullptr;
}

bool IsOwnerDrawn(const TMenuItem* item) {
    const TMenu* menu = item ? item->GetParentMenu() : nullptr;
    return menu && menu->OwnerDraw();
}

// The item a style option of a menu or menu bar stands for.
TMenuItem* ItemAt(const QStyleOption* option, const QWidget* widget) {
    if (auto* menu = qobject_cast<const QMenu*>(widget)) return ItemOf(menu->actionAt(option->rect.center()));
    if (auto* bar = qobject_cast<const QMenuBar*>(widget)) return ItemOf(bar->actionAt(option->rect.center()));
    return nullptr;
}

// Measuring has no rectangle: the item is found by its text (separators: the first separator).
TMenuItem* ItemMeasured(const QStyleOptionMenuItem* option, const QWidget* widget) {
    if (!widget) return nullptr;
    bool separator = option->menuItemType == QStyleOptionMenuItem::Separator;
    for (QAction* action : widget->actions()) {
        if (separator ? action->isSeparator() : (!action->isSeparator() && action->text() == option->text))
            return ItemOf(action);
    }
    return nullptr;
}

TOwnerDrawState StateOf(const QStyleOption* option, const TMenuItem* item) {
    TOwnerDrawState state = 0;
    if (option->state & QStyle::State_Selected) state |= odSelected;
    if (!item->Enabled()) state |= odDisabled | odGrayed;
    if (item->Checked()) state |= odChecked;
    if (item->Default()) state |= odDefault;
    if ((option->state & QStyle::State_MouseOver) && !(state & odSelected)) state |= odHotLight;
    return state;
}

void DrawSubmenuArrow(TCanvas* canvas, const TRect& rect, TOwnerDrawState state) {
    TColor colour = (state & odDisabled) ? clGrayText : (state & odSelected) ? clHighlightText : clMenuText;
    int x = rect.right - 10, middle = rect.top + rect.Height() / 2;
    canvas->Pen()->SetColor(colour);
    for (int i = 0; i < 4; ++i) {
        canvas->MoveTo(x + i, middle - 3 + i);
        canvas->LineTo(x + i, middle + 4 - i);
    }
}

void WithCanvas(QPainter* painter, const std::function<void(TCanvas*)>& draw) {
    painter->save();
    HDC dc = gdiCreatePainterDC(painter);
    TCanvas canvas;
    canvas.SetHandle(dc);
    try {
        draw(&canvas);
    } catch (...) {
        canvas.SetHandle(nullptr);
        gdiDeleteDC(dc);
        painter->restore();
        throw;
    }
    canvas.SetHandle(nullptr);
    gdiDeleteDC(dc);
    painter->restore();
}

// Sends the toolkit's measuring and drawing of owner-drawn items to the items themselves.
class OwnerDrawStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem || type == CT_MenuBarItem) {
            auto* menuOption = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            TMenuItem* item = menuOption ? ItemMeasured(menuOption, widget) : nullptr;
            if (IsOwnerDrawn(item) && !(type == CT_MenuBarItem && !item->OnMeasureItem)) {
                TBitmap scratch;
                scratch.SetSize(1, 1);
                int width = 0, height = 0;
                item->MeasureItem(scratch.Canvas(), width, height);
                if (item->OnMeasureItem) item->OnMeasureItem(item, scratch.Canvas(), width, height);
                // The toolkit leaves out entries of no width; the menu is as wide as its widest entry anyway.
                return QSize(std::max(width, 1), height);
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem || element == CE_MenuBarItem) {
            TMenuItem* item = ItemAt(option, widget);
            if (IsOwnerDrawn(item)) {
                TRect rect = Rect(option->rect.left(), option->rect.top(), option->rect.right() + 1,
                                  option->rect.bottom() + 1);
                TOwnerDrawState state = StateOf(option, item);
                WithCanvas(painter, [&](TCanvas* canvas) {
                    item->AdvancedDrawItem(canvas, rect, state, element == CE_MenuBarItem);
                    // As on the original platform, the system adds the submenu arrow itself.
                    if (element == CE_MenuItem && item->Count() > 0) DrawSubmenuArrow(canvas, rect, state);
                });
                return;
            }
        }
        if (element == CE_MenuBarEmptyArea && widget && IsOwnerDrawnBar(widget)) {
            painter->fillRect(option->rect, QColor::fromRgb(GetRValue(ColorToRGB(clBtnFace)),
                                                            GetGValue(ColorToRGB(clBtnFace)),
                                                            GetBValue(ColorToRGB(clBtnFace))));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        bool ownerDrawn = widget && (IsOwnerDrawnMenu(widget) || IsOwnerDrawnBar(widget));
        if (ownerDrawn) {
            switch (metric) {
            case PM_MenuHMargin:
            case PM_MenuBarHMargin:
            case PM_MenuBarVMargin:
            case PM_MenuBarItemSpacing: return 0;
            case PM_MenuVMargin: return 2;
            case PM_MenuPanelWidth:
            case PM_MenuBarPanelWidth: return ownerDrawn && IsOwnerDrawnMenu(widget) ? 1 : 0;
            default: break;
            }
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    static bool AnyOwnerDrawn(const QWidget* widget) {
        for (QAction* action : widget->actions())
            if (IsOwnerDrawn(ItemOf(action))) return true;
        return false;
    }
    static bool IsOwnerDrawnMenu(const QWidget* widget) {
        return qobject_cast<const QMenu*>(widget) && AnyOwnerDrawn(widget);
    }
    static bool IsOwnerDrawnBar(const QWidget* widget) {
        return qobject_cast<const QMenuBar*>(widget) && AnyOwnerDrawn(widget);
    }
};

QStyle* OwnerDrawStyleInstance() {
    static OwnerDrawStyle* style = [] {
        auto* created = new OwnerDrawStyle;
        created->setParent(QCoreApplication::instance());
        return created;
    }();
    return style;
}

}  // namespace

TShortCut ShortCut(WORD key, unsigned shift) {
    TShortCut result = key & 0xFF;
    if (shift & 1u) result |= scShift;
    if (shift & 4u) result |= scCtrl;
    if (shift & 2u) result |= scAlt;
    return result;
}

String ShortCutToText(TShortCut shortCut) {
    if (shortCut == 0) return {};
    int key = shortCut & 0xFF;
    String name;
    if (key >= 'A' && key <= 'Z') name = String(1, static_cast<char>(key));
    else if (key >= '0' && key <= '9') name = String(1, static_cast<char>(key));
    else if (key >= VK_F1 && key < VK_F1 + 24) name = "F" + std::to_string(key - VK_F1 + 1);
    else {
        switch (key) {
        case VK_BACK: name = "BkSp"; break;
        case VK_TAB: name = "Tab"; break;
        case VK_RETURN: name = "Enter"; break;
        case VK_ESCAPE: name = "Esc"; break;
        case VK_SPACE: name = "Space"; break;
        case VK_PRIOR: name = "PgUp"; break;
        case VK_NEXT: name = "PgDn"; break;
        case VK_END: name = "End"; break;
        case VK_HOME: name = "Home"; break;
        case VK_LEFT: name = "Left"; break;
        case VK_UP: name = "Up"; break;
        case VK_RIGHT: name = "Right"; break;
        case VK_DOWN: name = "Down"; break;
        case VK_INSERT: name = "Ins"; break;
        case VK_DELETE: name = "Del"; break;
        default: return {};
        }
    }
    String prefix;
    if (shortCut & scShift) prefix += "Shift+";
    if (shortCut & scCtrl) prefix += "Ctrl+";
    if (shortCut & scAlt) prefix += "Alt+";
    return prefix + name;
}

String StripHotkey(const String& caption) {
    String result;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                result += '&';
                ++i;
            }
            continue;
        }
        result += caption[i];
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
    Destroying();
    if (FParent) FParent->Remove(this);
    while (!FItems.empty()) {
        TMenuItem* child = FItems.back();
        FItems.pop_back();
        child->FParent = nullptr;
        if (!child->Owner()) delete child;
    }
    delete FAction;
    delete FSubMenu;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->FParent) item = item->FParent;
    return item->FMenu;
}

void TMenuItem::Changed(bool rebuild) {
    if (FAction) UpdateAction();
    if (TMenu* menu = GetParentMenu()) menu->MenuChanged(this, rebuild);
}

bool TMenuItem::IsTopLevelOfMainMenu() const {
    return FParent && !FParent->FParent && dynamic_cast<TMainMenu*>(FParent->FMenu) != nullptr;
}

void TMenuItem::MeasureItem(TCanvas* canvas, int& width, int& height) {
    TMenu* menu = GetParentMenu();
    TImageList* images = menu ? menu->Images() : nullptr;
    if (IsLine()) {
        width = 0;
        height = 9;
        return;
    }
    int textWidth = canvas->TextWidth(StripHotkey(FCaption));
    int textHeight = canvas->TextHeight("Wg");
    if (IsTopLevelOfMainMenu()) {
        width = textWidth + 14;
        height = textHeight + 6;
        return;
    }
    int imageWidth = images ? images->Width() : 16;
    int imageHeight = images ? images->Height() : 16;
    width = imageWidth + 8 + textWidth + 8;
    String shortCut = ShortCutToText(FShortCut);
    if (!shortCut.empty()) width += canvas->TextWidth(shortCut) + 16;
    height = std::max(textHeight + 4, imageHeight + 3);
}

void TMenuItem::AdvancedDrawItem(TCanvas* canvas, TRect rect, TOwnerDrawState state, bool topLevel) {
    if (OnAdvancedDrawItem) {
        OnAdvancedDrawItem(this, canvas, rect, state);
        return;
    }
    bool selected = (state & (odSelected | odHotLight)) != 0;
    canvas->Brush()->SetColor(selected ? clHighlight : clMenu);
    canvas->FillRect(rect);
    if (IsLine()) {
        int middle = rect.top + rect.Height() / 2;
        canvas->Pen()->SetColor(clBtnShadow);
        canvas->MoveTo(rect.left, middle);
        canvas->LineTo(rect.right, middle);
        return;
    }
    canvas->Font()->SetColor((state & odDisabled) ? clGrayText : selected ? clHighlightText : clMenuText);
    if (state & odDefault) canvas->Font()->SetStyle(canvas->Font()->Style() | fsBold);
    TRect text = rect;
    if (!topLevel) {
        TMenu* menu = GetParentMenu();
        TImageList* images = menu ? menu->Images() : nullptr;
        if (images && FImageIndex >= 0 && FImageIndex < images->Count())
            images->Draw(canvas, rect.left + 4, rect.top + std::max(1, (rect.Height() - images->Height()) / 2),
                         FImageIndex, FEnabled);
        text.left += (images ? images->Width() : 16) + 8;
    }
    SetBkMode(canvas->Handle(), TRANSPARENT);
    RECT r = text;
    DrawTextA(canvas->Handle(), FCaption.c_str(), -1, &r,
              DT_SINGLELINE | DT_VCENTER | (topLevel ? DT_CENTER : DT_LEFT));
}

void TMenuItem::SetCaption(const String& value) {
    if (value == FCaption) return;
    FCaption = value;
    Changed();
}

void TMenuItem::SetImageIndex(int value) {
    if (value == FImageIndex) return;
    FImageIndex = value;
    Changed();
}

void TMenuItem::SetDefault(bool value) {
    if (value == FDefault) return;
    // A submenu has one default item at most.
    if (value && FParent) {
        for (TMenuItem* sibling : FParent->FItems)
            if (sibling != this && sibling->FDefault) {
                sibling->FDefault = false;
                sibling->Changed();
            }
    }
    FDefault = value;
    Changed();
}

void TMenuItem::SetChecked(bool value) {
    if (value == FChecked) return;
    FChecked = value;
    if (value && FRadioItem && FParent) {
        for (TMenuItem* sibling : FParent->FItems)
            if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex && sibling->FChecked) {
                sibling->FChecked = false;
                sibling->Changed();
            }
    }
    Changed();
}

void TMenuItem::SetRadioItem(bool value) {
    if (value == FRadioItem) return;
    FRadioItem = value;
    Changed();
}

void TMenuItem::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    Changed();
}

void TMenuItem::SetVisible(bool value) {
    if (value == FVisible) return;
    FVisible = value;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut value) {
    if (value == FShortCut) return;
    FShortCut = value;
    Changed();
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item->FParent) throw Exception("Menu inserted twice");
    if (index < 0 || index > Count()) throw Exception("Menu index out of range");
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    Changed(true);
}

void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) throw Exception("Menu index out of range");
    TMenuItem* item = FItems[static_cast<std::size_t>(index)];
    FItems.erase(FItems.begin() + index);
    item->FParent = nullptr;
    if (item->FAction && FSubMenu) FSubMenu->removeAction(item->FAction);
    if (!HasState(csDestroying)) Changed(true);
}

void TMenuItem::Remove(TMenuItem* item) {
    int index = IndexOf(item);
    if (index < 0) throw Exception("Menu item not found");
    Delete(index);
}

void TMenuItem::Clear() {
    while (!FItems.empty()) delete FItems.back();
}

int TMenuItem::IndexOf(TMenuItem* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

QAction* TMenuItem::Action() {
    if (!FAction) {
        FAction = new QAction(nullptr);
        FAction->setData(QVariant::fromValue<void*>(this));
        QObject::connect(FAction, &QAction::triggered, [this] {
            if (FItems.empty()) vclRunHandler([this] { Click(); });
        });
        UpdateAction();
    }
    return FAction;
}

QMenu* TMenuItem::SubMenu() {
    if (!FSubMenu) {
        FSubMenu = new QMenu();
        FSubMenu->setSeparatorsCollapsible(false);
        FSubMenu->setStyle(OwnerDrawStyleInstance());
        QObject::connect(FSubMenu, &QMenu::aboutToShow, [this] {
            // The framework clicks an item when its submenu opens; handlers rebuild the sub-items.
            vclRunHandler([this] {
                if (FParent) Click();
                RebuildSubMenu();
            });
        });
    }
    return FSubMenu;
}

void TMenuItem::UpdateAction() {
    if (!FAction) return;
    FAction->setSeparator(IsLine());
    FAction->setText(IsLine() ? QString() : QString::fromStdString(FCaption));
    FAction->setEnabled(FEnabled);
    FAction->setVisible(FVisible);
    FAction->setCheckable(FChecked || FRadioItem);
    FAction->setChecked(FChecked);
    QFont font = FAction->font();
    font.setBold(FDefault);
    FAction->setFont(font);
    TMenu* menu = GetParentMenu();
    FAction->setIcon(IconOf(menu ? menu->Images() : nullptr, FImageIndex));
    if (!FItems.empty() || (FParent && !FParent->FParent && FParent->FMenu && dynamic_cast<TMainMenu*>(FParent->FMenu)))
        FAction->setMenu(SubMenu());
}

void TMenuItem::RebuildSubMenu() {
    QMenu* menu = SubMenu();
    menu->clear();
    for (TMenuItem* item : FItems) {
        QAction* action = item->Action();
        item->UpdateAction();
        if (!item->FItems.empty()) action->setMenu(item->SubMenu());
        menu->addAction(action);
    }
}

// ---------------------------------------------------------------------------------------------
// TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) { FItems->FMenu = this; }

TMenu::~TMenu() {
    Destroying();
    delete FItems;
}

void TMenu::SetImages(TImageList* value) {
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = value;
    if (value) value->FreeNotification(this);
    MenuChanged(nullptr);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FImages) FImages = nullptr;
}


void TMenu::MenuChanged(TMenuItem* item, bool rebuild) {
    if (FChanging || HasState(csDestroying)) return;
    FChanging = true;
    try {
        UpdateToolkitMenus(item);
        DoChange(item, rebuild);
    } catch (...) {
        FChanging = false;
        throw;
    }
    FChanging = false;
}

void TMenu::DoChange(TMenuItem*, bool) {}

void TMenu::Loaded() {
    TComponent::Loaded();
    MenuChanged(nullptr, false);
}

// ---------------------------------------------------------------------------------------------
// TMainMenu

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

TMainMenu::~TMainMenu() {
    Destroying();
    if (FBar) FBar->clear();
}

void TMainMenu::AttachTo(QMenuBar* bar) {
    if (FBar && FBar != bar) FBar->clear();
    FBar = bar;
    if (bar) bar->setStyle(OwnerDrawStyleInstance());
    MenuChanged(nullptr);
}

void TMainMenu::UpdateToolkitMenus(TMenuItem* item) {
    if (!FBar) return;
    // Only a change of the top row reshapes the bar; deeper items are rebuilt when their menu opens.
    if (item && item->Parent() && item->Parent() != Items() && item != Items()) return;
    FBar->clear();
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem* top = Items()->Items(i);
        QAction* action = top->Action();
        top->UpdateAction();
        action->setMenu(top->SubMenu());
        FBar->addAction(action);
    }
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

void TPopupMenu::Popup(int x, int y) {
    if (OnPopup) OnPopup(this);
    if (vclPopupMenuHook) {
        vclPopupMenuHook(this);
        return;
    }
    Items()->RebuildSubMenu();
    Items()->SubMenu()->exec(QPoint(x, y));
}
