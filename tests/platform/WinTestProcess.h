// Helpers for the platform/win tests: a private runtime folder per test and helper processes.
//
// A helper process is this test program started again with ORBELIN_WIN_TEST_ROLE set; the role
// runs before the tests would (see WinWindowsTest.cpp) and talks to the test through two pipes:
// it reads fd 3 and writes lines to fd 4.
#pragma once

#include "win/Windows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

// Sets XDG_RUNTIME_DIR to a scratch folder for the test's life.
class WinScratchRuntime {
public:
    WinScratchRuntime() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orbelin-wintest-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved = old;
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~WinScratchRuntime() {
        if (saved) setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;  // XDG_RUNTIME_DIR; the runtime folder is path + "/orbelin"

private:
    std::optional<std::string> saved;
};

// This test program started again in a role.
class WinHelperProcess {
public:
    WinHelperProcess(const std::string& role, const std::string& argument) {
        int toChild[2], fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        // High numbers, so that moving them to 3 and 4 in the child cannot overwrite each other.
        int childIn = fcntl(toChild[0], F_DUPFD_CLOEXEC, 100);
        int childOut = fcntl(fromChild[1], F_DUPFD_CLOEXEC, 100);
        close(toChild[0]);
        close(fromChild[1]);
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("ORBELIN_WIN_TEST_", 0) != 0) environment.push_back(entry);
        }
        environment.push_back("ORBELIN_WIN_TEST_ROLE=" + role);
        environment.push_back("ORBELIN_WIN_TEST_ARG=" + argument);
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe";
        char* argv[] = {program.data(), nullptr};
        pid = fork();
        if (pid == 0) {
            dup2(childIn, 3);
            dup2(childOut, 4);
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        close(childIn);
        close(childOut);
        input = toChild[1];
        output = fromChild[0];
        if (pid < 0) throw std::runtime_error("fork failed");
    }
    ~WinHelperProcess() {
        CloseInput();
        if (output >= 0) close(output);
        if (pid > 0) {
            kill(pid, SIGKILL);
            Wait();
        }
    }
    WinHelperProcess(const WinHelperProcess&) = delete;
    WinHelperProcess& operator=(const WinHelperProcess&) = delete;

    // The next line the helper wrote; empty when it ended or wrote nothing for a long time (a
    // guard against a hung suite, not a timing condition).
    std::string ReadLine() {
        std::string line;
        char c;
        while (true) {
            pollfd p{output, POLLIN, 0};
            if (poll(&p, 1, 60000) <= 0) return {};
            if (read(output, &c, 1) != 1) return {};
            if (c == '\n') return line;
            line += c;
        }
    }
    void CloseInput() {
        if (input >= 0) close(input);
        input = -1;
    }
    // Waits for the helper to end; its exit status, or -1.
    int Wait() {
        if (pid <= 0) return -1;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill() {
        if (pid > 0) kill(pid, SIGKILL);
    }

    pid_t pid = -1;
    int input = -1;
    int output = -1;
};
