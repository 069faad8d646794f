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

// ---------------------------------------------------------------------------------------------
// Form placement in the settings file
//
// A window keeps its state ("FFState": 0 normal, 1 minimised, 2 maximised), its normal position
// and size ("FFTop", "FFLeft", "FFWidth", "FFHeight") and, when it is not the main window, its
// offset from the main window ("FFTopMF", "FFLeftMF") in the section named after the form's Name.
// Restoring always brings the window inside the desktop's work area or the monitor that held it.
// Every function does nothing for a null object, an object that is no form, or a null INI file.

class TIniFile;

// The form's rectangle in the normal (restored) state; an empty rectangle for an object that is
// no form.
TRect gmqGetFormNormalRect(TObject* form);
// The rectangle a window on that monitor is kept in: the desktop's work area for the primary
// monitor, the whole bounds of any other monitor, and an empty rectangle for an unknown handle.
TRect gmqGetMonitorWorkRect(HMONITOR monitor);

// Sizeable windows: saved on close, restored when their settings are read.
void gmqSaveFormPlacement(TObject* form, TIniFile* ini);
// centre: without stored keys the window is centred; otherwise, with useDefault, it goes to the
// top of the work area, centred horizontally, and without it stays where it is.
void gmqRestoreFormPlacement(TObject* form, TIniFile* ini, bool centre, bool useDefault);
// Maximises the window when it was saved maximised; the file is only read when it exists and the
// window has a sizing or single border.
void gmqRestoreWindowState(TObject* form, const String& iniFileName);

// Fixed-size dialogs: only the position is kept.
void gmqSaveDialogPosition(TObject* form, TIniFile* ini);
void gmqRestoreDialogPosition(TObject* form, TIniFile* ini, bool centreVertically);

// The main window: state, position and width.
void gmqSaveMainFormPlacement(TObject* form, TIniFile* ini);
void gmqRestoreMainFormPlacement(TObject* form, TIniFile* ini);

// Reopen a window at its stored offset from the main window (half the size difference when no
// offset is stored), inside the main window's monitor; the dialog form leaves the size alone.
void gmqRestoreFormRelative(TObject* form, TIniFile* ini);
void gmqRestoreDialogRelative(TObject* form, TIniFile* ini);
