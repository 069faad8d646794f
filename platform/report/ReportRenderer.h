// Drawing of report pages on a canvas at any zoom, and the scrolling page view both generations'
// preview controls are built on.
//
// Zoom 1.0 shows a page at 96 dpi: object bounds (pixels at 96 dpi) map one to one, paper sizes
// and margins in millimetres map by 96 / 25.4. The drawing goes through TCanvas only, so the same
// code paints the screen, a printer page and a PDF page.
#pragma once

#include "report/ReportModel.h"
#include "vcl/Controls.h"
#include "vcl/Menus.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class TReportSearch;
struct TReportHit;

// What pictures are drawn with: by default each picture's decoded image. A device that keeps every
// picture it is given whole (a PDF) may be handed smaller copies of the pictures it shows small.
class TReportPictureImages {
public:
    virtual ~TReportPictureImages() = default;
    struct Shown {
        std::shared_ptr<const VclImage> Image;  // null: the picture cannot be decoded
        TSize Size;                             // of the decoded picture, which places it
    };
    // The image to draw a picture with that the toolkit decodes.
    virtual Shown ImageOf(const TReportPicture& picture) = 0;
};

class TReportRenderer {
public:
    static constexpr double kPixelsPerMM = 96.0 / 25.4;
    // Width of the page's shadow on screen, right and below the paper.
    static constexpr int kShadow = 3;
    static constexpr TColor kBorderColor = clGray;
    static constexpr TColor kShadowColor = 0x404040;
    // Inner padding of a text object, at zoom 1.
    static constexpr int kTextGapX = 2;
    static constexpr int kTextGapY = 1;

    // The largest picture of a page that exports and page pictures draw: 64 megapixels (256 MB in
    // 32-bit colour), a roll of 914 mm by 5 m at 96 dpi.
    static constexpr double kMaxPicturePixels = 64.0 * 1024 * 1024;

    // The paper's size in pixels at the zoom (shadow not included).
    static TSize PageSize(const TReportPage& page, double zoom);
    // The zoom, at most the one asked for, at which the page's picture keeps within
    // kMaxPicturePixels: paper larger than that is drawn at a lower resolution.
    static double PictureZoom(const TReportPage& page, double zoom = 1);
    // The same for pictures of that many pixels together at the zoom.
    static double PictureZoom(double pixels, double zoom);
    // Where DrawPage at (x, y) may paint the page's objects (printing: no paper, no design), inside
    // the paper: every pixel outside stays as it was. Empty when the page paints nothing.
    static TRect PaintedBounds(const TReportPage& page, int x, int y, double zoom);
    // Where an object lies on a page drawn with its paper's top left corner at (x, y).
    static TRect ObjectRect(const TReportPage& page, const TReportObject& object, int x, int y, double zoom);

    // Draws the page with the paper's top left corner at (x, y). withPaper: the white sheet with
    // its grey border and shadow, as a viewer shows it; printing leaves it out. design: a template
    // as its designer shows it, bands as strips with their captions over the objects, and hidden
    // objects too.
    // pictures: what the pictures are drawn with; null: their decoded images.
    static void DrawPage(TCanvas* canvas, const TReportPage& page, int x, int y, double zoom, bool withPaper = true,
                         bool design = false, TReportPictureImages* pictures = nullptr);
    // One object of a page drawn as DrawPage places it (not its children), inside ObjectExtent.
    // Kinds that cannot be drawn show their frame and name.
    static void DrawObject(TCanvas* canvas, const TReportPage& page, const TReportObject& object, int x, int y,
                           double zoom, TReportPictureImages* pictures = nullptr);
    // Where a picture whose decoded image has that size is drawn in its object's rectangle r:
    // stretched over it, fitted into it keeping its aspect, or at its own size zoomed; at r's top
    // left corner or centred.
    static TRect PictureRect(const TReportPicture& picture, const TRect& r, TSize image, double zoom);

    // The objects DrawPage draws, in the order it draws them: later ones over earlier ones, each
    // object's children right after it. Hidden objects and what they hold only while designing.
    static std::vector<const TReportObject*> DrawingOrder(const TReportPage& page, bool design = false);
    // Where DrawObject paints the object: its place with room for its frame or line around it.
    static TRect ObjectExtent(const TReportPage& page, const TReportObject& object, int x, int y, double zoom);

