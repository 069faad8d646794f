// The clipboard over the toolkit's clipboard.
#include "vcl/Clipbrd.h"

#include "vcl/Clipbrd_p.h"
#include "vcl/Graphics_p.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard* SystemClipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }

VclScratchClipboard* ScratchInUse = nullptr;

void Hold(VclScratchClipboard* scratch, bool hasText, const String& text) {
    scratch->HasText = hasText;
    scratch->Text = text;
}

}  // namespace

VclScratchClipboard::VclScratchClipboard(const String& text) : Text(text), FOuter(ScratchInUse) { ScratchInUse = this; }

VclScratchClipboard::~VclScratchClipboard() { ScratchInUse = FOuter; }

void TClipboard::Clear() {
    if (ScratchInUse) Hold(ScratchInUse, false, String());
    else if (QClipboard* clipboard = SystemClipboard()) clipboard->clear();
}

bool TClipboard::HasFormat(WORD format) const {
    if (ScratchInUse) return format == CF_TEXT && ScratchInUse->HasText;
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return false;
    switch (format) {
    case CF_TEXT: return data->hasText();
    case CF_BITMAP: return data->hasImage();
    default: return false;
    }
}

String TClipboard::AsText() const {
    if (ScratchInUse) return ScratchInUse->Text;
    QClipboard* clipboard = SystemClipboard();
    return clipboard ? clipboard->text().toStdString() : String();
}

void TClipboard::SetAsText(const String& value) {
    if (ScratchInUse) Hold(ScratchInUse, true, value);
    else if (QClipboard* clipboard = SystemClipboard()) clipboard->setText(QString::fromStdString(value));
}

void TClipboard::Assign(TPersistent* source) {
    auto* bitmap = dynamic_cast<TBitmap*>(source);
    if (!bitmap) {
        TPersistent::Assign(source);
        return;
    }
    if (ScratchInUse) Hold(ScratchInUse, false, String());
    else if (QClipboard* clipboard = SystemClipboard()) clipboard->setImage(bitmap->Image());
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}
