#include "gmqlib/Gmqfile.h"

#include "win/Windows.h"

String gmqFileDir(const String& path) {
    String dir = ExtractFilePath(path);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

bool gmqDriveReady(const String& path) {
    if (Trim(path).empty()) return false;
    // A path that does not exist yet lives on the file system of its nearest existing folder.
    String probe = ExpandFileName(path);
    for (;;) {
        if (GetVolumeInformationA(probe.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0)) return true;
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
        while (probe.size() > 1 && probe.back() == '/') probe.pop_back();
        if (probe == "/") return false;
        probe = gmqFileDir(probe);
        if (probe.empty()) return false;
    }
}

bool gmqDirectoryExists(const String& path) {
    if (!gmqDriveReady(path)) return false;
    int attributes = FileGetAttr(path);
    return attributes != -1 && (attributes & faDirectory) != 0;
}

bool gmqFileExists(const String& path) {
    return gmqDriveReady(path) && FileExists(path);
}

bool gmqCanWriteFile(const String& fileName, bool clearReadOnly) {
    if (!gmqDirectoryExists(gmqFileDir(fileName))) return false;
    const bool existed = FileExists(fileName);
    if (clearReadOnly && existed) SetFileAttributesA(fileName.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    HANDLE file = CreateFileA(fileName.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool writable = file != INVALID_HANDLE_VALUE && file != nullptr;
    if (writable) CloseHandle(file);
    if (!existed && FileExists(fileName)) DeleteFileA(fileName.c_str());
    return writable;
}

String gmqExeDir() { return gmqFileDir(ParamStr(0)); }

String gmqTempDir() {
    char buffer[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, buffer);
    if (length == 0 || length >= MAX_PATH) return String();
    return Trim(String(buffer, length));
}
