// The text editor: a small modal window that edits one text in a flat memo, with its font, size,
// bold and word wrap chosen on a tool bar and kept, with its placement, in the settings file.
//
// The caller sets IniFileName and the memo's text, shows the window modally (mrOk from Ok,
// mrCancel from the exit button or the close box) and reads the memo's text back.
#pragma once

#include "vcl/Forms.h"

class TZJFPanel;
class TZJFFontCombo;
class TZJFComboBox;
class TQXBmpBtn;
class TQXSpeedBmpBtn;
class TQXSpeedBtn;
class TZJFMemo;

class TfmFred4 : public TForm {
public:
    explicit TfmFred4(TComponent* owner);
    ~TfmFred4() override;

    TZJFPanel* pacb;
    TZJFFontCombo* cbName;
    TZJFComboBox* cbSize;
    TQXBmpBtn* sbBold;
    TQXBmpBtn* sbWrap;
    TQXSpeedBmpBtn* sbExit;
    TQXSpeedBtn* sbOk;
    TZJFMemo* me;

    // The settings file the editor's settings live in (section "fmFred4").
    String IniFileName;

    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void sbOkClick(TObject* sender);
    void sbExitClick(TObject* sender);
    void sbBoldClick(TObject* sender);
    void sbWrapClick(TObject* sender);
    void cbNameChange(TObject* sender);
    void cbSizeChange(TObject* sender);
    void cbNameCloseUp(TObject* sender);
    void cbSizeCloseUp(TObject* sender);

    // Placement, font, size, bold and word wrap; a font the list does not hold gives "Arial", a
    // size not in the list "10".
    void LoadSettings();
    // Only when the settings file can be written.
    void SaveSettings();
};

extern TfmFred4* fmFred4;
