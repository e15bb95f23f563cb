// Processes over posix_spawn and waitpid polling, with process handles and the launch record.
#include "platform/process.h"
#include "platform/ui/uidriver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "platform/cmdline.h"
#include "platform/debug.h"
#include "platform/fault.h"
#include "platform/paths.h"
#include "platform/programs.h"

// The environment a child inherits when CreateProcessA is given no environment block.
extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// The state of one process, shared by every handle on it and, for a child not yet reaped, by
// g_children. Once ended is set it stays set, and exit_code is only read after that.
struct process {
    pid_t pid = 0;
    bool child = false;     // started here, so ours to reap
    bool self = false;      // this process
    bool ended = false;
    // Stays STILL_ACTIVE until poll or TerminateProcess marks the process ended.
    DWORD exit_code = STILL_ACTIVE;
    clock_type::time_point started = clock_type::now();
    // The largest PagefileUsage that GetProcessMemoryInfo has read for this process, so the peak
    // is shared by all its handles.
    size_t peak_private = 0;
};

// A HANDLE is the address of one of these. A process handle and a thread handle from
// CreateProcessA are two such objects holding the same process.
struct handle {
    std::shared_ptr<process> proc;
};

// Recursive because locked calls call other locked calls: zev_start_program calls
// zev_record_launch, and CreateProcessA calls CloseHandle while holding it.
std::recursive_mutex g_mutex;
// Only addresses in this set are treated as handles, so a closed or foreign HANDLE makes lookup
// return null and is never dereferenced.
std::unordered_set<handle*> g_handles;
std::vector<std::shared_ptr<process>> g_children;   // every child not yet reaped
std::vector<zev_launch> g_launches;

// The pseudo-handle of this process. It is never in g_handles, and CloseHandle accepts it without
// doing anything.
const HANDLE k_current_process = reinterpret_cast<HANDLE>(intptr_t(-1));

// The variable is read at every look, so a change applies to running children. Unset or empty
// gives 1,800,000 ms. Text that strtol cannot read gives 0, and 0 or a negative value means no
// limit.
long child_limit_ms()
{
    const char* v = std::getenv("ZEV_CHILD_TIMEOUT_MS");
    if (v && *v) return std::strtol(v, nullptr, 10);
    return 30L * 60 * 1000;
}

