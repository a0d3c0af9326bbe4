#pragma once

// quillmere-batch started as a child process with exact arguments, both
// output streams read as it runs.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {

// Far beyond anything a case needs; only there so that a hung child fails the
// test instead of stalling the whole suite.
inline constexpr auto kHangGuard = std::chrono::seconds(120);

// The status of a child ended by kill(): 128 + SIGKILL, as a shell reports it.
inline constexpr int kKilledStatus = 128 + 9;

struct Outcome {
    int status = -1;  // exit status, or 128 + signal when ended by one
    std::string out;
    std::string err;
    long peak_kb = -1;  // the most memory the process had resident, in kilobytes
};

// How the program is started, beyond its arguments.
struct Launch {
    std::filesystem::path cwd = {};
    // Bytes that no file written may exceed: a write past it fails with EFBIG,
    // as on a full disk, instead of raising the signal that would end the
    // process. Only where launch_limits_reason() is null.
    std::optional<std::uint64_t> file_size_limit = {};
    // stderr a terminal (a pseudo-terminal the test reads) instead of a pipe.
    // Only where launch_limits_reason() is null.
    bool terminal_stderr = false;
};

// Why a file-size limit, a terminal for stderr and the interrupt and
// terminate signals are not available here, or null where they are.
const char* launch_limits_reason();

// One run of the program. stdout and stderr are separate pipes, so stderr is
// not a terminal unless the launch asks for one; stdin is the null device.
class Child {
public:
    explicit Child(const std::vector<std::string>& arguments, const Launch& launch = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads stdout until it holds `needle`; false when the program's stdout
    // ends first.
    bool wait_for_output(const std::string& needle);

    // Ctrl+C's signal and the polite request to end (SIGINT, SIGTERM).
    void interrupt();
    void terminate();
    // Ends the process at once, as SIGKILL does.
    void kill();

    // Reads both streams to their end and reaps the process.
    Outcome finish();

private:
    struct Process;
    std::unique_ptr<Process> process_;
};

inline Outcome run_batch(const std::vector<std::string>& arguments, const Launch& launch = {})
{
    return Child(arguments, launch).finish();
}

}  // namespace quillmere::testing
