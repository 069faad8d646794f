/*
 * Gives components an ownership tree, saves files atomically, and provides byte streams, string
 * lists and item collections. Components keep an owner, a list of owned components and two-way
 * free-notification links. Destroying a component tells its linked components, deletes the
 * components it owns and then leaves its owner. SaveFileAtomically writes the content to a
 * temporary file beside its target, trying an unnamed O_TMPFILE file first and a named one after
 * that, then renames it over the target, so the target holds either the old content or the whole
 * new content. TStrings builds its text, comma, name=value and file operations on a few virtual
 * primitives that TStringList implements over a vector, and bulk changes sit inside
 * BeginUpdate/EndUpdate so change notice comes once at the end. Collection items join their
 * collection when constructed and leave it when destroyed, and each change is reported through
 * Update unless an update is in progress.
 */
#include "vcl/Classes.h"

#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Compares byte by byte after uppercasing, and only when the lengths match, so "Abc" equals "aBC"
// but not "abc ". The cast to unsigned char keeps bytes above 127 from reaching toupper as
// negative values.
bool SameTextAscii(const String& a, const String& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

void TPersistent::Assign(TPersistent* source) {
    // Every class that does not override Assign ends up here and throws. A null source is named
    // "nil" in the message.
    throw Exception("Cannot assign a " + (source ? source->ClassName() : String("nil")) + " to a " + ClassName());
}

TComponent::TComponent(TComponent* owner) {
    // The component joins its owner here, so the owner lists it and notifies about it before any
    // derived constructor has run.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Tell everyone who asked, then free what we own, then leave our owner.
    auto notifies = FFreeNotifies;
    // The loop walks a copy, and our own set is emptied first, so anything the Notification calls
    // erase from either set cannot disturb the iteration.
    FFreeNotifies.clear();
    for (TComponent* other : notifies) {
        // The other side drops its link to us before it is told, so after the loop neither side
        // holds the other.
        other->FFreeNotifies.erase(this);
        other->Notification(this, opRemove);
    }
    // Owned components are deleted before we leave our owner. Each one is deleted with its owner
    // link already cut, as DestroyComponents shows.
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const String& value) {
    if (value == FName) return;
    // Names must be unique within one owner, compared without regard to case. An empty name is
    // never checked, so any number of siblings may be unnamed. Renaming "Edit" to "EDIT" finds
    // this same component, so it is allowed.
    if (!value.empty() && FOwner) {
        TComponent* clash = FOwner->FindComponent(value);
        if (clash && clash != this) throw Exception("A component named " + value + " already exists");
    }
    FName = value;
}

TComponent* TComponent::FindComponent(const String& name) const {
    // An empty name matches nothing, so an unnamed child is never found by name.
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameTextAscii(c->FName, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    // A component has one owner at a time. Inserting it into a new owner first removes it from the
    // old one, and that removal notifies the old siblings.
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
    // The owner and every earlier child receive opInsert. NotifyAll skips the new component
    // itself.
    NotifyAll(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    // The notice goes out while the component is still listed and still owned.
    NotifyAll(component, opRemove);
    // A component that is not in the list is left where it is, but its owner link is cleared
    // either way.
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it != FComponents.end()) FComponents.erase(it);
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Children are deleted from the last one backward. Each is popped and has its FOwner cut
    // before delete, so its destructor does not call RemoveComponent back into this list. Only
    // this component receives opRemove; the siblings are not told.
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        last->FOwner = nullptr;
        Notification(last, opRemove);
        delete last;
    }
}

void TComponent::FreeNotification(TComponent* component) {
    // A null link or a link to itself is ignored. The link runs both ways, so destroying either
    // side tells the other.
    if (!component || component == this) return;
    FFreeNotifies.insert(component);
    component->FFreeNotifies.insert(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    // Drops the link in both directions, undoing FreeNotification.
    if (!component) return;
    FFreeNotifies.erase(component);
    component->FFreeNotifies.erase(this);
}

void TComponent::EndLoading() {
    // Loaded runs only while csLoading is set; at any other time EndLoading does nothing.
    if (HasState(csLoading)) Loaded();
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // On a removal the base version only forgets the free-notification link to the departing
    // component. opInsert does nothing here.
    if (operation == opRemove && component) {
        FFreeNotifies.erase(component);
    }
}

void TComponent::SetDesigning(bool value) {
    // Only the csDesigning bit changes; every other state bit is kept.
    if (value) FComponentState |= csDesigning;
    else FComponentState &= ~static_cast<unsigned>(csDesigning);
}

void TComponent::NotifyAll(TComponent* component, TOperation operation) {
    // The owner is told first, then each owned component except the one the notice is about.
    Notification(component, operation);
    for (TComponent* c : FComponents)
        if (c != component) c->Notification(component, operation);
}

// ---- Atomic file replacement ---------------------------------------------------------------------

namespace {

// A file that existed is told as not written, a new one as not created.
[[noreturn]] void SaveError(const String& fileName, int error, bool existed) {
    throw EFCreateError(vclFileErrorMessage(existed ? "записать" : "создать", fileName, error));
}

// Loops because write may accept fewer bytes than asked. EINTR is retried; any other error returns
// false and leaves errno for the caller.
bool WriteAll(int fd, const void* data, std::size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Limits how many fresh names are tried when a generated temporary name is already taken.
constexpr int kTempAttempts = 100;

// Temporary files are named ".<name>.tmp<pid>-<serial>" beside their target.
String TempStem(const String& target) { return "." + ExtractFileName(target) + ".tmp"; }

String TempName(const String& target) {
    // Exports write their pages' files from several threads at once.
    static std::atomic<unsigned> serial = 0;
    // The process id and a process-wide serial keep each name unique, for example
    // ".report.txt.tmp4321-7" for report.txt as the seventh name made by process 4321. The serial
    // is incremented before use, so it starts at 1, which matters because PartsOfTempName rejects
    // a serial of 0.
    return ExtractFilePath(target) + TempStem(target) + std::to_string(::getpid()) + "-" + std::to_string(++serial);
}

// The digits at the end of text as a number; 0 when there are none, they start with a zero or the
// number is too large. end becomes where they start.
long TrailingNumber(std::string_view text, std::size_t& end) {
    // Walks back over the digits from end. For "ab12" with end 4, the digits start at 2, so 12 is
    // returned and end becomes 2. For "ab07" the leading zero makes the result 0 and end is left
    // unchanged, so only numbers in the form std::to_string writes are accepted.
    std::size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    long number = 0;
    if (start == end || text[start] == '0' ||
        std::from_chars(text.data() + start, text.data() + end, number).ec != std::errc())
        return 0;
    end = start;
    return number;
}

// The process that named a temporary file, and the name of the file it was replacing; pid 0 when
// the name is not exactly of TempName's pattern.
struct TempNameParts {
    // 0 marks a name that did not parse.
    pid_t Pid = 0;
    // A view into the parsed name, valid only as long as that name is.
    std::string_view Target;
};

TempNameParts PartsOfTempName(std::string_view name) {
    constexpr std::string_view kTmp = ".tmp";
    std::size_t end = name.size();
    // Tracing ".f.tmp12-3": the serial 3 is read and end moves to 9, then the '-' is found at 8.
    // The pid 12 is read next, leaving end at 6. ".tmp" sits at 2 to 5, and the target is the
    // single character "f".
    if (TrailingNumber(name, end) == 0 || end == 0 || name[--end] != '-') return {};
    const long pid = TrailingNumber(name, end);
    // end < 6 rejects names with no room for the leading dot, at least one character of the target
    // and ".tmp".
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || end < kTmp.size() + 2 || name[0] != '.' ||
        name.substr(end - kTmp.size(), kTmp.size()) != kTmp)
        return {};
    return {static_cast<pid_t>(pid), name.substr(1, end - kTmp.size() - 1)};
}

// A process that may still be writing its temporary file: this one, and any running one, whatever
// program it is (a reused number might belong to a program that names its files alike).
bool MayStillWrite(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

void RemoveStaleTemporaries(const String& folder, const String& target) {
    // An empty folder means the current directory. With an empty target, every temporary name in
    // the folder is considered, whatever file it was written for.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const String targetName = ExtractFileName(target);
    // Names are only collected while the directory is read and are removed after the scan, because
    // it is unspecified whether readdir shows entries changed during a scan.
    std::vector<String> stale;
    while (dirent* entry = ::readdir(dir)) {
        const TempNameParts parts = PartsOfTempName(entry->d_name);
        if (parts.Pid == 0 || (!target.empty() && parts.Target != targetName)) continue;
        // A temporary file is removed only when the process that named it is gone.
        if (!MayStillWrite(parts.Pid)) stale.push_back(entry->d_name);
    }
    // unlinkat works relative to the open directory, so the entries removed are the ones in the
    // folder that was scanned. A failed unlink is ignored.
    for (const String& name : stale) ::unlinkat(::dirfd(dir), name.c_str(), 0);
    ::closedir(dir);
}

namespace {

using TFileContent = std::function<void(const TFileWriter&)>;

// A write of the content that failed, with the system's reason.
struct WriteFailed {
    // The errno captured right after the failing write.
    int Error;
};

// Writes the content, gives the file the old file's permission bits and flushes it to the disk when
// asked to.
int Fill(int fd, const TFileContent& content, const struct stat* old, TSaveFlush flush) {
    try {
        // The writer handed to content throws WriteFailed, which ends the caller's content
        // function at the first failed write. Only that exception becomes an error code here; any
        // other exception that content throws passes through.
        content([fd](const void* data, std::size_t size) {
            if (!WriteAll(fd, data, size)) throw WriteFailed{errno};
        });
    } catch (const WriteFailed& failed) {
        return failed.Error;
    }
    // The old file's mode, masked to its permission and special bits, is applied so the
    // replacement keeps them. A new file keeps the mode that open gave it.
    if (old && ::fchmod(fd, old->st_mode & 07777) != 0) return errno;
    // Only sfNow flushes the data at this point; every other mode leaves it in the system's cache.
    if (flush == sfNow && ::fsync(fd) != 0) return errno;
    return 0;
}

// Gives an unnamed file a temporary name beside the target; EOPNOTSUPP when it cannot be linked.
int LinkTemporary(int fd, const String& target, String& temp) {
    // Linking the /proc/self/fd entry with AT_SYMLINK_FOLLOW gives the open unnamed file a name.
    const String self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        temp = TempName(target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        // A taken name is retried with a fresh serial. Any other failure is reported as
        // EOPNOTSUPP, so the caller falls back to WriteNamed.
        if (errno != EEXIST) return EOPNOTSUPP;
    }
    // Reached only when every attempt collided with an existing name.
    return EEXIST;
}

// The content in a file that has no name until it is complete (O_TMPFILE), then linked under a
// temporary name: a process killed while writing leaves nothing behind. EOPNOTSUPP when the
// system or the file system cannot do it.
int WriteUnnamed(const String& folder, const String& target, const TFileContent& content, const struct stat* old,
                 TSaveFlush flush, String& temp) {
    // O_TMPFILE creates the unnamed file inside folder itself, so the later link and rename stay
    // on one file system.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // Any failure to open, not only a system without O_TMPFILE, sends the caller to WriteNamed,
    // which then meets and reports its own error.
    if (fd < 0) return EOPNOTSUPP;
    int error = 0;
    // An unnamed file that was never linked disappears when it is closed, so an exception from
    // content leaves no file behind.
    try {
        error = Fill(fd, content, old, flush);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // Only a fully written file is linked. After an error, the close below discards the content.
    if (!error) error = LinkTemporary(fd, target, temp);
    ::close(fd);
    return error;
}

int WriteNamed(const String& target, const TFileContent& content, const struct stat* old, TSaveFlush flush,
               String& temp) {
    int fd = -1;
    // O_EXCL never opens an existing file, so a name taken by another writer is skipped and a
    // fresh serial is tried.
    for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
        temp = TempName(target);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Any error other than a taken name ends the attempts at once.
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    int error = 0;
    // When content throws, the partial named file is closed and removed before the exception is
    // rethrown.
    try {
        error = Fill(fd, content, old, flush);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    // A failing close can report a write error the system held back, so it counts unless an
    // earlier error is already known.
    if (::close(fd) != 0 && !error) error = errno;
    // A failed temporary file is removed. On success it stays, for the caller to rename.
    if (error) ::unlink(temp.c_str());
    return error;
}

}  // namespace

void SaveFileAtomically(const String& fileName, const void* data, std::size_t size, TSaveFlush flush) {
    // Wraps a single buffer as content that writes it in one call.
    SaveFileAtomically(fileName, [data, size](const TFileWriter& write) { write(data, size); }, flush);
}

void SaveFileAtomically(const String& fileName, const std::function<void(const TFileWriter& write)>& content,
                        TSaveFlush flush) {
    // An empty name is reported as a missing file that did not exist.
    if (fileName.empty()) SaveError(fileName, ENOENT, false);
    // Through a symbolic link the file it names is replaced, not the link.
    String target = fileName;
    struct stat st;
    // lstat tells a link apart from its target. When realpath cannot resolve the link, target
    // stays as the link's own name.
    if (::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(fileName.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    // From here on, st describes the file that will be replaced, and exists says whether there is
    // one.
    bool exists = ::stat(target.c_str(), &st) == 0;
    // Only a regular file can be replaced; a folder is reported with EISDIR.
    if (exists && !S_ISREG(st.st_mode)) SaveError(fileName, S_ISDIR(st.st_mode) ? EISDIR : WIN_ENOTREG, exists);
    // The check looks at the owner's write bit, not at whether this process may actually write.
    if (exists && !(st.st_mode & S_IWUSR)) SaveError(fileName, EACCES, exists);
    // The temporary file goes in the target's own folder, so the final rename never has to cross
    // file systems.
    String folder = ExtractFileDir(target);
    if (folder.empty()) folder = ".";
    struct stat folderStat;
    // The folder must exist, be a directory and carry its owner's write bit, checked in that
    // order. Each failure is reported against the name the caller gave.
    if (::stat(folder.c_str(), &folderStat) != 0) SaveError(fileName, errno, exists);
    if (!S_ISDIR(folderStat.st_mode)) SaveError(fileName, ENOTDIR, exists);
    if (!(folderStat.st_mode & S_IWUSR)) SaveError(fileName, EACCES, exists);

    // Leftovers of dead writers for this target are removed only on sfNow saves.
    if (flush == sfNow) RemoveStaleTemporaries(folder, target);
    // A new file is created with the default permissions (umask applies).
    const struct stat* old = exists ? &st : nullptr;
    String temp;
    // The unnamed route is tried first. Only EOPNOTSUPP falls back to a named temporary; any other
    // error is final.
    int error = WriteUnnamed(folder, target, content, old, flush, temp);
    if (error == EOPNOTSUPP) error = WriteNamed(target, content, old, flush, temp);
    // rename replaces the target in one step. If it fails, the temporary file is removed so
    // nothing is left beside the target.
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(temp.c_str());
    }
    // Errors are reported against fileName as the caller gave it, even when a link was followed.
    if (error) SaveError(fileName, error, exists);
    // The rename is only durable once the folder is on the disk too.
    if (flush == sfLater) return;
    // Every mode except sfLater reaches this folder sync. A failure to open or sync the folder is
    // not reported.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// syncfs flushes the whole file system that holds folder, not just one file. An empty folder means
// the current directory, and either a failed open or a failed sync throws with its errno.
void FlushFileSystem(const String& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = fd < 0 ? errno : ::syncfs(fd) != 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    if (error) throw EFCreateError(vclFileErrorMessage("записать", folder, error));
}

// ---- Streams -------------------------------------------------------------------------------------

std::int64_t TStream::Size() {
    // The size is found by seeking to the end and back, so a stream needs only Seek for this. The
    // position is left where it was.
    std::int64_t position = Seek(0, soFromCurrent);
    std::int64_t size = Seek(0, soFromEnd);
    Seek(position, soFromBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int count) {
    // A count of zero never calls Read. A short read here, or a short write in WriteBuffer, throws
    // with the stream's FailureMessage.
    if (count != 0 && Read(buffer, count) != count) throw EReadError(FailureMessage(false));
}

void TStream::WriteBuffer(const void* buffer, int count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError(FailureMessage(true));
}

// Generic messages. TFileStream replaces them with the file name and the system error.
String TStream::FailureMessage(bool writing) const {
    return writing ? "Не удалось записать данные в поток" : "Не удалось прочитать данные из потока";
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
    // A count of 0 means the whole source from its start, not nothing.
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    // Copies in blocks of at most 0xF000 bytes, and the buffer is never larger than count. Copying
    // 100000 bytes moves 61440 and then 38560; copying 10 bytes allocates only 10. A source that
    // runs short throws from ReadBuffer.
    constexpr int kBlock = 0xF000;
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, kBlock)));
    for (std::int64_t left = count; left > 0;) {
        int n = static_cast<int>(std::min<std::int64_t>(left, kBlock));
        source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

TFileStream::TFileStream(const String& fileName, WORD mode) : FFileName(fileName) {
    // fmCreate is tested as a whole mask. Without it, only the low two bits choose the access, so
    // the other bits of mode play no part in how the file is opened.
    const bool create = (mode & fmCreate) == fmCreate;
    int flags = 0;
    if (create) {
        // Creating opens the file for reading and writing and empties a file that already exists.
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (mode & 3) {
        case fmOpenWrite: flags |= O_WRONLY; break;
        case fmOpenReadWrite: flags |= O_RDWR; break;
        default: flags |= O_RDONLY; break;
        }
    }
    // A failure while creating raises EFCreateError; any other open failure raises EFOpenError.
    auto fail = [&](int error) {
        if (create) throw EFCreateError(vclFileErrorMessage("создать", fileName, error));
        throw EFOpenError(vclFileErrorMessage("открыть", fileName, error));
    };
    FHandle = winOpenRegularFile(fileName.c_str(), flags);
    if (FHandle < 0) fail(errno);
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

int TFileStream::Read(void* buffer, int count) {
    // Keeps reading until count bytes arrive, the end of the file is reached or an error occurs,
    // and returns the bytes read so far. FLastError becomes 0 at the end of the file and errno on
    // an error.
    if (count <= 0) return 0;
    auto* p = static_cast<char*>(buffer);
    int done = 0;
    while (done < count) {
        ssize_t n = ::read(FHandle, p + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            FLastError = n < 0 ? errno : 0;
            break;
        }
        done += static_cast<int>(n);
    }
    return done;
}

int TFileStream::Write(const void* buffer, int count) {
    if (count <= 0) return 0;
    auto* p = static_cast<const char*>(buffer);
    int done = 0;
    while (done < count) {
        ssize_t n = ::write(FHandle, p + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that accepts nothing is recorded as ENOSPC, so the failure message has a
            // cause to name.
            FLastError = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<int>(n);
    }
    return done;
}

String TFileStream::FailureMessage(bool writing) const {
    const String text = vclFileErrorMessage(writing ? "записать" : "прочитать", FFileName, FLastError);
    // A read that ends early has no error of the system to tell.
    return FLastError == 0 && !writing ? text + " (файл кончился раньше времени)" : text;
}

std::int64_t TFileStream::Seek(std::int64_t offset, WORD origin) {
    // Any origin other than current or end counts as from the beginning. A failed lseek returns
    // -1.
    int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
    off_t result = ::lseek(FHandle, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

void TFileStream::SetSize(std::int64_t size) {
    std::int64_t position = Position();
    // A failed truncate throws EStreamError with the system error.
    if (::ftruncate(FHandle, static_cast<off_t>(size)) != 0) throw EStreamError(vclFileErrorMessage("записать", FFileName, errno));
    // A position that lay beyond the new size moves to the new end; otherwise the position is
    // kept.
    if (position > size) Seek(0, soFromEnd);
}

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

void TMemoryStream::Reserve(std::size_t size) {
    if (size <= FCapacity) return;
    // Grows to at least one and a half times the current capacity, so repeated small writes
    // reallocate rarely. With capacity 100, a need of 101 gives 150 and a need of 400 gives 400.
    // From empty, the exact size is taken.
    std::size_t capacity = std::max(size, FCapacity + FCapacity / 2);
    auto* memory = static_cast<unsigned char*>(std::realloc(FMemory, capacity));
    // When realloc fails, the old block stays allocated and owned by the stream, and the stream is
    // unchanged.
    if (!memory) throw EStreamError("Не хватает памяти, чтобы расширить поток в памяти");
    FMemory = memory;
    FCapacity = capacity;
}

void TMemoryStream::Resize(std::size_t size) {
    Reserve(size);
    // Only newly exposed bytes are zeroed. Shrinking keeps the memory and only lowers the size.
    if (size > FSize) std::memset(FMemory + FSize, 0, size - FSize);
    FSize = size;
}

void TMemoryStream::Clear() {
    std::free(FMemory);
    FMemory = nullptr;
    // Clear releases the memory instead of keeping the capacity.
    FSize = FCapacity = 0;
    FPosition = 0;
}

int TMemoryStream::Read(void* buffer, int count) {
    // Seek does not clamp, so a position before the start, or at or past the end, reads nothing.
    if (count <= 0 || FPosition < 0 || FPosition >= Size()) return 0;
    auto n = static_cast<int>(std::min<std::int64_t>(count, Size() - FPosition));
    std::memcpy(buffer, FMemory + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

int TMemoryStream::Write(const void* buffer, int count) {
    if (count <= 0 || FPosition < 0) return 0;
    const auto position = static_cast<std::size_t>(FPosition);
    const std::size_t end = position + static_cast<std::size_t>(count);
    // Writing past the end, with size 4, position 10 and count 3: bytes 4 to 9 are zeroed, the
    // capacity grows to at least 13 and the size becomes 13. Bytes 10 to 12 need no zeroing
    // because the copy fills them.
    if (end > FSize) {
        if (position > FSize) Resize(position);  // the gap left by seeking past the end
        Reserve(end);
        FSize = end;
    }
    std::memcpy(FMemory + position, buffer, static_cast<std::size_t>(count));
    FPosition = static_cast<std::int64_t>(end);
    return count;
}

// Positions are not checked here; Read and Write handle positions that fall outside the data.
std::int64_t TMemoryStream::Seek(std::int64_t offset, WORD origin) {
    switch (origin) {
    case soFromBeginning: FPosition = offset; break;
    case soFromCurrent: FPosition += offset; break;
    case soFromEnd: FPosition = Size() + offset; break;
    }
    return FPosition;
}

void TMemoryStream::SetSize(std::int64_t size) {
    // A negative size becomes 0. The position is pulled back to the new end if it lay past it.
    Resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    if (FPosition > Size()) FPosition = Size();
}

void TMemoryStream::LoadFromStream(TStream* stream) {
    // The whole source is loaded from its start, whatever its current position. Its size is cast
    // to int for ReadBuffer.
    stream->SetPosition(0);
    std::int64_t count = stream->Size();
    SetSize(count);
    if (count != 0) stream->ReadBuffer(FMemory, static_cast<int>(count));
}

void TMemoryStream::LoadFromFile(const String& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TMemoryStream::SaveToStream(TStream* stream) {
    if (FSize != 0) stream->WriteBuffer(FMemory, static_cast<int>(FSize));
}

// Goes through SaveFileAtomically, so the file on disk is replaced only by the complete content.
void TMemoryStream::SaveToFile(const String& fileName) { SaveFileAtomically(fileName, FMemory, FSize); }

int TStringStream::Read(void* buffer, int count) {
    std::int64_t available = Size() - FPosition;
    // Reads what remains after the position, at most count bytes. A negative count reads nothing.
    auto n = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(count, available)));
    if (n > 0) std::memcpy(buffer, FDataString.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

int TStringStream::Write(const void* buffer, int count) {
    if (count < 0) return 0;
    FDataString.resize(static_cast<std::size_t>(FPosition + count));
    if (count > 0) std::memcpy(FDataString.data() + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition += count;
    return count;
}

std::int64_t TStringStream::Seek(std::int64_t offset, WORD origin) {
    switch (origin) {
    case soFromBeginning: FPosition = offset; break;
    case soFromCurrent: FPosition += offset; break;
    case soFromEnd: FPosition = Size() + offset; break;
    }
    // Unlike TMemoryStream, the position is clamped to 0..Size, so seeking 5 past the end of 3
    // bytes lands on 3.
    FPosition = std::clamp<std::int64_t>(FPosition, 0, Size());
    return FPosition;
}

void TStringStream::SetSize(std::int64_t size) {
    FDataString.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    if (FPosition > Size()) FPosition = Size();
}

// ---- TStrings ------------------------------------------------------------------------------------

void TStrings::IndexError(int index) const {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TStrings::CompareStrings(const String& a, const String& b) const { return AnsiCompareText(a, b); }

void TStrings::SetStrings(int index, const String& value) {
    // The attached object is read first, so the delete and the reinsert keep it.
    TObject* object = Objects(index);
    Delete(index);
    InsertObject(index, value, object);
}

int TStrings::Add(const String& s) {
    // This base version appends and returns the new last index.
    int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const String& s, TObject* object) {
    int index = Add(s);
    SetObjects(index, object);
    return index;
}

void TStrings::AddStrings(TStrings* strings) {
    // One update bracket covers the whole batch. The catch closes the bracket before rethrowing,
    // so the update count stays balanced; the other bracketed methods here do the same.
    BeginUpdate();
    try {
        for (int i = 0; i < strings->Count(); ++i) AddObject(strings->Strings(i), strings->Objects(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::InsertObject(int index, const String& s, TObject* object) {
    Insert(index, s);
    SetObjects(index, object);
}

void TStrings::Move(int curIndex, int newIndex) {
    // Moving an item to its own place does nothing. newIndex applies to the list after the delete,
    // which is one shorter.
    if (curIndex == newIndex) return;
    BeginUpdate();
    try {
        String s = Strings(curIndex);
        TObject* object = Objects(curIndex);
        Delete(curIndex);
        InsertObject(newIndex, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Swaps through SetStrings and SetObjects, so four changes happen inside one update bracket.
void TStrings::Exchange(int index1, int index2) {
    BeginUpdate();
    try {
        String s = Strings(index1);
        TObject* object = Objects(index1);
        SetStrings(index1, Strings(index2));
        SetObjects(index1, Objects(index2));
        SetStrings(index2, s);
        SetObjects(index2, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::IndexOf(const String& s) const {
    // A linear search using CompareStrings, which ignores case in this base. The first match wins.
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Strings(i), s) == 0) return i;
    return -1;
}

// Only the part before the first '=' is compared. A line without '=' never matches.
int TStrings::IndexOfName(const String& name) const {
    for (int i = 0; i < Count(); ++i) {
        String s = Strings(i);
        std::size_t eq = s.find('=');
        if (eq != String::npos && CompareStrings(s.substr(0, eq), name) == 0) return i;
    }
    return -1;
}

String TStrings::Names(int index) const {
    String s = Strings(index);
    std::size_t eq = s.find('=');
    return eq == String::npos ? String() : s.substr(0, eq);
}

String TStrings::Values(const String& name) const {
    int index = IndexOfName(name);
    return index < 0 ? String() : ValueFromIndex(index);
}

// An empty value deletes the name's line. A new name is appended as name=value, and an existing
// one has its line replaced. So setting "b" to "" removes "b=2".
void TStrings::SetValues(const String& name, const String& value) {
    int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0) Delete(index);
    } else if (index < 0) {
        Add(name + "=" + value);
    } else {
        SetStrings(index, name + "=" + value);
    }
}

String TStrings::ValueFromIndex(int index) const {
    String s = Strings(index);
    std::size_t eq = s.find('=');
    return eq == String::npos ? String() : s.substr(eq + 1);
}

String TStrings::Text() const {
    String out;
    // Every line ends in \n, the last one too. An empty list gives an empty string.
    for (int i = 0; i < Count(); ++i) out += Strings(i) + "\n";
    return out;
}

void TStrings::SetText(const String& text) {
    BeginUpdate();
    try {
        Clear();
        std::size_t i = 0;
        while (i < text.size()) {
            // Lines break at \r, \n or \r\n. "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps
            // the empty middle line. A final break adds no empty line.
            std::size_t end = text.find_first_of("\r\n", i);
            if (end == String::npos) {
                Add(text.substr(i));
                break;
            }
            Add(text.substr(i, end - i));
            i = end + 1;
            // \r\n counts as one break, but \n\r counts as two.
            if (text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

String TStrings::CommaText() const {
    // A single empty string is written as two quotes. Written as nothing, it would come back from
    // SetCommaText as no strings at all.
    if (Count() == 1 && Strings(0).empty()) return "\"\"";
    String out;
    for (int i = 0; i < Count(); ++i) {
        String s = Strings(i);
        // A string is quoted when it holds any control or space character, a comma or a quote.
        // Inside the quotes each quote is doubled, so a"b becomes "a""b". An empty string among
        // others is written as nothing, so "a" and "" give a,.
        bool quote = std::any_of(s.begin(), s.end(),
                                 [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"'; });
        if (i) out += ',';
        if (!quote) {
            out += s;
            continue;
        }
        out += '"';
        for (char c : s) {
            out += c;
            if (c == '"') out += '"';
        }
        out += '"';
    }
    return out;
}

void TStrings::SetCommaText(const String& text) {
    // blank treats every byte up to the space character as a separator, and it is false past the
    // end of the text.
    auto blank = [&](std::size_t k) { return k < text.size() && static_cast<unsigned char>(text[k]) <= ' '; };
    BeginUpdate();
    try {
        Clear();
        std::size_t i = 0;
        while (blank(i)) ++i;
        while (i < text.size()) {
            String s;
            if (text[i] == '"') {
                // A doubled quote stands for one; the string ends at a single quote.
                ++i;
                while (i < text.size()) {
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            s += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    s += text[i++];
                }
            } else {
                // An unquoted item ends at a blank or a comma, so "a b" gives two strings, "a" and
                // "b".
                std::size_t start = i;
                while (i < text.size() && !blank(i) && text[i] != ',') ++i;
                s = text.substr(start, i - start);
            }
            Add(s);
            while (blank(i)) ++i;
            if (i < text.size() && text[i] == ',') {
                // A comma that ends the text adds an empty last string, so "a," reads back as "a"
                // and "".
                if (i + 1 == text.size()) Add(String());
                ++i;
                while (blank(i)) ++i;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::BeginUpdate() {
    // SetUpdateState is called only when the count leaves zero and when it returns to zero. Nested
    // brackets do nothing more.
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::LoadFromFile(const String& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TStrings::SaveToFile(const String& fileName) {
    String text = Text();
    // Saved atomically in the Text form, with \n line ends.
    SaveFileAtomically(fileName, text.data(), text.size());
}

void TStrings::LoadFromStream(TStream* stream) {
    // Reads from the current position to the end. A short read keeps whatever bytes arrived.
    std::int64_t size = stream->Size() - stream->Position();
    String text(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
    int n = text.empty() ? 0 : stream->Read(text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    // Three leading bytes equal to this mark are dropped, so they do not become part of the first
    // line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    SetText(text);
}

void TStrings::SaveToStream(TStream* stream) {
    String text = Text();
    stream->WriteBuffer(text.data(), static_cast<int>(text.size()));
}

void TStrings::Assign(TPersistent* source) {
    if (auto* strings = dynamic_cast<TStrings*>(source)) {
        // Assigning a list to itself returns early, because Clear would otherwise empty the source
        // before it is copied.
        if (strings == this) return;
        BeginUpdate();
        try {
            Clear();
            AddStrings(strings);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    // Any other source goes to the base version, which throws.
    TPersistent::Assign(source);
}

// ---- TStringList ---------------------------------------------------------------------------------

TStringList::~TStringList() { OnChange = nullptr; }

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
}

String TStringList::Strings(int index) const {
    CheckIndex(index);
    return FItems[static_cast<std::size_t>(index)].Text;
}

void TStringList::SetStrings(int index, const String& value) {
    // A sorted list refuses replacing a string or inserting at a chosen index, since either could
    // break the order. Objects may still be set.
    if (FSorted) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    FItems[static_cast<std::size_t>(index)].Text = value;
    Changed();
}

TObject* TStringList::Objects(int index) const {
    CheckIndex(index);
    return FItems[static_cast<std::size_t>(index)].Object;
}

void TStringList::SetObjects(int index, TObject* object) {
    CheckIndex(index);
    FItems[static_cast<std::size_t>(index)].Object = object;
    Changed();
}

int TStringList::Add(const String& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const String& s, TObject* object) {
    int index = Count();
    // A sorted list places the string where Find says. A duplicate is dropped under dupIgnore, and
    // its existing index is returned. Under dupError it is rejected; under dupAccept it is
    // inserted before the first equal string. An unsorted list appends.
    if (FSorted && Find(s, index)) {
        if (FDuplicates == dupIgnore) return index;
        if (FDuplicates == dupError) throw EStringListError("String list does not allow duplicates");
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Insert(int index, const String& s) {
    if (FSorted) throw EStringListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count()) IndexError(index);
    InsertItem(index, s, nullptr);
}

void TStringList::InsertItem(int index, const String& s, TObject* object) {
    // index is not checked here; callers pass one taken from Count, from Find or from a checked
    // Insert.
    FItems.insert(FItems.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list fires no change.
    if (FItems.empty()) return;
    FItems.clear();
    Changed();
}

void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
    Changed();
}

int TStringList::IndexOf(const String& s) const {
    // A sorted list is searched with Find, a binary search, instead of the linear base search.
    if (!FSorted) return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(const String& s, int& index) const {
    bool found = false;
    // A binary search whose index ends as the insertion point. For the list "a","c" and s = "b":
    // mid 0 is less, so low becomes 1; mid 1 is greater, so high becomes 0. The result is index 1
    // and false.
    int low = 0, high = Count() - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        int c = CompareStrings(FItems[static_cast<std::size_t>(mid)].Text, s);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            // Without dupAccept, setting low = mid while high is already mid - 1 ends the loop at
            // once, leaving index on this match.
            if (c == 0) {
                found = true;
                // With duplicates allowed, go on to the first of the equal strings.
                if (FDuplicates != dupAccept) low = mid;
            }
        }
    }
    index = low;
    return found;
}

void TStringList::Sort() {
    if (Count() < 2) return;
    // stable_sort keeps equal strings in their current order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.Text, b.Text) < 0; });
    Changed();
}

void TStringList::SetSorted(bool value) {
    if (FSorted == value) return;
    // The list is sorted before the flag is set. Turning sorting off leaves the order as it is.
    if (value) Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (FCaseSensitive == value) return;
    FCaseSensitive = value;
    // A change of case rule re-sorts a sorted list, so Find keeps working on a correct order.
    if (FSorted) Sort();
}

int TStringList::CompareStrings(const String& a, const String& b) const {
    // Comparison follows FCaseSensitive, while the base TStrings always ignores case.
    return FCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::SetUpdateState(bool updating) {
    // Closing the outermost update fires one OnChange for everything done inside it.
    if (!updating) Changed();
}

void TStringList::Changed() {
    // OnChange is not called inside an update bracket or while it is unset.
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

// ---- Collections ---------------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) {
    // A null collection leaves the item standing on its own.
    if (collection) collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
    // Because an item leaves its collection when destroyed, Delete and Clear can work simply by
    // deleting items.
    if (FCollection) FCollection->RemoveItem(this);
}

int TCollectionItem::Index() const {
    if (!FCollection) return -1;
    const auto& items = FCollection->FItems;
    // A linear search; -1 when the item belongs to no collection.
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int value) {
    // Moves the item; MoveItem clamps values that are out of range.
    if (FCollection && value != Index()) FCollection->MoveItem(this, value);
}

void TCollectionItem::Changed(bool allItems) {
    // allItems reports the whole collection as changed, by calling Update with null. Nothing is
    // reported during an update.
    if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(allItems ? nullptr : this);
}

TCollection::TCollection(TCollectionItemClass itemClass) : FItemClass(std::move(itemClass)) {}

TCollection::~TCollection() {
    // With the count held at 1, Changed stays silent while the items are deleted during
    // destruction.
    FUpdateCount = 1;
    Clear();
}

TCollectionItem* TCollection::Items(int index) const {
    // An index out of range throws EListError naming that index.
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FItems[static_cast<std::size_t>(index)];
}

// The item is told of once it is whole: its constructor, where it joins, is too early for that.
TCollectionItem* TCollection::Add() {
    // The item class creates the item, and the item's constructor adds it to this collection.
    TCollectionItem* item = FItemClass(this);
    Changed();
    return item;
}

// Deleting the item removes it from the list through its destructor.
void TCollection::Delete(int index) { delete Items(index); }

void TCollection::Clear() {
    if (FItems.empty()) return;
    // Items are deleted from the last one backward. Each destructor erases its item from FItems,
    // and that is what lets the loop end. Update runs once, at EndUpdate.
    BeginUpdate();
    while (!FItems.empty()) delete FItems.back();
    EndUpdate();
}

void TCollection::EndUpdate() {
    // Changed runs only when the outermost update ends.
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
    // Joining is not reported here.
    FItems.push_back(item);
    item->FCollection = this;
}

void TCollection::RemoveItem(TCollectionItem* item) {
    // A removal is reported as a change to the whole collection.
    std::erase(FItems, item);
    item->FCollection = nullptr;
    Changed();
}

void TCollection::MoveItem(TCollectionItem* item, int index) {
    std::erase(FItems, item);
    // The index is clamped after the item is taken out. In a list of 3, moving an item to 10
    // places it at 2, the end.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, item);
    Changed();
}
