/*
 * Exercises the string list, the memory, string and file streams, and the atomic file save by
 * comparing their results with expected values. Small helpers flatten a list into a vector and
 * read or write whole files as raw bytes. The ClassesFiles fixture gives each disk test a fresh
 * temporary folder. Before deleting that folder, it gives the owner full rights on everything
 * inside, so folders a test made read-only can still be removed. The atomic-save tests check
 * contents and permissions, and they list the folder to prove that no temporary file stayed
 * behind.
 */
#include "vcl/Classes.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Copies the list through its indexer, so a whole list can be compared with one vector literal and
// gtest prints both sides when they differ.
std::vector<String> Lines(const TStrings& list) {
    std::vector<String> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

// Binary mode keeps "\r\n" pairs and embedded zero bytes exactly as stored, which the line-break
// and memory-stream checks depend on.
String ReadAll(const String& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return String(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before the next line opens it.
void WriteAll(const String& fileName, const String& text) { std::ofstream(fileName, std::ios::binary) << text; }

class ClassesFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the six X's in place, so the pattern must be a writable array and the
        // created name is read back from it.
        char pattern[] = "/tmp/orbelin-classes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Dir = pattern;
    }
    // Uses error codes instead of exceptions so that cleanup cannot throw from TearDown; rights
    // are added back first because remove_all cannot empty a folder left at mode 0555.
    void TearDown() override {
        std::error_code ec;
        for (auto& entry : std::filesystem::recursive_directory_iterator(Dir, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        // The iterator does not visit the root folder itself, so the root's rights are restored
        // separately.
        std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(Dir, ec);
    }
    String Path(const String& name) const { return Dir + "/" + name; }
    // Names of everything in the folder, to see that no temporary file stayed behind.
    std::vector<String> Entries(const String& folder) const {
        std::vector<String> names;
        for (auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        // Sorted so that comparisons do not depend on the order the directory returns.
        std::sort(names.begin(), names.end());
        return names;
    }

    String Dir;
};

// An empty TObject; the tests use only the addresses of its instances, as the objects attached to
// list items.
class TTag : public TObject {};

}  // namespace

// ---- TStringList ---------------------------------------------------------------------------------

TEST(StringList, AddInsertDeleteKeepStringsAndObjects) {
    TStringList list;
    TTag a, b;
    EXPECT_EQ(list.Add("one"), 0);
    EXPECT_EQ(list.AddObject("two", &a), 1);
    list.Insert(0, "zero");
    // Inserting at index 3, which equals Count, appends to the end.
    list.InsertObject(3, "three", &b);
    EXPECT_EQ(Lines(list), (std::vector<String>{"zero", "one", "two", "three"}));
    EXPECT_EQ(list.Objects(2), &a);
    EXPECT_EQ(list.Objects(3), &b);
    EXPECT_EQ(list.Objects(0), nullptr);
    // Replacing the string keeps the object attached at that index, as the next check shows.
    list.SetStrings(2, "TWO");
    EXPECT_EQ(list.Strings(2), "TWO");
    EXPECT_EQ(list.Objects(2), &a);
    list.Delete(0);
    EXPECT_EQ(Lines(list), (std::vector<String>{"one", "TWO", "three"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, IndexOutOfBoundsIsAnError) {
    TStringList list;
    list.Add("a");
    // Each expected message carries the rejected index. Insert accepts indexes up to Count, so
    // with one item the first bad index is 2. Exchange and Move report whichever of their two
    // arguments is out of range.
    std::vector<std::pair<String, std::function<void()>>> calls = {
        {"List index out of bounds (1)", [&] { list.Strings(1); }},
        {"List index out of bounds (-1)", [&] { list.Delete(-1); }},
        {"List index out of bounds (2)", [&] { list.Insert(2, "x"); }},
        {"List index out of bounds (5)", [&] { list.SetStrings(5, "x"); }},
        {"List index out of bounds (1)", [&] { list.Objects(1); }},
        {"List index out of bounds (3)", [&] { list.Exchange(0, 3); }},
        {"List index out of bounds (1)", [&] { list.Move(1, 0); }},
    };
    for (auto& [message, call] : calls) {
        try {
            call();
            ADD_FAILURE() << "no error for " << message;
        } catch (const EStringListError& e) {
            EXPECT_EQ(String(e.what()), message);
        }
    }
    // None of the failed calls changed the list.
    EXPECT_EQ(Lines(list), std::vector<String>{"a"});
}

TEST(StringList, IndexOfIgnoresCaseUnlessCaseSensitive) {
    TStringList list;
    // Case-insensitive lookup must also fold Cyrillic letters, not just ASCII.
    list.SetText("Alpha\nФайл\nbeta\n");
    EXPECT_EQ(list.IndexOf("ALPHA"), 0);
    EXPECT_EQ(list.IndexOf("файл"), 1);
    EXPECT_EQ(list.IndexOf("gamma"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("ALPHA"), -1);
    EXPECT_EQ(list.IndexOf("Файл"), 1);
}

TEST(StringList, NameValuePairs) {
    TStringList list;
    // A name ends at the first '='. The value keeps any later '=' characters, as in "/a=b". A line
    // with no '=' has an empty name.
    list.SetText("GMaxItems=7\nplain line\nPath=/a=b\nEmpty=\n");
    EXPECT_EQ(list.Names(0), "GMaxItems");
    EXPECT_EQ(list.Names(1), "");
    EXPECT_EQ(list.ValueFromIndex(2), "/a=b");
    EXPECT_EQ(list.ValueFromIndex(1), "");
    EXPECT_EQ(list.IndexOfName("gmaxitems"), 0);
    EXPECT_EQ(list.IndexOfName("plain line"), -1);
    EXPECT_EQ(list.Values("PATH"), "/a=b");
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.Values("Empty"), "");

    // SetValues rewrites the whole line, so the stored name takes the spelling it was given. An
    // empty value removes the line instead of leaving "Path=".
    list.SetValues("gmaxitems", "9");  // replaces in place
    list.SetValues("New", "1");       // appends
    list.SetValues("Path", "");       // deletes
    EXPECT_EQ(Lines(list), (std::vector<String>{"gmaxitems=9", "plain line", "Empty=", "New=1"}));
}

TEST(StringList, TextSplitsAtEveryLineBreakKind) {
    struct Case {
        String text;
        std::vector<String> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"\r\n\r\nx", {"", "", "x"}},
    };
    // A trailing break ends the last line and does not add an empty one, but "a\n\n" still keeps
    // one empty line. "\r\n" counts as one break, and a lone "\r" counts as another.
    for (const Case& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << c.text;
    }
    TStringList list;
    list.SetText("a\r\nb");
    // Text ends every line with "\n", whatever breaks the text was read with.
    EXPECT_EQ(list.Text(), "a\nb\n");
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
    TStringList list;
    list.Add("plain");
    list.Add("with space");
    list.Add("a,b");
    list.Add("say \"hi\"");
    list.Add("");
    list.Add("Отчёт");
    String text = list.CommaText();
    // Items containing a space, a comma or a quote are quoted, with inner quotes doubled. An empty
    // item in the middle is written as nothing between two commas, and Cyrillic text needs no
    // quotes.
    EXPECT_EQ(text, "plain,\"with space\",\"a,b\",\"say \"\"hi\"\"\",,Отчёт");
    TStringList back;
    back.SetCommaText(text);
    EXPECT_EQ(Lines(back), Lines(list));

    struct Case {
        String text;
        std::vector<String> lines;
    } cases[] = {
        {"a b,c", {"a", "b", "c"}},
        {"  a ,  b  ", {"a", "b"}},
        {"a,", {"a", ""}},
        {"\"unclosed", {"unclosed"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        back.SetCommaText(c.text);
        EXPECT_EQ(Lines(back), c.lines) << c.text;
    }
    TStringList single;
    single.Add("");
    // A lone empty item must be quoted; written as nothing, it would read back as an empty list.
    EXPECT_EQ(single.CommaText(), "\"\"");
}

TEST(StringList, SortedListsAndDuplicates) {
    struct Case {
        TDuplicates duplicates;
        std::vector<String> lines;
        int indexOfSecondB;
    } cases[] = {
        {dupIgnore, {"a", "B", "c"}, 1},
        {dupAccept, {"a", "b", "B", "c"}, 1},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetDuplicates(c.duplicates);
        list.SetSorted(true);
        for (const char* s : {"c", "B", "a"}) list.Add(s);
        EXPECT_EQ(list.Add("b"), c.indexOfSecondB);
        EXPECT_EQ(Lines(list), c.lines);
    }
    TStringList strict;
    strict.SetDuplicates(dupError);
    strict.SetSorted(true);
    strict.Add("x");
    // With dupError a case-insensitive duplicate raises. Insert and SetStrings raise on a sorted
    // list even for a value that is not a duplicate, because they would break the order.
    EXPECT_THROW(strict.Add("X"), EStringListError);
    EXPECT_THROW(strict.Insert(0, "y"), EStringListError);
    EXPECT_THROW(strict.SetStrings(0, "y"), EStringListError);
    EXPECT_EQ(Lines(strict), std::vector<String>{"x"});

    TStringList list;
    list.SetText("ёж\nЯблоко\nарбуз\nБанан\n");
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), (std::vector<String>{"арбуз", "Банан", "ёж", "Яблоко"}));
    int at = -1;
    EXPECT_TRUE(list.Find("БАНАН", at));
    EXPECT_EQ(at, 1);
    EXPECT_FALSE(list.Find("вишня", at));
    // When Find fails it still sets the index to where the string would go: "вишня" sorts after
    // "Банан" and before "ёж", so the index is 2.
    EXPECT_EQ(at, 2);
    EXPECT_EQ(list.IndexOf("яблоко"), 3);

    TStringList cased;
    cased.SetText("b\nB\na\nA\n");
    cased.SetCaseSensitive(true);
    cased.SetSorted(true);
    // With case sensitivity on, the lowercase letter sorts before the capital of the same letter.
    EXPECT_EQ(Lines(cased), (std::vector<String>{"a", "A", "b", "B"}));
}

TEST(StringList, MoveAndExchangeCarryObjects) {
    TStringList list;
    TTag t0, t2;
    list.AddObject("0", &t0);
    list.Add("1");
    list.AddObject("2", &t2);
    // Move takes item 0 out and puts it in at index 2, so "0 1 2" becomes "1 2 0" and its object
    // goes with it.
    list.Move(0, 2);
    EXPECT_EQ(Lines(list), (std::vector<String>{"1", "2", "0"}));
    EXPECT_EQ(list.Objects(2), &t0);
    list.Exchange(1, 2);
    EXPECT_EQ(Lines(list), (std::vector<String>{"1", "0", "2"}));
    EXPECT_EQ(list.Objects(1), &t0);
    EXPECT_EQ(list.Objects(2), &t2);
}

TEST(StringList, OnChangeOncePerChangeAndOncePerUpdateBlock) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    list.Add("a");
    list.Insert(0, "b");
    list.Delete(0);
    // Each changing call fires OnChange once, with the list itself as the sender.
    EXPECT_EQ(changes, 3);
    changes = 0;
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("x");
    list.Add("y");
    // Update blocks nest. Closing the inner block fires nothing; only the outermost EndUpdate
    // fires, and it fires once for the whole block.
    list.EndUpdate();
    EXPECT_EQ(changes, 0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    changes = 0;
    // SetText replaces all lines but counts as a single change.
    list.SetText("1\n2\n3\n");
    EXPECT_EQ(changes, 1);
}

TEST(StringList, AssignCopiesStringsAndObjects) {
    TStringList source;
    TTag tag;
    source.Add("a");
    source.AddObject("b", &tag);
    TStringList target;
    target.Add("old");
    // Assign drops the earlier "old" line and copies the object pointers along with the strings.
    target.Assign(&source);
    EXPECT_EQ(Lines(target), (std::vector<String>{"a", "b"}));
    EXPECT_EQ(target.Objects(1), &tag);
    // Assigning a list to itself must leave it as it was.
    target.Assign(&target);
    EXPECT_EQ(target.Count(), 2);
    TComponent component(nullptr);
    // A source that is not a string list is refused with an exception.
    EXPECT_THROW(target.Assign(&component), Exception);
}

TEST_F(ClassesFiles, StringListFilesAndStreams) {
    // The file starts with a UTF-8 byte order mark and uses CRLF breaks. Loading drops both, and
    // saving writes plain "\n" with no mark.
    WriteAll(Path("in.txt"), "\xEF\xBB\xBFПервая\r\nsecond\r\n");
    TStringList list;
    list.LoadFromFile(Path("in.txt"));
    EXPECT_EQ(Lines(list), (std::vector<String>{"Первая", "second"}));
    list.Add("third");
    list.SaveToFile(Path("out.txt"));
    EXPECT_EQ(ReadAll(Path("out.txt")), "Первая\nsecond\nthird\n");
    EXPECT_THROW(list.LoadFromFile(Path("missing.txt")), EFOpenError);

    TStringStream stream("skip|x\ny");
    // LoadFromStream reads from the current position, so skipping 5 bytes passes over "skip|".
    stream.SetPosition(5);
    list.LoadFromStream(&stream);
    EXPECT_EQ(Lines(list), (std::vector<String>{"x", "y"}));
    TMemoryStream memory;
    list.SaveToStream(&memory);
    EXPECT_EQ(String(static_cast<char*>(memory.Memory()), static_cast<std::size_t>(memory.Size())), "x\ny\n");
}

// ---- Streams -------------------------------------------------------------------------------------

TEST(MemoryStream, ReadWriteSeekAndSize) {
    TMemoryStream s;
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Memory(), nullptr);
    s.WriteBuffer("hello", 5);
    EXPECT_EQ(s.Position(), 5);
    // Seeking 3 back from the end of 5 bytes gives position 2, so the read that follows returns 3
    // bytes instead of the 8 asked for.
    EXPECT_EQ(s.Seek(-3, soFromEnd), 2);
    char buffer[8] = {};
    EXPECT_EQ(s.Read(buffer, 8), 3);
    EXPECT_STREQ(buffer, "llo");
    EXPECT_EQ(s.Read(buffer, 8), 0);
    // Read reports a short count, but ReadBuffer raises when it cannot fill the whole buffer.
    EXPECT_THROW(s.ReadBuffer(buffer, 1), EReadError);

    // A write past the end leaves zeros in the gap.
    s.SetPosition(7);
    s.WriteBuffer("!", 1);
    EXPECT_EQ(s.Size(), 8);
    EXPECT_EQ(String(static_cast<char*>(s.Memory()), 8), String("hello\0\0!", 8));

    // Before the start nothing moves.
    s.Seek(-4, soFromBeginning);
    EXPECT_EQ(s.Read(buffer, 1), 0);
    EXPECT_EQ(s.Write("x", 1), 0);
    EXPECT_EQ(s.Size(), 8);

    s.SetPosition(8);
    // Shrinking below the position pulls the position back to the new size, 2.
    s.SetSize(2);
    EXPECT_EQ(s.Position(), 2);
    // A seek past the end is allowed and lands at 3, but a read from there gets nothing.
    EXPECT_EQ(s.Seek(1, soFromCurrent), 3);
    EXPECT_EQ(s.Read(buffer, 1), 0);
    // Growing again shows zeros, never what stood there before the stream shrank.
    s.SetSize(5);
    EXPECT_EQ(String(static_cast<char*>(s.Memory()), 5), String("he\0\0\0", 5));
    // Writing at 7 with a size of 5 zero-fills bytes 5 and 6 before the "?", so the size becomes
    // 8.
    s.SetPosition(7);
    s.WriteBuffer("?", 1);
    EXPECT_EQ(String(static_cast<char*>(s.Memory()), 8), String("he\0\0\0\0\0?", 8));
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
}

TEST(StringStream, WritesEndTheTextAndSeeksStayInside) {
    TStringStream s("hello world");
    char buffer[6] = {};
    s.ReadBuffer(buffer, 5);
    EXPECT_STREQ(buffer, "hello");
    s.SetPosition(0);
    s.WriteBuffer("HE", 2);
    // A write ends the text at the written bytes: writing "HE" at 0 drops the rest of "hello
    // world".
    EXPECT_EQ(s.DataString(), "HE");
    s.WriteBuffer("LLO", 3);
    EXPECT_EQ(s.DataString(), "HELLO");
    // Seeks are clamped to the text. Going 10 past the end stops at the size, 5, and going 10 back
    // from there stops at 0.
    EXPECT_EQ(s.Seek(10, soFromEnd), 5);
    EXPECT_EQ(s.Seek(-10, soFromCurrent), 0);
    s.SetSize(1);
    EXPECT_EQ(s.DataString(), "H");
}

TEST(Stream, CopyFromCopiesTheRestOrTheWholeSource) {
    TStringStream source("0123456789");
    source.SetPosition(4);
    TMemoryStream target;
    // A positive count copies from the source's current position, 4, so the bytes copied are
    // "456".
    EXPECT_EQ(target.CopyFrom(&source, 3), 3);
    EXPECT_EQ(String(static_cast<char*>(target.Memory()), 3), "456");
    // A count of 0 rewinds the source and copies all 10 bytes, appending them after the 3 already
    // written.
    EXPECT_EQ(target.CopyFrom(&source, 0), 10);  // from the start, whatever the position
    EXPECT_EQ(target.Size(), 13);
    EXPECT_EQ(String(static_cast<char*>(target.Memory()), 13), "4560123456789");
    source.SetPosition(8);
    // Only 2 bytes remain after position 8, so asking for 5 raises.
    EXPECT_THROW(target.CopyFrom(&source, 5), EReadError);

    // Large enough to take several blocks.
    String big(200000, 'x');
    // Every seventh byte gets a letter that depends on its offset, so a block copied to the wrong
    // place would change the result.
    for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
    TStringStream bigSource(big);
    TStringStream bigTarget;
    EXPECT_EQ(bigTarget.CopyFrom(&bigSource, 0), 200000);
    EXPECT_EQ(bigTarget.DataString(), big);
}

TEST_F(ClassesFiles, FileStreamModes) {
    {
        TFileStream out(Path("f.bin"), fmCreate);
        out.WriteBuffer("F3Z-data", 8);
        EXPECT_EQ(out.Size(), 8);
        // Truncating to 3 also pulls the position from 8 back to 3.
        out.SetSize(3);
        EXPECT_EQ(out.Position(), 3);
    }
    // The stream was closed at the end of the block above, so the file on disk is already cut to 3
    // bytes.
    EXPECT_EQ(ReadAll(Path("f.bin")), "F3Z");
    {
        TFileStream in(Path("f.bin"), fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(in.FileName(), Path("f.bin"));
        char buffer[4] = {};
        EXPECT_EQ(in.Read(buffer, 4), 3);
        EXPECT_STREQ(buffer, "F3Z");
        // A stream opened only for reading refuses writes with EWriteError.
        EXPECT_THROW(in.WriteBuffer("x", 1), EWriteError);
    }
    {
        TFileStream rw(Path("f.bin"), fmOpenReadWrite | fmShareExclusive);
        rw.Seek(1, soFromBeginning);
        rw.WriteBuffer("x", 1);
    }
    EXPECT_EQ(ReadAll(Path("f.bin")), "FxZ");
    {
        // fmCreate on an existing file empties it, as the size of 0 shows.
        TFileStream again(Path("f.bin"), fmCreate | fmShareExclusive);  // empties the file
        EXPECT_EQ(again.Size(), 0);
    }
    EXPECT_EQ(ReadAll(Path("f.bin")), "");
}

TEST_F(ClassesFiles, FileStreamErrorsNameTheFileAndTheReason) {
    try {
        TFileStream s(Path("missing"), fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        // The message names the full path and ends with the system's reason text in parentheses.
        EXPECT_EQ(String(e.what()), "Не удалось открыть файл «" + Path("missing") + "» (No such file or directory)");
    }
    try {
        TFileStream s(Path("no/such/folder/f"), fmCreate);
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(String(e.what()), "Не удалось создать файл «" + Path("no/such/folder/f") + "» (No such file or directory)");
    }
    // A directory can be neither opened nor created as a file stream.
    EXPECT_THROW(TFileStream(Dir, fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(Dir, fmCreate), EFCreateError);
    // A FIFO without a writer, or a reader, would hold the thread for good.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // Each mode must fail at once with "Not a regular file"; the catches accept either the open
    // error or the create error.
    for (WORD mode : {fmOpenRead, fmOpenWrite, fmCreate}) {
        try {
            TFileStream s(Path("fifo"), mode);
            ADD_FAILURE() << "a FIFO was opened, mode " << mode;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(String(e.what()), "Не удалось открыть файл «" + Path("fifo") + "» (Not a regular file)");
        } catch (const EFCreateError& e) {
            EXPECT_EQ(String(e.what()), "Не удалось создать файл «" + Path("fifo") + "» (Not a regular file)");
        }
    }
    // A write the system refuses and a read past the end name the file too.
    WriteAll(Path("short"), "ab");
    TFileStream readOnly(Path("short"), fmOpenRead);
    char buffer[4] = {};
    try {
        readOnly.WriteBuffer("xy", 2);
        ADD_FAILURE() << "written through a read-only stream";
    } catch (const EWriteError& e) {
        // The system's refusal comes back as a "Bad file descriptor" reason, with the file named.
        EXPECT_EQ(String(e.what()), "Не удалось записать файл «" + Path("short") + "» (Bad file descriptor)");
    }
    try {
        readOnly.ReadBuffer(buffer, 4);
        ADD_FAILURE() << "four bytes read from two";
    } catch (const EReadError& e) {
        // A short read has a reason of its own, in place of a system error text.
        EXPECT_EQ(String(e.what()), "Не удалось прочитать файл «" + Path("short") + "» (файл кончился раньше времени)");
    }
}

TEST_F(ClassesFiles, MemoryStreamFiles) {
    TMemoryStream s;
    // Holds zero bytes, to show that saving and loading do not stop at a zero.
    s.WriteBuffer("\0\1\2", 3);
    s.SaveToFile(Path("m.bin"));
    EXPECT_EQ(ReadAll(Path("m.bin")), String("\0\1\2", 3));
    TMemoryStream back;
    back.LoadFromFile(Path("m.bin"));
    EXPECT_EQ(back.Size(), 3);
    // LoadFromFile leaves the position at the start, so the data can be read at once.
    EXPECT_EQ(back.Position(), 0);
    EXPECT_EQ(static_cast<unsigned char*>(back.Memory())[2], 2);
    TStringStream source("abcdef");
    source.SetPosition(4);
    back.LoadFromStream(&source);  // the whole source, not just the rest
    EXPECT_EQ(String(static_cast<char*>(back.Memory()), 6), "abcdef");
    TStringStream sink;
    back.SaveToStream(&sink);
    EXPECT_EQ(sink.DataString(), "abcdef");
    EXPECT_THROW(back.LoadFromFile(Path("missing")), EFOpenError);
}

// ---- Atomic saves --------------------------------------------------------------------------------

TEST_F(ClassesFiles, AtomicSaveReplacesAndKeepsPermissions) {
    SaveFileAtomically(Path("a.ini"), "one", 3);
    EXPECT_EQ(ReadAll(Path("a.ini")), "one");
    // Mode 0640 is set on the existing file so that the next save can be checked to keep it.
    ASSERT_EQ(chmod(Path("a.ini").c_str(), 0640), 0);
    SaveFileAtomically(Path("a.ini"), "two!", 4);
    EXPECT_EQ(ReadAll(Path("a.ini")), "two!");
    struct stat st;
    ASSERT_EQ(stat(Path("a.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Saving zero bytes is valid and leaves an empty file.
    SaveFileAtomically(Path("a.ini"), "", 0);
    EXPECT_EQ(ReadAll(Path("a.ini")), "");
    // Only the target remains, so the saves left no temporary file.
    EXPECT_EQ(Entries(Dir), std::vector<String>{"a.ini"});

    // Through a link the linked file changes and the link stays.
    ASSERT_EQ(symlink(Path("a.ini").c_str(), Path("link.ini").c_str()), 0);
    // Saving through the link writes the linked file, and the link is still a link afterwards.
    SaveFileAtomically(Path("link.ini"), "via link", 8);
    EXPECT_EQ(ReadAll(Path("a.ini")), "via link");
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.ini")));
}

TEST_F(ClassesFiles, FailedAtomicSaveLeavesTheOldFile) {
    std::filesystem::create_directory(Path("ro"));
    WriteAll(Path("ro/f.ini"), "old");
    // The folder is made read-only, so no temporary file can be created beside f.ini; TearDown
    // restores its rights.
    ASSERT_EQ(chmod(Path("ro").c_str(), 0555), 0);
    WriteAll(Path("readonly.ini"), "old");
    ASSERT_EQ(chmod(Path("readonly.ini").c_str(), 0444), 0);
    std::filesystem::create_directory(Path("folder.ini"));
    ASSERT_EQ(mkfifo(Path("fifo.ini").c_str(), 0600), 0);

    const String targets[] = {
        Path("ro/f.ini"),       // in a read-only folder
        Path("readonly.ini"),   // a read-only file
        Path("folder.ini"),     // a folder in the way
        Path("fifo.ini"),       // a FIFO in the way
        Path("missing/f.ini"),  // no such folder
    };
    std::vector<String> before = Entries(Dir);
    // Each target must raise EFCreateError. Those that are regular files must still hold "old".
    for (const String& target : targets) {
        EXPECT_THROW(SaveFileAtomically(target, "new", 3), EFCreateError) << target;
        if (std::filesystem::is_regular_file(target)) {
            EXPECT_EQ(ReadAll(target), "old") << target;
        }
    }
    // The listings are unchanged, so no failed attempt left a temporary file in either folder.
    EXPECT_EQ(Entries(Dir), before);
    EXPECT_EQ(Entries(Path("ro")), std::vector<String>{"f.ini"});
    try {
        // The file is read-only although its folder is writable, so the save refuses it before any
        // rename could replace it. The message names that file and gives the system's reason.
        SaveFileAtomically(Path("readonly.ini"), "new", 3);
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(String(e.what()), "Не удалось записать файл «" + Path("readonly.ini") + "» (Permission denied)");
    }
}

// Content made piece by piece comes out joined; an error of the content leaves the old file and
// no temporary one. A save flushed later reads the same at once.
TEST_F(ClassesFiles, AtomicSaveOfPiecesJoinsThemAndAContentErrorLeavesTheOldFile) {
    // Runs the same checks under both flush modes. With sfLater the new contents must already be
    // readable on the next line.
    for (TSaveFlush flush : {sfNow, sfLater}) {
        SaveFileAtomically(
            Path("a.ini"),
            [](const TFileWriter& write) {
                // An empty piece adds nothing, so the pieces join to "abcd".
                for (const char* piece : {"ab", "", "cd"}) write(piece, std::strlen(piece));
            },
            flush);
        EXPECT_EQ(ReadAll(Path("a.ini")), "abcd");
        EXPECT_THROW(SaveFileAtomically(
                         Path("a.ini"),
                         [](const TFileWriter& write) {
                             write("half", 4);
                             // The writer's own exception must come out as EAbort, not wrapped.
                             // The half-written "half" must not reach the target.
                             throw EAbort("stopped");
                         },
                         flush),
                     EAbort);
        EXPECT_EQ(ReadAll(Path("a.ini")), "abcd");
        EXPECT_EQ(Entries(Dir), std::vector<String>{"a.ini"});
    }
    FlushFileSystem(Dir);
    try {
        // Flushing a missing folder raises EFCreateError, and its message contains the path.
        FlushFileSystem(Path("missing"));
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_NE(String(e.what()).find(Path("missing")), String::npos) << e.what();
    }
}

// A process killed between naming its temporary file and renaming it leaves that file; the next
// replacement of the same target removes it, and only it.
TEST_F(ClassesFiles, AtomicSaveRemovesWhatKilledProcessesLeft) {
    // The child exits at once and is reaped, so its pid names a process that no longer runs.
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    // Temporary names take the form ".<target>.tmp<pid>-<n>". The stale one carries the dead
    // child's pid.
    const String stale = ".a.ini.tmp" + std::to_string(dead) + "-7";
    // getppid() is the parent of the running test process, so this pid belongs to a live process,
    // and its file must survive.
    const String alive = ".a.ini.tmp" + std::to_string(getppid()) + "-1";
    for (const String& name : {stale, alive, String(".a.ini.tmpX-1"), String(".b.ini.tmp") + std::to_string(dead) + "-1"})
        WriteAll(Path(name), "left");
    SaveFileAtomically(Path("a.ini"), "new", 3);
    EXPECT_EQ(ReadAll(Path("a.ini")), "new");
    // Kept are the live process's file, the one whose pid is not a number, and the one for another
    // target. Only the dead process's file for a.ini is removed.
    std::vector<String> kept{alive, ".a.ini.tmpX-1", ".b.ini.tmp" + std::to_string(dead) + "-1", "a.ini"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Entries(Dir), kept);
}
