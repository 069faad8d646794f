#include "gmqlib/Gmqfile.h"
#include "support/Harness.h"

#include <cstdlib>
#include <filesystem>

namespace {

class GmqfileTest : public AppTest {
protected:
    static bool ReadOnly(const String& path) { return (FileGetAttr(path) & faReadOnly) != 0; }
    int FilesInScratch() const {
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(Scratch.Path()), {}));
    }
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
    EXPECT_TRUE(gmqDriveReady(Scratch.Path()));
    EXPECT_TRUE(gmqDriveReady(Scratch.Write("a.txt", "x")));
    EXPECT_TRUE(gmqDriveReady(Scratch.File("missing/deeper/b.txt")));
    EXPECT_TRUE(gmqDriveReady(Scratch.File("a.txt/below")));  // under a file: its file system answers
    EXPECT_TRUE(gmqDriveReady("no-such-folder/no-such-file"));  // relative: the current folder's
}

TEST_F(GmqfileTest, ExistenceTests) {
    String file = Scratch.Write("a.txt", "x");
    EXPECT_TRUE(gmqFileExists(file));
    EXPECT_FALSE(gmqFileExists(Scratch.Path()));
    EXPECT_FALSE(gmqFileExists(Scratch.File("missing.txt")));
    EXPECT_FALSE(gmqFileExists(Scratch.File("missing/a.txt")));
    EXPECT_FALSE(gmqFileExists(""));

    EXPECT_TRUE(gmqDirectoryExists(Scratch.Path()));
    EXPECT_TRUE(gmqDirectoryExists(Scratch.Path() + "/"));
    EXPECT_TRUE(gmqDirectoryExists("/"));
    EXPECT_TRUE(gmqDirectoryExists(gmqFileDir("/report.fr3")));
    EXPECT_FALSE(gmqDirectoryExists(""));
    EXPECT_FALSE(gmqDirectoryExists(file));
    EXPECT_FALSE(gmqDirectoryExists(Scratch.File("missing")));
}

TEST_F(GmqfileTest, CanWriteMissingFileLeavesNothingBehind) {
    EXPECT_TRUE(gmqCanWriteFile(Scratch.File("new.txt"), false));
    EXPECT_TRUE(gmqCanWriteFile(Scratch.File("new.txt"), true));
    EXPECT_FALSE(FileExists(Scratch.File("new.txt")));
    EXPECT_EQ(FilesInScratch(), 0);
}

TEST_F(GmqfileTest, CanWriteExistingFileKeepsItsContents) {
    String file = Scratch.Write("a.txt", "contents");
    EXPECT_TRUE(gmqCanWriteFile(file, false));
    EXPECT_EQ(Scratch.Read("a.txt"), "contents");
}

TEST_F(GmqfileTest, CanWriteReadOnlyFileOnlyWhenAllowedToClearTheFlag) {
    String file = Scratch.Write("ro.txt", "kept");
    ASSERT_EQ(FileSetAttr(file, faReadOnly), 0);

    EXPECT_FALSE(gmqCanWriteFile(file, false));
    EXPECT_TRUE(ReadOnly(file));

    EXPECT_TRUE(gmqCanWriteFile(file, true));
    EXPECT_FALSE(ReadOnly(file));
    EXPECT_EQ(Scratch.Read("ro.txt"), "kept");
}

TEST_F(GmqfileTest, CanWriteNeedsAnExistingFolder) {
    EXPECT_FALSE(gmqCanWriteFile("bare-name.txt", false));
    EXPECT_FALSE(FileExists("bare-name.txt"));
    EXPECT_FALSE(gmqCanWriteFile(Scratch.File("missing/a.txt"), true));
    EXPECT_FALSE(DirectoryExists(Scratch.File("missing")));
    EXPECT_FALSE(gmqCanWriteFile(Scratch.Path(), false));  // a folder is no file to write
    EXPECT_TRUE(DirectoryExists(Scratch.Path()));
}

TEST_F(GmqfileTest, ProgramAndTemporaryFolders) {
    // The test runs as a program in its scratch folder; without that, the test binary's own folder.
    EXPECT_EQ(gmqExeDir(), Scratch.Path());
    vclProgramFileHook = nullptr;
    EXPECT_TRUE(FileExists(gmqExeDir() + "/test_gmqlib"));
    EXPECT_NE(gmqExeDir().back(), '/');

    const char* saved = std::getenv("TMPDIR");
    std::string previous = saved ? saved : "";
    setenv("TMPDIR", Scratch.Path().c_str(), 1);
    EXPECT_EQ(gmqTempDir(), Scratch.Path() + "/");
    if (saved)
        setenv("TMPDIR", previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
