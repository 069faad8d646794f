// Open and save dialogs of the second library: the framework's file dialogs with the places bar
// (the column of shortcut folders beside the files), and picture dialogs with a preview pane right
// of the standard controls.
#pragma once

#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

// The framework passes the shorter, older structure to the system, which then shows no places
// bar; this dialog passes the full one where the system knows it.
class TOpenDialogEx : public TOpenDialog {
public:
    explicit TOpenDialogEx(TComponent* owner) : TOpenDialog(owner) {}

protected:
    BOOL TaskModalDialog(TOpenFileNameFunc func, OPENFILENAMEA& ofn) override;
};

class TSaveDialogEx : public TOpenDialogEx {
public:
    explicit TSaveDialogEx(TComponent* owner) : TOpenDialogEx(owner) {}
    bool Execute() override;
};

// Shows the current picture file scaled into a pane beside the files, its size above it and a
// button (or a double click on the pane) that shows it whole in a window of its own.
class TOpenPictureDialogEx : public TOpenDialogEx {
public:
    explicit TOpenPictureDialogEx(TComponent* owner);
    ~TOpenPictureDialogEx() override;

    bool Execute() override;

    TPicture* Picture() const { return FPicture; }
    TPanel* PicturePanel() const { return FPicturePanel; }
    TLabel* PictureLabel() const { return FPictureLabel; }
    TSpeedButton* PreviewButton() const { return FPreviewButton; }
    TPanel* PaintPanel() const { return FPaintPanel; }
    TPaintBox* PaintBox() const { return FPaintBox; }

protected:
    void DoShow() override;
    // The preview button's hint goes with the dialog.
    void DoClose() override;
    void DoSelectionChange() override;
    // The picture in a window of its own, at its size; Esc closes it.
    void PreviewClick(TObject* sender);
    // The picture into the pane: centred when it fits, otherwise scaled to fit with its
    // proportions from the pane's top-left corner.
    void PaintBoxPaint(TObject* sender);
    // Uses the template beside the standard controls unless an old-style dialog is asked for.
    void ChooseTemplate();

private:
    TPicture* FPicture;
    TPanel* FPicturePanel;
    TLabel* FPictureLabel;
    TSpeedButton* FPreviewButton;
    TPanel* FPaintPanel;
    TPaintBox* FPaintBox;
};

class TSavePictureDialogEx : public TOpenPictureDialogEx {
public:
    explicit TSavePictureDialogEx(TComponent* owner) : TOpenPictureDialogEx(owner) {}
    bool Execute() override;
};