// An exit with 3 gives 3, and a kill by SIGKILL (9) gives 137. Anything else gives 1.
DWORD status_code(int status)
{
    if (WIFEXITED(status)) return DWORD(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return DWORD(128 + WTERMSIG(status));
    return 1;
}

// Drops the list's reference. From then on, only the handles keep the process alive.
void forget_child(const std::shared_ptr<process>& p)
{
    g_children.erase(std::remove(g_children.begin(), g_children.end(), p), g_children.end());
}

// Looks at a process without waiting; true once it has ended. Kills a child past its limit.
bool poll(const std::shared_ptr<process>& p)
{
    // The pseudo-process of this process never ends.
    if (p->ended) return true;
    if (p->self) return false;
    if (!p->child) {
        // Not ours to reap: ended when it is gone or a zombie.
        if (::kill(p->pid, 0) != 0 && errno == ESRCH) {
            p->ended = true;
            p->exit_code = 0;
            return true;
        }
        // kill(pid, 0) still succeeds for a zombie, so the state letter is read. It follows the
        // ")" that closes the command name, and rfind finds the last ")" even when the name itself
        // contains one. An unreadable file leaves the line empty, so the process counts as
        // running.
        std::ifstream stat("/proc/" + std::to_string(p->pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') {
            p->ended = true;
            p->exit_code = 0;
        }
        return p->ended;
    }
    int status = 0;
    // With WNOHANG, 0 comes back while the child still runs.
    pid_t r = ::waitpid(p->pid, &status, WNOHANG);
    if (r == p->pid) {
        p->ended = true;
        p->exit_code = status_code(status);
    } else if (r < 0 && errno == ECHILD) {
        // Reaped elsewhere: it has ended, its code is lost.
        p->ended = true;
        p->exit_code = 0;
    } else {
        // Only a running child is checked against the limit. The group is killed as well as the
        // child, and the blocking waitpid reaps the child at once because SIGKILL cannot be
        // caught.
        long limit = child_limit_ms();
        auto age = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - p->started).count();
        if (limit > 0 && age > limit) {
            OutputDebugStringA(("zev: child " + std::to_string(p->pid) + " ran past ZEV_CHILD_TIMEOUT_MS and is killed\n").c_str());
            ::kill(-p->pid, SIGKILL);
            ::kill(p->pid, SIGKILL);
            if (::waitpid(p->pid, &status, 0) == p->pid) p->exit_code = status_code(status);
            p->ended = true;
        }
    }
    // Once reaped, its pid may be reused, so it must not be polled from the list again.
    if (p->ended) forget_child(p);
    return p->ended;
}

// Reaps children whose handles are all closed.
void reap_detached()
{
    // A copy, because poll removes ended children from g_children while this loop runs.
    std::vector<std::shared_ptr<process>> children = g_children;
    // Any open handle, or a caller holding its own reference (as WaitForSingleObject does), raises
    // the count above 2. Such a child is left to be polled by its own waits.
    for (const auto& p : children)
        if (p.use_count() <= 2) poll(p);  // held only by the list and this copy
}

// Returns null for an unknown handle. The pseudo-handle gets one process object, built on first
// use, with the pid of this process.
std::shared_ptr<process> lookup(HANDLE h)
{
    if (h == k_current_process) {
        static std::shared_ptr<process> self = [] {
            auto p = std::make_shared<process>();
            p->pid = ::getpid();
            p->self = true;
            return p;
        }();
        return self;
    }
    auto it = g_handles.find(static_cast<handle*>(h));
    return it == g_handles.end() ? nullptr : (*it)->proc;
}

// Each call makes a distinct handle owned by the caller, which only CloseHandle frees.
HANDLE new_handle(const std::shared_ptr<process>& p)
{
    auto* h = new handle{p};
    g_handles.insert(h);
    return h;
}

// "a=1\0b=2\0\0" gives {"a=1", "b=2"}. Null gives an empty vector, and so does a block that starts
// with its terminating empty text.
std::vector<std::string> environment_block(const char* block)
{
    std::vector<std::string> out;
    if (!block) return out;
    const char* p = block;
    while (*p) {
        size_t n = std::strlen(p);
        out.emplace_back(p, n);
        p += n + 1;
    }
    return out;
}

// The longest single wait on a child's exit descriptor: the child's time limit is looked at
// between waits.
constexpr std::chrono::milliseconds k_watch_step(50);

// A descriptor for a running child of ours that becomes readable once it has ended (-1 when the
// system offers none); closed when the wait is over.
struct exit_watch {
    // Stays -1 when no descriptor could be had, and the wait then falls back to sleeping.
    int fd = -1;
    explicit exit_watch(const std::shared_ptr<process>& p)
    {
#ifdef SYS_pidfd_open
        // Only a live child of ours is watched. A failing syscall returns -1.
        if (p->child && !p->ended) fd = int(::syscall(SYS_pidfd_open, p->pid, 0));
#endif
        if (fd < 0) fd = -1;
    }
    ~exit_watch()
    {
        if (fd >= 0) ::close(fd);
    }
    // Not copyable, because the destructor closes fd and a copy would close it twice.
    exit_watch(const exit_watch&) = delete;
    exit_watch& operator=(const exit_watch&) = delete;
    // Rounded up, so a remainder of 0.4 ms waits 1 ms instead of a 0 ms poll that would spin. The
    // result is ignored because the caller polls again either way.
    void wait(clock_type::duration step) const
    {
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(step).count();
        pollfd one{fd, POLLIN, 0};
        ::poll(&one, 1, int(std::max<long long>(ms, 0)));
    }
};

}  // namespace

