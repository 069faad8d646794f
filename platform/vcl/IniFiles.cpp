#include "vcl/IniFiles.h"

#include "vcl/SysUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

const String kBom = "\xEF\xBB\xBF";

struct Line {
    enum LineKind { kOther, kSection, kKey };
    String Text;  // as in the file, without its line break
    LineKind Kind = kOther;
    String Name;   // section or key name, trimmed
    String Value;  // trimmed, quotes kept
};

Line Parse(const String& text) {
    Line line;
    line.Text = text;
    String trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == ';') return line;
    if (trimmed[0] == '[') {
        std::size_t close = trimmed.find(']');
        line.Kind = Line::kSection;
        line.Name = Trim(trimmed.substr(1, close == String::npos ? String::npos : close - 1));
        return line;
    }
    std::size_t eq = trimmed.find('=');
    if (eq == String::npos) return line;
    line.Name = Trim(trimmed.substr(0, eq));
    if (line.Name.empty()) return line;
    line.Kind = Line::kKey;
    line.Value = Trim(trimmed.substr(eq + 1));
    return line;
}

String Unquote(const String& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

class Document {
public:
    explicit Document(const String& fileName) : FFileName(fileName) { Load(); }

    // The first section of that name: [header, end) with end at the next section or the file's end.
    bool FindSection(const String& name, std::size_t& header, std::size_t& end) const {
        String wanted = Trim(name);
        for (std::size_t i = 0; i < FLines.size(); ++i) {
            if (FLines[i].Kind != Line::kSection || !AnsiSameText(FLines[i].Name, wanted)) continue;
            header = i;
            end = i + 1;
            while (end < FLines.size() && FLines[end].Kind != Line::kSection) ++end;
            return true;
        }
        return false;
    }

    // Index of the first line of the key in the section, or -1.
    long FindKey(const String& section, const String& ident) const {
        std::size_t header, end;
        if (!FindSection(section, header, end)) return -1;
        String wanted = Trim(ident);
        for (std::size_t i = header + 1; i < end; ++i)
            if (FLines[i].Kind == Line::kKey && AnsiSameText(FLines[i].Name, wanted)) return static_cast<long>(i);
        return -1;
    }

    std::vector<String> Keys(const String& section) const {
        std::vector<String> keys;
        std::size_t header, end;
        if (FindSection(section, header, end))
            for (std::size_t i = header + 1; i < end; ++i)
                if (FLines[i].Kind == Line::kKey) keys.push_back(FLines[i].Name);
        return keys;
    }

    std::vector<Line>& Lines() { return FLines; }

    void Save() const {
        String text = FBom ? kBom : String();
        for (const Line& line : FLines) text += line.Text + "\n";
        try {
            SaveFileAtomically(FFileName, text.data(), text.size());
        } catch (const Exception&) {
            throw EIniFileException("Unable to write to " + FFileName);
        }
    }

private:
    void Load() {
        String text;
        int fd = FFileName.empty() ? -1 : ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) {
                char buffer[65536];
                for (;;) {
                    ssize_t n = ::read(fd, buffer, sizeof buffer);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) break;
                    text.append(buffer, static_cast<std::size_t>(n));
                }
            }
            ::close(fd);
        }
        if (text.compare(0, kBom.size(), kBom) == 0) {
            FBom = true;
            text.erase(0, kBom.size());
        }
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t end = text.find('\n', i);
            if (end == String::npos) end = text.size();
            String line = text.substr(i, end - i);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            FLines.push_back(Parse(line));
            i = end + 1;
        }
    }

    String FFileName;
    bool FBom = false;
    std::vector<Line> FLines;
};

}  // namespace

String TIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) const {
    Document doc(FFileName);
    long at = doc.FindKey(section, ident);
    return at < 0 ? defaultValue : Unquote(doc.Lines()[static_cast<std::size_t>(at)].Value);
}

void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
    Document doc(FFileName);
    std::vector<Line>& lines = doc.Lines();
    long at = doc.FindKey(section, ident);
    if (at >= 0) {
        Line& line = lines[static_cast<std::size_t>(at)];
        line = Parse(line.Name + "=" + value);
    } else {
        std::size_t header, end;
        if (doc.FindSection(section, header, end)) {
            // After the section's last non-blank line, before the blank lines that part it from the next.
            std::size_t place = end;
            while (place > header + 1 && Trim(lines[place - 1].Text).empty()) --place;
            lines.insert(lines.begin() + static_cast<long>(place), Parse(Trim(ident) + "=" + value));
        } else {
            if (!lines.empty() && !Trim(lines.back().Text).empty()) lines.push_back(Parse(String()));
            lines.push_back(Parse("[" + Trim(section) + "]"));
            lines.push_back(Parse(Trim(ident) + "=" + value));
        }
    }
    doc.Save();
}

int TIniFile::ReadInteger(const String& section, const String& ident, int defaultValue) const {
    return StrToIntDef(ReadString(section, ident, String()), defaultValue);
}

void TIniFile::WriteInteger(const String& section, const String& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

bool TIniFile::ReadBool(const String& section, const String& ident, bool defaultValue) const {
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const String& section, const String& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::ReadSection(const String& section, TStrings* strings) const {
    std::vector<String> keys = Document(FFileName).Keys(section);
    strings->BeginUpdate();
    try {
        strings->Clear();
        for (const String& key : keys) strings->Add(key);
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TIniFile::ReadSections(TStrings* strings) const {
    Document doc(FFileName);
    std::vector<String> names;
    for (const Line& line : doc.Lines()) {
        if (line.Kind != Line::kSection) continue;
        bool known = false;
        for (const String& name : names) known = known || AnsiSameText(name, line.Name);
        if (!known) names.push_back(line.Name);
    }
    strings->BeginUpdate();
    try {
        strings->Clear();
        for (const String& name : names) strings->Add(name);
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TIniFile::ReadSectionValues(const String& section, TStrings* strings) const {
    Document doc(FFileName);
    std::vector<String> pairs;
    for (const String& key : doc.Keys(section))
        pairs.push_back(key + "=" + Unquote(doc.Lines()[static_cast<std::size_t>(doc.FindKey(section, key))].Value));
    strings->BeginUpdate();
    try {
        strings->Clear();
        for (const String& pair : pairs) strings->Add(pair);
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

void TIniFile::EraseSection(const String& section) {
    Document doc(FFileName);
    std::vector<Line>& lines = doc.Lines();
    bool changed = false;
    std::size_t header, end;
    while (doc.FindSection(section, header, end)) {
        lines.erase(lines.begin() + static_cast<long>(header), lines.begin() + static_cast<long>(end));
        changed = true;
    }
    if (changed) doc.Save();
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
    Document doc(FFileName);
    bool changed = false;
    for (long at; (at = doc.FindKey(section, ident)) >= 0; changed = true)
        doc.Lines().erase(doc.Lines().begin() + at);
    if (changed) doc.Save();
}

bool TIniFile::SectionExists(const String& section) const { return !Document(FFileName).Keys(section).empty(); }

bool TIniFile::ValueExists(const String& section, const String& ident) const {
    return Document(FFileName).FindKey(section, ident) >= 0;
}
