// A damaged file of every kind the program opens, with the end of the sentence that tells it when
// the kind's reader has one sentence for every damage.
#pragma once

struct DamagedFile {
    const char* Name;
    const char* Content;
    const char* Reason;  // null: the reader says what it found
};

inline const DamagedFile kDamagedFiles[] = {
    {"broken.fp3", "<not a report", nullptr},
    {"broken.frp", "not a report", nullptr},
    {"broken.f3z", "F3Znot zlib at all", "это не сжатый отчёт или он повреждён"},
    {"broken.frf", "not a template", nullptr},
    {"broken.fr3", "<not a template", nullptr},
};
