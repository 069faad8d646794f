// The clipboard object's scratch mode, for the platform's own pastes of other sources.
#pragma once

#include "vcl/Clipbrd.h"

// While it lives, the clipboard object reads and writes a scratch clipboard that holds the text
// alone, and the system's clipboard stays as it is: a paste of another source (the primary
// selection under a middle click) runs through a control's own WM_PASTE with all its rules, and the
// clipboard keeps what Ctrl+V pastes.
class VclScratchClipboard {
public:
    explicit VclScratchClipboard(const String& text);
    ~VclScratchClipboard();
    VclScratchClipboard(const VclScratchClipboard&) = delete;
    VclScratchClipboard& operator=(const VclScratchClipboard&) = delete;

    // What it holds: a text, or nothing.
    bool HasText = true;
    String Text;

private:
    VclScratchClipboard* FOuter;
};
