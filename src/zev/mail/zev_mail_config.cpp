// Reading the mail server and the web host from the environment.
#include "zev_mail_config.h"

#include <cstdlib>

namespace {

// An unset variable and one set to an empty value both give "", and callers treat them alike.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A host name, a dotted address or a bracketed IPv6 address, with an optional ":port".
bool is_host_and_port(const std::string& text)
{
    if (text.empty()) return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == ':' || c == '[' || c == ']' || c == '_';
        if (!ok) return false;
    }
    // Only the characters are checked, plus the first one: ":8080" and ".example" fail,
    // "example.org:8080" and "[::1]:80" pass.
    return text[0] != ':' && text[0] != '.';
}

}  // namespace

zev_smtp_config zev_smtp_config_from_environment()
{
    zev_smtp_config c;
    c.host = env("ZEV_SMTP_HOST");
    c.user = env("ZEV_SMTP_USER");
    c.password = env("ZEV_SMTP_PASSWORD");
    std::string port = env("ZEV_SMTP_PORT");
    if (!port.empty()) {
        char* end = nullptr;
        long value = std::strtol(port.c_str(), &end, 10);
        // strtol accepts leading spaces and a sign, so the digit-only test is what refuses " 25"
        // or "+25"; *end catches trailing text like "25x".
        if (*end || value < 1 || value > 65535 || port.find_first_not_of("0123456789") != std::string::npos)
            c.problem = "ZEV_SMTP_PORT is not a port number: " + port;
        else
            c.port = static_cast<unsigned short>(value);
    }
    // Assigned last, so a missing host replaces any port problem in the reason.
    if (c.host.empty()) c.problem = "no mail server is set (ZEV_SMTP_HOST)";
    return c;
}

std::string zev_web_base_from_environment(std::string& problem)
{
    problem.clear();
    std::string host = env("ZEV_WEB_HOST");
    std::string scheme = "http://";
    for (const char* s : {"http://", "https://"}) {
        std::string p = s;
        if (host.compare(0, p.size(), p) == 0) {
            scheme = p;
            host.erase(0, p.size());
        }
    }
    while (!host.empty() && host.back() == '/') host.pop_back();
    if (env("ZEV_WEB_HOST").empty()) {
        problem = "no web host is set (ZEV_WEB_HOST)";
        return "";
    }
    if (!is_host_and_port(host)) {
        problem = "ZEV_WEB_HOST is not a host: " + env("ZEV_WEB_HOST");
        return "";
    }
    return scheme + host;
}
