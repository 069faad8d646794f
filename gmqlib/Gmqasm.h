// System helpers: tones, platform tests, the desktop work area, the starting flag in a form's Tag
// and the removal of a stray hint window.
#pragma once

#include "vcl/Forms.h"

void gmqBeep(WORD frequency, DWORD duration);
bool gmqIsWinNT();
bool gmqIsWin9x();
TRect gmqGetWorkArea();

// The starting flag is bit 31 of a form's Tag; objects that are not forms are left alone.
void gmqSetFormStarting(TObject* form);
void gmqClearFormStarting(TObject* form);
// True for a form still in its constructor or with the starting flag set.
bool gmqIsFormStarting(TObject* form);

// Destroys the first top-level hint window found, looking for the hint classes in a fixed order.
void gmqKillHintWindow();
