// The 4.x generator's XML files: templates (.fr3) and prepared reports (.fp3), UTF-8.
//
// Template:
//   <?xml version="1.0" encoding="utf-8"?>
//   <TfrxReport Version="4.0">
//     <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9"
//                     LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10"
//                     Orientation="poPortrait">
//       <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="94.5" Height="18.9" .../>
//       ...
//     </TfrxReportPage>
//   </TfrxReport>
// Prepared report: the same pages inside <preparedreport><previewpages> ... </previewpages>
// </preparedreport>.
//
// Objects are the elements TfrxMemoView, TfrxCheckBoxView, TfrxLineView, TfrxShapeView and
// TfrxPictureView, whose attributes are the published properties: Name, Left, Top, Width, Height
// (pixels), Tag, Restrictions (set as a number: rfDontModify 1, rfDontSize 2, rfDontMove 4,
// rfDontDelete 8, rfDontEdit 16), Color, Frame.Typ (ftLeft 1, ftRight 2, ftTop 4, ftBottom 8),
// Frame.Width, Frame.Color; memos add Font.Name, Font.Height, Font.Style (fsBold 1, fsItalic 2,
// fsUnderline 4, fsStrikeOut 8), Font.Color, HAlign (haLeft, haRight, haCenter, haBlock), VAlign
// (vaTop, vaBottom, vaCenter), WordWrap and Text; check boxes Checked and CheckColor; lines
// Diagonal; shapes Shape (skRectangle, skRoundRectangle, skEllipse); pictures Stretched,
// KeepAspectRatio and Picture.PropData. Colours are decimal numbers; the framework's system
// colours are written as the 4.x generator writes them ($FF0000xx). Booleans are True / False.
//
// Picture.PropData is the picture as hex digits: a Pascal short string naming the graphic class
// (TPngImage, TJPEGImage or TBitmap), then for TJPEGImage and TBitmap a 32-bit little-endian byte
// count and the file bytes, for TPngImage the PNG file bytes (a count before them is accepted too).
//
// Reading other files: attributes and elements not listed are passed over; elements that hold
// objects (the bands of the 4.x generator) are flattened, their Left and Top added to the objects'
// positions; object kinds this model does not carry (bar codes, rich text, charts ...) are left
// out. A missing attribute takes the model's default. Every value read is checked; anything
// malformed raises EReportError naming the source, the line and the attribute.
#pragma once

#include "report/ReportFiles.h"

String SaveFr3(const TReportDocument& document, TReportFileKind kind, const String& target);
TReportDocument LoadFr3(const String& data, TReportFileKind kind, const String& source);
