// The pictures of the main window's menu and of the dialogs, drawn at start-up.
#pragma once

class TBitmap;
class TImageList;

// Fills the list with the eleven 16 x 16 menu pictures: 0 exit, 1 edit template, 2 view report,
// 3 about, 4 2.x report, 5 4.x report, 6 2.x template, 7 4.x template, 8 new 2.x template,
// 9 new 4.x template, 10 parameters.
void FillMainImages(TImageList* images);

// Fills the list with the message box's five 32 x 32 pictures: 0 warning (a red exclamation mark),
// 1 question (a blue question mark), 2 error (a red cross), 3 urgent question (a blue question mark
// with a red exclamation mark), 4 information (a blue letter "i").
void FillMessageImages(TImageList* images);

// The 32 x 32 pictures of the header bands of the about box and the parameters dialog; the
// bottom-left pixel holds the transparent colour.
void PaintAboutPicture(TBitmap* bitmap);
void PaintParamsPicture(TBitmap* bitmap);
