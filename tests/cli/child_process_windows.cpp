/*
 * Starts the program through CreateProcessW and gathers its output with one thread for each
 * stream. The readers append to the shared Outcome under a mutex, which wait_for_output() also
 * takes to search what has arrived so far. finish() waits for the process, joins the readers and
 * only then works on the outcome without the lock. `running` tells end() whether there is a
 * process to terminate, so a destructor that runs after finish() has just the handles left to
 * close.
 */
#include "tests/cli/child_process.h"

#include <windows.h>
#include <psapi.h>

#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace quillmere::testing {

namespace {

std::wstring wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    // The first call only measures: it returns the number of UTF-16 units, and the second fills a
    // string of that length.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

// One argument quoted so that CommandLineToArgvW gives it back unchanged:
// backslashes count only before a quote.
std::wstring quoted(const std::wstring& argument)
{
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the pending backslashes are doubled and one more escapes the quote: one
        // backslash and a quote become three backslashes and a quote. Before another character
        // they stay as they were.
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

// The program beside this test's build: its path relative to the folder of
// the running test program, so that it holds wherever Windows sees the tree.
std::filesystem::path batch_program()
{
    std::wstring self(MAX_PATH, L'\0');
    DWORD length;
    // A result equal to the buffer's size means that the path was cut short, so the buffer doubles
    // until the path fits.
    while ((length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) == self.size())
        self.resize(self.size() * 2);
    self.resize(length);
    return (std::filesystem::path(self).parent_path() / QUILLMERE_BATCH_RELATIVE_PATH).lexically_normal();
}

}  // namespace

const char* launch_limits_reason()
{
    return "Windows has no per-process file-size limit and no pseudo-terminal here, and the test does not yet "
           "send a console's Ctrl+C";
}

struct Child::Process {
    PROCESS_INFORMATION info{};
    bool running = false;
    // Guards the two texts in `outcome` and `out_ended` while the readers run.
    std::mutex mutex;
    Outcome outcome;
    bool out_ended = false;
    std::thread out_reader;
    std::thread err_reader;

    // Reads one stream to its end on a thread of its own.
    std::thread reader(HANDLE pipe, std::string Outcome::*sink, bool* ended)
    {
        return std::thread([this, pipe, sink, ended] {
            char buffer[4096];
            DWORD got = 0;
            // The read fails once the last writing end is closed, which is the normal end of the
            // stream. The lock is not held while it blocks.
            while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
                const std::lock_guard lock(mutex);
                (outcome.*sink).append(buffer, got);
            }
            CloseHandle(pipe);
            const std::lock_guard lock(mutex);
            // Set under the lock after the last append, so whoever sees the flag also sees all of
            // the output.
            if (ended)
                *ended = true;
        });
    }

    void end(UINT status)
    {
        if (running) {
            // Termination is only requested here; the wait makes sure that the exit code is final
            // when finish() asks for it.
            TerminateProcess(info.hProcess, status);
            WaitForSingleObject(info.hProcess, INFINITE);
        }
    }

    void join()
    {
        if (out_reader.joinable())
            out_reader.join();
        if (err_reader.joinable())
            err_reader.join();
    }
};

Child::Child(const std::vector<std::string>& arguments, const Launch& launch) : process_(std::make_unique<Process>())
{
    if (launch.file_size_limit || launch.terminal_stderr)
        throw std::logic_error(launch_limits_reason());
    std::wstring command_line = quoted(batch_program().native());
    for (const std::string& argument : arguments)
        command_line += L" " + quoted(wide(argument));

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_read, out_write, err_read, err_write;
    if (!CreatePipe(&out_read, &out_write, &inherited, 0) || !CreatePipe(&err_read, &err_write, &inherited, 0))
        throw std::runtime_error("pipe failed");
    // Both ends were created inheritable; the child is to get only the writing ones.
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    HANDLE null_device = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                     OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_device;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    const std::wstring directory = launch.cwd.native();
    const bool started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, directory.empty() ? nullptr : directory.c_str(), &startup,
                                        &process_->info) != 0;
    // The readers see the end of a stream only when no writing end is left open, so the parent's
    // copies have to go.
    CloseHandle(out_write);
    CloseHandle(err_write);
    CloseHandle(null_device);
    // Started even when the program was not: the readers own the reading ends and close them, and
    // with no writer left they end at once.
    process_->out_reader = process_->reader(out_read, &Outcome::out, &process_->out_ended);
    process_->err_reader = process_->reader(err_read, &Outcome::err, nullptr);
    if (!started) {
        process_->join();
        throw std::runtime_error("cannot start " + batch_program().string());
    }
    process_->running = true;
}

Child::~Child()
{
    process_->end(kKilledStatus);
    process_->join();
    if (process_->info.hProcess) {
        CloseHandle(process_->info.hProcess);
        CloseHandle(process_->info.hThread);
    }
}

bool Child::wait_for_output(const std::string& needle)
{
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            const std::lock_guard lock(process_->mutex);
            if (process_->outcome.out.find(needle) != std::string::npos)
                return true;
            if (process_->out_ended)
                return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void Child::interrupt()
{
    throw std::logic_error(launch_limits_reason());
}

void Child::terminate()
{
    throw std::logic_error(launch_limits_reason());
}

void Child::kill()
{
    process_->end(kKilledStatus);
}

Outcome Child::finish()
{
    // 120 seconds make 120,000 milliseconds. The readers go on emptying the pipes meanwhile, so a
    // child with much to print is not held up.
    if (WaitForSingleObject(process_->info.hProcess, static_cast<DWORD>(kHangGuard.count() * 1000)) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "quillmere-batch did not end";
        process_->end(kKilledStatus);
    }
    process_->join();
    process_->running = false;
    DWORD status = 0;
    GetExitCodeProcess(process_->info.hProcess, &status);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    Outcome& outcome = process_->outcome;
    if (K32GetProcessMemoryInfo(process_->info.hProcess, &memory, sizeof memory))
        outcome.peak_kb = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    outcome.status = static_cast<int>(status);
    // Read as text, as a console reads it: the C library writes a line's end
    // as CR LF on Windows.
    for (std::string* text : {&outcome.out, &outcome.err}) {
        // Erasing the CR leaves the LF at `at`, and the search goes on from there.
        for (std::size_t at = text->find("\r\n"); at != std::string::npos; at = text->find("\r\n", at))
            text->erase(at, 1);
    }
    return outcome;
}

}  // namespace quillmere::testing