// The whole start runs under the lock, so reaping and registering the new child cannot interleave
// with other calls. The launch is recorded whether or not the start succeeds.
HANDLE zev_start_program(const zev_program& program, const std::string& what, const std::string& command,
                         const std::string& os_folder, bool hidden, char* const* environment)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Reaping before each start keeps ended children with closed handles from piling up as
    // zombies.
    reap_detached();
    zev_launch record;
    record.what = what;
    record.command = command;
    record.program = program.path;
    record.arguments = program.args;
    record.folder = os_folder;

    // argv points into these strings, so they must live until posix_spawn returns. argv[0] is the
    // program path.
    std::vector<std::string> argv_text;
    argv_text.push_back(program.path);
    argv_text.insert(argv_text.end(), program.args.begin(), program.args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is always /dev/null, hidden or not.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (hidden) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // If this chdir fails in the child, posix_spawn reports an error and no process is left
    // running.
    if (!os_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, os_folder.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // An empty mask, and every signal reset to its default, so signals blocked or ignored here are
    // not passed on to the child.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Each child leads its own process group, so that ending it ends what it started too.
    posix_spawnattr_setpgroup(&attr, 0);
    // Without these flags the mask, defaults and group set above are not applied.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t pid = 0;
    int err = ::posix_spawn(&pid, program.path.c_str(), &actions, &attr, argv.data(),
                            environment ? environment : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    record.started = err == 0;
    zev_record_launch(record);
    if (err != 0) {
        // ENOEXEC becomes ERROR_BAD_EXE_FORMAT. Every other errno goes through the general
        // mapping.
        SetLastError(err == ENOEXEC ? ERROR_BAD_EXE_FORMAT : zev_errno_to_win32(err));
        return nullptr;
    }
    auto p = std::make_shared<process>();
    p->pid = pid;
    p->child = true;
    // Listed before the handle is made, so the child can be reaped later even after all its
    // handles are closed.
    g_children.push_back(p);
    SetLastError(NO_ERROR);
    return new_handle(p);
}

BOOL CreateProcessA(LPCSTR application_name, LPSTR command_line, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID environment, LPCSTR current_directory, LPSTARTUPINFOA startup_info,
                    LPPROCESS_INFORMATION process_information)
{
    // Zeroed first, so every failure leaves null handles and ids.
    if (process_information) std::memset(process_information, 0, sizeof *process_information);
    bool have_app = application_name && *application_name;
    bool have_line = command_line && *command_line;
    if (!have_app && !have_line) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only for the record. The command line is preferred over the application name.
    std::string command = have_line ? std::string(command_line) : std::string(application_name);
    // A simulated failure is recorded as not started, without resolving any program.
    if (zev_fault_hit(zev_fault::process)) {
        zev_launch record;
        record.what = "program";
        record.command = command;
        zev_record_launch(record);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }

    std::string program_name;
    std::vector<std::string> args;
    zev_program program;
    DWORD error = ERROR_FILE_NOT_FOUND;
    bool resolved = false;
    // With an application name, the first word of the line is its argv[0], so only the words after
    // it become arguments.
    if (have_app) {
        program_name = application_name;
        if (have_line) {
            std::vector<std::string> all = zev_split_command_line(command_line);
            if (!all.empty()) args.assign(all.begin() + 1, all.end());
        }
        resolved = zev_resolve_program(program_name, args, program, error);
    } else {
        std::string line(command_line);
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // For "C:\Program Files\x.exe a", "C:\Program" is tried first and then "C:\Program
        // Files\x.exe". If the second exists, the arguments are split from " a". A name that
        // exists but fails to resolve ends the loop with program_name set, so the fallback below
        // is skipped.
        if (line[start] != '"') {
            // An unquoted name with blanks: the shortest prefix that names a program wins.
            size_t at = start;
            while (!resolved) {
                size_t blank = line.find_first_of(" \t", at);
                std::string candidate = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
                std::string rest = blank == std::string::npos ? std::string() : line.substr(blank);
                if (zev_program_exists(candidate)) {
                    program_name = candidate;
                    args = zev_split_arguments(rest);
                    resolved = zev_resolve_program(program_name, args, program, error);
                    break;
                }
                if (blank == std::string::npos) break;
                // Trailing blanks leave no next word and end the search.
                at = line.find_first_not_of(" \t", blank);
                if (at == std::string::npos) break;
            }
        }
        // Reached for a quoted name, or when no prefix named an existing program. The whole line
        // is then split by the Windows rules.
        if (!resolved && program_name.empty()) {
            std::vector<std::string> all = zev_split_command_line(line);
            program_name = all.empty() ? std::string() : all[0];
            if (!all.empty()) args.assign(all.begin() + 1, all.end());
            resolved = zev_resolve_program(program_name, args, program, error);
        }
    }

    std::string folder;
    // Checked after resolving, so a missing working folder replaces any earlier error with
    // ERROR_DIRECTORY.
    if (current_directory && *current_directory) {
        folder = zev_os_path(current_directory);
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            resolved = false;
            error = ERROR_DIRECTORY;
        }
    }
    // A failed launch is still recorded, with started left false.
    if (!resolved) {
        zev_launch record;
        record.what = "program";
        record.command = command;
        record.arguments = args;
        record.folder = folder;
        zev_record_launch(record);
        SetLastError(error);
        return FALSE;
    }

    // env_text must outlive the spawn. env is passed only for a non-null block; otherwise the
    // child inherits environ.
    std::vector<std::string> env_text = environment_block(static_cast<const char*>(environment));
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    // Output is discarded only when the show-window flag is set and it asks for SW_HIDE.
    bool hidden = startup_info && (startup_info->dwFlags & STARTF_USESHOWWINDOW) && startup_info->wShowWindow == SW_HIDE;

    // A program found through a launcher is recorded as "open" instead of "program".
    HANDLE h = zev_start_program(program, program.launcher ? "open" : "program", command, folder, hidden,
                                 environment ? env.data() : nullptr);
    if (!h) return FALSE;
    // Taken again after zev_start_program has released its own lock. The handle is fresh, so
    // lookup finds it.
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    std::shared_ptr<process> p = lookup(h);
    if (process_information) {
        process_information->hProcess = h;
        // A second handle on the same process, so a wait or close works on either. Both must be
        // closed before the child is reaped without a wait. The thread id is the pid.
        process_information->hThread = new_handle(p);
        process_information->dwProcessId = DWORD(p->pid);
        process_information->dwThreadId = DWORD(p->pid);
    } else {
        // With no place to return the handle, it is closed at once, so the child is reaped later
        // without anyone waiting.
        CloseHandle(h);
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds)
{
    // The reference taken here keeps the process alive even if every handle is closed during the
    // wait.
    std::shared_ptr<process> p;
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        p = lookup(h);
    }
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // A finite wait on this process simply times out, since poll never reports it ended.
    if (p->self && milliseconds == INFINITE) {
        // Waiting for oneself would never end.
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    auto deadline = clock_type::now() + std::chrono::milliseconds(milliseconds == INFINITE ? 0 : milliseconds);
    // Without an exit descriptor, the sleeps go 1, 2, 4, 8, 16, then 32 ms for every later look.
    auto pause = std::chrono::milliseconds(1);
    // A child of ours is waited for on a descriptor that becomes readable the moment it ends, so
    // the wait ends then rather than at the next look; without one, looks come at growing pauses.
    exit_watch watch(p);
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> lock(g_mutex);
            // Each look also enforces the child's time limit, which is what ends an INFINITE wait
            // on a child that hangs.
            if (poll(p)) return WAIT_OBJECT_0;
        }
        auto now = clock_type::now();
        clock_type::duration step = watch.fd >= 0 ? clock_type::duration(k_watch_step) : clock_type::duration(pause);
        if (milliseconds != INFINITE) {
            if (now >= deadline) return WAIT_TIMEOUT;
            // The last step is cut to the time left, so a timeout comes no later than its
            // deadline.
            step = std::min<clock_type::duration>(step, deadline - now);
        }
        if (watch.fd >= 0) {
            watch.wait(step);
        } else {
            std::this_thread::sleep_for(step);
            if (pause < std::chrono::milliseconds(20)) pause *= 2;
        }
    }
}

