// The toolkit's side of the native edits: a frameless single-line edit, or a multi-line one, in its
// control's client area. What the user does in it reaches the control as the framework's messages
// first; the control's default handling then edits through the functions of Bridge.h, so that a
// control can filter every character and every paste before it lands.
#include "vcl/Bridge_p.h"

#include "vcl/Clipbrd_p.h"
#include "win/Gdi_p.h"
#include "win/Windows.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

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

// The line edit's caret as its window's caret says: its width, or none (0) while hidden; the
// style's own while the window has no caret of its own (width -1).
class CaretStyle : public QProxyStyle {
public:
    int Width = -1;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth && Width >= 0) return Width;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// What the control's default handling asks of the text widget. Texts and positions are the
// framework's: a multi-line text has "\r\n" between its lines, and positions count both.
class VclTextPart {
public:
    virtual ~VclTextPart() = default;
    virtual QString Text() const = 0;
    // Without a change notice; the caret goes to the start.
    virtual void SetText(const QString& text) = 0;
    // The fixed end of the selection and the caret's end, in UTF-16 units of Text().
    virtual void Selection(int& anchor, int& position) const = 0;
    virtual void Select(int anchor, int position) = 0;
    // Replaces the selection, as typing does.
    virtual void Insert(const QString& text) = 0;
    virtual void NativeKey(QKeyEvent* event) = 0;
    virtual void Backspace(bool word) = 0;
    virtual void Undo() = 0;
    virtual bool UndoAvailable() const = 0;
    virtual void Redo() = 0;
    virtual bool RedoAvailable() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual bool ReadOnly() const = 0;
    virtual void SetLook(TColor color, TColor fontColor, const QFont& font, bool hideSelection) = 0;
    // The caret's line and its place in that line, in UTF-16 units.
    virtual void Caret(int& line, int& column) const = 0;
    // The caret's width: the window's caret (0 while hidden), or -1 for the widget's own.
    virtual void SetCaretWidth(int width) = 0;
    virtual void Detach() = 0;
};

// What both text widgets do alike: keys, focus, composed text and the context menu go to the
// control; the selection is drawn in the control's colours.
template <class Base>
class VclTextInput : public Base, public VclTextPart {
public:
    VclTextInput(VclWidget* host, TWinControl* control) : Base(host), FHost(host), FControl(control) {
        host->setFocusProxy(this);
    }

    void SetLook(TColor color, TColor fontColor, const QFont& font, bool hideSelection) override {
        this->setFont(font);
        FBase = ToQColor(color);
        FText = ToQColor(fontColor);
        FHideSelection = hideSelection;
        UpdatePalette();
    }

    void Detach() override { FControl = nullptr; }

protected:
    // Tab goes to the control as a key.
    bool focusNextPrevChild(bool) override { return false; }

