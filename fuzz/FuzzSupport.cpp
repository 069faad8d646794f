#include "fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Kept for the whole process (never destroyed), so the exit handler that removes it can use it.
const String& ScratchFolder() {
    static const String* folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        String base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp ? tmp : "/tmp");
        auto* pattern = new String(base + "/orbelin-fuzz-XXXXXX");
        if (!mkdtemp(pattern->data())) FuzzFail("cannot create the scratch folder");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return pattern;
    }();
    return *folder;
}

}  // namespace

String FuzzScratchName(const char* name) {
    String file = ScratchFolder() + "/" + name;
    ::unlink(file.c_str());
    return file;
}

String FuzzWriteScratch(const std::uint8_t* data, std::size_t size, const char* name) {
    String file = FuzzScratchName(name);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) FuzzFail("cannot create the scratch file");
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) FuzzFail("cannot write the scratch file");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return file;
}

void FuzzFail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
