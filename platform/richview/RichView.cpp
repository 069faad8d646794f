/*
 * Keeps a document made only of pictures. AddPicture turns each graphic into JPEG bytes and
 * appends them to a PictureStore backed by an unnamed temporary file; an Item keeps only the
 * block's offset and size and the picture's dimensions. Format stacks the items from top to bottom
 * between the margins, and Paint reads back and decodes only the items that meet the clip
 * rectangle. SaveRTF writes a header whose page size comes from the largest picture, then each
 * picture as a hex-encoded JPEG block, handing the output to SaveFileAtomically in pieces of about
 * a megabyte. The store is made with the first picture and dropped by Clear, so a new temporary
 * folder takes effect from the next first picture.
 */
#include "richview/RichView.h"

#include "vcl/Jpeg.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

// A pixel is taken as 15 twips, which is 1440 twips an inch at 96 pixels an inch; a picture 100
// pixels wide is shown 1500 twips wide.
constexpr int kTwipsPerPixel = 15;
// A picture stands on its line's baseline: the line is a little taller than the picture. Pages
// are that much taller than the largest picture, and the document ends with a paragraph one
// point high: word processors add a paragraph of their own after the last one, which would
// otherwise need a page of its own after a picture that fills its page.
constexpr int kLineSlackTwips = 30;
const char kTinyParagraph[] = "\\par\\pard\\plain\\fs2\\sl-20\\slmult0\n";

// The picture's JPEG bytes: a JPEG image's own, any other graphic compressed into made.
const std::vector<std::uint8_t>& JpegBytes(TGraphic* graphic, std::vector<std::uint8_t>& made) {
    // A JPEG image is passed through without re-encoding, and the returned reference then points
    // into the graphic, so the graphic must outlive the bytes' use.
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(graphic)) return jpeg->Data();
    // Any other graphic is drawn onto a bitmap of its own size and compressed; the bytes are kept
    // in the caller's made so the returned reference stays valid after return.
    TBitmap bitmap;
    bitmap.SetSize(graphic->Width(), graphic->Height());
    bitmap.Canvas()->StretchDraw(Rect(0, 0, graphic->Width(), graphic->Height()), graphic);
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    made = jpeg.Data();
    return made;
}

String TemporaryFolder() {
    char path[4096];
    const DWORD length = GetTempPathA(sizeof path, path);
    // Falls back to /tmp/ when the call reports length 0 or a length that does not fit the
    // 4096-byte buffer.
    return length > 0 && length < sizeof path ? String(path, length) : String("/tmp/");
}

// A file in the folder that has no name, so that nothing is left of it however the process ends;
// where the file system cannot make one, a named file removed at once. -1 with errno on failure.
int OpenUnnamedFile(const String& folder) {
    // O_TMPFILE makes a file with no directory entry, which disappears when its last descriptor is
    // closed.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only the errors that show O_TMPFILE is not supported fall through to the named-file path;
    // success and any other error, such as a missing folder, are returned as they are.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    String name = IncludeTrailingPathDelimiter(folder) + ".richview-XXXXXX";
    // mkostemp replaces the six X characters in place with a unique suffix, which is why the
    // name's own buffer is passed.
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    // Unlinking at once leaves the open descriptor as the only reference, so the file goes away
    // when the descriptor is closed.
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

// The bytes in hexadecimal, 64 bytes a line.
void AppendHex(String& out, const std::vector<std::uint8_t>& data) {
    static const char hex[] = "0123456789abcdef";
    const std::size_t start = out.size();
    // Sizes the output once, at two characters a byte plus one newline for each full 64 bytes. For
    // example, 130 bytes take 260 + 2 = 262 characters, and a partial last line gets no newline.
    out.resize(start + 2 * data.size() + data.size() / 64);
    char* at = out.data() + start;
    for (std::size_t i = 0; i < data.size(); ++i) {
        *at++ = hex[data[i] >> 4];
        *at++ = hex[data[i] & 0xF];
        if (i % 64 == 63) *at++ = '\n';
    }
}

void AppendPictureRtf(String& out, int w, int h, const std::vector<std::uint8_t>& data) {
    // picw and pich give the size in pixels, picwgoal and pichgoal the shown size in twips; a
    // 200×100 picture is shown at 3000×1500 twips.
    out += "{\\pict\\jpegblip\\picw" + IntToStr(w) + "\\pich" + IntToStr(h) + "\\picwgoal" +
           IntToStr(w * kTwipsPerPixel) + "\\pichgoal" + IntToStr(h * kTwipsPerPixel) + "\n";
    AppendHex(out, data);
    out += "}";
}

}  // namespace