    // The page drawn alone (paper, no shadow) at the zoom, at most PictureZoom, into a PNG file.
    static void SavePagePng(const TReportPage& page, const String& fileName, double zoom = 1, bool design = false);

    // What an object shows as plain text: a text object's text with its HTML tags left out (when it
    // allows them), the text of rich text; lines end with "\n". Other kinds show none.
    static String ShownText(const TReportObject& object);
    // The DrawText format a text object is drawn with.
    static UINT TextFlags(const TReportText& text);
    // What a band's caption says while designing: its kind and name ("MasterData: MasterData1"),
    // its data set or group condition in brackets, ", скрыт" when it is hidden.
    static String BandCaption(const TReportObject& band);
    // Where DrawPage puts the bands' captions while designing, the paper's top left corner at (0, 0).
    static std::vector<TRect> BandCaptionTabs(const TReportPage& page, double zoom);
    // The topmost object whose bounds hold the point, given in pixels at zoom 1 from the paper's
    // top left corner; bands, tables and their rows and columns are passed over; null when none.
    static TReportObject* ObjectAt(const TReportPage& page, double x, double y);
};

// Zoom modes of the page view. zmDefault shows the chosen factor.
enum TfrxZoomMode { zmDefault, zmWholePage, zmPageWidth, zmManyPages };

// A scrolling view of a set of pages: pages laid out in rows with gaps (as many side by side as
// the width holds, one per row at ordinary zooms), a current page, zoom by factor or mode, its own
// scroll bars at the right and bottom edges, the mouse wheel (Ctrl: zoom) and a context menu of
// zoom entries. The pages belong to somebody else; Pages() asks for them whenever it draws.
class TReportPreviewView : public TCustomControl {
public:
    static constexpr int kGap = 10;
    static constexpr int kScrollBarSize = 17;
    static constexpr int kLineStep = 16;
    // Pixels per wheel notch (delta 120).
    static constexpr int kWheelStep = 48;
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 5.0;

    explicit TReportPreviewView(TComponent* owner);
    ~TReportPreviewView() override;

    int PageCount() const;
    // The current page, from 1; 0 while there are none.
    int PageNo() const { return std::min(FPageNo, PageCount()); }
    // Makes the page current and scrolls its top into view; clamped to 1 .. PageCount.
    void SetPageNo(int value);
    void First() { SetPageNo(1); }
    void Next() { SetPageNo(PageNo() + 1); }
    void Prior() { SetPageNo(PageNo() - 1); }
    void Last() { SetPageNo(PageCount()); }

    double Zoom() const { return FZoom; }
    // A chosen factor, clamped to kMinZoom .. kMaxZoom; the mode becomes zmDefault.
    void SetZoom(double value);
    TfrxZoomMode ZoomMode() const { return FZoomMode; }
    // The factor follows from the size of the view and the current page (again on each resize).
    void SetZoomMode(TfrxZoomMode value);

    // Scroll positions and their ranges (0 .. Max), in pixels.
    int HorzPosition() const { return FScrollX; }
    int VertPosition() const { return FScrollY; }
    int HorzMax() const;
    int VertMax() const;
    void SetHorzPosition(int value);
    // Scrolling by the user: the current page follows the middle of the view.
    void SetVertPosition(int value);
    // The wheel: scrolls by delta (120 a notch, positive up/left), or zooms by 10 % a notch.
    void MouseWheelScroll(int delta, bool horizontal = false, bool zoom = false);

    // The part of the client area that shows pages (without its own scroll bars).
    TRect ViewRect() const;
    // Where a page (from 0) lies in client coordinates now.
    TRect PageRect(int pageIndex);
    // The page (from 0) under a client point, -1 when none.
    int PageAt(int x, int y);
    // The topmost object under a client point; pageIndex (optional) gets its page. Null when none.
    TReportObject* ObjectAt(int x, int y, int* pageIndex = nullptr);

    // Redraws with the pages as they are now (after a load or an edit).
    void PagesChanged();
    // Shows the pages as they stood before they were away for a while: that current page and both
    // scroll positions.
    void RestoreView(int pageNo, int horzPosition, int vertPosition);

