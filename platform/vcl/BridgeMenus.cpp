// The toolkit's side of the menus: actions and menus show menu items, a proxy style sends the
// measuring and drawing of owner-drawn items to the items themselves.
#include "vcl/Bridge_p.h"

#include "vcl/Graphics_p.h"
#include "vcl/ImgList.h"
#include "win/Gdi_p.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <algorithm>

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

// The caption, and a submenu entry's short cut after a tab, which the menu shows at its right.
String TextOf(const TMenuItem* item) {
    const String shortCut = item->IsTopLevelOfMainMenu() ? String() : ShortCutToText(item->ShortCut());
    return shortCut.empty() ? item->Caption() : item->Caption() + "\t" + shortCut;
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
                // As on the original platform, the system widens every entry of a menu by the width
                // of a check mark less one; menu-bar entries keep their measure.
                if (type == CT_MenuItem && !item->IsLine()) width += GetSystemMetrics(SM_CXMENUCHECK) - 1;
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

// Right in a submenu that the mouse opened, where no entry is chosen yet, enters it as it enters
// one opened by keys: its first entry is chosen. The toolkit would hand the key on to the menu bar,
// which opens its next menu. A menu bar's own menus and pop-up menus keep the toolkit's Right.
class SubMenuEnteredByRight : public QObject {
public:
    SubMenuEnteredByRight(QMenu* menu, const TMenuItem* item) : QObject(menu), FItem(item) {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Right || menu->activeAction() || !FItem->Parent() || FItem->IsTopLevelOfMainMenu())
            return false;
        // Down chooses the first entry of a menu where none is chosen.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, key->modifiers());
        QCoreApplication::sendEvent(menu, &down);
        return true;
    }

private:
    const TMenuItem* FItem;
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

// ---------------------------------------------------------------------------------------------
// VclMenuItem

VclMenuItem* VclMenuItem::Of(TMenuItem* item) {
    if (!item->FToolkit) item->FToolkit = new VclMenuItem(item);
    return item->FToolkit;
}

VclMenuItem* VclMenuItem::Find(const TMenuItem* item) { return item->FToolkit; }

void VclMenuItem::Destroy(TMenuItem* item) {
    delete item->FToolkit;
    item->FToolkit = nullptr;
}

VclMenuItem::~VclMenuItem() {
    delete FAction;
    delete FSubMenu;
}

QAction* VclMenuItem::Action() {
    if (!FAction) {
        FAction = new QAction(nullptr);
        FAction->setData(QVariant::fromValue<void*>(FItem));
        QObject::connect(FAction, &QAction::triggered, [item = FItem] {
            if (item->Count() == 0) vclRunHandler([item] { item->Click(); });
        });
        UpdateAction();
    }
    return FAction;
}

QMenu* VclMenuItem::SubMenu() {
    if (!FSubMenu) {
        FSubMenu = new QMenu();
        FSubMenu->setAttribute(Qt::WA_NoMouseReplay);
        FSubMenu->setSeparatorsCollapsible(false);
        FSubMenu->setStyle(OwnerDrawStyleInstance());
        new SubMenuEnteredByRight(FSubMenu, FItem);
        QObject::connect(FSubMenu, &QMenu::aboutToShow, [this] {
            // The framework clicks an item when its submenu opens; handlers rebuild the sub-items.
            vclRunHandler([this] {
                if (FItem->Parent()) FItem->Click();
                RebuildSubMenu();
            });
        });
    }
    return FSubMenu;
}

void VclMenuItem::UpdateAction() {
    if (!FAction) return;
    const TMenuItem* item = FItem;
    FAction->setSeparator(item->IsLine());
    FAction->setText(item->IsLine() ? QString() : QString::fromStdString(TextOf(item)));
    FAction->setEnabled(item->Enabled());
    FAction->setVisible(item->Visible());
    FAction->setCheckable(item->Checked() || item->RadioItem());
    FAction->setChecked(item->Checked());
    QFont font = FAction->font();
    font.setBold(item->Default());
    FAction->setFont(font);
    TMenu* menu = item->GetParentMenu();
    FAction->setIcon(IconOf(menu ? menu->Images() : nullptr, item->ImageIndex()));
    if (item->Count() > 0 || item->IsTopLevelOfMainMenu()) FAction->setMenu(SubMenu());
}

void VclMenuItem::RebuildSubMenu() {
    QMenu* menu = SubMenu();
    menu->clear();
    for (int i = 0; i < FItem->Count(); ++i) {
        VclMenuItem* sub = Of(FItem->Items(i));
        QAction* action = sub->Action();
        sub->UpdateAction();
        if (sub->FItem->Count() > 0) action->setMenu(sub->SubMenu());
        menu->addAction(action);
    }
}

// ---------------------------------------------------------------------------------------------
// Menus as the class library sees them

void vclMenuItemChanged(TMenuItem* item) {
    if (VclMenuItem* side = VclMenuItem::Find(item)) side->UpdateAction();
}

void vclMenuItemRemoved(TMenuItem* parent, TMenuItem* item) {
    VclMenuItem* parentSide = VclMenuItem::Find(parent);
    VclMenuItem* itemSide = VclMenuItem::Find(item);
    if (parentSide && parentSide->HasSubMenu() && itemSide && itemSide->HasAction())
        parentSide->SubMenu()->removeAction(itemSide->Action());
}

void vclDestroyMenuItem(TMenuItem* item) { VclMenuItem::Destroy(item); }

void vclTakeMenuBar(VclMenuBar* bar) { bar->setStyle(OwnerDrawStyleInstance()); }

void vclClearMenuBar(VclMenuBar* bar) { bar->clear(); }

void vclFillMenuBar(VclMenuBar* bar, TMenuItem* items) {
    bar->clear();
    for (int i = 0; i < items->Count(); ++i) {
        VclMenuItem* top = VclMenuItem::Of(items->Items(i));
        QAction* action = top->Action();
        top->UpdateAction();
        action->setMenu(top->SubMenu());
        bar->addAction(action);
    }
}

// ---------------------------------------------------------------------------------------------
// The press that closes a pop-up menu

namespace {

struct HeldMouseEvent {
    QPoint global;
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers;
};

UINT PressMessage(Qt::MouseButton button, bool doubleClick) {
    const UINT down = button == Qt::RightButton    ? WM_RBUTTONDOWN
                      : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                   : WM_LBUTTONDOWN;
    return doubleClick ? down + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN) : down;
}

HeldMouseEvent HeldFrom(const QMouseEvent* mouse) {
    return HeldMouseEvent{mouse->globalPosition().toPoint(), mouse->button(), mouse->modifiers()};
}

bool InsideOpenMenu(const QPoint& global) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(widget) && widget->isVisible() && widget->geometry().contains(global)) return true;
    return false;
}

