// Classes: persistent objects, components with ownership, notify events.
#pragma once

#include "vcl/System.h"

#include <functional>
#include <set>
#include <vector>

class TComponent;

using TNotifyEvent = std::function<void(TObject* sender)>;

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
    csAncestor = 1u << 5,
    csUpdating = 1u << 6,
    csFixups = 1u << 7,
};
using TComponentState = unsigned;

class TPersistent : public TObject {
public:
    virtual void Assign(TPersistent* source);
};

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const String& Name() const { return FName; }
    virtual void SetName(const String& value);
    std::int32_t Tag() const { return FTag; }
    void SetTag(std::int32_t value) { FTag = value; }
    TComponentState ComponentState() const { return FComponentState; }
    bool HasState(TComponentStateFlag flag) const { return (FComponentState & flag) != 0; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(static_cast<std::size_t>(index)); }
    TComponent* FindComponent(const String& name) const;  // by name, ignoring case

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    void DestroyComponents();

    // Asks to be told (Notification with opRemove) when component is destroyed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // Marks the component as being loaded from its form; EndLoading calls Loaded.
    void BeginLoading() { FComponentState |= csLoading; }
    void EndLoading();

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    virtual void Loaded() { FComponentState &= ~static_cast<unsigned>(csLoading); }
    void SetDesigning(bool value);
    void Destroying() { FComponentState |= csDestroying; }

private:
    void NotifyAll(TComponent* component, TOperation operation);

    TComponent* FOwner = nullptr;
    String FName;
    std::int32_t FTag = 0;
    TComponentState FComponentState = 0;
    std::vector<TComponent*> FComponents;
    std::set<TComponent*> FFreeNotifies;
};

// ---- Exceptions of lists and streams -------------------------------------------------------------

class EStringListError : public Exception {
public:
    using Exception::Exception;
};

class EListError : public Exception {
public:
    using Exception::Exception;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EReadError : public EFilerError {
public:
    using EFilerError::EFilerError;
};

class EWriteError : public EFilerError {
public:
    using EFilerError::EFilerError;
};

// ---- Atomic file replacement ---------------------------------------------------------------------

// Replaces the whole file: writes a temporary file beside it, flushes it to the disk, gives it the
// old file's permission bits, renames it over the target and flushes the folder. The temporary file
// has no name until it is complete, so a process killed on the way leaves at most the old file;
// temporary files that killed processes left all the same are removed by the next replacement. A
// file or folder without its owner's write permission counts as read-only, and only a regular file
// is replaced. On any failure the old file stays as it was, the temporary file is removed and
// EFCreateError is raised.
// How a replacement reaches the disk: flushed before the call returns, or later, with many files
// written together, by one FlushFileSystem before their work counts as done. A save flushed now
// first removes what killed replacements of its file left (RemoveStaleTemporaries); the writer of
// many files flushed later removes them once for its folder before, so that a folder of thousands
// of files is not read once for each.
enum TSaveFlush { sfNow, sfLater };
void SaveFileAtomically(const String& fileName, const void* data, std::size_t size, TSaveFlush flush = sfNow);
// The same for content made piece by piece: content hands each piece to write as it is made, so a
// large file needs no copy of itself in memory. Content may be asked for again from its start (a
// file system that cannot name an unnamed file is written to a second time). An exception content
// raises leaves the old file as it was and passes on.
using TFileWriter = std::function<void(const void* data, std::size_t size)>;
void SaveFileAtomically(const String& fileName, const std::function<void(const TFileWriter& write)>& content,
                        TSaveFlush flush = sfNow);
// Flushes to the disk whatever was written on the file system that holds the folder; raises
// EFCreateError naming the folder when the system cannot.
void FlushFileSystem(const String& folder);
// Removes from the folder the temporary files that replacements of target (of any file when target
// is empty) left when their process was killed: only names exactly as a replacement makes them
// (".NAME.tmpPID-N"), and only those whose process no longer runs. A folder that cannot be read
// is left as it is.
void RemoveStaleTemporaries(const String& folder, const String& target = "");

// ---- Streams -------------------------------------------------------------------------------------

constexpr WORD soFromBeginning = 0;
constexpr WORD soFromCurrent = 1;
constexpr WORD soFromEnd = 2;

class TStream : public TObject {
public:
    // Answer the number of bytes moved, which may be less than count.
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    // Answers the new position.
    virtual std::int64_t Seek(std::int64_t offset, WORD origin) = 0;

