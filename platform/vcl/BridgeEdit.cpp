// The toolkit's side of the native edit: a frameless single-line edit in its control's client
// area. What the user does in it reaches the control as the framework's messages first; the
// control's default handling then edits through the functions of Bridge.h, so that a control can
// filter every character and every paste before it lands.
#include "vcl/Bridge_p.h"

#include "win/Gdi_p.h"
#include "win/Windows.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProxyStyle>

#include <algorithm>

namespace {

QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(static_cast<DWORD>(rgb)), GetGValue(static_cast<DWORD>(rgb)), GetBValue(static_cast<DWORD>(rgb)));
}

Qt::KeyboardModifiers ModifiersOf(TShiftState shift) {
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift) modifiers |= Qt::ShiftModifier;
    if (shift & ssCtrl) modifiers |= Qt::ControlModifier;
    return modifiers;
}

// The toolkit counts UTF-16 units, the framework characters.
int UnitsToCharacters(const QString& text, int units) { return static_cast<int>(text.left(units).toUcs4().size()); }

int CharactersToUnits(const QString& text, int characters) {
    int units = 0;
    for (int i = 0; i < characters && units < text.size(); ++i) units += text.at(units).isHighSurrogate() ? 2 : 1;
    return std::min(units, static_cast<int>(text.size()));
}

// The edit's caret as its window's caret says: its width, or none while hidden; the style's own
// while the window has no caret of its own (width -1).
class CaretStyle : public QProxyStyle {
public:
    int Width = -1;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth && Width >= 0) return Width;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

class VclLineEdit : public QLineEdit {
public:
    VclLineEdit(VclWidget* host, TWinControl* control) : QLineEdit(host), FHost(host), FControl(control) {
        setFrame(false);
        setDragEnabled(false);
        setAcceptDrops(false);
        host->setFocusProxy(this);
    }

    // The toolkit's own handling of a key.
    void NativeKey(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }

    void SetLook(TColor color, TColor fontColor, const QFont& font, bool hideSelection) {
        setFont(font);
        FBase = ToQColor(color);
        FText = ToQColor(fontColor);
        FHideSelection = hideSelection;
        UpdatePalette();
    }

    void Detach() { FControl = nullptr; }

    void SetCaret(int width) {
        if (!FCaretStyle) {
            if (width < 0) return;
            FCaretStyle = new CaretStyle;
            FCaretStyle->setParent(this);
            setStyle(FCaretStyle);
        }
        if (FCaretStyle->Width == width) return;
        FCaretStyle->Width = width;
        // The edit takes the caret's width from its style when told the style changed.
        QEvent changed(QEvent::StyleChange);
        QLineEdit::event(&changed);
        update();
    }

protected:
    bool event(QEvent* event) override {
        bool handled = true;
        // The toolkit's edit drops the selection of an unfocused edit when its window is activated;
        // the system's edit keeps it.
        if (event->type() == QEvent::WindowActivate) return QWidget::event(event);
        vclRunHandler([&] {
            handled = QLineEdit::event(event);
            // The edit places the caret and selects first; the control hears of the mouse afterwards.
            if (dynamic_cast<QMouseEvent*>(event)) Forward(event);
        });
        return handled;
    }
    // Tab goes to the control as a key.
    bool focusNextPrevChild(bool) override { return false; }

    void keyPressEvent(QKeyEvent* event) override { Forward(event); }
    void keyReleaseEvent(QKeyEvent* event) override { Forward(event); }
    // The framework decides what the focus selects (AutoSelect), and a selection stays when the
    // focus leaves.
    void focusInEvent(QFocusEvent* event) override {
        QFocusEvent plain(event->type(), Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        UpdatePalette();
        Forward(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QFocusEvent keep(event->type(), Qt::ActiveWindowFocusReason);
        QLineEdit::focusOutEvent(&keep);
        UpdatePalette();
        Forward(event);
    }
    // Committed text is typed character by character; composing is shown as the toolkit does.
    void inputMethodEvent(QInputMethodEvent* event) override {
        const QString committed = event->commitString();
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        QLineEdit::inputMethodEvent(&composing);
        if (!committed.isEmpty() && FControl) FHost->TypeCommittedText(committed);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        event->accept();
        Forward(event);
        if (!event->isAccepted() && FControl) ShowStandardMenu(event->globalPos());
        event->accept();
    }

private:
    void Forward(QEvent* event) {
        if (FControl) FHost->ForwardInput(this, event);
    }

    // The selection is drawn in the edit's own colours while it is hidden.
    void UpdatePalette() {
        QPalette p = palette();
        const bool hide = FHideSelection && !hasFocus();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Base, FBase);
            p.setColor(group, QPalette::Window, FBase);
            p.setColor(group, QPalette::Text, group == QPalette::Disabled ? ToQColor(clGrayText) : FText);
            p.setColor(group, QPalette::Highlight, hide ? FBase : ToQColor(clHighlight));
            p.setColor(group, QPalette::HighlightedText, hide ? FText : ToQColor(clHighlightText));
        }
        setPalette(p);
    }

