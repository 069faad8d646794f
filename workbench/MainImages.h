// The pictures of the main window's menu, drawn at start-up.
#pragma once

class TImageList;

// Fills the list with the eleven 16 x 16 menu pictures: 0 exit, 1 edit template, 2 view report,
// 3 about, 4 2.x report, 5 4.x report, 6 2.x template, 7 4.x template, 8 new 2.x template,
// 9 new 4.x template, 10 parameters.
void FillMainImages(TImageList* images);
