// IniFiles: settings files with the semantics of the Windows profile functions.
#pragma once

#include "vcl/Classes.h"

#include <memory>

class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class TIniDocument;

// The file is read once, when the object is made; reads and writes then work on that copy, and
// the changes reach the disk in one atomic replace of the whole file when UpdateFile is called or
// the object is freed, so the file on disk is always the old one or the new one, whole.
//
// Section and key names are compared without regard to case, blanks around names and values do
// not count, and a value in matching double or single quotes loses them. Lines that are not
// key=value pairs, comments (';') and sections nobody asks for stay as they are. A missing file
// reads as empty; one that exists but cannot be read (not a regular file, no permission) reads as
// empty too and is reported on standard error. The text is UTF-8; a byte-order mark at the start
// is skipped and kept.
class TIniFile : public TObject {
public:
    explicit TIniFile(const String& fileName);
    // Writes what UpdateFile has not written yet; a failure is reported on standard error, unless
    // UpdateFile already raised it for the same changes.
    ~TIniFile() override;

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
    // "key=value" for every key line of the section, in file order, each with its own value.
    void ReadSectionValues(const String& section, TStrings* strings) const;

    void EraseSection(const String& section);
    void DeleteKey(const String& section, const String& ident);
    // As the framework answers it: true when the section holds at least one key.
    bool SectionExists(const String& section) const;
    bool ValueExists(const String& section, const String& ident) const;
    // Replaces the file with the changed text when anything changed. Raises EIniFileException
    // "Не удалось записать файл «<file name>»" with the reason when that fails; the file then stays
    // as it was and the changes stay pending.
    void UpdateFile();

private:
    String FFileName;
    std::unique_ptr<TIniDocument> FDocument;
};
