// Processes: starting programs by Windows command lines, waiting for them, exit codes, process
// handles and memory counters, and the record of what was launched.
//
// Programs are resolved through the program table (platform/programs.h) and started with
// posix_spawn, standard input from /dev/null (a prompt never waits for an answer) and, for a
// hidden window, output discarded. Each child leads its own process group; terminating it
// (or its time limit) ends the group. Waits poll waitpid. A child that outlives
// ZEV_CHILD_TIMEOUT_MS (default 30 minutes; 0 for no limit) is killed at the next look, so
// every wait ends. A child whose handles are all closed is reaped later; none is left behind
// as a zombie.
#pragma once

#include <string>
#include <vector>

#include "platform/fileapi.h"
#include "platform/winerror.h"
#include "platform/wintypes.h"

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define STILL_ACTIVE 259

#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_NO_WINDOW 0x08000000
#define CREATE_DEFAULT_ERROR_MODE 0x04000000
#define NORMAL_PRIORITY_CLASS 0x00000020

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100


#define PROCESS_TERMINATE 0x0001
#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define SYNCHRONIZE 0x00100000L
#define PROCESS_ALL_ACCESS 0x001FFFFF

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

// Either an application name with an empty (or null) command line, or a command line whose
// first word names the program ("\"prog\" \"file\"", "explorer \"folder\""; an unquoted name
// with blanks is tried word by word, as Windows does). The line is split by the Windows rules.
// Environment: a block of "name=value" texts ending in an empty one, or null to inherit.
// Honours the "process" fault hook.
BOOL CreateProcessA(LPCSTR application_name, LPSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                    LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles, DWORD creation_flags,
                    LPVOID environment, LPCSTR current_directory, LPSTARTUPINFOA startup_info,
                    LPPROCESS_INFORMATION process_information);

// WAIT_OBJECT_0 when the process has ended, WAIT_TIMEOUT after `milliseconds` (0 only looks,
// INFINITE waits for the end), WAIT_FAILED for a handle that is not a process.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// STILL_ACTIVE while the process runs; a process ended by a signal gives 128 + the signal.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
BOOL TerminateProcess(HANDLE process, UINT exit_code);
// Closes process and thread handles.
BOOL CloseHandle(HANDLE handle);

HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
DWORD GetProcessId(HANDLE process);
// This process, a child started here, or any running process of the system.
HANDLE OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id);

struct PROCESS_MEMORY_COUNTERS {
    DWORD cb;
    DWORD PageFaultCount;
    size_t PeakWorkingSetSize;
    size_t WorkingSetSize;
    size_t QuotaPeakPagedPoolUsage;
    size_t QuotaPagedPoolUsage;
    size_t QuotaPeakNonPagedPoolUsage;
    size_t QuotaNonPagedPoolUsage;
    size_t PagefileUsage;      // private memory (the data segment)
    size_t PeakPagefileUsage;  // the largest private memory seen by these calls
};
typedef PROCESS_MEMORY_COUNTERS* PPROCESS_MEMORY_COUNTERS;
// From /proc: resident set for the working set, private data for the page-file usage.
BOOL GetProcessMemoryInfo(HANDLE process, PPROCESS_MEMORY_COUNTERS counters, DWORD size);

// ---- The record of launches, for tests and the automation class ----

struct zev_launch {
    std::string what;                    // "program", or "open" for a document, folder or address
    std::string command;                 // what the module asked for, in its Windows form
    std::string program;                 // the Linux program run ("" when none could be)
    std::vector<std::string> arguments;  // its arguments after the program name
    std::string folder;                  // the Linux working folder ("" = inherited)
    bool started = false;
};
std::vector<zev_launch> zev_launches();
void zev_launches_clear();
void zev_record_launch(const zev_launch& launch);

// Starts a resolved program (platform/programs.h) and records it; used by the shell calls.
// Returns a process handle (null on failure, with the last error set).
struct zev_program;
HANDLE zev_start_program(const zev_program& program, const std::string& what, const std::string& command,
                         const std::string& os_folder, bool hidden, char* const* environment);
