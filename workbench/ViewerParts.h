// What the two viewer windows share besides their pictures: the look of their tool buttons, boxes
// and menus, the chosen-zoom list and the scratch file the exports write.
#pragma once

#include "qxlib/QXButtons.h"
#include "qxlib/QXMenus.h"
#include "qxlib/QXRect.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "win/Windows.h"
#include "workbench/ViewerImages.h"

// The chosen zooms in per cent, in the order of their lists; the box's title when nothing else is
// chosen.
inline constexpr int kViewerChosenZooms[] = {500, 400, 250, 200, 150, 125, 75, 50, 25};
inline const String kViewerDefaultZoom = "150%";
// The colour of the chosen-zoom box's title while another zoom mode is on.
inline constexpr TColor kViewerWaitingZoomColor = static_cast<TColor>(0x808080);
// Shadows of the glyph buttons and of the menu and caption buttons.
inline constexpr TColor kViewerButtonShadow = static_cast<TColor>(0xA08D83);
inline constexpr TColor kViewerMenuButtonShadow = static_cast<TColor>(0xC8AFA6);

// The text without the first occurrence of the character.
String ViewerWithoutFirst(const String& text, char c);

// Transparent gradient buttons that light in the viewers' blue-grey under the mouse.
void StyleViewerButton(TQXCustomSpeedBtn* button, TColor shadow);
void SetViewerGlyph(TQXCustomSpeedBtn* button, TViewerPicture picture, int cells = 2);
// A 23 x 22 glyph button at the place with its hint shown.
TQXSpeedBmpBtn* NewViewerButton(TComponent* owner, TWinControl* parent, const String& name, int left, int top,
                                const String& hint, TViewerPicture picture, TNotifyEvent onClick);
// The look of the chosen-zoom box and of the page label.
void StyleViewerBox(TQXRect* box);
// The viewers' owner-drawn menus with the images, in the program's menu colours.
void StyleViewerMenu(TQXPopupMenu* menu, TImageList* images);

TMenuItem* NewViewerItem(TComponent* owner, TMenuItem* parent, const String& name, const String& caption,
                         int imageIndex = -1, TNotifyEvent onClick = nullptr);
// A radio item of the group; tag, when given, is the item's Tag.
TMenuItem* NewViewerRadioItem(TComponent* owner, TMenuItem* parent, const String& name, const String& caption,
                              int groupIndex, int imageIndex, TNotifyEvent onClick, int tag = 0);
// The item of the list named prefix followed by the title less its first "%" ("popAny" and
// "150%" name popAny150); null when the list has none.
TMenuItem* ViewerZoomItem(TMenuItem* list, const String& prefix, const String& title);

// The chosen-zoom list: the items "popAny500" ... "popAny25" of the list and "popMenuAny500" ...
// of the context submenu, captions "500%" ..., Tag the percentage when tagged, all on click.
void AddViewerZoomItems(TComponent* owner, TMenuItem* list, TMenuItem* submenu, const TNotifyEvent& click, bool tagged);

class TIniFile;
// The placement stored in the form's section, or on the first view the form's own size centred
// in the work area (the placement helpers would shrink it to the smallest size).
void RestoreViewerPlacement(TForm* form, TIniFile* ini, int width, int height);
// "Просмотр", and " - " and the file's name (its full name with fullPath) when there is one.
String ViewerCaption(const String& fileName, bool fullPath);
// Runs the find dialog with the owner as its owner on the three values, which it changes on "Ok";
// fromStart is what the dialog offers first. The global fmFrfind lives while the dialog does, and
// the owner repaints at once afterwards. Answers the dialog's modal result.
int RunViewerFind(TForm* owner, String& text, bool& caseSensitive, bool& fromStart);

// A print into a PDF file is offered the report's own name with ".pdf", in the report's folder;
// nothing changes for a report without a file.
void ProposeViewerPdf(const String& reportFileName);

// Whether a viewer may write the shown report back to its file: not without a name, and not when the
// file has become a folder or is gone, which the user is told, naming the file; the edit then stays
// in the view only.
bool ViewerWriteBackAllowed(const String& fileName);

// Whether a save may replace the existing file it writes in place of the name the user chose (with
// the extension of the chosen type): the user is asked, naming the file.
bool ViewerMayReplace(const String& fileName);

// Where a viewer writes its scratch file of that name: the folder "DSP" in the program's folder when
// a file there can be written, else the program's folder when it can, else the temporary folder.
String ViewerScratchFile(const String& programDir, const String& name);
// The 4.x viewer's picture document writes its page pictures as base + "." + page + ".jpg"
// ("FRV_JS.1.jpg" ...) into its scratch folder. A run holds the folder's page pictures while it may
// leave some there, so that another run tells the pictures of a live run from those a run killed
// on the way left.
class TViewerPagePictures {
public:
    // Holds the base's folder and removes the page pictures that earlier runs left there; raises
    // EReportError, telling the user, while another run holds the folder.
    explicit TViewerPagePictures(const String& base);
    // Removes whatever page pictures are left and lets the folder go.
    ~TViewerPagePictures();
    TViewerPagePictures(const TViewerPagePictures&) = delete;
    TViewerPagePictures& operator=(const TViewerPagePictures&) = delete;

private:
    String FBase;
    HANDLE FHold;
};
// The base name of the page pictures.
inline const String kViewerPagePictureBase = "FRV_JS";
// Removes from the folder the page pictures that killed runs left; those of a run still going stay.
void RemoveDeadPagePictures(const String& folder);

// Whether the export may write its scratch file; when it may not, the user is told, naming it.
bool ViewerScratchWritable(const String& fileName);
// Hands a finished export to the desktop; when the desktop cannot open it (the opener does not
// start, or fails within its first seconds), the user is told, naming the file.
void OpenViewerExport(const String& fileName);
