// The settings file with arbitrary contents: every section and value reads, and a value written
// reads back as written without disturbing the other sections.
#include "fuzz/FuzzSupport.h"
#include "vcl/IniFiles.h"

#include <memory>

namespace {

std::unique_ptr<TStringList> Sections(const TIniFile& ini) {
    auto list = std::make_unique<TStringList>();
    ini.ReadSections(list.get());
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    String file = FuzzWriteScratch(data, size, "settings.ini");
    TIniFile ini(file);

    auto sections = Sections(ini);
    TStringList values, keys;
    for (int i = 0; i < sections->Count(); ++i) {
        ini.ReadSectionValues(sections->Strings(i), &values);
        ini.ReadSection(sections->Strings(i), &keys);
    }
    const String first = sections->Count() > 0 ? sections->Strings(0) : String("Main");
    ini.ReadSection(first, &keys);
    String firstKey = keys.Count() > 0 ? keys.Strings(0) : String("Left");
    ini.ReadString(first, firstKey, "");
    ini.ReadInteger(first, firstKey, -1);
    ini.ReadBool(first, firstKey, false);
    ini.ReadInteger("Main", "Left", 0);
    ini.ReadBool("Main", "Maximized", false);
    ini.ReadString("Files", "Last", "");

    // An existing key takes the new value in place; a new key and a new section are added.
    ini.WriteString(first, firstKey, "written value");
    FUZZ_CHECK(ini.ReadString(first, firstKey, "") == "written value");
    ini.WriteInteger(first, "FuzzNumber", -1234567);
    FUZZ_CHECK(ini.ReadInteger(first, "FuzzNumber", 0) == -1234567);
    FUZZ_CHECK(ini.ReadString(first, firstKey, "") == "written value");
    ini.WriteBool("Fuzz New Section", "Flag", true);
    FUZZ_CHECK(ini.ReadBool("Fuzz New Section", "Flag", false));
    FUZZ_CHECK(ini.SectionExists(first));

    // The sections already there stay, in their order.
    auto after = Sections(ini);
    FUZZ_CHECK(after->Count() >= sections->Count());
    for (int i = 0; i < sections->Count(); ++i) FUZZ_CHECK(after->Strings(i) == sections->Strings(i));
    return 0;
}
