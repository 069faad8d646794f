// The 4.x generator's XML files: templates (.fr3) and prepared reports (.fp3), as versions 3.x to
// 6.x of the generator write them.
//
// Template: a root <TfrxReport> whose attributes are the report's properties, then its sections
// (Datasets, Variables, Styles, TfrxDataPage, dialog pages) and its TfrxReportPage elements; a page
// holds bands (TfrxMasterData, TfrxPageHeader ...) and the bands hold views (TfrxMemoView ...),
// each element named by its class, each attribute a published property ("Font.Height"). An
// inherited template's root is <inherited ParentReport="..."> and names the parent's pages and
// objects as <inherited Name="..."> with only what differs; the parent is looked up beside the
// file (by its name as written, then by its bare file name). Without its parent the template opens
// with what it holds itself (an inherited page holding objects is a page written back under the
// element it came from, the inherited elements are kept as written) and the document's Warnings
// name the missing parent.
//
// Prepared report: <preparedreport> with <previewpages> (one element per page, named "page" and the
// index of its source page), <outline>, <logicalpagenumbers>, <report>, <sourcepages> (the design
// the pages were made from), <dictionary> (short element names to "PageN.ObjectName" of the source
// pages) and <picturecache> (<item stream="hex"/>; pictures name theirs by ImageIndex, from 1).
// A prepared object's element is its dictionary name and carries only what differs from its source
// object, with the short names l, t, w, h (Left, Top, Width, Height) and u (the text); objects
// without a source are written by class name with all their properties.
//
// Values as the writers of all versions wrote them: numbers with a decimal point or the writer's
// decimal comma and exponents ("-2,685E-5"); booleans True/False, true/false or 1/0; enumerations
// by name or number; colours as signed 32-bit numbers (system colours $FF0000xx); sets as numbers;
// texts with &#13;&#10; line breaks (Memo.Text in 3.x, Text later); pictures in Picture.PropData as
// hex of the framework's property stream: "Data", binary, the graphic's class name and its bytes.
// Texts in UTF-8 or in a Windows code page: a file declared UTF-8 may be written in its writer's
// code page, or hold a few names of the system (a printer's) in it among UTF-8 texts; characters
// that must be escaped by name (&quot;) or by number (&#34;, as older versions write them). Text
// after the root element (designer settings some versions append) is kept.
//
// Nothing is dropped: every attribute, every element the model does not interpret and every
// section is kept (ReportModel.h) and written back as it was, each value in the bytes the file had
// for it; a value is rewritten only when its field changed, a number with the decimal separator
// of the file's other numbers (a point in a document made here) and at most 8 decimals, a text as
// the file writes its others: in its code page (a character the code page lacks by number, and
// the code page named in the XML declaration) or in UTF-8, the characters that must be escaped by
// name or by number as the file escapes them (by name in a document made here). The writer of a
// prepared report writes all the sections above. A file that cannot be read raises EReportError
// with the file name and what is wrong.
#pragma once

#include "report/ReportFiles.h"

// Whether a prepared report is read in parts: each page checked from its own part of the text and
// its objects made when it is first looked at. Tests and the fuzz targets switch it off to compare
// with the reader of whole files.
extern bool fr3ReadInParts;

String SaveFr3(const TReportDocument& document, TReportFileKind kind, const String& target);
// source names the file: errors name it, and an inherited template's parent is looked up beside it.
TReportDocument LoadFr3(String data, TReportFileKind kind, const String& source);
// The file's bytes as UTF-8: a byte-order mark dropped, UTF-16 converted, the Windows code page the
// XML declaration names converted, else, where the bytes are not UTF-8, the code page guessed; in
// a file mostly in UTF-8, only the bytes that are not.
String Fr3Text(String data);
