#include "vcl/Menus.h"

#include "vcl/ImgList.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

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

}  // namespace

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

void TMenuItem::Changed() {
    if (FAction) UpdateAction();
    if (TMenu* menu = GetParentMenu()) menu->MenuChanged(this);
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
    Changed();
}

void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) throw Exception("Menu index out of range");
    TMenuItem* item = FItems[static_cast<std::size_t>(index)];
    FItems.erase(FItems.begin() + index);
    item->FParent = nullptr;
    if (item->FAction && FSubMenu) FSubMenu->removeAction(item->FAction);
    if (!HasState(csDestroying)) Changed();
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
        QObject::connect(FAction, &QAction::triggered, [this] {
            if (FItems.empty()) Click();
        });
        UpdateAction();
    }
    return FAction;
}

QMenu* TMenuItem::SubMenu() {
    if (!FSubMenu) {
        FSubMenu = new QMenu();
        FSubMenu->setSeparatorsCollapsible(false);
        QObject::connect(FSubMenu, &QMenu::aboutToShow, [this] {
            // The framework clicks an item when its submenu opens; handlers rebuild the sub-items.
            if (FParent) Click();
            RebuildSubMenu();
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

static TMenuItem* FindItemIn(TMenuItem* item, const String& name) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->Name() == name) return child;
        if (TMenuItem* found = FindItemIn(child, name)) return found;
    }
    return nullptr;
}

TMenuItem* TMenu::FindItem(const String& name) const { return FindItemIn(FItems, name); }

void TMenu::MenuChanged(TMenuItem*) {}

// ---------------------------------------------------------------------------------------------
// TMainMenu

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

TMainMenu::~TMainMenu() {
    Destroying();
    if (FBar) FBar->clear();
}

void TMainMenu::AttachTo(QMenuBar* bar) {
    FBar = bar;
    MenuChanged(nullptr);
}

void TMainMenu::MenuChanged(TMenuItem* item) {
    if (!FBar || HasState(csDestroying)) return;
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