    void keyPressEvent(QKeyEvent* event) override { Forward(event); }
    void keyReleaseEvent(QKeyEvent* event) override { Forward(event); }
    // The framework decides what the focus selects (AutoSelect), and a selection stays when the
    // focus leaves.
    void focusInEvent(QFocusEvent* event) override {
        QFocusEvent plain(event->type(), Qt::OtherFocusReason);
        Base::focusInEvent(&plain);
        UpdatePalette();
        Forward(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QFocusEvent keep(event->type(), Qt::ActiveWindowFocusReason);
        Base::focusOutEvent(&keep);
        UpdatePalette();
        Forward(event);
    }
    // Committed text is typed character by character; composing is shown as the toolkit does.
    void inputMethodEvent(QInputMethodEvent* event) override {
        const QString committed = event->commitString();
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        Base::inputMethodEvent(&composing);
        if (!committed.isEmpty() && FControl) FHost->TypeCommittedText(committed);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        event->accept();
        Forward(event);
        if (!event->isAccepted() && FControl) ShowStandardMenu(event->globalPos());
        event->accept();
    }

    // Mouse input the widget (or its viewport, from) has handled: the control hears of it afterwards.
    void ForwardMouse(QWidget* from, QEvent* event) {
        if (FControl && dynamic_cast<QMouseEvent*>(event)) FHost->ForwardInput(from, event);
    }

    // The middle button's release pastes the primary selection of the desktop at the caret. It goes
    // through the control's WM_PASTE with the selection's text on a scratch clipboard, so that the
    // control's rules for a paste (filters, lengths, read-only) apply and Text and OnChange follow,
    // and the clipboard keeps its own text; the toolkit's own paste would skip all that. Answers
    // whether the event was such a release, which the control has then heard of too.
    bool PastedSelection(QWidget* from, QEvent* event) {
        if (!IsMiddleRelease(event)) return false;
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
        if (FControl && !text.isEmpty()) {
            VclScratchClipboard selection(text.toStdString());
            FControl->Perform(WM_PASTE);
        }
        ForwardMouse(from, event);
        return true;
    }
    static bool IsMiddleRelease(QEvent* event) {
        return event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection();
    }

private:
    void Forward(QEvent* event) {
        if (FControl) FHost->ForwardInput(this, event);
    }

    // The selection is drawn in the edit's own colours while it is hidden.
    void UpdatePalette() {
        QPalette p = this->palette();
        const bool hide = FHideSelection && !this->hasFocus();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Base, FBase);
            p.setColor(group, QPalette::Window, FBase);
            p.setColor(group, QPalette::Text, group == QPalette::Disabled ? ToQColor(clGrayText) : FText);
            p.setColor(group, QPalette::Highlight, hide ? FBase : ToQColor(clHighlight));
            p.setColor(group, QPalette::HighlightedText, hide ? FText : ToQColor(clHighlightText));
        }
        this->setPalette(p);
    }

    // The system edit's own menu; each entry sends its message to the control.
    void ShowStandardMenu(const QPoint& at) {
        int anchor = 0, position = 0;
        Selection(anchor, position);
        const bool selected = anchor != position;
        const bool editable = !ReadOnly();
        const QString text = Text();
        QMenu menu;
        auto add = [&](const char* caption, bool enabled, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
            QAction* action = menu.addAction(QString::fromUtf8(caption));
            action->setEnabled(enabled);
            QObject::connect(action, &QAction::triggered, &menu, [this, msg, wParam, lParam] {
                if (FControl) vclRunHandler([&] { FControl->Perform(msg, wParam, lParam); });
            });
        };
        add("&Отменить", editable && UndoAvailable(), WM_UNDO);
        menu.addSeparator();
        add("Вы&резать", editable && selected, WM_CUT);
        add("&Копировать", selected, WM_COPY);
        add("Вст&авить", editable, WM_PASTE);
        add("&Удалить", editable && selected, WM_CLEAR);
        menu.addSeparator();
        add("Выделить &все", !text.isEmpty() && std::abs(position - anchor) != text.size(), EM_SETSEL, 0, -1);
        menu.exec(at);
    }

    VclWidget* FHost;
    TWinControl* FControl;
    QColor FBase = Qt::white;
    QColor FText = Qt::black;
    bool FHideSelection = true;
};

class VclLineEdit : public VclTextInput<QLineEdit> {
public:
    VclLineEdit(VclWidget* host, TWinControl* control) : VclTextInput(host, control) {
        setFrame(false);
        setDragEnabled(false);
        setAcceptDrops(false);
    }

    QString Text() const override { return text(); }
    void SetText(const QString& value) override {
        setText(value);
        setCursorPosition(0);
    }
    void Selection(int& anchor, int& position) const override {
        position = cursorPosition();
        anchor = !hasSelectedText() ? position
                 : position == selectionStart() ? selectionEnd()
                                                : selectionStart();
    }
    void Select(int anchor, int position) override {
        if (anchor == position) setCursorPosition(position);
        else setSelection(anchor, position - anchor);
    }
    void Insert(const QString& value) override { insert(value); }
    void NativeKey(QKeyEvent* event) override { QLineEdit::keyPressEvent(event); }
    void Backspace(bool word) override {
        if (word && !hasSelectedText()) cursorWordBackward(true);
        backspace();
    }
    void Undo() override { undo(); }
    bool UndoAvailable() const override { return isUndoAvailable(); }
    void Redo() override { redo(); }
    bool RedoAvailable() const override { return isRedoAvailable(); }
    void SetReadOnly(bool value) override { setReadOnly(value); }
    bool ReadOnly() const override { return isReadOnly(); }
    void Caret(int& line, int& column) const override {
        line = 0;
        column = cursorPosition();
    }
    void SetCaretWidth(int width) override {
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
            // The middle button's press has placed the caret where the selection goes.
            if (PastedSelection(this, event)) return;
            handled = QLineEdit::event(event);
            // The edit places the caret and selects first; the control hears of the mouse afterwards.
            ForwardMouse(this, event);
        });
        return handled;
    }

