#include "vcl/IniFiles.h"

#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <vector>

namespace {

const String kBom = "\xEF\xBB\xBF";

// Names are compared in this form: trimmed and upper-cased.
String Fold(const String& name) { return AnsiUpperCase(Trim(name)); }

struct Line {
    enum LineKind { kOther, kSection, kKey };
    String Text;  // as in the file, without its line break
    LineKind Kind = kOther;
    String Name;    // section or key name, trimmed
    String Folded;  // Name folded for comparisons
    String Value;   // trimmed, quotes kept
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
        line.Folded = AnsiUpperCase(line.Name);
        return line;
    }
    std::size_t eq = trimmed.find('=');
    if (eq == String::npos) return line;
    line.Name = Trim(trimmed.substr(0, eq));
    if (line.Name.empty()) return line;
    line.Kind = Line::kKey;
    line.Folded = AnsiUpperCase(line.Name);
    line.Value = Trim(trimmed.substr(eq + 1));
    return line;
}

String Unquote(const String& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

void Fill(TStrings* strings, const std::vector<String>& items) {
    strings->BeginUpdate();
    try {
        strings->Clear();
        for (const String& item : items) strings->Add(item);
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

}  // namespace

// The file's lines grouped by section: the lines before the first header, then every section
// with its header, in file order.
class TIniDocument {
public:
    struct Section {
        Line Header;
        std::vector<Line> Body;
    };

    explicit TIniDocument(const String& fileName) { Load(fileName); }

    bool LoadFailed() const { return FLoadFailed; }
    bool Changed() const { return FChanged; }
    bool FailureRaised() const { return FFailureRaised; }

    // The first section of that name; never the lines before the first header.
    Section* Find(const String& name) {
        String wanted = Fold(name);
        for (std::size_t i = 1; i < FSections.size(); ++i)
            if (FSections[i].Header.Folded == wanted) return &FSections[i];
        return nullptr;
    }
    const Section* Find(const String& name) const { return const_cast<TIniDocument*>(this)->Find(name); }

    const Line* FindKey(const String& section, const String& ident) const {
        const Section* s = Find(section);
        if (!s) return nullptr;
        String wanted = Fold(ident);
        for (const Line& line : s->Body)
            if (line.Kind == Line::kKey && line.Folded == wanted) return &line;
        return nullptr;
    }

    std::vector<String> SectionNames() const {
        std::vector<String> names;
        std::set<String> seen;
        for (std::size_t i = 1; i < FSections.size(); ++i)
            if (seen.insert(FSections[i].Header.Folded).second) names.push_back(FSections[i].Header.Name);
        return names;
    }

    void Write(const String& section, const String& ident, const String& value) {
        Section* s = Find(section);
        if (!s) {
            AddSection(section, Parse(Trim(ident) + "=" + value));
            return;
        }
        String wanted = Fold(ident);
        for (Line& line : s->Body) {
            if (line.Kind != Line::kKey || line.Folded != wanted) continue;
            Line rewritten = Parse(line.Name + "=" + value);
            if (rewritten.Text == line.Text) return;
            line = std::move(rewritten);
            MarkChanged();
            return;
        }
        // After the section's last non-blank line, before the blank lines that part it from the next.
        std::size_t place = s->Body.size();
        while (place > 0 && Trim(s->Body[place - 1].Text).empty()) --place;
        s->Body.insert(s->Body.begin() + static_cast<long>(place), Parse(Trim(ident) + "=" + value));
        MarkChanged();
    }

    void Erase(const String& section) {
        String wanted = Fold(section);
        auto first = FSections.begin() + 1;
        auto kept = std::remove_if(first, FSections.end(), [&](const Section& s) { return s.Header.Folded == wanted; });
        if (kept == FSections.end()) return;
        FSections.erase(kept, FSections.end());
        MarkChanged();
    }

    void DeleteKey(const String& section, const String& ident) {
        Section* s = Find(section);
        if (!s) return;
        String wanted = Fold(ident);
        auto kept = std::remove_if(s->Body.begin(), s->Body.end(),
                                   [&](const Line& line) { return line.Kind == Line::kKey && line.Folded == wanted; });
        if (kept == s->Body.end()) return;
        s->Body.erase(kept, s->Body.end());
        MarkChanged();
    }

    String Text() const {
        String text = FBom ? kBom : String();
        for (std::size_t i = 0; i < FSections.size(); ++i) {
            if (i > 0) text += FSections[i].Header.Text + "\n";
            for (const Line& line : FSections[i].Body) text += line.Text + "\n";
        }
        return text;
    }
    const String& TextOnDisk() const { return FTextOnDisk; }

    void Written(String text) {
        FTextOnDisk = std::move(text);
        FChanged = false;
        FFailureRaised = false;
    }
    void WriteFailed() { FFailureRaised = true; }

private:
    void MarkChanged() {
        FChanged = true;
        FFailureRaised = false;
    }

    // A new section at the end of the file, parted from what stands before it by a blank line.
    void AddSection(const String& name, Line first) {
        Section& last = FSections.back();
        const Line* lastLine = !last.Body.empty() ? &last.Body.back() : FSections.size() > 1 ? &last.Header : nullptr;
        if (lastLine && !Trim(lastLine->Text).empty()) last.Body.push_back(Parse(String()));
        FSections.push_back(Section{Parse("[" + Trim(name) + "]"), {std::move(first)}});
        MarkChanged();
    }

    void Load(const String& fileName) {
        FSections.emplace_back();
        String text;
        if (!ReadFile(fileName, text)) return;
        FTextOnDisk = text;
        if (text.compare(0, kBom.size(), kBom) == 0) {
            FBom = true;
            text.erase(0, kBom.size());
        }
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t end = text.find('\n', i);
            if (end == String::npos) end = text.size();
            String lineText = text.substr(i, end - i);
            if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
            Line line = Parse(lineText);
            if (line.Kind == Line::kSection) FSections.push_back(Section{std::move(line), {}});
            else FSections.back().Body.push_back(std::move(line));
            i = end + 1;
        }
    }

    // False when there is nothing to read; a file that exists but cannot be read is reported.
    bool ReadFile(const String& fileName, String& text) {
        if (fileName.empty()) return false;
        int fd = winOpenRegularFile(fileName.c_str(), O_RDONLY);
        int error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            char buffer[65536];
            for (;;) {
                ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) error = errno;
                if (n <= 0) break;
                text.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(fd);
        }
        if (error == ENOENT || error == ENOTDIR) return false;
        if (error) {
            // Writing over a file that could not be read would lose what it holds.
            FLoadFailed = true;
            text.clear();
            std::fprintf(stderr, "%s\n", vclFileErrorMessage("прочитать", fileName, error).c_str());
            return false;
        }
        return true;
    }

    std::vector<Section> FSections;
    bool FBom = false;
    String FTextOnDisk;
    bool FLoadFailed = false;
    bool FChanged = false;
    bool FFailureRaised = false;
};

