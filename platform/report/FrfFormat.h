// The 2.x generator's files: templates (.frf) and prepared reports (.frp), one binary layout.
//
// All numbers are little-endian; a double is an IEEE-754 binary64; a string is a u32 byte count
// and that many UTF-8 bytes; a boolean is one byte, 0 or 1.
//
//   offset  size  content
//   0       4     magic "FR2" 0x1A
//   4       1     kind: 'T' template, 'P' prepared report
//   5       1     version: 1
//   6       2     reserved, 0
//   8       4     page count
//   12      ...   per page: a page record, then its object records
//   end-4   4     CRC-32 (the zlib polynomial) of every byte before it
//
// A record is a u8 tag, a u32 payload length and the payload:
//   'G' page: name, paper width, paper height (double, mm), paper size code (i32), left, top,
//       right, bottom margins (double, mm), orientation (u8: 0 portrait, 1 landscape), object count
//       (u32)
//   every object starts with: name, left, top, width, height (double, pixels), colour (i32),
//       frame sides (u8: left 1, right 2, top 4, bottom 8), frame width (double), frame colour
//       (i32), restrictions (u8: rfDontModify 1 ... rfDontEdit 16), tag (i32); then by its tag
//   'T' text: text, font name, font height (i32), font style (u8: bold 1, italic 2, underline 4,
//       strike-out 8), font colour (i32), horizontal alignment (u8), vertical alignment (u8),
//       word wrap (boolean)
//   'C' check box: checked (boolean), check colour (i32)
//   'L' line: diagonal (boolean)
//   'S' shape: kind (u8: 0 rectangle, 1 round rectangle, 2 ellipse)
//   'I' picture: stretched, keep aspect ratio (booleans), byte count (u32), the PNG, JPEG or BMP
//       file bytes
//
// The loader checks the size, the CRC, the magic, kind and version, every count against the bytes
// left and the limits, every record's length against what its fields take, every enumeration and
// boolean, and then every value (CheckReportDocument); anything wrong raises EReportError.
#pragma once

#include "report/ReportFiles.h"

String SaveFrf(const TReportDocument& document, TReportFileKind kind, const String& target);
TReportDocument LoadFrf(const String& data, TReportFileKind kind, const String& source);

// The CRC-32 the file ends with, over the given bytes.
std::uint32_t FrfChecksum(const void* data, std::size_t size);
