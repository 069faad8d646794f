// Errors, handles, named mutexes, files, volumes, version, time and the shell.
#include "win/Windows.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <strings.h>
#include <thread>

namespace {

// Each thread keeps its own last error, so a failure recorded by one thread never overwrites what
// another thread reads through GetLastError.
thread_local DWORD gLastError = ERROR_SUCCESS;

// Any errno not listed here, such as EACCES, EPERM or EIO, ends up as ERROR_ACCESS_DENIED; for
// example ENOTDIR and ELOOP both give ERROR_PATH_NOT_FOUND.
DWORD errorFromErrno(int error) {
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_ACCESS_DENIED;
    }
}

// ENOENT means a missing file when its folder exists, a missing path otherwise.
DWORD errorForPath(const char* path, int error) {
    // Only ENOENT needs the folder test; every other errno maps directly. For example,
    // "/data/x.txt" with /data present gives ERROR_FILE_NOT_FOUND, and "/missing/x.txt" gives
    // ERROR_PATH_NOT_FOUND.
    if (error != ENOENT) return errorFromErrno(error);
    std::string folder(path);
    auto slash = folder.rfind('/');
    // A bare name with no slash lives in the current folder, which is taken as existing.
    if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
    // For "/x" the slash is at 0, so the folder is kept as "/" rather than cut to an empty string.
    folder.resize(slash == 0 ? 1 : slash);
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// ---------------------------------------------------------------------------------------------
// Handles

enum class HandleKind { File, Mutex };

// One entry per handle value. File entries carry a descriptor and mutex entries carry a lock key
// and an ownership flag.
struct HandleEntry {
    HandleKind kind = HandleKind::File;
    int fd = -1;          // the open file (files only)
    std::string lockKey;  // the named mutex this handle refers to; empty when unnamed or unlocked
    bool owned = false;   // the mutex is owned through this handle
};

// One lock per mutex name in this process, held while any of its handles is open.
struct NamedLock {
    // The lock file's descriptor, held with an exclusive flock. It is -1 when no runtime folder or
    // lock file was usable, and then the name is only known inside this process.
    int fd = -1;
    // The number of open handles of this process that share the name; CloseHandle releases the
    // lock when it falls to zero.
    int references = 0;
};

// All handle state of the process, shared by CloseHandle, CreateMutexA, ReleaseMutex and
// CreateFileA.
struct HandleTable {
    // Guards every field. Each caller locks it first and then runs forkGuard before touching
    // entries or locks.
    std::mutex mutex;
    // The process that last used the table. It is 0 before first use, so forkGuard's first call
    // only records the pid.
    pid_t pid = 0;
    // Handle values start at 4 and step by 4, giving 4, 8, 12 and so on. None is ever null or
    // reused, so a closed handle stays invalid.
    std::uintptr_t next = 4;
    std::map<std::uintptr_t, HandleEntry> entries;
    std::map<std::string, NamedLock> locks;
};

HandleTable& handleTable() {
    static HandleTable* table = new HandleTable;  // never destroyed: handles live to the end
    return *table;
}

// Call with the table locked. A forked child keeps its files but does not hold its parent's
// mutexes: it closes its copy of each lock without unlocking the parent's.
void forkGuard(HandleTable& table) {
    // Nothing to do in the process that last used the table.
    if (table.pid == getpid()) return;
    // A pid of 0 means the table was never used, so there are no inherited locks to drop.
    if (table.pid != 0) {
        for (auto& [key, lock] : table.locks) {
            // flock locks belong to the open file description, so closing the child's copy leaves
            // the parent's lock in place while the parent's descriptor stays open.
            if (lock.fd >= 0) close(lock.fd);
        }
        table.locks.clear();
        for (auto& [value, entry] : table.entries) {
            // Clearing the keys makes CloseHandle in the child skip the lock lookup, and
            // ReleaseMutex there answer ERROR_NOT_OWNER.
            entry.lockKey.clear();
            entry.owned = false;
        }
    }
    table.pid = getpid();
}

// Expects the table to be locked. The first call in a process returns 4, and the next returns 8.
HANDLE addHandle(HandleTable& table, HandleEntry entry) {
    std::uintptr_t value = table.next;
    table.next += 4;
    table.entries.emplace(value, std::move(entry));
    return reinterpret_cast<HANDLE>(value);
}

// Path separators become '_' so the name stays a single file inside the runtime folder. For
// example "app/main" becomes "app_main.lock", and "app\main" maps to the same file.
std::string lockFileName(const char* name) {
    std::string key(name);
    for (char& c : key) {
        if (c == '/' || c == '\\') c = '_';
    }
    return key + ".lock";
}

// ---------------------------------------------------------------------------------------------
// Shell

std::mutex gShellMutex;
// When set, ShellExecuteA and winShellOpen hand the open to it instead of starting a process. It
// is read and written only under gShellMutex.
std::function<void(const std::string&, const std::string&)> gShellRecorder;

// Wraps an int result into the handle type that ShellExecuteA returns; 42 means success and the
// small error codes mean failure.
HINSTANCE shellResult(int value) { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(value)); }

}  // namespace