// Polls first, so a child that has just ended reports its code instead of STILL_ACTIVE. A null
// exit_code on a valid handle gives ERROR_INVALID_PARAMETER.
BOOL GetExitCodeProcess(HANDLE h, LPDWORD exit_code)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    std::shared_ptr<process> p = lookup(h);
    if (!p || !exit_code) {
        SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    poll(p);
    *exit_code = p->ended ? p->exit_code : DWORD(STILL_ACTIVE);
    return TRUE;
}

// Refuses this process and one that has already ended. The given exit_code replaces the 137 the
// signal would give.
BOOL TerminateProcess(HANDLE h, UINT exit_code)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    std::shared_ptr<process> p = lookup(h);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (p->self || poll(p)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Only a child of ours leads its own group, so only then is the group killed first.
    if (p->child) ::kill(-p->pid, SIGKILL);  // its process group
    if (::kill(p->pid, SIGKILL) != 0) {
        SetLastError(zev_errno_to_win32(errno));
        return FALSE;
    }
    if (p->child) {
        int status;
        // SIGKILL cannot be caught; the child ends at once.
        ::waitpid(p->pid, &status, 0);
        forget_child(p);
    }
    // A process that is not our child is not reaped here. It is only marked ended, so later calls
    // report the code given here.
    p->ended = true;
    p->exit_code = exit_code;
    return TRUE;
}

