#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <vector>

namespace {

const String kSample =
    "; settings of the workbench\n"
    "[fmM]\n"
    "GFROpenDir = /home/u/reports \n"
    "GMaxItems=7\n"
    "  gfullpath  =  1\n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Mismatch=\"abc'\n"
    "this line is no key\n"
    "Empty=\n"
    "\n"
    "[FRS]\n"
    "3=/a/3.frf\n"
    "0=/a/0.frf\n"
    "1=/a/1.frf\n"
    "\n"
    "[Другое]\n"
    "Ключ=Значение\n";

class IniFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orbelin-ini-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Dir = pattern;
        Name = Dir + "/Orbelin.ini";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(Dir, ec);
    }
    void Write(const String& text) const { std::ofstream(Name, std::ios::binary) << text; }
    String Read() const {
        std::ifstream in(Name, std::ios::binary);
        return String(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<String> Lines(const TStrings& list) {
        std::vector<String> out;
        for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
        return out;
    }

    String Dir;
    String Name;
};

}  // namespace

TEST_F(IniFiles, ReadStringFollowsTheProfileRules) {
    Write(kSample);
    TIniFile ini(Name);
    EXPECT_EQ(ini.FileName(), Name);
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"fmM", "GFROpenDir", "/home/u/reports"},  // blanks around the value
        {"FMM", "gfropendir", "/home/u/reports"},  // case of section and key
        {" fmM ", " GMaxItems ", "7"},              // blanks around the names asked for
        {"fmM", "GFullPath", "1"},                  // blanks around the key in the file
        {"fmM", "Quoted", "  spaced  "},            // matching double quotes go
        {"fmM", "Single", "x"},                     // matching single quotes go
        {"fmM", "Mismatch", "\"abc'"},              // quotes that do not match stay
        {"fmM", "Empty", ""},                       // present but empty: not the default
        {"fmM", "this line is no key", "def"},
        {"fmM", "Missing", "def"},
        {"Missing", "GMaxItems", "def"},
        {"FRS", "GMaxItems", "def"},  // keys belong to their own section only
        {"другое", "КЛЮЧ", "Значение"},
    };
    for (const Case& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "def"), c.expected) << c.section << "/" << c.key;
}