    // The system edit's own menu; each entry sends its message to the control.
    void ShowStandardMenu(const QPoint& at) {
        const bool selected = hasSelectedText();
        const bool editable = !isReadOnly();
        QMenu menu;
        auto add = [&](const char* caption, bool enabled, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
            QAction* action = menu.addAction(QString::fromUtf8(caption));
            action->setEnabled(enabled);
            QObject::connect(action, &QAction::triggered, &menu, [this, msg, wParam, lParam] {
                if (FControl) vclRunHandler([&] { FControl->Perform(msg, wParam, lParam); });
            });
        };
        add("&Отменить", editable && isUndoAvailable(), WM_UNDO);
        menu.addSeparator();
        add("Вы&резать", editable && selected, WM_CUT);
        add("&Копировать", selected, WM_COPY);
        add("Вст&авить", editable, WM_PASTE);
        add("&Удалить", editable && selected, WM_CLEAR);
        menu.addSeparator();
        add("Выделить &все", !text().isEmpty() && selectedText() != text(), EM_SETSEL, 0, -1);
        menu.exec(at);
    }

    VclWidget* FHost;
    TWinControl* FControl;
    QColor FBase = Qt::white;
    QColor FText = Qt::black;
    bool FHideSelection = true;
    CaretStyle* FCaretStyle = nullptr;
};

// The control's window with its edit.
class VclEditWidget : public VclWidget {
public:
    VclEditWidget(TWinControl* control, QWidget* parent) : VclWidget(control, parent) {
        FLayout = new QHBoxLayout(this);
        FLayout->setContentsMargins(0, 0, 0, 0);
        FEdit = new VclLineEdit(this, control);
        FLayout->addWidget(FEdit);
    }
    void Detach() override {
        VclWidget::Detach();
        FEdit->Detach();
    }
    VclLineEdit* Edit() const { return FEdit; }
    // The edit lies in the rectangle of the client area; it never leaves the client area.
    void SetEditRect(const TRect& rect) {
        const QRect client = ClientArea();
        FLayout->setContentsMargins(std::max(0, rect.left), std::max(0, rect.top),
                                    std::max(0, client.width() - rect.right),
                                    std::max(0, client.height() - rect.bottom));
    }

private:
    QHBoxLayout* FLayout;
    VclLineEdit* FEdit;
};

VclLineEdit* EditOf(VclWidget* widget) { return static_cast<VclEditWidget*>(widget)->Edit(); }

}  // namespace

VclWidget* vclCreateEditWidget(TWinControl* control, VclWidget* parent) {
    return new VclEditWidget(control, parent ? parent->ClientWidget() : nullptr);
}

String vclEditText(VclWidget* widget) { return EditOf(widget)->text().toStdString(); }

void vclSetEditText(VclWidget* widget, const String& text) {
    VclLineEdit* edit = EditOf(widget);
    edit->setText(QString::fromStdString(text));
    edit->setCursorPosition(0);
}

void vclEditSelection(VclWidget* widget, int& start, int& length) {
    VclLineEdit* edit = EditOf(widget);
    const QString text = edit->text();
    if (!edit->hasSelectedText()) {
        start = UnitsToCharacters(text, edit->cursorPosition());
        length = 0;
        return;
    }
    const int from = edit->selectionStart();
    start = UnitsToCharacters(text, from);
    length = UnitsToCharacters(text, from + edit->selectionLength()) - start;
}

void vclSetEditSelection(VclWidget* widget, int start, int length) {
    VclLineEdit* edit = EditOf(widget);
    const QString text = edit->text();
    const int from = CharactersToUnits(text, start);
    const int to = CharactersToUnits(text, start + length);
    if (from == to) edit->setCursorPosition(from);
    else edit->setSelection(from, to - from);
}

void vclEditInsert(VclWidget* widget, const String& text) { EditOf(widget)->insert(QString::fromStdString(text)); }

void vclEditKey(VclWidget* widget, WORD key, TShiftState shift) {
    QKeyEvent event(QEvent::KeyPress, QtKeyFromVirtualKey(key), ModifiersOf(shift));
    EditOf(widget)->NativeKey(&event);
}

void vclEditBackspace(VclWidget* widget, bool word) {
    VclLineEdit* edit = EditOf(widget);
    if (word && !edit->hasSelectedText()) edit->cursorWordBackward(true);
    edit->backspace();
}

void vclEditUndo(VclWidget* widget) { EditOf(widget)->undo(); }

void vclSetEditLook(VclWidget* widget, TColor color, TFont* font, bool hideSelection) {
    EditOf(widget)->SetLook(color, font->Color(), gdiQFont(font->Handle()), hideSelection);
}

void vclSetEditReadOnly(VclWidget* widget, bool readOnly) { EditOf(widget)->setReadOnly(readOnly); }

void vclSetEditRect(VclWidget* widget, const TRect& rect) { static_cast<VclEditWidget*>(widget)->SetEditRect(rect); }

void vclSetCaret(VclWidget* widget, int width, bool shown) {
    if (auto* edit = dynamic_cast<VclEditWidget*>(widget)) edit->Edit()->SetCaret(width == 0 ? -1 : shown ? width : 0);
}