    std::int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soFromBeginning); }
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size) {}

    // Move exactly count bytes or raise EReadError / EWriteError.
    void ReadBuffer(void* buffer, int count);
    void WriteBuffer(const void* buffer, int count);
    // Copies count bytes from the source's position on; count 0 copies the whole source from its
    // start. Answers the number of bytes copied.
    std::int64_t CopyFrom(TStream* source, std::int64_t count);

protected:
    // The message of a ReadBuffer or WriteBuffer that moved too little, in the user's language.
    virtual String FailureMessage(bool writing) const;
};

// Open modes; the share flags are accepted and have no effect.
constexpr WORD fmCreate = 0xFF00;
constexpr WORD fmOpenRead = 0x0000;
constexpr WORD fmOpenWrite = 0x0001;
constexpr WORD fmOpenReadWrite = 0x0002;
constexpr WORD fmShareCompat = 0x0000;
constexpr WORD fmShareExclusive = 0x0010;
constexpr WORD fmShareDenyWrite = 0x0020;
constexpr WORD fmShareDenyRead = 0x0030;
constexpr WORD fmShareDenyNone = 0x0040;

class TFileStream : public TStream {
public:
    // fmCreate makes a new file or empties an existing one and opens it for reading and writing.
    // Only regular files open: a FIFO or a device is refused at once, never waited on. Raises
    // EFCreateError or EFOpenError with the system's reason.
    TFileStream(const String& fileName, WORD mode);
    ~TFileStream() override;

    const String& FileName() const { return FFileName; }
    int Handle() const { return FHandle; }

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, WORD origin) override;
    void SetSize(std::int64_t size) override;

protected:
    // Names the file and the system's reason of the last failed read or write.
    String FailureMessage(bool writing) const override;

private:
    String FFileName;
    int FHandle = -1;
    int FLastError = 0;
};

// Grows its memory geometrically and leaves what a write fills unwritten before: writing a large
// stream block by block costs little more than copying the blocks.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;
    ~TMemoryStream() override;

    void* Memory() { return FSize == 0 ? nullptr : FMemory; }
    void Clear();

    int Read(void* buffer, int count) override;
    // Writing past the end grows the stream; a gap left by seeking past the end reads as zeros.
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, WORD origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FSize); }
    // New bytes read as zeros; shrinking keeps the memory for later growth.
    void SetSize(std::int64_t size) override;

    // Replaces the contents with the whole of the source; the position stays (within the new size).
    void LoadFromStream(TStream* stream);
    void LoadFromFile(const String& fileName);
    void SaveToStream(TStream* stream);
    void SaveToFile(const String& fileName);

private:
    // Makes room for size bytes; what lies past the old size is undefined.
    void Reserve(std::size_t size);
    // Sets the size, new bytes zeroed.
    void Resize(std::size_t size);

    unsigned char* FMemory = nullptr;  // malloc'ed, so that growing can move pages instead of bytes
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
    std::int64_t FPosition = 0;
};

// A stream over a text. As the framework's classic string stream does, a write ends the text right
// after the bytes written.
class TStringStream : public TStream {
public:
    explicit TStringStream(const String& data = String()) : FDataString(data) {}
    const String& DataString() const { return FDataString; }

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, WORD origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FDataString.size()); }
    void SetSize(std::int64_t size) override;

private:
    String FDataString;
    std::int64_t FPosition = 0;
};

// ---- String lists --------------------------------------------------------------------------------

enum TDuplicates { dupIgnore, dupAccept, dupError };

// The abstract list of strings with an object per string. Descendants give the storage (Count,
// Strings, Insert, Delete, Clear and optionally the objects); everything else is built on those.
class TStrings : public TPersistent {
public:
    virtual int Count() const = 0;
    virtual String Strings(int index) const = 0;
    virtual void SetStrings(int index, const String& value);
    String operator[](int index) const { return Strings(index); }
    virtual TObject* Objects(int index) const { return nullptr; }
    virtual void SetObjects(int index, TObject* object) {}

