// Starting an outside program for Ruby: the support batch file, the launch with its short wait,
// and the search for the progress window the program opens, which is sent its two messages.
#include "platform/process.h"
#include "platform/ui/afxwin.h"
#include "skp_ruby/skp_ruby_call.h"
#include "zev/zev_application_data.h"
#include "zev/zev_std_csv.h"
#include "zev/zev_std_files.h"
#include "zev/zev_trace.h"

namespace {

// The title the progress window is looked for by, and the window the last launch found.
CString g_progress_window_title;
HWND g_progress_window = nullptr;

}  // namespace

BOOL get_zev_progress_window(HWND window, LPARAM process_id)
{
    DWORD window_process = 0;
    GetWindowThreadProcessId(window, &window_process);
    if (window_process != static_cast<DWORD>(process_id)) return TRUE;
    char title[513] = {0};
    GetWindowTextA(window, title, 512);
    ZTRACE("hwnd: %#lx %lu lParam: %#lx %lu processId: %#lx %lu: %s",
           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)),
           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)), static_cast<unsigned long>(process_id),
           static_cast<unsigned long>(process_id), static_cast<unsigned long>(window_process),
           static_cast<unsigned long>(window_process), title);
    if (g_progress_window_title == title) {
        ZTRACE("POST MESSAGE: %#lx %lu: %s", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)),
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)), title);
        PostMessageA(window, 45001, 10, 99999);
        PostMessageA(window, 45002, 11, 99998);
        SetWindowTextA(window, "NEW TITLE");
        g_progress_window = window;
    }
    return TRUE;
}

HWND execute_command(const CString& text, const CString& program, int first, int second)
{
    ZNOTE("execute_command: %s %s %d %d", text.GetString(), program.GetString(), first, second);
    g_progress_window_title = "ZEV_Progress";
    g_progress_window = nullptr;
    ZTRACE("COMMAND: %s", program.GetString());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    char empty[1] = {0};
    if (!CreateProcessA(program, empty, nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &startup,
                        &process)) {
        // A program that does not start has no window to wait for.
        ZNOTE("Cannot start program: %s", program.GetString());
        return nullptr;
    }
    WaitForSingleObject(process.hProcess, 1000);
    EnumWindows(get_zev_progress_window, static_cast<LPARAM>(process.dwProcessId));
    // The program runs on; its handles are not needed any more.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return g_progress_window;
}

// call-seq: dll_call_execute_command(text, program, number1, number2) -> Integer
//
// Writes the support batch file, starts the program and answers the handle of the progress
// window it opened within a second, or 0.
static VALUE dll_call_execute_command(VALUE self, VALUE text, VALUE program, VALUE first, VALUE second)
{
    return ZUZE_CALL(dll_call_execute_command, [&] {
        cl_ruby& r = *get_cl_ruby();
        CString s_text, s_program;
        r.value_to_CString(s_text, text);
        r.value_to_CString(s_program, program);
        int n1 = r.value_to_int(first), n2 = r.value_to_int(second);
        CString batch = zev_format("%s%s_debug.bat", get_temporary_directory().GetString(), current_application_data.name.GetString());
        {
            cl_output_file file;
            if (file.open(batch, 1)) {
                file.write_formatted("rem - run this batch file if requested by customer support\n");
                file.write_formatted("%s\n", s_program.GetString());
                file.Close();
                ZNOTE("BATCH FILE: '%s'", batch.GetString());
            }
        }
        HWND window = execute_command(s_text, s_program, n1, n2);
        return cl_ruby::int_to_value(static_cast<int>(reinterpret_cast<intptr_t>(window)));
    });
}
ZEV_RUBY_METHOD(dll_call_execute_command, 4);