// The pictures' JPEG blocks one after the other in an unnamed file of the folder.
class TRichView::PictureStore {
public:
    // An empty folder means the system's temporary folder.
    explicit PictureStore(const String& folder) : FFolder(folder.empty() ? TemporaryFolder() : folder) {
        FHandle = OpenUnnamedFile(FFolder);
        // Construction throws rather than leaving a store without a file, so every existing store
        // has a valid handle.
        if (FHandle < 0) Fail("создать", errno);
    }
    ~PictureStore() { ::close(FHandle); }
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    // Appends the bytes and answers where they begin.
    std::int64_t Add(const std::vector<std::uint8_t>& data) {
        // Blocks are appended end to end and nothing is ever removed, so FSize is always the next
        // free offset.
        const std::int64_t offset = FSize;
        for (std::size_t done = 0; done < data.size();) {
            // pwrite at an explicit offset may write fewer bytes than asked for; the loop carries
            // on from the end of the part already written.
            const ssize_t n = ::pwrite(FHandle, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            // A write of zero bytes would loop forever, so it is reported as a full disk.
            if (n <= 0) Fail("записать", n < 0 ? errno : ENOSPC);
            done += static_cast<std::size_t>(n);
        }
        // FSize moves only after the whole block is written. A failure throws before this, so the
        // next Add writes over the partial bytes.
        FSize += static_cast<std::int64_t>(data.size());
        return offset;
    }

    // Reads back exactly size bytes, retrying interrupted calls; a read that ends early is raised
    // as an EReadError with EIO.
    std::vector<std::uint8_t> Read(std::int64_t offset, std::size_t size) const {
        std::vector<std::uint8_t> data(size);
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::pread(FHandle, data.data() + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw EReadError(vclFileErrorMessage("прочитать", FFolder, n < 0 ? errno : EIO));
            done += static_cast<std::size_t>(n);
        }
        return data;
    }

private:
    // Failures to create and to write both come out as EFCreateError, carrying the folder and the
    // error's text.
    [[noreturn]] void Fail(const char* action, int error) const {
        throw EFCreateError(vclFileErrorMessage(action, FFolder, error));
    }

    String FFolder;
    int FHandle = -1;
    std::int64_t FSize = 0;
};

// A null class gives null rather than being called.
TGraphic* RV_CreateGraphics(TGraphicClass graphicClass) { return graphicClass ? graphicClass() : nullptr; }

TRichView::TRichView(TComponent* owner) : TCustomControl(owner) {
    SetWidth(200);
    SetHeight(200);
    SetColor(clWindow);
}

// Detaching from the style removes the free notification it registered, so a style freed later
// cannot notify a view that is already gone.
TRichView::~TRichView() { SetStyle(nullptr); }

void TRichView::SetStyle(TRVStyle* value) {
    // The old style stops notifying this view before the new one starts. Without this pairing, a
    // freed style would leave FStyle dangling.
    if (FStyle) FStyle->RemoveFreeNotification(this);
    FStyle = value;
    if (FStyle) FStyle->FreeNotification(this);
}

void TRichView::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    // When the style is freed the pointer is cleared; saving then uses the default font and
    // paragraph records, and pruning does nothing.
    if (operation == opRemove && component == FStyle) FStyle = nullptr;
}

