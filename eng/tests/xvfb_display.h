// A private X server for the tests that need a display: Xvfb started on a
// display number it picks itself (-displayfd, so parallel test processes
// never collide), with DISPLAY pointing at it while the object lives. The
// server is stopped and DISPLAY restored when the object goes.
//
//     engtest::XvfbDisplay x;            // 1920 x 1080 x 24 by default
//     ASSERT_TRUE(x.ok()) << x.error;
//
// Any test binary may include it; it needs nothing but Xvfb in PATH.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

namespace engtest {

class XvfbDisplay {
public:
    std::string name;  // ":N" once started
    std::string error; // why it did not start

    explicit XvfbDisplay(int width = 1920, int height = 1080)
    {
        const char* old = getenv("DISPLAY");
        if (old) saved_display_ = std::string(old);
        start(width, height);
    }
    ~XvfbDisplay()
    {
        stop();
        if (saved_display_)
            setenv("DISPLAY", saved_display_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return pid_ > 0 && !name.empty(); }

    // Ends the server now (a display that goes away mid-run); DISPLAY stays.
    void stop()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            usleep(10000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::optional<std::string> saved_display_;

    void start(int width, int height)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            error = "pipe failed";
            return;
        }
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        pid_t pid = fork();
        if (pid < 0) {
            error = "fork failed";
            ::close(fds[0]);
            ::close(fds[1]);
            return;
        }
        if (pid == 0) {
            // The write end must survive exec; it is the only descriptor
            // Xvfb is told about.
            int wfd = dup(fds[1]);
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, 0);
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            std::string fd_text = std::to_string(wfd);
            execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-noreset", (char*)nullptr);
            _exit(127);
        }
        pid_ = pid;
        ::close(fds[1]);
        std::string number;
        // Xvfb writes the number and a line feed once it accepts clients.
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            int r = poll(&p, 1, 15000);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            char c;
            ssize_t n = read(fds[0], &c, 1);
            if (n <= 0 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            error = "Xvfb did not start (is it installed?)";
            stop();
            return;
        }
        name = ":" + number;
        setenv("DISPLAY", name.c_str(), 1);
    }
};

} // namespace engtest
