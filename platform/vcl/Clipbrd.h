// Clipbrd: the system clipboard, shared with every other program of the desktop.
#pragma once

#include "vcl/Classes.h"

// Clipboard formats.
constexpr WORD CF_TEXT = 1;
constexpr WORD CF_BITMAP = 2;

class TClipboard : public TPersistent {
public:
    // Empties the clipboard.
    void Clear();
    bool HasFormat(WORD format) const;
    // The clipboard's text; empty when it holds none.
    String AsText() const;
    // The clipboard then holds this text alone.
    void SetAsText(const String& value);
    // Puts a bitmap on the clipboard as a picture; other sources raise the framework's error.
    void Assign(TPersistent* source) override;
};

// The one clipboard object, made on first use.
TClipboard* Clipboard();
