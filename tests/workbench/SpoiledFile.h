// The ways a report's file can be gone when a viewer writes it back, with the end of the sentence
// that tells the user so.
#pragma once

#include "vcl/SysUtils.h"

struct SpoiledFile {
    const char* Name;
    void (*Spoil)(const String& file);
    const char* Reason;
};

inline const SpoiledFile kSpoiledFiles[] = {
    {"vanished", [](const String& file) { DeleteFile(file); }, ": файла больше нет."},
    {"a folder",
     [](const String& file) {
         DeleteFile(file);
         ForceDirectories(file);
     },
     ": это папка."},
};
