// IniFiles: settings files with the semantics of the Windows profile functions.
#pragma once

#include "vcl/Classes.h"

class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// Every call reads the file anew (another program may change it in between) and every write goes
// to the disk at once, replacing the file atomically. Section and key names are compared without
// regard to case, blanks around names and values do not count, and a value in matching double or
// single quotes loses them. Lines that are not key=value pairs, comments (';') and sections nobody
// asks for stay as they are. A missing or unreadable file reads as empty; a write that cannot
// reach the disk raises EIniFileException "Unable to write to <file name>" and leaves the file as
// it was. The text is UTF-8; a byte-order mark at the start is skipped and kept.
class TIniFile : public TObject {
public:
    explicit TIniFile(const String& fileName) : FFileName(fileName) {}

    const String& FileName() const { return FFileName; }

    String ReadString(const String& section, const String& ident, const String& defaultValue) const;
    // A key already present keeps its place and spelling; a new key goes to the end of its
    // section, a new section to the end of the file.
    void WriteString(const String& section, const String& ident, const String& value);
    // Anything but a whole number (decimal, or hex after "$" or "0x") gives the default.
    int ReadInteger(const String& section, const String& ident, int defaultValue) const;
    void WriteInteger(const String& section, const String& ident, int value);
    bool ReadBool(const String& section, const String& ident, bool defaultValue) const;
    void WriteBool(const String& section, const String& ident, bool value);  // "1" or "0"

    // Key names of the section, in file order.
    void ReadSection(const String& section, TStrings* strings) const;
    // Section names, in file order.
    void ReadSections(TStrings* strings) const;
    // "key=value" for every key of the section, in file order.
    void ReadSectionValues(const String& section, TStrings* strings) const;

    void EraseSection(const String& section);
    void DeleteKey(const String& section, const String& ident);
    // As the framework answers it: true when the section holds at least one key.
    bool SectionExists(const String& section) const;
    bool ValueExists(const String& section, const String& ident) const;
    // Writes are never held back, so there is nothing to flush.
    void UpdateFile() {}

private:
    String FFileName;
};