void TRichView::Clear() {
    FItems.clear();
    // Dropping the store closes its unnamed file and so frees all picture bytes; the next
    // AddPicture makes a new store in the folder set at that time.
    FStore.reset();
    FDocumentHeight = 0;
}

void TRichView::AddPicture(TGraphic* graphic) {
    // A null graphic is ignored and never owned.
    if (!graphic) return;
    // Owned from here on, so the graphic is freed on every path, also when the store throws.
    const std::unique_ptr<TGraphic> owned(graphic);
    std::vector<std::uint8_t> made;
    const std::vector<std::uint8_t>& data = JpegBytes(graphic, made);
    if (!FStore) FStore = std::make_unique<PictureStore>(FTempFolder);
    Item item;
    item.Width = graphic->Width();
    item.Height = graphic->Height();
    // The block is written while the graphic is still alive, since data may point into it; the
    // graphic is freed when the method returns.
    item.Offset = FStore->Add(data);
    item.Size = data.size();
    FItems.push_back(item);
}

// Each call reads the block from the file again; callers keep the bytes only as long as they need
// them.
std::vector<std::uint8_t> TRichView::PictureData(const Item& item) const { return FStore->Read(item.Offset, item.Size); }

void TRichView::Format() {
    // Pictures are stacked with no gap between them. With a top margin of 5 and heights of 100 and
    // 50, the tops are 5 and 105, and the document height is 155 + 5 = 160.
    int top = FTopMargin;
    for (Item& item : FItems) {
        item.Top = top;
        top += item.Height;
    }
    FDocumentHeight = top + FBottomMargin;
    Invalidate();
}

// List styles have nothing to match among the items, so the third flag is not used.
void TRichView::DeleteUnusedStyles(bool textStyles, bool paraStyles, bool) {
    if (!FStyle) return;
    // Pictures use no text style; their paragraphs use the first paragraph style unless set.
    if (textStyles && FStyle->TextStyles().size() > 1) FStyle->TextStyles().resize(1);
    if (!paraStyles) return;
    std::vector<TParaInfo>& paras = FStyle->ParaStyles();
    // newIndex maps each old paragraph style index to its place in the kept list, or to -1 when
    // the style is removed.
    std::vector<int> newIndex(paras.size(), -1);
    std::vector<TParaInfo> kept;
    for (std::size_t i = 0; i < paras.size(); ++i) {
        // Style 0 always stays; any other style stays when some item refers to it.
        const bool used = i == 0 || std::any_of(FItems.begin(), FItems.end(), [&](const Item& item) {
                              return item.ParaStyle == static_cast<int>(i);
                          });
        if (!used) continue;
        newIndex[i] = static_cast<int>(kept.size());
        kept.push_back(paras[i]);
    }
    // Items are renumbered to match the kept list. With styles 0, 1 and 2 and items that use 0 and
    // 2, style 2 becomes 1. Indices outside the list are left as they are.
    for (Item& item : FItems)
        if (item.ParaStyle >= 0 && item.ParaStyle < static_cast<int>(newIndex.size())) item.ParaStyle = newIndex[static_cast<std::size_t>(item.ParaStyle)];
    paras = kept;
}