    // Search through the text objects, page by page in drawing order. FindText starts on the first
    // page (fromTop) or at the current position: right after the last hit when it lies on the
    // current page, else at the current page's start. A hit becomes the current page, is marked
    // and scrolled into view; a miss removes the mark and leaves the view where it is. Both answer
    // whether they found the text.
    bool FindText(const String& text, bool fromTop, bool caseSensitive);
    // The last search again, after its hit (from the current position when it has none).
    bool FindNext();
    // The search from the object at ordinal (in drawing order, from 0) of the page (from 0) on; a
    // hit is marked and shown as FindText shows it. Answers the hit, or none.
    TReportHit FindFrom(const String& text, bool caseSensitive, int page, int ordinal);
    // The pages drawn again without the mark of the last hit.
    void RemoveHitMark();
    // Whether the last search has a hit that the pages still hold (the object may have changed).
    bool FindTextFound() const { return FoundObject() != nullptr; }
    // The marked object and its page (from 0); null and -1 without a hit.
    TReportObject* FoundObject() const;
    int FoundPage() const { return FoundObject() ? FHitPage : -1; }
    // The mark around a hit: an orange frame of kHitWidth pixels just outside the object, seen
    // beside the black lines of tables.
    static constexpr TColor kHitColor = static_cast<TColor>(0x0080FF);
    static constexpr int kHitWidth = 2;

    // The context menu the view makes for itself (a viewer may set its own PopupMenu instead).
    TPopupMenu* ZoomMenu() const { return FZoomMenu; }

protected:
    // The pages shown; null or empty: none.
    virtual const TReportDocument* Pages() const = 0;
    // Whether pages are drawn as their designer shows them (DrawPage's design).
    virtual bool DesignView() const { return false; }
    virtual void DoPageChanged() {}
    // Whether the view draws and works its own scroll bars; a view that answers false leaves the
    // scrolling to controls of its owner, which ScrollChanged keeps informed.
    virtual bool HasOwnScrollBars() const { return true; }
    // The scroll positions or their ranges may have changed.
    virtual void ScrollChanged() {}
    // Where the mouse was last pressed or moved over the view, and the keys of the last press.
    TPoint LastMousePos() const { return FLastMouse; }
    TShiftState LastMouseShift() const { return FLastShift; }

    void Paint() override;
    void Resize() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    // Arrows scroll a line, PgUp / PgDn a view, Home / End to the top or bottom.
    void KeyDown(WORD& key, TShiftState shift) override;
    // The view keeps the arrows for itself instead of leaving them to the dialog, and takes a double
    // click on its scroll bars for a press.
    void Dispatch(TMessage& message) override;

private:
    struct Slot {
        int Left, Top, Width, Height;
    };
    const TReportPage* PageAtIndex(int index) const;
    void Layout();
    void ApplyZoomMode();
    void ClampScroll();
    void ScrollToPage(int index);
    void SetCurrent(int pageNo);
    void FollowScroll();
    void DrawScrollBar(bool vertical);
    // Parts of a scroll bar: its whole rectangle and its thumb.
    TRect BarRect(bool vertical) const;
    TRect ThumbRect(bool vertical) const;
    void AddZoomItem(const String& caption, std::function<void()> action);
    // Tells the document's warnings in a message box once, after the paint that first shows them.
    void TellWarnings(const TReportDocument& document);
    bool Find(int page, int ordinal);
    void RevealHit();
    void DrawHitMark();

    std::vector<Slot> FSlots;
    int FContentWidth = 0;
    int FContentHeight = 0;
    int FScrollX = 0;
    int FScrollY = 0;
    int FPageNo = 1;
    double FZoom = 1.0;
    TfrxZoomMode FZoomMode = zmDefault;
    TPopupMenu* FZoomMenu = nullptr;
    TPoint FLastMouse{0, 0};
    TShiftState FLastShift = 0;
    std::unique_ptr<TReportSearch> FSearch;
    int FHitPage = -1;
    int FHitOrdinal = -1;
    // Dragging a thumb: which bar, where the drag started and the position then.
    int FDragBar = -1;
    int FDragStart = 0;
    int FDragPosition = 0;
    // The warnings told, and of which document; the token lets a told message outlive the view.
    const TReportDocument* FWarnedDocument = nullptr;
    std::vector<String> FToldWarnings;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
