/*
 * Holds the menu model: a tree of TMenuItem nodes under a root item owned by each TMenu, plus
 * helpers that turn short cuts and '&' captions into display text. Every property setter on an
 * item funnels into Changed, which tells the bridge and then the owning menu's MenuChanged.
 * MenuChanged guards against re-entry and lets subclasses refresh the toolkit (TMainMenu refills
 * its bar) and react in DoChange. Items also size and paint themselves for owner drawing.
 * TMenu::IsShortCut walks the tree level by level to click the item matching a key, and
 * TPopupMenu::Popup shows the menu and returns once it has closed.
 */
#include "vcl/Menus.h"

#include "vcl/Bridge.h"
#include "vcl/ImgList.h"
#include "win/Windows.h"

#include <algorithm>

// When set, TPopupMenu::Popup calls this with the menu instead of calling vclPopupMenu.
std::function<void(TPopupMenu* menu)> vclPopupMenuHook;

// Bit 1 of shift adds Shift, bit 4 adds Ctrl and bit 2 adds Alt; other bits and the key's high
// byte are dropped. Example: ShortCut('S', 4) gives 0x53 | 0x4000 = 0x4053.
TShortCut ShortCut(WORD key, unsigned shift) {
    TShortCut result = key & 0xFF;
    if (shift & 1u) result |= scShift;
    if (shift & 4u) result |= scCtrl;
    if (shift & 2u) result |= scAlt;
    return result;
}

// Only letters, digits, F1 to F24 and the keys in the switch have names; any other key yields ""
// even with modifiers. The prefix order is fixed, so 0x4053 reads "Ctrl+S" and Shift with Ctrl and
// Delete reads "Shift+Ctrl+Del".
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

// A lone '&' is dropped and "&&" collapses to one '&': "Save &As" gives "Save As", and "A&&B"
// gives "A&B".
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

// The loop stops one short of the end, so a trailing '&' names nothing. After "&&" the second '&'
// is skipped and scanning resumes past it. A later single '&' overwrites an earlier one: "&File"
// gives "F" and "A&&B" gives "".
String GetHotkey(const String& caption) {
    String hotkey;
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        ++i;
        if (caption[i] == '&') continue;
        // The whole UTF-8 sequence of the character.
        std::size_t end = i + 1;
        while (end < caption.size() && (static_cast<unsigned char>(caption[end]) & 0xC0) == 0x80) ++end;
        hotkey = caption.substr(i, end - i);
    }
    return hotkey;
}

namespace {

// Depth-first test of the item and all of its descendants.
bool HoldsShortCut(const TMenuItem* item, TShortCut shortCut) {
    if (item->ShortCut() == shortCut) return true;
    for (int i = 0; i < item->Count(); ++i)
        if (HoldsShortCut(item->Items(i), shortCut)) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Children are unhooked here rather than through Delete, so their own destructors find no parent
// and do not call back into this list. Only children without an owner are freed; owned ones are
// left to their owner.
TMenuItem::~TMenuItem() {
    Destroying();
    if (FParent) FParent->Remove(this);
    while (!FItems.empty()) {
        TMenuItem* child = FItems.back();
        FItems.pop_back();
        child->FParent = nullptr;
        if (!child->Owner()) delete child;
    }
    vclDestroyMenuItem(this);
}

// Climbs to the root, which alone carries FMenu; an item in a tree not yet attached to a menu gets
// null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->FParent) item = item->FParent;
    return item->FMenu;
}

// rebuild is true only from Insert and Delete, where the item list itself changed.
void TMenuItem::Changed(bool rebuild) {
    vclMenuItemChanged(this);
    if (TMenu* menu = GetParentMenu()) menu->MenuChanged(this, rebuild);
}

// True when the parent is a root item (it has no parent of its own) whose menu is a TMainMenu.
bool TMenuItem::IsTopLevelOfMainMenu() const {
    return FParent && !FParent->FParent && dynamic_cast<TMainMenu*>(FParent->FMenu) != nullptr;
}

// The sizes mirror AdvancedDrawItem's layout. Below the bar there is a 16-pixel image column when
// no image list is set. Example: a 60-pixel caption 15 pixels high, with no images and no short
// cut, gives 16 + 8 + 60 + 8 = 92 wide and max(19, 19) = 19 high.
void TMenuItem::MeasureItem(TCanvas* canvas, int& width, int& height) {
    TMenu* menu = GetParentMenu();
    TImageList* images = menu ? menu->Images() : nullptr;
    if (IsLine()) {
        width = 0;
        height = 9;
        return;
    }
    // The caption is measured in the font it is drawn in: bold for the default item.
    const TFontStyles style = canvas->Font()->Style();
    if (FDefault) canvas->Font()->SetStyle(style + fsBold);
    int textWidth = canvas->TextWidth(StripHotkey(FCaption));
    // The style is restored so the canvas keeps the font it came with.
    canvas->Font()->SetStyle(style);
    // "Wg" spans both a capital's height and a descender, giving a full line height.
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

// A set OnAdvancedDrawItem replaces all of the plain drawing below.
void TMenuItem::AdvancedDrawItem(TCanvas* canvas, TRect rect, TOwnerDrawState state, bool topLevel) {
    if (OnAdvancedDrawItem) {
        OnAdvancedDrawItem(this, canvas, rect, state);
        return;
    }
    // Hot light counts as selected, so an item on the bar under the mouse is highlighted too.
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
    // Disabled grey wins over the highlight colour.
    canvas->Font()->SetColor((state & odDisabled) ? clGrayText : selected ? clHighlightText : clMenuText);
    if (state & odDefault) canvas->Font()->SetStyle(canvas->Font()->Style() | fsBold);
    TRect text = rect;
    if (!topLevel) {
        TMenu* menu = GetParentMenu();
        TImageList* images = menu ? menu->Images() : nullptr;
        // An image is drawn only for an index inside the list, centred vertically but at least 1
        // pixel from the top. The text still moves right past the image column, as MeasureItem
        // sized it.
        if (images && FImageIndex >= 0 && FImageIndex < images->Count())
            images->Draw(canvas, rect.left + 4, rect.top + std::max(1, (rect.Height() - images->Height()) / 2),
                         FImageIndex, FEnabled);
        text.left += (images ? images->Width() : 16) + 8;
    }
    // Transparent mode keeps the text from repainting a background over the fill above.
    SetBkMode(canvas->Handle(), TRANSPARENT);
    RECT r = text;
    DrawTextA(canvas->Handle(), FCaption.c_str(), -1, &r,
              DT_SINGLELINE | DT_VCENTER | (topLevel ? DT_CENTER : DT_LEFT));
}

// Like the other setters here, an unchanged value returns early, so no Changed notification goes
// out.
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
    // Checking a radio item unchecks the checked radio siblings under the same parent with the
    // same GroupIndex. Unchecking touches no sibling.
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

// A null item is ignored, and an item that already has a parent throws. Index Count() appends,
// which is how Add works.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item->FParent) throw Exception("Menu inserted twice");
    if (index < 0 || index > Count()) throw Exception("Menu index out of range");
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    Changed(true);
}

// The item is detached but not freed. The list change is not reported while this item is being
// destroyed.
void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) throw Exception("Menu index out of range");
    TMenuItem* item = FItems[static_cast<std::size_t>(index)];
    FItems.erase(FItems.begin() + index);
    item->FParent = nullptr;
    vclMenuItemRemoved(this, item);
    if (!HasState(csDestroying)) Changed(true);
}

