// System information: configured Windows version, computer and user names, MulDiv.
#include "platform/sysinfo.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads an environment variable and treats an unset one and an empty one alike, so setting a
// variable to "" still gives the fallback.
std::string env(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string(fallback);
}

}  // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    // Only the two record sizes are accepted, and the size given also decides below whether the
    // extended fields are written.
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    unsigned major = 10, minor = 0, build = 19045;
    std::string version = env("ZEV_WINDOWS_VERSION", "10.0.19045");
    unsigned a = 0, b = 0, c = 0;
    // With fewer than two numbers the defaults stay, so "11" keeps 10.0.19045. Two numbers give a
    // build of 0, so "6.1" reports 6.1 build 0.
    int n = std::sscanf(version.c_str(), "%u.%u.%u", &a, &b, &c);
    if (n >= 2) {
        major = a;
        minor = b;
        build = n == 3 ? c : 0;
    }
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = build;
    info->dwPlatformId = DWORD(std::strtoul(env("ZEV_WINDOWS_PLATFORM", "2").c_str(), nullptr, 10));
    std::string csd = env("ZEV_WINDOWS_CSD", "");
    // snprintf cuts the text to fit the 128-byte field and always ends it, so a long
    // ZEV_WINDOWS_CSD arrives shortened rather than overrunning.
    std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "%s", csd.c_str());
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
        unsigned sp_major = 0, sp_minor = 0;
        // "Service Pack 3" gives 3.0. Text that does not start with those words leaves both
        // numbers at 0.
        std::sscanf(csd.c_str(), "Service Pack %u.%u", &sp_major, &sp_minor);
        ex->wServicePackMajor = WORD(sp_major);
        ex->wServicePackMinor = WORD(sp_minor);
        ex->wSuiteMask = VER_SUITE_SINGLEUSERTS;
        ex->wProductType = VER_NT_WORKSTATION;
        ex->wReserved = 0;
    }
    return TRUE;
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = env("ZEV_COMPUTER_NAME", "");
    if (name.empty()) {
        char host[256] = {};
        // One byte less than the zeroed buffer is offered, so the name stays terminated even if
        // cut. A failed call or an empty name becomes "localhost".
        if (::gethostname(host, sizeof host - 1) != 0 || !*host) std::strcpy(host, "localhost");
        name = host;
        // Keeps the first label only: "build.example.org" becomes "build", and the loop below
        // makes it "BUILD".
        name = name.substr(0, name.find('.'));
    }
    for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
    // The buffer must hold the name and its terminator. "HOST" needs *size of at least 5; a
    // smaller size, or a null buffer, gets 5 back.
    if (!buffer || *size <= name.size()) {
        *size = DWORD(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = DWORD(name.size());
    return TRUE;
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = env("ZEV_USER_NAME", "");
    if (name.empty()) {
        struct passwd pw;
        struct passwd* found = nullptr;
        char buf[4096];
        // Looks up the effective user. The order tried is ZEV_USER_NAME, then this entry, then
        // USER, then "user".
        if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
            name = found->pw_name;
    }
    if (name.empty()) name = env("USER", "user");
    if (!buffer || *size <= name.size()) {
        *size = DWORD(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = DWORD(name.size() + 1);
    return TRUE;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    // The product is taken in 64 bits, so 100000 * 100000 cannot overflow before the division.
    long long p = (long long)number * numerator;
    long long q = p / denominator;
    // r takes the sign of p, so the test compares magnitudes. MulDiv(5,1,2) has q=2 and r=1; since
    // 2 >= 2 it gives 3. MulDiv(-5,1,2) gives -3.
    long long r = p % denominator;
    // Round half away from zero.
    if (2 * (r < 0 ? -r : r) >= (denominator < 0 ? -(long long)denominator : denominator))
        q += ((p < 0) != (denominator < 0)) ? -1 : 1;
    // After rounding, a quotient outside int gives -1, the same value as a zero denominator.
    if (q > INT_MAX || q < INT_MIN) return -1;
    return int(q);
}
