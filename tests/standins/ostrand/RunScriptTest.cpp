// `make run`'s script (cmake/run.sh) with the built stand-in: a taken port gives one clear
// message before anything else; a free one serves the demo until the script is interrupted.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <csignal>
#include <cstdlib>

namespace {

// A socket listening on a free loopback port, or only holding its number (listen = false).
struct Port {
    explicit Port(bool listen) : Sock(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (bind(Sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            getsockname(Sock, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || (listen && ::listen(Sock, 4) != 0))
            throw std::runtime_error("no free port");
        Number = ntohs(addr.sin_port);
        if (!listen) close(Sock);
    }
    ~Port() { close(Sock); }
    int Sock;
    int Number = 0;
};

// A build folder whose bin/ holds the built stand-in and its demo, and nothing else.
class RunScript : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(Dir / "bin");
        for (const char* name : {"ostrand-standin", "ostrand-demo"})
            std::filesystem::create_symlink(std::filesystem::path(CVP_BIN_DIR) / name, Dir / "bin" / name);
    }
    // Runs the script for the port; once its output holds stopAt (empty: never) it gets
    // SIGINT, as from Ctrl-C. Returns its exit code.
    int Run(int port, const std::string& stopAt = {}) {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("OSTRAND_PORT", std::to_string(port).c_str(), 1);
            freopen((Dir / "out").c_str(), "w", stdout);
            freopen((Dir / "err").c_str(), "w", stderr);
            freopen("/dev/null", "r", stdin);
            execlp("bash", "bash", CVP_SOURCE_DIR "/cmake/run.sh", Dir.Path().c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        for (int i = 0; i < 600; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            if (!stopAt.empty() && cvp::test::ReadFileText(Dir / "out").find(stopAt) != std::string::npos) {
                kill(pid, SIGINT);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        Out = cvp::test::ReadFileText(Dir / "out");
        Err = cvp::test::ReadFileText(Dir / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    cvp::test::TempDir Dir;
    std::string Out, Err;
};

}  // namespace

TEST_F(RunScript, ATakenPortGivesOneMessageNamingTheSettingBeforeAnyBanner) {
    Port taken(true);
    int rc = Run(taken.Number);
    EXPECT_EQ(rc, 1) << Out << Err;
    EXPECT_EQ(Out, "") << "the banner came before the error";
    EXPECT_NE(Err.find("OSTRAND_PORT"), std::string::npos) << Err;
    EXPECT_NE(Err.find(std::to_string(taken.Number)), std::string::npos) << Err;
    EXPECT_EQ(std::count(Err.begin(), Err.end(), '\n'), 1) << Err;
}

TEST_F(RunScript, AFreePortServesTheDemoUntilInterrupted) {
    int port = Port(false).Number;
    const std::string banner = "Ostrand stand-in: http://127.0.0.1:" + std::to_string(port);
    Run(port, banner);
    EXPECT_NE(Out.find(banner), std::string::npos) << Out << Err;
    EXPECT_NE(cvp::test::ReadFileText(Dir / "ostrand-run" / "server.out").find("listening on"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(Dir / "ostrand-run" / "credentials"));
    // the server ended with the script: nothing listens on the port any more
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_NE(connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << "the server outlived the script";
    close(probe);
}

// The planner's run ends with its own exit status, also when the stand-in ended before it.
TEST_F(RunScript, ThePlannersExitStatusStandsWhenTheServerEndedFirst) {
    // In place of CvP: ends the script's stand-in, waits until its port refuses, ends with $CODE.
    const std::filesystem::path planner = Dir / "bin" / "CvP";
    cvp::test::WriteFileText(planner, R"SH(#!/usr/bin/env bash
for p in /proc/[0-9]*; do
  [ "$(cat "$p/stat" 2>/dev/null | cut -d' ' -f4)" = "$PPID" ] || continue
  [ "$(cat "$p/comm" 2>/dev/null)" = ostrand-standin ] && kill -9 "${p#/proc/}"
done
while (exec 3<>"/dev/tcp/127.0.0.1/$OSTRAND_PORT") 2>/dev/null; do sleep 0.05; done
echo "planner ended"
exit "$CODE"
)SH");
    std::filesystem::permissions(planner, std::filesystem::perms::owner_all);
    for (const char* code : {"0", "3"}) {
        SCOPED_TRACE(code);
        setenv("CODE", code, 1);
        const int rc = Run(Port(false).Number);
        unsetenv("CODE");
        EXPECT_NE(Out.find("planner ended"), std::string::npos) << Out << Err;
        EXPECT_EQ(rc, std::atoi(code)) << Out << Err;
    }
}
