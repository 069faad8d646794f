// The widgets behind the controls: toolkit events become the framework's messages.
#pragma once

#include "vcl/Controls.h"

#include <QWidget>

class QMenuBar;
class QVBoxLayout;

class VclWidget : public QWidget {
public:
    VclWidget(TControl* control, QWidget* parent, Qt::WindowFlags flags = {});
    ~VclWidget() override;

    TControl* Control() const { return FControl; }
    // The control is going away: no further events reach it.
    virtual void Detach() { FControl = nullptr; }

    // The widget whose coordinates are the control's client coordinates (forms: below the menu bar).
    virtual QWidget* ClientWidget() { return this; }

    // Whether the mouse is over the control; kept also while the mouse is captured.
    bool MouseInside() const { return FMouseInside; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    TControl* FControl;

private:
    void SendMouse(UINT msg, QMouseEvent* event);
    void SetMouseInside(bool inside);
    bool FMouseInside = false;
};

// A form's top-level window: an optional menu bar above the client area.
class VclFormWidget : public VclWidget {
public:
    VclFormWidget(TCustomForm* form);
    QWidget* ClientWidget() override { return FClient; }
    void Detach() override;
    QMenuBar* MenuBar();
    bool HasMenuBar() const { return FMenuBar != nullptr; }
    void RemoveMenuBar();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QVBoxLayout* FLayout;
    QMenuBar* FMenuBar = nullptr;
    VclWidget* FClient;
};

// Converts between the framework's virtual-key codes and the toolkit's keys.
int VirtualKeyFromQtKey(int qtKey);
int QtKeyFromVirtualKey(int vk);

// The toolkit's shape for a cursor of the framework.
Qt::CursorShape CursorShapeOf(TCursor cursor);

// A screen rectangle of a widget in the framework's terms.
TRect FromQRect(const QRect& rect);