// A window blocked by a modal one takes no input.
bool TakesInput(QWidget* target) {
    QWidget* modal = QApplication::activeModalWidget();
    return target && (!modal || target->window() == modal || modal->isAncestorOf(target));
}

void SendMouse(QWidget* target, QEvent::Type type, const HeldMouseEvent& held) {
    if (!TakesInput(target)) return;
    const QPointF local = target->mapFromGlobal(held.global);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? held.button : Qt::NoButton;
    QMouseEvent event(type, local, local, QPointF(held.global), held.button, buttons, held.modifiers);
    QApplication::sendEvent(target, &event);
}

// The press that closes a pop-up menu by landing outside it, and the release that follows it. As
// on the original platform both reach the windows under them, in that order, once the menu has
// closed and its opener has had its look at the press. The toolkit never replays the press (its
// menus carry WA_NoMouseReplay), and the release, which the window system sends to the closing
// menu, never reaches a control: the replay delivers both itself.
class ClosingPress : public QObject {
public:
    static ClosingPress& Instance() {
        static ClosingPress* instance = [] {
            auto* created = new ClosingPress;
            created->setParent(QCoreApplication::instance());
            return created;
        }();
        return *instance;
    }

    // While a menu runs, a press outside every open menu is noted.
    void MenuRunning(bool running) {
        FMenuRunning = running;
        Watch(running || FNoted);
    }
    void Note(const HeldMouseEvent& press, UINT msg) {
        FPress = press;
        FMsg = msg;
        FNoted = FQueued = true;
        FReleaseHeld = false;
        Watch(true);
    }
    bool Queued() const { return FQueued; }
    UINT Msg() const { return FMsg; }
    QPoint Global() const { return FPress.global; }
    void Remove() { FQueued = false; }

