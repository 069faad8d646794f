// The rich-text view: a document of paragraphs drawn with the styles of its style component, kept
// as a list of items. Pictures are what this program puts in it: each one a paragraph of its own,
// saved as RTF with JPEG picture blocks. A document of thousands of pages' pictures runs to a
// gigabyte: the view keeps each picture as its JPEG block in an unnamed file of its own, not in
// memory.
#pragma once

#include "richview/RVStyle.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <cstdint>
#include <memory>
#include <vector>

// What the view does with pictures' palettes on screens of 256 colours (none here).
enum TRVPaletteAction { rvpaDoNothing, rvpaAssignPalette, rvpaCreateCopies, rvpaCreateCopiesEx };

class TRichView : public TCustomControl {
public:
    explicit TRichView(TComponent* owner);
    ~TRichView() override;

    TRVStyle* Style() const { return FStyle; }
    void SetStyle(TRVStyle* value);
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int value) { FLeftMargin = value; }
    int RightMargin() const { return FRightMargin; }
    void SetRightMargin(int value) { FRightMargin = value; }
    int TopMargin() const { return FTopMargin; }
    void SetTopMargin(int value) { FTopMargin = value; }
    int BottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(int value) { FBottomMargin = value; }
    TRVPaletteAction DoInPaletteMode() const { return FPaletteMode; }
    void SetDoInPaletteMode(TRVPaletteAction value) { FPaletteMode = value; }

    // Removes every item; the view shows nothing until it is formatted again.
    void Clear();
    // Appends the picture as a paragraph of its own. The view owns the graphic from now on and
    // keeps only its JPEG block (a graphic of another kind compressed), so neither the graphic nor
    // the file it was loaded from is needed any longer. Raises EFCreateError naming the folder of
    // SetTempFolder when the block cannot be kept there.
    void AddPicture(TGraphic* graphic);
    // Where the pictures' blocks are kept from the next first picture on: an unnamed file in that
    // folder, which nothing outlives; the system's temporary folder when empty.
    void SetTempFolder(const String& value) { FTempFolder = value; }
    int ItemCount() const { return static_cast<int>(FItems.size()); }

    // Lays the items out (Reformat keeps the place the view shows) and repaints.
    void Format();
    void Reformat() { Format(); }
    // The height of the formatted document, margins included.
    int DocumentHeight() const { return FDocumentHeight; }
    // Removes the text and paragraph styles no item uses (the first one of each always stays);
    // items keep their styles.
    void DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles);

    // Writes the document (or the selection, of which pictures have none: nothing) as RTF, the
    // pictures as JPEG blocks with their sizes, on pages as large as the largest picture and the
    // margins. False when the file could not be written; an older file is then left whole.
    bool SaveRTF(const String& fileName, bool selectionOnly);

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    class PictureStore;
    struct Item {
        int Width = 0;
        int Height = 0;
        // Where the picture's JPEG block lies in the store.
        std::int64_t Offset = 0;
        std::size_t Size = 0;
        int ParaStyle = 0;
        int Top = 0;
    };
    std::vector<std::uint8_t> PictureData(const Item& item) const;
    std::vector<Item> FItems;
    // Made with the first picture, given back by Clear.
    std::unique_ptr<PictureStore> FStore;
    String FTempFolder;
    TRVStyle* FStyle = nullptr;
    int FLeftMargin = 5;
    int FRightMargin = 5;
    int FTopMargin = 5;
    int FBottomMargin = 5;
    int FDocumentHeight = 0;
    TRVPaletteAction FPaletteMode = rvpaDoNothing;
};

// An empty graphic of the class, for the view's pictures; null without a class.
TGraphic* RV_CreateGraphics(TGraphicClass graphicClass);