private:
    CaretStyle* FCaretStyle = nullptr;
};

// The multi-line edit keeps its lines as the toolkit's paragraphs; the framework's text has "\r\n"
// where a paragraph ends, so a framework position counts one more unit per paragraph before it.
class VclMultiLineEdit : public VclTextInput<QPlainTextEdit> {
public:
    VclMultiLineEdit(VclWidget* host, TWinControl* control) : VclTextInput(host, control) {
        setFrameShape(QFrame::NoFrame);
        setAcceptDrops(false);
        setTabChangesFocus(false);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    QString Text() const override { return ParagraphsToLines(document()->toRawText()); }
    void SetText(const QString& value) override {
        setPlainText(LinesToParagraphs(value));
        moveCursor(QTextCursor::Start);
    }
    void Selection(int& anchor, int& position) const override {
        const QTextCursor cursor = textCursor();
        const QString raw = document()->toRawText();
        anchor = ToFramework(raw, cursor.anchor());
        position = ToFramework(raw, cursor.position());
    }
    void Select(int anchor, int position) override {
        const QString text = Text();
        QTextCursor cursor(document());
        cursor.setPosition(FromFramework(text, anchor));
        cursor.setPosition(FromFramework(text, position), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    void Insert(const QString& value) override { insertPlainText(LinesToParagraphs(value)); }
    void NativeKey(QKeyEvent* event) override { QPlainTextEdit::keyPressEvent(event); }
    void Backspace(bool word) override {
        QTextCursor cursor = textCursor();
        if (word && !cursor.hasSelection()) cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        if (cursor.hasSelection()) cursor.removeSelectedText();
        else cursor.deletePreviousChar();
        setTextCursor(cursor);
    }
    void Undo() override { undo(); }
    bool UndoAvailable() const override { return document()->isUndoAvailable(); }
    void Redo() override { redo(); }
    bool RedoAvailable() const override { return document()->isRedoAvailable(); }
    // The first line on view: the vertical scroll bar counts lines.
    int FirstVisibleLine() const { return verticalScrollBar()->value(); }
    void ScrollToLine(int line) { verticalScrollBar()->setValue(line); }
    void SetReadOnly(bool value) override { setReadOnly(value); }
    bool ReadOnly() const override { return isReadOnly(); }
    void Caret(int& line, int& column) const override {
        const QTextCursor cursor = textCursor();
        line = cursor.blockNumber();
        column = cursor.positionInBlock();
    }
    void SetCaretWidth(int width) override {
        if (FOwnCaretWidth < 0) FOwnCaretWidth = cursorWidth();
        setCursorWidth(width < 0 ? FOwnCaretWidth : width);
    }

    void SetLayout(bool wrap, bool horizontalBar, bool verticalBar) {
        setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        setHorizontalScrollBarPolicy(horizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(verticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }

protected:
    bool viewportEvent(QEvent* event) override {
        bool handled = true;
        vclRunHandler([&] {
            if (IsMiddleRelease(event)) setTextCursor(cursorForPosition(static_cast<QMouseEvent*>(event)->position().toPoint()));
            if (PastedSelection(viewport(), event)) return;
            handled = QPlainTextEdit::viewportEvent(event);
            ForwardMouse(viewport(), event);
        });
        return handled;
    }

private:
    int FOwnCaretWidth = -1;

    static QString ParagraphsToLines(QString raw) {
        raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
        raw.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        return raw;
    }
    // Every line break of the framework's text ("\r\n", "\n" or "\r") ends a paragraph.
    static QString LinesToParagraphs(QString text) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QChar('\r'), QChar('\n'));
        return text;
    }
    static int ToFramework(const QString& raw, int position) {
        return position + static_cast<int>(raw.left(position).count(QChar::ParagraphSeparator));
    }
    // A position between "\r" and "\n" stands before the line break.
    static int FromFramework(const QString& text, int position) {
        position = std::clamp(position, 0, static_cast<int>(text.size()));
        int breaks = 0;
        for (int i = 0; i + 1 < position; ++i)
            if (text.at(i) == '\r' && text.at(i + 1) == '\n') ++breaks;
        if (position > 0 && position < text.size() && text.at(position - 1) == '\r' && text.at(position) == '\n')
            return position - 1 - breaks;
        return position - breaks;
    }
};

enum class EditKind { SingleLine, MultiLine, ComboField };

// The control's window with its edit: filling the client area, or placed by the control in a combo
// box's field.
class VclEditWidget : public VclWidget {
public:
    VclEditWidget(TWinControl* control, QWidget* parent, EditKind kind) : VclWidget(control, parent) {
        QWidget* edit = nullptr;
        if (kind == EditKind::MultiLine) {
            auto* lines = new VclMultiLineEdit(this, control);
            FMultiLine = lines;
            FEdit = lines;
            edit = lines;
        } else {
            auto* line = new VclLineEdit(this, control);
            FEdit = line;
            edit = line;
        }
        FWidget = edit;
        if (kind == EditKind::ComboField) {
            PlaceEdit(QRect(), false);
            return;
        }
        FLayout = new QHBoxLayout(this);
        FLayout->setContentsMargins(0, 0, 0, 0);
        FLayout->addWidget(edit);
    }
    // A combo box's edit takes the focus for the control while it is shown.
    void PlaceEdit(const QRect& rect, bool visible) {
        FWidget->setGeometry(rect);
        FWidget->setVisible(visible);
        setFocusProxy(visible ? FWidget : nullptr);
    }
    void Detach() override {
        VclWidget::Detach();
        FEdit->Detach();
    }
    VclTextPart* Edit() const { return FEdit; }
    VclMultiLineEdit* MultiLine() const { return FMultiLine; }

    void SetEditRect(const QRect& rect) {
        FEditRect = rect;
        FitEditRect();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        VclWidget::resizeEvent(event);
        FitEditRect();
    }

private:
    // The edit fills the client area, or the part of it its rectangle covers.
    void FitEditRect() {
        if (FEditRect.isNull() || !FLayout) return;
        const QRect client = ClientArea();
        FLayout->setContentsMargins(std::max(0, FEditRect.left()), std::max(0, FEditRect.top()),
                                    std::max(0, client.width() - FEditRect.right() - 1),
                                    std::max(0, client.height() - FEditRect.bottom() - 1));
    }

    QWidget* FWidget;
    VclTextPart* FEdit;
    VclMultiLineEdit* FMultiLine = nullptr;
    QHBoxLayout* FLayout = nullptr;
    QRect FEditRect;
};

VclTextPart* EditOf(VclWidget* widget) { return static_cast<VclEditWidget*>(widget)->Edit(); }

}  // namespace

VclWidget* vclCreateEditWidget(TWinControl* control, VclWidget* parent, bool multiLine) {
    return new VclEditWidget(control, parent ? parent->ClientWidget() : nullptr,
                             multiLine ? EditKind::MultiLine : EditKind::SingleLine);
}

VclWidget* vclCreateComboWidget(TWinControl* control, VclWidget* parent) {
    return new VclEditWidget(control, parent ? parent->ClientWidget() : nullptr, EditKind::ComboField);
}

void vclPlaceEditPart(VclWidget* widget, const TRect& rect, bool visible) {
    static_cast<VclEditWidget*>(widget)->PlaceEdit(QRect(rect.left, rect.top, rect.Width(), rect.Height()), visible);
}

String vclEditText(VclWidget* widget) { return EditOf(widget)->Text().toStdString(); }

void vclSetEditText(VclWidget* widget, const String& text) { EditOf(widget)->SetText(QString::fromStdString(text)); }

void vclEditSelection(VclWidget* widget, int& start, int& length) {
    VclTextPart* edit = EditOf(widget);
    const QString text = edit->Text();
    int anchor = 0, position = 0;
    edit->Selection(anchor, position);
    start = UnitsToCharacters(text, std::min(anchor, position));
    length = UnitsToCharacters(text, std::max(anchor, position)) - start;
}

void vclSetEditSelection(VclWidget* widget, int start, int length) {
    VclTextPart* edit = EditOf(widget);
    const QString text = edit->Text();
    edit->Select(CharactersToUnits(text, start), CharactersToUnits(text, start + length));
}

void vclEditInsert(VclWidget* widget, const String& text) { EditOf(widget)->Insert(QString::fromStdString(text)); }

void vclEditKey(VclWidget* widget, WORD key, TShiftState shift) {
    QKeyEvent event(QEvent::KeyPress, QtKeyFromVirtualKey(key), ModifiersOf(shift));
    EditOf(widget)->NativeKey(&event);
}

void vclEditBackspace(VclWidget* widget, bool word) { EditOf(widget)->Backspace(word); }

void vclEditChar(VclWidget* widget, char32_t ch) {
    // Control characters are the keys that type them: Backspace and the Ctrl letters.
    if (ch == 8 || ch == 127) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Backspace, ch == 127 ? Qt::ControlModifier : Qt::NoModifier);
        EditOf(widget)->NativeKey(&event);
    } else if (ch >= 1 && ch <= 26) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A + static_cast<int>(ch) - 1, Qt::ControlModifier);
        EditOf(widget)->NativeKey(&event);
    } else if (ch >= 32 && !EditOf(widget)->ReadOnly()) {
        EditOf(widget)->Insert(QString::fromUcs4(&ch, 1));
    }
}

