#include "gmqlib/Gmqfile.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class GmqfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/gmqfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(Dir, ignored);
    }
    String File(const String& name) const { return Dir + "/" + name; }
    String Write(const String& name, const String& content) const {
        std::ofstream(File(name)) << content;
        return File(name);
    }
    static String Read(const String& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool ReadOnly(const String& path) { return (FileGetAttr(path) & faReadOnly) != 0; }
    int FilesInDir() const {
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(Dir), {}));
    }

    String Dir;
};

}  // namespace

TEST(GmqFileDirTest, FolderPartWithoutTrailingDelimiter) {
    const struct {
        const char* path;
        const char* dir;
    } cases[] = {
        {"/home/user/report.fr3", "/home/user"},
        {"/report.fr3", "/"},
        {"report.fr3", ""},
        {"", ""},
        {"/", "/"},
        {"sub/report.fr3", "sub"},
        {"/home/user/", "/home/user"},
        {"/home//report.fr3", "/home"},
        {"//report.fr3", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(gmqFileDir(c.path), c.dir) << c.path;
}

TEST_F(GmqfileTest, DriveReadyAsksTheNearestExistingFolder) {
    EXPECT_FALSE(gmqDriveReady(""));
    EXPECT_FALSE(gmqDriveReady("   "));
    EXPECT_TRUE(gmqDriveReady("/"));
    EXPECT_TRUE(gmqDriveReady(Dir));
    EXPECT_TRUE(gmqDriveReady(Write("a.txt", "x")));
    EXPECT_TRUE(gmqDriveReady(File("missing/deeper/b.txt")));
    EXPECT_TRUE(gmqDriveReady(File("a.txt/below")));  // under a file: its file system answers
    EXPECT_TRUE(gmqDriveReady("no-such-folder/no-such-file"));  // relative: the current folder's
}

TEST_F(GmqfileTest, ExistenceTests) {
    String file = Write("a.txt", "x");
    EXPECT_TRUE(gmqFileExists(file));
    EXPECT_FALSE(gmqFileExists(Dir));
    EXPECT_FALSE(gmqFileExists(File("missing.txt")));
    EXPECT_FALSE(gmqFileExists(File("missing/a.txt")));
    EXPECT_FALSE(gmqFileExists(""));

    EXPECT_TRUE(gmqDirectoryExists(Dir));
    EXPECT_TRUE(gmqDirectoryExists(Dir + "/"));
    EXPECT_TRUE(gmqDirectoryExists("/"));
    EXPECT_TRUE(gmqDirectoryExists(gmqFileDir("/report.fr3")));
    EXPECT_FALSE(gmqDirectoryExists(""));
    EXPECT_FALSE(gmqDirectoryExists(file));
    EXPECT_FALSE(gmqDirectoryExists(File("missing")));
}

TEST_F(GmqfileTest, CanWriteMissingFileLeavesNothingBehind) {
    EXPECT_TRUE(gmqCanWriteFile(File("new.txt"), false));
    EXPECT_TRUE(gmqCanWriteFile(File("new.txt"), true));
    EXPECT_FALSE(FileExists(File("new.txt")));
    EXPECT_EQ(FilesInDir(), 0);
}

TEST_F(GmqfileTest, CanWriteExistingFileKeepsItsContents) {
    String file = Write("a.txt", "contents");
    EXPECT_TRUE(gmqCanWriteFile(file, false));
    EXPECT_EQ(Read(file), "contents");
}

TEST_F(GmqfileTest, CanWriteReadOnlyFileOnlyWhenAllowedToClearTheFlag) {
    String file = Write("ro.txt", "kept");
    ASSERT_EQ(FileSetAttr(file, faReadOnly), 0);

    EXPECT_FALSE(gmqCanWriteFile(file, false));
    EXPECT_TRUE(ReadOnly(file));

    EXPECT_TRUE(gmqCanWriteFile(file, true));
    EXPECT_FALSE(ReadOnly(file));
    EXPECT_EQ(Read(file), "kept");
}

TEST_F(GmqfileTest, CanWriteNeedsAnExistingFolder) {
    EXPECT_FALSE(gmqCanWriteFile("bare-name.txt", false));
    EXPECT_FALSE(FileExists("bare-name.txt"));
    EXPECT_FALSE(gmqCanWriteFile(File("missing/a.txt"), true));
    EXPECT_FALSE(DirectoryExists(File("missing")));
    EXPECT_FALSE(gmqCanWriteFile(Dir, false));  // a folder is no file to write
    EXPECT_TRUE(DirectoryExists(Dir));
}

TEST_F(GmqfileTest, ProgramAndTemporaryFolders) {
    EXPECT_TRUE(FileExists(gmqExeDir() + "/test_gmqlib"));
    EXPECT_NE(gmqExeDir().back(), '/');

    const char* saved = std::getenv("TMPDIR");
    std::string previous = saved ? saved : "";
    setenv("TMPDIR", Dir.c_str(), 1);
    EXPECT_EQ(gmqTempDir(), Dir + "/");
    if (saved)
        setenv("TMPDIR", previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
