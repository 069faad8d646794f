// Hand-over of a file name to the running instance by WM_COPYDATA.
#pragma once

#include "vcl/System.h"

#include <cstddef>

constexpr ULONG_PTR WmcdMsgOpenfileId = 0x50FA0FE6;

// Names of 512 characters or more are never sent.
constexpr std::size_t WmcdMaxNameChars = 512;

// The record that carries the name: zero-filled, the NUL-terminated UTF-8 name at its start. A
// character takes up to four bytes in UTF-8, so the record holds any name below the limit.
struct _TGMQWmcdMsgOrbelinOpenfile {
    char Name[WmcdMaxNameChars * 4] = {};
};

// Sends the name to every top-level window of class "TfmM", one after another. False when one of
// them did not answer in time (its program is stopped or hung).
bool WmcdSendOpenFile(const String& fileName);

// Whether a WM_COPYDATA identifier is the hand-over's: low 12 bits 0xFE6, high 16 bits 0x50FA.
bool WmcdIsOpenfileId(ULONG_PTR dwData);

// The name carried by a hand-over message: up to its first NUL, never past cbData bytes.
String WmcdReadFileName(const COPYDATASTRUCT& data);

// Number of characters of a UTF-8 text.
std::size_t WmcdCharCount(const String& text);
