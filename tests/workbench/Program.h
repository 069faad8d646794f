// The built program as a separate process, for tests of starting, handing over and closing.
#pragma once

#include "support/Harness.h"
#include "win/Windows.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

extern "C" char** environ;

// The built program started with arguments; its standard error goes to a file. Its exit is waited
// for while this process keeps handling its own messages (a hand-over blocks the sender until the
// receiver has answered). A program still running at the end is killed.
class Program {
public:
    explicit Program(const std::vector<String>& args, const String& executable = ORBELIN_PROGRAM,
                     const String& workingDir = "") {
        std::vector<String> all{executable};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        char pattern[] = "/tmp/orbelin-stderr-XXXXXX";
        int errors = mkstemp(pattern);
        FErrorFile = pattern;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (errors >= 0) posix_spawn_file_actions_adddup2(&actions, errors, 2);
        if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
        if (posix_spawn(&FPid, executable.c_str(), &actions, nullptr, argv.data(), environ) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (errors >= 0) close(errors);
    }
    ~Program() {
        if (FPid > 0 && !FExited) {
            kill(FPid, SIGCONT);
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        unlink(FErrorFile.c_str());
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The exit code; -1 when it did not end in time or ended by a signal.
    int Wait(int timeoutMs = 20000) {
        if (FPid <= 0) return -1;
        if (!FExited) {
            bool ended = vclWaitFor([&] { return waitpid(FPid, &FStatus, WNOHANG) == FPid; }, timeoutMs);
            if (!ended) return -1;
            FExited = true;
        }
        return WIFEXITED(FStatus) ? WEXITSTATUS(FStatus) : -1;
    }
    // Whether it ends within the time, waited for without handling this process's messages; Wait
    // still answers its exit code.
    bool EndsWithin(int timeoutMs) const {
        if (FExited) return true;
        if (FPid <= 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(FPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == FPid)
                return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void Signal(int signal) const {
        if (FPid > 0 && !FExited) kill(FPid, signal);
    }
    pid_t Pid() const { return FPid; }
    String Errors() const {
        std::ifstream in(FErrorFile, std::ios::binary);
        return String(std::istreambuf_iterator<char>(in), {});
    }

private:
    pid_t FPid = -1;
    bool FExited = false;
    int FStatus = 0;
    String FErrorFile;
};

// A copy of the program in the scratch folder, so that its settings file sits there too.
inline String CopyProgram(const ScratchDir& scratch) {
    String copy = scratch.File("Orbelin");
    std::filesystem::copy_file(ORBELIN_PROGRAM, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    return copy;
}

// The first instance's main window is published, so it can be found from here.
inline bool MainWindowUp() {
    return vclWaitFor([] { return FindWindowA("TfmM", "Orbelin") != nullptr; }, 20000);
}
