// Menus: menu items built at design or run time, main menus on forms, pop-up menus.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include <functional>
#include <vector>

class TMenu;
class TImageList;
class TCustomForm;
class QMenu;
class QAction;
class QMenuBar;

using TShortCut = WORD;

enum TMenuAutoFlag { maAutomatic, maManual, maParent };

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& value);
    bool IsLine() const { return FCaption == "-"; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& value) { FHint = value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);

    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
    TMenuItem* operator[](int index) const { return Items(index); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Delete(int index);   // removes without freeing
    void Remove(TMenuItem* item);
    void Clear();             // removes and frees every sub-item
    int IndexOf(TMenuItem* item) const;
    TMenuItem* Parent() const { return FParent; }
    int MenuIndex() const;
    TMenu* GetParentMenu() const;

    // Runs OnClick (for an item with sub-items, when its submenu is about to open).
    virtual void Click();

    TNotifyEvent OnClick;

    // Platform: the toolkit's action and menu that show this item.
    QAction* Action();
    QMenu* SubMenu();
    // Rebuilds the toolkit's menu of this item's sub-items.
    void RebuildSubMenu();
    void UpdateAction();

private:
    friend class TMenu;
    void Changed();

    String FCaption;
    int FImageIndex = -1;
    bool FDefault = false;
    bool FChecked = false;
    bool FRadioItem = false;
    int FGroupIndex = 0;
    bool FEnabled = true;
    bool FVisible = true;
    String FHint;
    TShortCut FShortCut = 0;
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;
    TMenu* FMenu = nullptr;   // set on the root item only
    QAction* FAction = nullptr;
    QMenu* FSubMenu = nullptr;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;

    TMenuItem* Items() const { return FItems; }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* value);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool value) { FOwnerDraw = value; }
    TMenuAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuAutoFlag value) { FAutoHotkeys = value; }
    // Finds an item by name anywhere below the root.
    TMenuItem* FindItem(const String& name) const;

    // The menu's look changed (items added, removed or altered).
    virtual void MenuChanged(TMenuItem* item);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TMenuItem* FItems;
    TImageList* FImages = nullptr;
    bool FOwnerDraw = false;
    TMenuAutoFlag FAutoHotkeys = maAutomatic;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    void MenuChanged(TMenuItem* item) override;

    // Platform: the form's menu bar shows this menu.
    void AttachTo(QMenuBar* bar);

private:
    QMenuBar* FBar = nullptr;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    virtual void Popup(int x, int y);
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* value) { FPopupComponent = value; }
    TNotifyEvent OnPopup;

private:
    TComponent* FPopupComponent = nullptr;
};

// Removes '&' markers from a caption ("&&" stays one '&').
String StripHotkey(const String& caption);

// Platform: when set, a pop-up menu does not run but reports the item list it would show. Tests use it.
extern std::function<void(TPopupMenu* menu)> vclPopupMenuHook;
