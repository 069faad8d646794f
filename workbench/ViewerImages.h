// The pictures of the viewers' tool bars and menus, drawn at start-up.
#pragma once

class TBitmap;
class TImageList;

// The 16 x 16 pictures. The first twelve are the menu images in their list order.
enum TViewerPicture {
    vpRealSize, vpWholePage, vpPageWidth, vpManyPages, vpPrint, vpDesign, vpExcelOle, vpExcelXml, vpChosenZoom,
    vpFind, vpTableRtf, vpPictureRtf, vpOpen, vpSave, vpPdf, vpGif, vpExit, vpParams, vpFirst, vpPrior, vpNext,
    vpLast, vpDropDown
};

// The picture as a glyph: cells side by side, the first normal, the second (when cells is 2) the
// greyed one buttons show while disabled. The bottom-left pixel holds the transparent colour.
void PaintViewerGlyph(TBitmap* bitmap, TViewerPicture picture, int cells = 2);
// The twelve 16 x 16 menu images, vpRealSize to vpPictureRtf.
void FillViewerMenuImages(TImageList* images);
// The split buttons' 32 x 16 glyph pairs: 0 Excel by OLE, 1 Excel XML, 2 table RTF, 3 picture RTF.
void FillViewerButtonImages(TImageList* images);
