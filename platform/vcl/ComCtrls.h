// ComCtrls: the status bar.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"  // TAlignment

#include <memory>

class TStatusBar;

// A part of the status bar: a sunken box of Width pixels showing its text; the last panel reaches
// to the bar's right end.
class TStatusPanel : public TCollectionItem {
public:
    explicit TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

    const String& Text() const { return FText; }
    void SetText(const String& value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

private:
    String FText;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
};

class TStatusPanels : public TCollection {
public:
    explicit TStatusPanels(TStatusBar* bar);

    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    // Raises EListError "List index out of bounds (<index>)" for a panel the bar does not have.
    TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }

protected:
    void Update(TCollectionItem* item) override;

private:
    TStatusBar* FBar;
};

// A bar along the bottom of its parent showing panels, or with SimplePanel one text over its width.
class TStatusBar : public TCustomControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    TStatusPanels* Panels() const { return FPanels.get(); }
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool value);
    const String& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const String& value);
    // Each panel's box in client coordinates.
    TRect PanelRect(int index) const;

protected:
    void Paint() override;

private:
    void DrawPanel(const TRect& box, const String& text, TAlignment alignment);

    std::unique_ptr<TStatusPanels> FPanels;
    bool FSimplePanel = false;
    String FSimpleText;
};
