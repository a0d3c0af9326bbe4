/*
 * Starts the program with fork and exec and collects its two output streams, exit status and peak
 * memory. The constructor leaves the parent with the reading ends; pump() moves whatever has
 * arrived into the shared Outcome. Both wait_for_output() and finish() loop around pump(), so
 * output read while waiting is still part of the final result. A descriptor of -1 marks a stream
 * that has ended and a pid of -1 a process already reaped, so the destructor kills and reaps only
 * a child that finish() has not collected.
 */
#include "tests/cli/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

namespace quillmere::testing {

namespace {

void close_fd(int& fd)
{
    if (fd >= 0)
        close(fd);
    // The -1 lets a second call do nothing and tells the reading loops that this stream is over.
    fd = -1;
}

// The reading end and the program's end of its stderr.
bool open_err_stream(int (&ends)[2], bool terminal)
{
    if (!terminal)
        return pipe2(ends, O_CLOEXEC) == 0;
    ends[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ends[0] < 0 || grantpt(ends[0]) != 0 || unlockpt(ends[0]) != 0)
        return false;
    // The program gets the terminal's other side, found by name; O_NOCTTY keeps it from becoming a
    // controlling terminal.
    ends[1] = open(ptsname(ends[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
    return ends[1] >= 0;
}

}  // namespace

const char* launch_limits_reason()
{
    return nullptr;
}

struct Child::Process {
    pid_t pid = -1;
    int out_fd = -1;
    int err_fd = -1;
    Outcome outcome;

    void pump()
    {
        // poll() ignores a negative descriptor and clears its revents, so a stream already closed
        // needs no case of its own.
        pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        // The wait ends after 200 ms even without output, so that the callers can look at their
        // deadline.
        if (poll(fds, 2, 200) <= 0)
            return;
        read_some(fds[0], out_fd, outcome.out);
        read_some(fds[1], err_fd, outcome.err);
    }

    static void read_some(const pollfd& polled, int& fd, std::string& sink)
    {
        if (fd < 0 || (polled.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            return;
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // On Linux a pseudo-terminal whose other side is closed gives EIO instead of 0 bytes; both
        // end the stream here, and only an interrupted read is tried again.
        if (got > 0)
            sink.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            close_fd(fd);
    }
};

Child::Child(const std::vector<std::string>& arguments, const Launch& launch) : process_(std::make_unique<Process>())
{
    std::vector<std::string> texts{QUILLMERE_BATCH_PATH};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    // These pointers lead into `texts`, which must therefore not change before the exec.
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const std::string directory = launch.cwd.string();
    const rlim_t limit = launch.file_size_limit ? static_cast<rlim_t>(*launch.file_size_limit) : RLIM_INFINITY;
    const rlimit file_size{limit, limit};

    int out_pipe[2];
    int err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || !open_err_stream(err_pipe, launch.terminal_stderr))
        throw std::runtime_error("pipe failed");
    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        dup2(null_fd, 0);
        // dup2() copies do not carry O_CLOEXEC: the three standard streams survive the exec while
        // the descriptors they came from close.
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        if (!directory.empty() && chdir(directory.c_str()) != 0)
            _exit(126);
        // The program starts as a shell would start it: a write past
        // the file-size limit kills it unless it guards itself. (This
        // test process may ignore the signal, and exec would keep that.)
        signal(SIGXFSZ, SIG_DFL);
        if (file_size.rlim_cur != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &file_size) != 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    process_->pid = pid;
    close(null_fd);
    // While the parent held a writing end open, reading would not reach the end of the stream.
    close(out_pipe[1]);
    close(err_pipe[1]);
    process_->out_fd = out_pipe[0];
    process_->err_fd = err_pipe[0];
    if (pid < 0)
        throw std::runtime_error("fork failed");
}

Child::~Child()
{
    if (process_->pid > 0) {
        ::kill(process_->pid, SIGKILL);
        waitpid(process_->pid, nullptr, 0);
    }
    close_fd(process_->out_fd);
    close_fd(process_->err_fd);
}

bool Child::wait_for_output(const std::string& needle)
{
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (process_->outcome.out.find(needle) == std::string::npos) {
        if (process_->out_fd < 0 || std::chrono::steady_clock::now() > deadline)
            return false;
        process_->pump();
    }
    return true;
}

void Child::interrupt()
{
    ::kill(process_->pid, SIGINT);
}

void Child::terminate()
{
    ::kill(process_->pid, SIGTERM);
}

void Child::kill()
{
    ::kill(process_->pid, SIGKILL);
}

Outcome Child::finish()
{
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (process_->out_fd >= 0 || process_->err_fd >= 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "quillmere-batch did not end";
            ::kill(process_->pid, SIGKILL);
            break;
        }
        process_->pump();
    }
    int wait_status = 0;
    rusage usage{};
    // wait4() reports the memory of this one child, where getrusage() would mix in the children
    // reaped earlier.
    while (wait4(process_->pid, &wait_status, 0, &usage) < 0 && errno == EINTR) {
    }
    process_->pid = -1;
    Outcome& outcome = process_->outcome;
    outcome.peak_kb = usage.ru_maxrss;
    if (WIFEXITED(wait_status))
        outcome.status = WEXITSTATUS(wait_status);
    else if (WIFSIGNALED(wait_status))
        outcome.status = 128 + WTERMSIG(wait_status);
    return outcome;
}

}  // namespace quillmere::testing
