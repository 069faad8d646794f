// File and folder helpers that answer false instead of failing when a file system does not
// respond.
#pragma once

#include "vcl/SysUtils.h"

// The folder part of a path without trailing "/": a file in the root gives "/", a bare name "".
String gmqFileDir(const String& path);
// Whether the file system that holds the path answers; false for an empty path.
bool gmqDriveReady(const String& path);
bool gmqDirectoryExists(const String& path);
bool gmqFileExists(const String& path);
// Whether the file could be opened for writing; a missing file is created for the probe and
// deleted again. With clearReadOnly an existing file loses its read-only attribute first.
bool gmqCanWriteFile(const String& fileName, bool clearReadOnly);
// The program's folder, without trailing "/".
String gmqExeDir();
// The system's temporary folder, with trailing "/"; "" when it cannot be asked.
String gmqTempDir();