TEST_F(IniFiles, SectionsAndKeysInFileOrder) {
    Write(kSample);
    TIniFile ini(Name);
    TStringList list;
    ini.ReadSection("frs", &list);
    EXPECT_EQ(Lines(list), (std::vector<String>{"3", "0", "1"}));
    ini.ReadSection("fmM", &list);
    EXPECT_EQ(Lines(list), (std::vector<String>{"GFROpenDir", "GMaxItems", "gfullpath", "Quoted", "Single", "Mismatch", "Empty"}));
    ini.ReadSection("Missing", &list);
    EXPECT_EQ(list.Count(), 0);
    ini.ReadSections(&list);
    EXPECT_EQ(Lines(list), (std::vector<String>{"fmM", "FRS", "Другое"}));
    ini.ReadSectionValues("FRS", &list);
    EXPECT_EQ(Lines(list), (std::vector<String>{"3=/a/3.frf", "0=/a/0.frf", "1=/a/1.frf"}));
    ini.ReadSectionValues("fmM", &list);
    EXPECT_EQ(list.Values("Quoted"), "  spaced  ");
    EXPECT_EQ(list.Values("GFROpenDir"), "/home/u/reports");

    EXPECT_TRUE(ini.SectionExists("FRS"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    EXPECT_TRUE(ini.ValueExists("fmM", "empty"));
    EXPECT_FALSE(ini.ValueExists("fmM", "this line is no key"));
    EXPECT_FALSE(ini.ValueExists("Missing", "GMaxItems"));
    Write("[Empty]\n; only a comment\n");
    EXPECT_FALSE(ini.SectionExists("Empty"));  // a section without keys counts as missing
}

TEST_F(IniFiles, NumbersAndBooleans) {
    Write("[s]\nabc=abc\nempty=\nbad=12x\nnum=-12\nhex=$1F\nchex=0x10\nquoted=\"5\"\nspaced= 42 \n"
          "one=1\nzero=0\ntwo=2\nword=true\n");
    TIniFile ini(Name);
    struct Case {
        const char* key;
        int expected;
    } cases[] = {
        {"abc", 99}, {"empty", 99}, {"bad", 99},    {"missing", 99}, {"num", -12},   {"hex", 31},
        {"chex", 16}, {"quoted", 5}, {"spaced", 42}, {"one", 1},      {"word", 99},
    };
    for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger("s", c.key, 99), c.expected) << c.key;

    struct BoolCase {
        const char* key;
        bool defaultValue, expected;
    } bools[] = {
        {"one", false, true},   {"zero", true, false},  {"two", false, true},    {"missing", true, true},
        {"missing", false, false}, {"abc", true, true}, {"abc", false, false}, {"word", false, false},
    };
    for (const BoolCase& c : bools) EXPECT_EQ(ini.ReadBool("s", c.key, c.defaultValue), c.expected) << c.key;

    ini.WriteInteger("s", "num", -7);
    ini.WriteBool("s", "one", false);
    ini.WriteBool("s", "zero", true);
    EXPECT_EQ(ini.ReadString("s", "num", ""), "-7");
    EXPECT_EQ(ini.ReadString("s", "one", ""), "0");
    EXPECT_EQ(ini.ReadString("s", "zero", ""), "1");
}

TEST_F(IniFiles, WritesKeepEverythingElseInPlace) {
    Write(kSample);
    TIniFile ini(Name);
    ini.WriteString("FMM", "gmaxitems", "9");       // existing key: place and spelling kept
    ini.WriteString("fmm", "GFULLPATH", "0");       // existing key written with blanks: line rewritten
    ini.WriteString("fmM", "GFRLastRep", "/r.frp");  // new key: end of its section
    ini.WriteString("Новый", "Ключ", "Да");         // new section: end of the file
    ini.UpdateFile();
    EXPECT_EQ(Read(),
              "; settings of the workbench\n"
              "[fmM]\n"
              "GFROpenDir = /home/u/reports \n"
              "GMaxItems=9\n"
              "gfullpath=0\n"
              "Quoted=\"  spaced  \"\n"
              "Single='x'\n"
              "Mismatch=\"abc'\n"
              "this line is no key\n"
              "Empty=\n"
              "GFRLastRep=/r.frp\n"
              "\n"
              "[FRS]\n"
              "3=/a/3.frf\n"
              "0=/a/0.frf\n"
              "1=/a/1.frf\n"
              "\n"
              "[Другое]\n"
              "Ключ=Значение\n"
              "\n"
              "[Новый]\n"
              "Ключ=Да\n");
}

TEST_F(IniFiles, EraseSectionDeleteKeyAndRewrite) {
    Write(kSample);
    TIniFile ini(Name);
    ini.EraseSection("frs");
    EXPECT_FALSE(ini.SectionExists("FRS"));
    EXPECT_EQ(ini.ReadString("FRS", "0", "none"), "none");
    EXPECT_EQ(ini.ReadString("Другое", "Ключ", ""), "Значение");
    ini.WriteString("FRS", "0", "/b/0.frf");
    ini.WriteString("FRS", "1", "/b/1.frf");
    TStringList keys;
    ini.ReadSection("FRS", &keys);
    EXPECT_EQ(Lines(keys), (std::vector<String>{"0", "1"}));
    ini.ReadSections(&keys);
    EXPECT_EQ(Lines(keys), (std::vector<String>{"fmM", "Другое", "FRS"}));

    ini.DeleteKey("fmM", "GMAXITEMS");
    EXPECT_FALSE(ini.ValueExists("fmM", "GMaxItems"));
    EXPECT_EQ(ini.ReadString("fmM", "GFROpenDir", ""), "/home/u/reports");
    ini.UpdateFile();
    String before = Read();
    ini.DeleteKey("fmM", "Missing");
    ini.EraseSection("Missing");
    ini.UpdateFile();
    EXPECT_EQ(Read(), before);
}

TEST_F(IniFiles, TheFileIsReadOnceAndWrittenWhenFlushedOrFreed) {
    TIniFile ini(Name);
    EXPECT_EQ(ini.ReadString("s", "k", "missing file"), "missing file");
    ini.WriteString("s", "k", "1");
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
    EXPECT_FALSE(std::filesystem::exists(Name)) << "changes wait in memory";
    ini.UpdateFile();
    EXPECT_EQ(Read(), "[s]\nk=1\n");

    // Another program's change after the object read the file is not seen; a new object sees it.
    Write("[s]\nk=changed outside\n");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "1");
    {
        TIniFile other(Name);
        EXPECT_EQ(other.ReadString("s", "k", ""), "changed outside");
        other.WriteString("s", "k2", "2");
    }
    EXPECT_EQ(Read(), "[s]\nk=changed outside\nk2=2\n") << "written when freed";

    // Changes that end where they began leave the file alone.
    struct stat before {};
    ASSERT_EQ(stat(Name.c_str(), &before), 0);
    {
        TIniFile same(Name);
        same.EraseSection("s");
        same.WriteString("s", "k", "changed outside");
        same.WriteString("s", "k2", "2");
        same.WriteString("s", "k2", "2");
    }
    struct stat after {};
    ASSERT_EQ(stat(Name.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(IniFiles, ASectionOfTenThousandKeysReadsEveryLineWithItsOwnValue) {
    String text = "[fmM]\nGMaxItems=7\n[FPS]\n";
    for (int i = 0; i < 10000; ++i) text += IntToStr(i % 100) + "=/r/" + IntToStr(i) + ".fp3\n";
    Write(text);
    TIniFile ini(Name);
    TStringList values;
    ini.ReadSectionValues("fps", &values);
    ASSERT_EQ(values.Count(), 10000);
    // Keys repeat every hundred lines; each line keeps its own value, in file order.
    EXPECT_EQ(values[0], "0=/r/0.fp3");
    EXPECT_EQ(values[100], "0=/r/100.fp3");
    EXPECT_EQ(values[9999], "99=/r/9999.fp3");
    EXPECT_EQ(ini.ReadInteger("fmM", "GMaxItems", 0), 7);
}

TEST_F(IniFiles, ByteOrderMarkAndWindowsLineBreaks) {
    Write("\xEF\xBB\xBF[fmM]\r\nGMaxItems=7\r\n; note\r\n");
    TIniFile ini(Name);
    EXPECT_EQ(ini.ReadInteger("fmM", "GMaxItems", 0), 7);
    TStringList list;
    ini.ReadSections(&list);
    EXPECT_EQ(Lines(list), std::vector<String>{"fmM"});
    ini.WriteInteger("fmM", "GMaxItems", 8);
    ini.UpdateFile();
    EXPECT_EQ(Read(), "\xEF\xBB\xBF[fmM]\nGMaxItems=8\n; note\n");
}

TEST_F(IniFiles, FailedWritesRaiseAndLeaveTheFile) {
    Write(kSample);
    ASSERT_EQ(chmod(Name.c_str(), 0444), 0);
    {
        TIniFile ini(Name);
        ini.WriteString("fmM", "GMaxItems", "9");
        ini.WriteInteger("New", "k", 1);
        ini.EraseSection("FRS");
        ini.DeleteKey("fmM", "GFROpenDir");
        try {
            ini.UpdateFile();
            ADD_FAILURE() << "a read-only file was written";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(String(e.what()), "Не удалось записать файл «" + Name + "» (Permission denied)");
        }
        EXPECT_EQ(Read(), kSample);
        EXPECT_EQ(ini.ReadInteger("fmM", "GMaxItems", 0), 9) << "the changes stay pending";
        testing::internal::CaptureStderr();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a failure already raised is not told twice";
    EXPECT_EQ(Read(), kSample);

    {
        TIniFile nowhere(Dir + "/missing/Orbelin.ini");
        nowhere.WriteString("s", "k", "v");
        EXPECT_THROW(nowhere.UpdateFile(), EIniFileException);
    }
    EXPECT_FALSE(std::filesystem::exists(Dir + "/missing"));

    ASSERT_EQ(chmod(Name.c_str(), 0644), 0);
    ASSERT_EQ(chmod(Dir.c_str(), 0555), 0);
    {
        TIniFile inReadOnlyFolder(Dir + "/new.ini");
        inReadOnlyFolder.WriteString("s", "k", "v");
        TIniFile ini(Name);
        ini.WriteString("fmM", "GMaxItems", "9");
        EXPECT_THROW(ini.UpdateFile(), EIniFileException);
        testing::internal::CaptureStderr();
    }
    // Freed with changes nobody flushed: the failure is told on standard error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Не удалось создать файл «" + Dir + "/new.ini» (Permission denied)\n");
    EXPECT_EQ(Read(), kSample);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1);
}

// A FIFO or an unreadable file in place of the settings: read at once as empty, told on standard
// error, and never written over, so nothing it holds is lost.
TEST_F(IniFiles, AFileThatCannotBeReadIsReportedAndNeverWrittenOver) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a FIFO", [&] { mkfifo(Name.c_str(), 0600); }, "Not a regular file"},
        {"a folder", [&] { mkdir(Name.c_str(), 0700); }, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Name);
        c.make();
        testing::internal::CaptureStderr();
        {
            TIniFile ini(Name);
            EXPECT_EQ(ini.ReadString("fmM", "GMaxItems", "default"), "default");
            ini.WriteString("fmM", "GMaxItems", "9");
            try {
                ini.UpdateFile();
                ADD_FAILURE() << "written over";
            } catch (const EIniFileException& e) {
                EXPECT_EQ(String(e.what()), "Не удалось записать файл «" + Name + "» (он не прочитан, запись стёрла бы его)");
            }
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Не удалось прочитать файл «" + Name + "» (" + c.reason + ")\n");
        struct stat st {};
        ASSERT_EQ(lstat(Name.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
}