// Deleting the handle drops its reference, so the reap that follows can collect a child whose last
// handle this was. The reap runs even when the handle is unknown.
BOOL CloseHandle(HANDLE h)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (h == k_current_process) return TRUE;
    auto it = g_handles.find(static_cast<handle*>(h));
    bool found = it != g_handles.end();
    if (found) {
        delete *it;
        g_handles.erase(it);
    }
    reap_detached();
    if (!found) SetLastError(ERROR_INVALID_HANDLE);
    return found ? TRUE : FALSE;
}

HANDLE GetCurrentProcess() { return k_current_process; }
DWORD GetCurrentProcessId() { return DWORD(::getpid()); }
// The kernel thread id of the calling thread, not the process id.
DWORD GetCurrentThreadId() { return DWORD(::syscall(SYS_gettid)); }

DWORD GetProcessId(HANDLE h)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    std::shared_ptr<process> p = lookup(h);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return DWORD(p->pid);
}

// A child of ours gets a handle sharing its state, so its real exit code stays available. Any
// other process is watched without reaping and ends with code 0.
HANDLE OpenProcess(DWORD, BOOL, DWORD process_id)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    pid_t pid = pid_t(process_id);
    if (pid <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (const auto& c : g_children)
        if (c->pid == pid) return new_handle(c);
    auto p = std::make_shared<process>();
    p->pid = pid;
    if (pid == ::getpid()) {
        p->self = true;
    } else if (::kill(pid, 0) != 0 && errno == ESRCH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return new_handle(p);
}

// /proc is read without the lock. The lock is taken only to update the shared peak.
BOOL GetProcessMemoryInfo(HANDLE h, PPROCESS_MEMORY_COUNTERS counters, DWORD size)
{
    std::shared_ptr<process> p;
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        p = lookup(h);
    }
    // A valid handle with a null or short buffer gives ERROR_INSUFFICIENT_BUFFER.
    if (!p || !counters || size < sizeof(PROCESS_MEMORY_COUNTERS)) {
        SetLastError(!p ? ERROR_INVALID_HANDLE : ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::ifstream status("/proc/" + std::to_string(p->pid) + "/status");
    // A process that has ended has no /proc entry, which gives ERROR_INVALID_PARAMETER.
    if (!status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memset(counters, 0, sizeof *counters);
    counters->cb = sizeof *counters;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream in(line);
        std::string key;
        size_t kb = 0;
        in >> key >> kb;
        if (key == "VmRSS:") counters->WorkingSetSize = kb * 1024;
        else if (key == "VmHWM:") counters->PeakWorkingSetSize = kb * 1024;
        else if (key == "VmData:") counters->PagefileUsage = kb * 1024;
    }
    std::ifstream stat("/proc/" + std::to_string(p->pid) + "/stat");
    std::getline(stat, line);
    size_t close = line.rfind(')');
    if (close != std::string::npos) {
        // Fields are counted from 3, the state right after the ")". Field 10 is the minor faults
        // and field 12 the major faults, as numbered in /proc/<pid>/stat.
        std::istringstream in(line.substr(close + 2));
        std::string field;
        unsigned long long minflt = 0, majflt = 0;
        for (int i = 3; i <= 12 && in >> field; ++i) {
            if (i == 10) minflt = std::strtoull(field.c_str(), nullptr, 10);
            if (i == 12) majflt = std::strtoull(field.c_str(), nullptr, 10);
        }
        // The sum is cut to 32 bits.
        counters->PageFaultCount = DWORD(minflt + majflt);
    }
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    p->peak_private = std::max(p->peak_private, counters->PagefileUsage);
    counters->PeakPagefileUsage = p->peak_private;
    return TRUE;
}

std::vector<zev_launch> zev_launches()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // A copy, so the caller can read it while launches go on.
    return g_launches;
}

void zev_record_launch(const zev_launch& launch)
{
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        g_launches.push_back(launch);
    }
    // What the user would have seen appear, for the automation class's events.
    zev_ui_event(launch.what == "open" ? "opened" : "program started",
                 launch.command + (launch.started ? "" : " (not started)"));
}

void zev_launches_clear()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_launches.clear();
}