DWORD GetLastError() { return gLastError; }
void SetLastError(DWORD error) { gLastError = error; }

// Works for file and mutex handles alike. The descriptor and any named lock are released here, and
// the handle value is gone afterwards.
BOOL CloseHandle(HANDLE handle) {
    HandleTable& table = handleTable();
    std::lock_guard lock(table.mutex);
    forkGuard(table);
    auto it = table.entries.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == table.entries.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The entry is moved out before erasing, so its fields stay usable after the map node is gone.
    HandleEntry entry = std::move(it->second);
    table.entries.erase(it);
    if (entry.fd >= 0) close(entry.fd);
    // The key is empty for files, unnamed mutexes, names found held by another process, and
    // handles that came through a fork.
    if (!entry.lockKey.empty()) {
        auto named = table.locks.find(entry.lockKey);
        // With two handles to one name, references goes from 2 to 1 on the first close and the
        // lock stays. The second close brings it to 0 and drops the lock.
        if (named != table.locks.end() && --named->second.references == 0) {
            // Closing the lock file releases the lock. The file stays: removing it could let two
            // processes lock two different files of the same name.
            if (named->second.fd >= 0) close(named->second.fd);
            table.locks.erase(named);
        }
    }
    return TRUE;
}

// securityAttributes is ignored. An unnamed mutex exists only as a table entry. A named one also
// holds an flock on a file in the runtime folder, so another process asking for the same name sees
// ERROR_ALREADY_EXISTS.
HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, const char* name) {
    HandleTable& table = handleTable();
    std::lock_guard lock(table.mutex);
    forkGuard(table);
    HandleEntry entry;
    entry.kind = HandleKind::Mutex;
    if (!name) {
        entry.owned = initialOwner != FALSE;
        SetLastError(ERROR_SUCCESS);
        return addHandle(table, entry);
    }
    std::string key = lockFileName(name);
    auto named = table.locks.find(key);
    // A second handle to a name already locked here never becomes owner, whatever initialOwner
    // says.
    if (named != table.locks.end()) {
        // Another handle of this process has it already.
        named->second.references++;
        entry.lockKey = key;
        HANDLE handle = addHandle(table, entry);
        SetLastError(ERROR_ALREADY_EXISTS);
        return handle;
    }
    int fd = -1;
    std::string dir = winRuntimeDir();
    if (!dir.empty()) {
        // O_NOFOLLOW refuses a symbolic link at the lock file's name, and 0600 keeps the file
        // private to its owner.
        fd = winOpenRegularFile((dir + "/" + key).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
        // Non-blocking, so a lock held by another process fails at once instead of waiting.
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // errno is saved before close, which may change it.
            bool heldElsewhere = errno == EWOULDBLOCK;
            close(fd);
            fd = -1;
            // The handle handed back holds no lock and no ownership: its key is empty, so closing
            // it touches no lock.
            if (heldElsewhere) {
                HANDLE handle = addHandle(table, entry);
                SetLastError(ERROR_ALREADY_EXISTS);
                return handle;
            }
        }
    }
    // Without a usable runtime folder no other instance can be seen: the mutex is new.
    table.locks[key] = NamedLock{fd, 1};
    entry.lockKey = key;
    entry.owned = initialOwner != FALSE;
    HANDLE handle = addHandle(table, entry);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

// Only clears the ownership flag. The file lock stays until the last handle to the name is closed,
// and ownership is only ever set by CreateMutexA.
BOOL ReleaseMutex(HANDLE mutex) {
    HandleTable& table = handleTable();
    std::lock_guard lock(table.mutex);
    forkGuard(table);
    auto it = table.entries.find(reinterpret_cast<std::uintptr_t>(mutex));
    if (it == table.entries.end() || it->second.kind != HandleKind::Mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!it->second.owned) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    it->second.owned = false;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Files

DWORD GetFileAttributesA(const char* fileName) {
    // stat follows symbolic links, so the attributes are those of the target.
    struct stat st;
    if (!fileName || stat(fileName, &st) != 0) {
        SetLastError(fileName ? errorForPath(fileName, errno) : ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    // Folders never get READONLY; other files get it when the owner's write bit is clear.
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (S_ISREG(st.st_mode)) attributes |= FILE_ATTRIBUTE_ARCHIVE;
    // The base name decides HIDDEN. For "/home/u/.cfg/" the trailing slash is stripped and ".cfg"
    // is hidden, while "." (too short) and ".." are not.
    std::string name(fileName);
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    auto slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
    // For example, a FIFO the owner can write sets no bits and so reports FILE_ATTRIBUTE_NORMAL.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Only FILE_ATTRIBUTE_READONLY has an effect; every other attribute bit is ignored.
BOOL SetFileAttributesA(const char* fileName, DWORD attributes) {
    struct stat st;
    if (!fileName || stat(fileName, &st) != 0) {
        SetLastError(fileName ? errorForPath(fileName, errno) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) return TRUE;  // a folder's write permission is not an attribute
    mode_t mode = st.st_mode & 07777;
    // Setting READONLY clears all three write bits, but clearing it restores only the owner's. For
    // example, 0664 goes to 0444, then to 0644.
    if (attributes & FILE_ATTRIBUTE_READONLY) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else mode |= S_IWUSR;
    // chmod runs only when the mode actually changes, so an unchanged file succeeds even without
    // permission to chmod it.
    if (mode != (st.st_mode & 07777) && chmod(fileName, mode) != 0) {
        SetLastError(errorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// Opens only regular files and returns the descriptor, or -1 with errno set. A folder gives
// EISDIR, and any other non-regular file gives WIN_ENOTREG.
int winOpenRegularFile(const char* path, int flags, unsigned mode) {
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    // Judged before opening, as opening a device may already do something; judged again on the
    // descriptor, as the name may have changed hands in between.
    auto refusal = [](const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : WIN_ENOTREG; };
    struct stat st;
    // A failing stat, such as for a file that does not exist yet, falls through so O_CREAT can
    // still create it.
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = refusal(st);
        return -1;
    }
    int fd;
    do {
        // O_NONBLOCK keeps the open of a FIFO from hanging while it waits for a peer. O_CLOEXEC
        // keeps the descriptor out of the xdg-open children started below.
        fd = open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A FIFO that appeared meanwhile refuses a writer without a reader with ENXIO.
        if (errno == ENXIO && stat(path, &st) == 0 && !S_ISREG(st.st_mode)) errno = refusal(st);
        return -1;
    }
    // A failed fstat keeps its own errno; otherwise only a regular file passes.
    int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : refusal(st);
    if (error) {
        close(fd);
        errno = error;
        return -1;
    }
    // Blocking mode is restored only once the file is known to be regular, so later reads and
    // writes wait normally.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// shareMode, securityAttributes, flagsAndAttributes and templateFile are ignored.
HANDLE CreateFileA(const char* fileName, DWORD access, DWORD shareMode, void* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool write = (access & GENERIC_WRITE) != 0;
    // GENERIC_WRITE alone gives O_WRONLY, both rights give O_RDWR, and neither gives O_RDONLY.
    int flags = write ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (creationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    // Truncation needs write access, so a read-only request is refused.
    case TRUNCATE_EXISTING:
        if (!write) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // The earlier state decides CREATE_NEW, the read-only refusal and the last error reported on
    // success.
    bool existed = stat(fileName, &st) == 0;
    if (existed && creationDisposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    bool truncates = creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING;
    // A file without its owner's write bit counts as read-only, and opening it for writing or
    // truncation is refused.
    if (existed && !(st.st_mode & S_IWUSR) && (write || truncates)) {
        SetLastError(ERROR_ACCESS_DENIED);  // read-only, even for the super-user
        return INVALID_HANDLE_VALUE;
    }
    int fd = winOpenRegularFile(fileName, flags);
    if (fd < 0) {
        SetLastError(errorForPath(fileName, errno));
        return INVALID_HANDLE_VALUE;
    }
    HandleTable& table = handleTable();
    std::lock_guard lock(table.mutex);
    forkGuard(table);
    HandleEntry entry;
    entry.fd = fd;
    HANDLE handle = addHandle(table, entry);
    // Only CREATE_ALWAYS and OPEN_ALWAYS report that the file already existed, as a successful
    // ERROR_ALREADY_EXISTS.
    bool reportsExisting = creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL DeleteFileA(const char* fileName) {
    struct stat st;
    // lstat looks at a symbolic link itself, so a link to a read-only file can still be deleted.
    if (!fileName || lstat(fileName, &st) != 0) {
        SetLastError(fileName ? errorForPath(fileName, errno) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Folders and read-only regular files are refused. Other non-regular entries, such as links
    // and FIFOs, are unlinked.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(fileName) != 0) {
        SetLastError(errorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPathA(DWORD bufferLength, char* buffer) {
    // An empty TMPDIR counts as unset.
    const char* tmp = std::getenv("TMPDIR");
    std::string path = tmp && *tmp ? tmp : "/tmp";
    if (path.back() != '/') path += '/';
    // When the buffer is too small, the size needed including the terminator comes back; on
    // success, the length without it. "/tmp/" needs 6: a buffer of 5 gets 6, and a buffer of 6
    // gets the copy and 5.
    if (!buffer || bufferLength < path.size() + 1) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

namespace {

// $XDG_CONFIG_HOME/orbelin, else ~/.config/orbelin; empty when neither variable names a folder.
std::string configDir() {
    // Only absolute values count, so a relative XDG_CONFIG_HOME falls back to HOME.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::string(config) + "/orbelin";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.config/orbelin";
    return {};
}

// Makes the folder and those above it that are missing, each for its owner alone.
bool makeFolder(const std::string& path) {
    struct stat st;
    // An existing path succeeds only if it is a folder.
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::size_t slash = path.find_last_of('/');
    // Parents are made first, and the recursion stops at the root. For "/a/b", "/a" is made before
    // "/a/b".
    if (slash != std::string::npos && slash > 0 && !makeFolder(path.substr(0, slash))) return false;
    // EEXIST still succeeds, covering a folder made by someone else in the meantime.
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

// Creates the configuration folder if needed. It returns 0 when none can be made, without setting
// a last error, and otherwise follows GetTempPathA's size rule with no trailing slash.
UINT GetWindowsDirectoryA(char* buffer, UINT size) {
    const std::string path = configDir();
    if (path.empty() || !makeFolder(path)) return 0;
    if (!buffer || size < path.size() + 1) return static_cast<UINT>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<UINT>(path.size());
}

BOOL GetVolumeInformationA(const char* rootPath, char* volumeNameBuffer, DWORD volumeNameSize,
                           DWORD* volumeSerialNumber, DWORD* maximumComponentLength,
                           DWORD* fileSystemFlags, char* fileSystemNameBuffer, DWORD fileSystemNameSize) {
    struct statvfs vfs;
    // A null or empty root means the current folder.
    const char* path = rootPath && *rootPath ? rootPath : ".";
    if (statvfs(path, &vfs) != 0) {
        SetLastError(errorForPath(path, errno));
        return FALSE;
    }
    // Linux volumes have no label and no name of their file system in statvfs.
    if (volumeNameBuffer && volumeNameSize > 0) volumeNameBuffer[0] = 0;
    if (fileSystemNameBuffer && fileSystemNameSize > 0) fileSystemNameBuffer[0] = 0;
    if (volumeSerialNumber) {
        // The 64-bit id is folded to 32 bits by XOR of its halves, so both halves affect the
        // serial.
        auto fsid = static_cast<std::uint64_t>(vfs.f_fsid);
        *volumeSerialNumber = static_cast<DWORD>(fsid ^ (fsid >> 32));
    }
    if (maximumComponentLength) *maximumComponentLength = static_cast<DWORD>(vfs.f_namemax);
    if (fileSystemFlags) {
        *fileSystemFlags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES;
        if (vfs.f_flag & ST_RDONLY) *fileSystemFlags |= FILE_READ_ONLY_VOLUME;
    }
    return TRUE;
}

// module is ignored; the answer is always this executable.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
    // readlink gives no terminator and silently truncates. A full buffer may be a cut path, so the
    // buffer doubles until the result is shorter: a 300-character path fails at 256 and fits at
    // 512.
    std::string path(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) {
            SetLastError(errorFromErrno(errno));
            return 0;
        }
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A buffer of 10 gets 9 characters and a terminator, returns 10 and sets
    // ERROR_INSUFFICIENT_BUFFER.
    if (path.size() >= size) {
        // Truncated and terminated, as Windows XP and later do.
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

// ---------------------------------------------------------------------------------------------
// System

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    // The caller must set the size field to exactly this structure's size.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The version reported is always 6.1 on the NT platform, whatever the kernel.
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 1;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->dwBuildNumber = 0;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    struct utsname names;
    if (uname(&names) == 0) {
        unsigned major = 0, minor = 0, patch = 0;
        std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch);
        // Minor and patch are capped at 99 so they cannot spill into the next field, and missing
        // parts stay 0. For example, release "6.8.12" gives 60000 + 800 + 12 = 60812.
        info->dwBuildNumber = major * 10000 + std::min(minor, 99u) * 100 + std::min(patch, 99u);
        std::string kernel = std::string(names.sysname) + " " + names.release;
        // At most size-1 characters are copied into the zeroed field, so the text is always
        // terminated.
        kernel.copy(info->szCSDVersion, sizeof info->szCSDVersion - 1);
    }
    return TRUE;
}

// Computes number times numerator over denominator without intermediate overflow, rounded to the
// nearest value. It returns -1 for a zero denominator or an out-of-range result, so -1 is also an
// ordinary answer.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long divisor = std::llabs(static_cast<long long>(denominator));
    // Halves round away from zero.
    long long quotient = (std::llabs(product) + divisor / 2) / divisor;
    if ((product < 0) != (denominator < 0)) quotient = -quotient;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(quotient);
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

DWORD GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

// ---------------------------------------------------------------------------------------------
// Shell

void winSetShellRecorder(std::function<void(const std::string& verb, const std::string& file)> recorder) {
    std::lock_guard lock(gShellMutex);
    gShellRecorder = std::move(recorder);
}

namespace {

// How long the opener is watched for an early failure.
constexpr int kOpenerWatchMs = 5000;
// The middle child checks on the opener every 100 ms, so at most 50 times within the watch.
constexpr int kOpenerPollMs = 100;

// Answers the reason of an opener's exit code or signal (128 + signal), or "" for success.
std::string OpenerFailure(int code) {
    // 128 + signal is the form the middle child writes for an opener killed by a signal.
    if (code == 0) return {};
    if (code > 128) return "xdg-open прерван сигналом " + std::to_string(code - 128);
    return "xdg-open завершился с кодом " + std::to_string(code);
}

// The watching middle child reports a failed opener's code through the pipe and exits; the end of
// the pipe without a code means the opener started well or still runs after the watch.
void WatchFromEventLoop(pid_t middle, int fd, ShellFailure failed) {
    // The notifier fires when the middle child writes a code or closes the pipe.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, middle, fd, failed] {
        int code = 0;
        ssize_t n;
        do {
            n = read(fd, &code, sizeof code);
        } while (n < 0 && errno == EINTR);
        // The notifier cannot be deleted inside its own signal, so it is disabled now and deleted
        // later.
        notifier->setEnabled(false);
        notifier->deleteLater();
        close(fd);
        // Reaps the middle child so it does not linger as a zombie.
        while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
        // Only a complete code counts as a failure; end of file (n == 0) calls nothing.
        if (n == static_cast<ssize_t>(sizeof code) && failed) failed(OpenerFailure(code));
    });
}

// Starts xdg-open on the file in the folder, detached in a session of its own. Answers 0 when it
// runs, else the error of the start. With watch, a middle process watches the opener for
// kOpenerWatchMs and the event loop hears of an early failure.
int StartOpener(const std::string& file, const std::string& folder, bool watch, ShellFailure failed) {
    // Everything the children need is prepared here: between fork and exec only
    // async-signal-safe calls are allowed.
    std::string program = "xdg-open";
    // execvp takes non-const char pointers, so argv points into these writable copies.
    std::string target = file;
    char* argv[] = {program.data(), target.data(), nullptr};
    // report carries an error from the start of the opener; status carries the opener's exit code
    // after the start.
    int report[2];
    int status[2];
    // Both pipes close on exec, so a successful execvp closes the opener's write end and the
    // parent reads end of file.
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    if (pipe2(status, O_CLOEXEC) != 0) {
        int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    pid_t middle = fork();
    if (middle < 0) {
        int error = errno;
        for (int fd : {report[0], report[1], status[0], status[1]}) close(fd);
        return error;
    }
    if (middle == 0) {
        // The middle child ends within the watch, so the opener is nobody's child to wait for.
        pid_t opener = fork();
        if (opener == 0) {
            setsid();
            int error = 0;
            if (!folder.empty() && chdir(folder.c_str()) != 0) error = errno;
            if (!error) {
                execvp(program.c_str(), argv);
                error = errno;
            }
            // Failure to change folder or to exec reaches the parent as an errno value.
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
            _exit(127);
        }
        // A failed second fork is reported through the same pipe as a failed start.
        if (opener < 0) {
            int error = errno;
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
            _exit(1);
        }
        // Once the middle child drops its write end, only the opener's copy keeps the report pipe
        // open.
        close(report[1]);
        // Without watch the loop never runs and the middle child exits at once.
        for (int waited = 0; watch && waited < kOpenerWatchMs; waited += kOpenerPollMs) {
            int state = 0;
            pid_t done = waitpid(opener, &state, WNOHANG);
            if (done == opener) {
                // For example, exit status 3 gives code 3, and death by signal 15 gives 143.
                int code = WIFEXITED(state) ? WEXITSTATUS(state) : 128 + WTERMSIG(state);
                if (code != 0) {
                    // A clean exit writes nothing; the pipe then simply ends when the middle child
                    // exits.
                    ssize_t ignored = write(status[1], &code, sizeof code);
                    (void)ignored;
                }
                break;
            }
            // Any error other than an interrupt ends the watch early.
            if (done < 0 && errno != EINTR) break;
            // poll with no descriptors is used only as a 100 ms sleep.
            poll(nullptr, 0, kOpenerPollMs);
        }
        _exit(0);
    }
    // The parent keeps only the read ends, so end of file arrives once every child has closed its
    // write end.
    close(report[1]);
    close(status[1]);
    int error = 0;
    ssize_t n;
    do {
        // Blocks until the opener has either exec'd (end of file) or written its start error.
        n = read(report[0], &error, sizeof error);  // end of file: the opener is running
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    // A failed start, or no watch, reaps the middle child here. Without watch it exits
    // immediately.
    if (n > 0 || !watch) {
        close(status[0]);
        while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
        // A report that carried 0 still counts as a failure, as EIO.
        return n > 0 ? (error ? error : EIO) : 0;
    }
    // With watch, the status pipe goes to the event loop and this call returns at once as started.
    WatchFromEventLoop(middle, status[0], std::move(failed));
    return 0;
}

// Answers true when a recorder took the open instead.
bool RecordShellOpen(const std::string& verb, const std::string& file) {
    // The recorder runs with gShellMutex held, so it must not call winSetShellRecorder or open
    // through the shell.
    std::lock_guard lock(gShellMutex);
    if (!gShellRecorder) return false;
    auto recorder = gShellRecorder;
    recorder(verb, file);
    return true;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND window, const char* verb, const char* file, const char* parameters,
                        const char* directory, int showCommand) {
    // A null or empty verb means open, compared without regard to case; any other verb gives
    // SE_ERR_NOASSOC. window, parameters and showCommand are ignored.
    std::string verbText = verb ? verb : "";
    if (!verbText.empty() && strcasecmp(verbText.c_str(), "open") != 0) return shellResult(SE_ERR_NOASSOC);
    if (!file || !*file) return shellResult(ERROR_FILE_NOT_FOUND);
    if (RecordShellOpen(verbText, file)) return shellResult(42);
    // No watch and no failure callback: only a failure to start is reported.
    int error = StartOpener(file, directory ? directory : "", false, nullptr);
    if (error == 0) return shellResult(42);
    // ENOENT (for example a missing folder or a missing xdg-open) maps to ERROR_FILE_NOT_FOUND;
    // every other start error maps to ERROR_PATH_NOT_FOUND.
    return shellResult(error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
}

bool winShellOpen(const std::string& file, ShellFailure failed) {
    if (file.empty()) {
        if (failed) failed("не задано имя файла");
        return false;
    }
    if (RecordShellOpen("open", file)) return true;
    // Watching needs an event loop for the socket notifier, so it happens only when an application
    // object exists.
    const bool watch = QCoreApplication::instance() != nullptr;
    int error = StartOpener(file, "", watch, failed);
    if (error == 0) return true;
    // Only a failure to start is reported here; a later failure arrives through the event loop.
    if (failed) failed("xdg-open не запускается: " + std::string(std::strerror(error)));
    return false;
}