    virtual int Add(const String& s);
    virtual int AddObject(const String& s, TObject* object);
    void AddStrings(TStrings* strings);
    virtual void Insert(int index, const String& s) = 0;
    void InsertObject(int index, const String& s, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Move(int curIndex, int newIndex);
    virtual void Exchange(int index1, int index2);

    // Compared as CompareStrings does: ignoring case unless a descendant says otherwise.
    virtual int IndexOf(const String& s) const;
    int IndexOfName(const String& name) const;

    // name=value pairs: the name is the text before the first '='.
    String Names(int index) const;  // "" for a line without '='
    String Values(const String& name) const;
    // An empty value deletes the pair; a new name is added at the end.
    void SetValues(const String& name, const String& value);
    String ValueFromIndex(int index) const;  // the text after the first '='; "" without one

    // Every line followed by "\n". SetText splits at "\n", "\r\n" and "\r"; a final line break
    // makes no extra empty line.
    virtual String Text() const;
    virtual void SetText(const String& text);
    // Comma-separated, quoted with '"' where a string holds a blank, a comma or a quote.
    String CommaText() const;
    void SetCommaText(const String& text);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Text files are UTF-8; a byte-order mark at the start is skipped. Saving replaces the file
    // atomically (SaveFileAtomically).
    virtual void LoadFromFile(const String& fileName);
    virtual void SaveToFile(const String& fileName);
    // From the stream's position to its end.
    virtual void LoadFromStream(TStream* stream);
    virtual void SaveToStream(TStream* stream);

    void Assign(TPersistent* source) override;

protected:
    virtual void SetUpdateState(bool updating) {}
    virtual int CompareStrings(const String& a, const String& b) const;
    // Raises EStringListError "List index out of bounds (<index>)".
    [[noreturn]] void IndexError(int index) const;

private:
    int FUpdateCount = 0;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    int Count() const override { return static_cast<int>(FItems.size()); }
    String Strings(int index) const override;
    void SetStrings(int index, const String& value) override;  // refused while sorted
    TObject* Objects(int index) const override;
    void SetObjects(int index, TObject* object) override;

    // In a sorted list the new string goes to its place; Duplicates decides about an equal one.
    int Add(const String& s) override;
    int AddObject(const String& s, TObject* object) override;
    void Insert(int index, const String& s) override;  // refused while sorted
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;

    int IndexOf(const String& s) const override;
    // Binary search of a sorted list: true when found; index is the place of the string or where
    // it would go.
    bool Find(const String& s, int& index) const;
    void Sort();

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);

    // After each change; inside BeginUpdate/EndUpdate once, when the last EndUpdate runs.
    TNotifyEvent OnChange;

protected:
    void SetUpdateState(bool updating) override;
    int CompareStrings(const String& a, const String& b) const override;
    virtual void Changed();

private:
    struct Item {
        String Text;
        TObject* Object = nullptr;
    };
    void CheckIndex(int index) const;
    void InsertItem(int index, const String& s, TObject* object);

    std::vector<Item> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
};

// ---- Collections ---------------------------------------------------------------------------------

class TCollection;

// An item of a collection: it enters the collection given to its constructor and leaves it when
// freed. Items are made by the collection's Add, which tells of the new item once it is whole.
class TCollectionItem : public TPersistent {
public:
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    // Its place in the collection; setting it moves the item there.
    int Index() const;
    void SetIndex(int value);

protected:
    // Tells the collection that this item (or, with allItems, every item) has changed.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
};

using TCollectionItemClass = std::function<TCollectionItem*(TCollection* collection)>;

// An owning list of items of one class. Between BeginUpdate and the last EndUpdate changes are told
// once, at the end.
class TCollection : public TPersistent {
public:
    explicit TCollection(TCollectionItemClass itemClass);
    ~TCollection() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError "List index out of bounds (<index>)" outside 0 .. Count - 1.
    TCollectionItem* Items(int index) const;
    TCollectionItem* Add();
    void Delete(int index);
    void Clear();
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

protected:
    // An item changed (null: the collection as a whole, items added, removed or moved).
    virtual void Update(TCollectionItem* item) {}
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    void MoveItem(TCollectionItem* item, int index);

    TCollectionItemClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    int FUpdateCount = 0;
};