void TMenuItem::Remove(TMenuItem* item) {
    int index = IndexOf(item);
    if (index < 0) throw Exception("Menu item not found");
    Delete(index);
}

// Each deletion runs the child's destructor, which removes it from FItems through its parent, so
// the list shrinks until empty.
void TMenuItem::Clear() {
    while (!FItems.empty()) delete FItems.back();
}

int TMenuItem::IndexOf(TMenuItem* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// A root or detached item answers -1.
int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------------------------
// TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) { FItems->FMenu = this; }

// Destroying runs before the root item is freed, so the item teardown that reaches MenuChanged
// finds the menu in destroying state and returns early.
TMenu::~TMenu() {
    Destroying();
    delete FItems;
}

// Free notification makes Notification clear FImages if the image list is destroyed first.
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


// Bit 29 of LParam marks Alt as held for the key message; GetKeyState is negative while a key is
// down.
bool TMenu::IsShortCut(const TMessage& message) {
    TShortCut shortCut = static_cast<TShortCut>(message.WParam & 0xFF);
    if (shortCut == 0) return false;
    if (GetKeyState(VK_SHIFT) < 0) shortCut |= scShift;
    if (GetKeyState(VK_CONTROL) < 0) shortCut |= scCtrl;
    if ((message.LParam & 0x20000000) != 0 || GetKeyState(VK_MENU) < 0) shortCut |= scAlt;
    // Level by level, since opening a submenu may rebuild its items.
    TMenuItem* level = FItems;
    // The first child whose subtree holds the key is taken at each level. An intermediate item is
    // clicked, as if its submenu opened, and the search runs again in its children, which that
    // click may have rebuilt. A disabled match ends with false. Example: for Ctrl+S under File,
    // File is clicked, then Save matches and is clicked.
    for (;;) {
        TMenuItem* next = nullptr;
        for (int i = 0; i < level->Count() && !next; ++i)
            if (HoldsShortCut(level->Items(i), shortCut)) next = level->Items(i);
        if (!next) return false;
        if (next->ShortCut() == shortCut) {
            if (!next->Enabled()) return false;
            next->Click();
            return true;
        }
        next->Click();
        level = next;
    }
}

void TMenu::MenuChanged(TMenuItem* item, bool rebuild) {
    // FChanging drops notifications raised while an update runs, such as changes made by DoChange
    // or the toolkit refresh. It is cleared on both the normal and the exception path.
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

// After loading, the whole menu is refreshed once without a rebuild.
void TMenu::Loaded() {
    TComponent::Loaded();
    MenuChanged(nullptr, false);
}

// ---------------------------------------------------------------------------------------------
// TMainMenu

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

TMainMenu::~TMainMenu() {
    Destroying();
    if (FBar) vclClearMenuBar(FBar);
}

// Switching bars clears the old one before taking the new one; a null bar only detaches.
void TMainMenu::AttachTo(VclMenuBar* bar) {
    if (FBar && FBar != bar) vclClearMenuBar(FBar);
    FBar = bar;
    if (bar) vclTakeMenuBar(bar);
    MenuChanged(nullptr);
}

void TMainMenu::UpdateToolkitMenus(TMenuItem* item) {
    if (!FBar) return;
    // Only a change of the top row reshapes the bar; deeper items are rebuilt when their menu opens.
    if (item && item->Parent() && item->Parent() != Items() && item != Items()) return;
    vclFillMenuBar(FBar, Items());
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

// OnPopup runs before the menu shows, so its handler can still change the items.
void TPopupMenu::Popup(int x, int y) {
    FPopupPoint = Point(x, y);
    // The menu takes the mouse, as the system's menu loop does.
    SetCaptureControl(nullptr);
    if (OnPopup) OnPopup(this);
    if (vclPopupMenuHook) vclPopupMenuHook(this);
    else vclPopupMenu(Items(), x, y, FAlignment);
    // The press that closed the menu is replayed so it reaches the window under the mouse.
    vclReplayMenuClosingPress();
}