TIniFile::TIniFile(const String& fileName) : FFileName(fileName), FDocument(std::make_unique<TIniDocument>(fileName)) {}

TIniFile::~TIniFile() {
    if (!FDocument->Changed() || FDocument->FailureRaised()) return;
    try {
        UpdateFile();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void TIniFile::UpdateFile() {
    if (!FDocument->Changed()) return;
    String text = FDocument->Text();
    if (text != FDocument->TextOnDisk()) {
        String failure;
        if (FDocument->LoadFailed()) {
            failure = vclFileErrorMessage("записать", FFileName, 0) + " (он не прочитан, запись стёрла бы его)";
        } else {
            try {
                SaveFileAtomically(FFileName, text.data(), text.size());
            } catch (const Exception& e) {
                failure = e.Message();
            }
        }
        if (!failure.empty()) {
            FDocument->WriteFailed();
            throw EIniFileException(failure);
        }
    }
    FDocument->Written(std::move(text));
}

String TIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) const {
    const Line* line = FDocument->FindKey(section, ident);
    return line ? Unquote(line->Value) : defaultValue;
}

void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
    FDocument->Write(section, ident, value);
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
    std::vector<String> keys;
    if (const TIniDocument::Section* s = FDocument->Find(section))
        for (const Line& line : s->Body)
            if (line.Kind == Line::kKey) keys.push_back(line.Name);
    Fill(strings, keys);
}

void TIniFile::ReadSections(TStrings* strings) const { Fill(strings, FDocument->SectionNames()); }

void TIniFile::ReadSectionValues(const String& section, TStrings* strings) const {
    std::vector<String> pairs;
    if (const TIniDocument::Section* s = FDocument->Find(section))
        for (const Line& line : s->Body)
            if (line.Kind == Line::kKey) pairs.push_back(line.Name + "=" + Unquote(line.Value));
    Fill(strings, pairs);
}

void TIniFile::EraseSection(const String& section) { FDocument->Erase(section); }

void TIniFile::DeleteKey(const String& section, const String& ident) { FDocument->DeleteKey(section, ident); }

bool TIniFile::SectionExists(const String& section) const {
    const TIniDocument::Section* s = FDocument->Find(section);
    if (!s) return false;
    for (const Line& line : s->Body)
        if (line.Kind == Line::kKey) return true;
    return false;
}

bool TIniFile::ValueExists(const String& section, const String& ident) const {
    return FDocument->FindKey(section, ident) != nullptr;
}