    // From the event loop that runs next.
    void Replay() {
        if (FNoted) QTimer::singleShot(0, this, [this] { vclRunHandler([this] { Deliver(); }); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (FMenuRunning && qobject_cast<QMenu*>(watched) && !InsideOpenMenu(mouse->globalPosition().toPoint()))
                Note(HeldFrom(mouse), PressMessage(mouse->button(), event->type() == QEvent::MouseButtonDblClick));
            return false;
        }
        case QEvent::MouseButtonRelease: {
            // Caught where it first arrives, the window, before the toolkit drops it.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!FNoted || FReleaseHeld || mouse->button() != FPress.button) return false;
            FRelease = HeldFrom(mouse);
            FReleaseHeld = true;
            return true;
        }
        default: return false;
        }
    }

private:
    void Watch(bool watch) {
        if (watch == FWatching) return;
        FWatching = watch;
        if (watch) QCoreApplication::instance()->installEventFilter(this);
        else QCoreApplication::instance()->removeEventFilter(this);
    }
    // The press, unless removed, then the release held back, to the control that holds the mouse
    // by then or else the one under it. A button still held is released onto the control that
    // took the press, as ever.
    void Deliver() {
        if (!FNoted) return;
        if (FQueued) SendMouse(QApplication::widgetAt(FPress.global), QEvent::MouseButtonPress, FPress);
        if (FReleaseHeld) {
            QWidget* target = QWidget::mouseGrabber();
            if (!target) target = QApplication::widgetAt(FRelease.global);
            SendMouse(target, QEvent::MouseButtonRelease, FRelease);
        }
        FNoted = FQueued = FReleaseHeld = false;
        Watch(FMenuRunning);
    }

    bool FWatching = false;
    bool FMenuRunning = false;
    bool FNoted = false;
    bool FQueued = false;
    bool FReleaseHeld = false;
    HeldMouseEvent FPress;
    HeldMouseEvent FRelease;
    UINT FMsg = 0;
};

}  // namespace

void vclNoteMenuClosingPress(const QPoint& global, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                             bool doubleClick) {
    ClosingPress::Instance().Note(HeldMouseEvent{global, button, modifiers}, PressMessage(button, doubleClick));
}

void vclReplayMenuClosingPress() { ClosingPress::Instance().Replay(); }

bool vclPeekMenuClosingPress(TQueuedMousePress& press) {
    const ClosingPress& closing = ClosingPress::Instance();
    if (!closing.Queued()) return false;
    press.Msg = closing.Msg();
    press.ScreenPos = Point(closing.Global().x(), closing.Global().y());
    return true;
}

void vclRemoveMenuClosingPress() { ClosingPress::Instance().Remove(); }

void vclPopupMenu(TMenuItem* items, int x, int y, TPopupAlignment alignment) {
    VclMenuItem* side = VclMenuItem::Of(items);
    side->RebuildSubMenu();
    QMenu* menu = side->SubMenu();
    QPoint at(x, y);
    if (alignment != paLeft) {
        menu->ensurePolished();
        const int width = menu->sizeHint().width();
        at.rx() -= alignment == paRight ? width : width / 2;
    }
    ClosingPress::Instance().MenuRunning(true);
    menu->exec(at);
    ClosingPress::Instance().MenuRunning(false);
}