void vclEditUndo(VclWidget* widget) { EditOf(widget)->Undo(); }

void vclEditRedo(VclWidget* widget) { EditOf(widget)->Redo(); }

bool vclEditRedoAvailable(VclWidget* widget) { return EditOf(widget)->RedoAvailable(); }

int vclMemoFirstVisibleLine(VclWidget* widget) {
    VclMultiLineEdit* lines = static_cast<VclEditWidget*>(widget)->MultiLine();
    return lines ? lines->FirstVisibleLine() : 0;
}

void vclMemoScrollToLine(VclWidget* widget, int line) {
    if (VclMultiLineEdit* lines = static_cast<VclEditWidget*>(widget)->MultiLine()) lines->ScrollToLine(line);
}

void vclSetEditLook(VclWidget* widget, TColor color, TFont* font, bool hideSelection) {
    EditOf(widget)->SetLook(color, font->Color(), gdiQFont(font->Handle()), hideSelection);
}

void vclSetEditReadOnly(VclWidget* widget, bool readOnly) { EditOf(widget)->SetReadOnly(readOnly); }

void vclEditCaret(VclWidget* widget, int& line, int& column) {
    VclTextPart* edit = EditOf(widget);
    int units = 0;
    edit->Caret(line, units);
    // The caret's line in the framework's text, to count its characters up to the caret.
    const QStringList lines = edit->Text().split(QStringLiteral("\r\n"));
    column = line < lines.size() ? UnitsToCharacters(lines.at(line), units) : units;
}

void vclSetMemoLayout(VclWidget* widget, bool wordWrap, bool horizontalBar, bool verticalBar) {
    if (VclMultiLineEdit* lines = static_cast<VclEditWidget*>(widget)->MultiLine())
        lines->SetLayout(wordWrap, horizontalBar, verticalBar);
}

void vclSetEditRect(VclWidget* widget, const TRect& rect) {
    static_cast<VclEditWidget*>(widget)->SetEditRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
}

void vclSetCaret(VclWidget* widget, int width, bool shown) {
    if (auto* edit = dynamic_cast<VclEditWidget*>(widget)) edit->Edit()->SetCaretWidth(width == 0 ? -1 : shown ? width : 0);
}