bool TRichView::SaveRTF(const String& fileName, bool selectionOnly) {
    // The page size follows the largest picture in each direction and is at least 1 pixel, so an
    // empty document still gets a page.
    int width = 1, height = 1;
    for (const Item& item : FItems) {
        width = std::max(width, item.Width);
        height = std::max(height, item.Height);
    }
    String rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\n{\\fonttbl";
    // Without a style component, a single default font record is written as font 0.
    const std::vector<TFontInfo> fonts = FStyle ? FStyle->TextStyles() : std::vector<TFontInfo>{TFontInfo{}};
    for (std::size_t i = 0; i < fonts.size(); ++i)
        rtf += "{\\f" + IntToStr(static_cast<std::int64_t>(i)) + "\\fnil\\fcharset204 " + fonts[i].FontName + ";}";
    rtf += "}\n{\\colortbl;\\red0\\green0\\blue0;}\n";
    // For example, with a largest picture of 600×800 and margins of 5, the paper is 610×15 = 9150
    // twips wide and 810×15 + 30 = 12180 twips high.
    rtf += "\\paperw" + IntToStr((width + FLeftMargin + FRightMargin) * kTwipsPerPixel) + "\\paperh" +
           IntToStr((height + FTopMargin + FBottomMargin) * kTwipsPerPixel + kLineSlackTwips) + "\\margl" +
           IntToStr(FLeftMargin * kTwipsPerPixel) + "\\margr" + IntToStr(FRightMargin * kTwipsPerPixel) + "\\margt" +
           IntToStr(FTopMargin * kTwipsPerPixel) + "\\margb" + IntToStr(FBottomMargin * kTwipsPerPixel) + "\n";
    const std::vector<TParaInfo> paras = FStyle ? FStyle->ParaStyles() : std::vector<TParaInfo>{TParaInfo{}};
    // A document of many pages' pictures runs to hundreds of megabytes: it goes to the file a few
    // pictures at a time.
    constexpr std::size_t kPiece = 1 << 20;
    // The lambda is given to SaveFileAtomically, which calls it with a writer; the header built
    // above goes out at the start of the first piece.
    auto content = [&](const TFileWriter& write) {
        String piece = rtf;
        piece.reserve(2 * kPiece);
        bool first = true;
        for (const Item& item : FItems) {
            // A selection holds no pictures, so a selection-only save writes just the header and
            // the closing.
            if (selectionOnly) break;
            // Paragraph breaks go between pictures only, never after the last one.
            if (!first) piece += "\\par\n";
            first = false;
            // An item whose paragraph style index lies outside the list is aligned left, and
            // justified alignment is also written as left.
            const TRVAlignment alignment = item.ParaStyle >= 0 && item.ParaStyle < static_cast<int>(paras.size())
                                               ? paras[static_cast<std::size_t>(item.ParaStyle)].Alignment
                                               : rvaLeft;
            piece += String("\\pard\\plain") + (alignment == rvaCenter ? "\\qc" : alignment == rvaRight ? "\\qr" : "\\ql") +
                     "\\fs2 ";
            // Each picture's bytes are read from the store one at a time, so memory holds about
            // one piece plus one picture, not the whole document.
            AppendPictureRtf(piece, item.Width, item.Height, PictureData(item));
            piece += "\n";
            // Once the buffer reaches a megabyte it is written out and reused.
            if (piece.size() >= kPiece) {
                write(piece.data(), piece.size());
                piece.clear();
            }
        }
        // The closing paragraph and brace are always written, even when there are no items.
        piece += String(kTinyParagraph) + "}\n";
        write(piece.data(), piece.size());
    };
    try {
        // Any Exception from the store, the writer or the file turns into false.
        SaveFileAtomically(fileName, content);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void TRichView::Paint() {
    TCanvas* canvas = Canvas();
    // The whole client area is cleared first, and the pictures are drawn over it.
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    const TRect clip = canvas->ClipRect();
    for (const Item& item : FItems) {
        // Items entirely above or below the clip rectangle are skipped, so a repaint reads and
        // decodes only the blocks that are drawn.
        if (item.Top >= clip.bottom || item.Top + item.Height <= clip.top) continue;
        const std::vector<std::uint8_t> data = PictureData(item);
        TMemoryStream stream;
        // The bytes are copied into a memory stream, which is rewound before the JPEG image loads
        // from it.
        stream.WriteBuffer(data.data(), static_cast<int>(data.size()));
        stream.SetPosition(0);
        TJPEGImage picture;
        picture.LoadFromStream(&stream);
        canvas->Draw(FLeftMargin, item.Top, &picture);
    }
}
