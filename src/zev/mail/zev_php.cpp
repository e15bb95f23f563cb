// Web-script calls: the request address, the request, and reading the script's answer.
#include "zev_php.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "zev/base/zev_error_dialog.h"
#include "zev/base/zev_std_windows.h"
#include "zev/base/zev_trace.h"
#include "zev_http_client.h"
#include "zev_mail_config.h"

namespace {

// The folder of the web scripts on their host.
const char* const php_folder = "/php/";
// How much of a message a message box shows.
constexpr int PHP_MESSAGE_BOX_LENGTH = 1000;

// A line shorter than the prefix compares only its own characters against the whole prefix and so
// does not match.
bool starts_with(const CString& line, const char* prefix)
{
    return line.str().compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

// Each byte goes through unsigned char so high bytes index the table correctly: a space becomes
// "%20", the UTF-8 bytes c3 a9 become "%c3%a9".
CString encode_url_value(const CString& text)
{
    static const char hex[] = "0123456789abcdef";
    CString out;
    for (char ch : text.str()) {
        unsigned char c = static_cast<unsigned char>(ch);
        // The c != 0 test is needed because strchr finds the terminating NUL for a zero byte,
        // which would otherwise keep NUL bytes unencoded.
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    (c != 0 && std::strchr("!\"'()*,-.?_", c) != nullptr);
        if (keep) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

cl_php_answer parse_php_answer(const CString& body, int mode)
{
    cl_php_answer a;
    const std::string& text = body.str();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        CString line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        // The trailing CR is dropped so CRLF answers read the same as LF ones.
        if (line.GetLength() > 0 && line[line.GetLength() - 1] == '\r') line.Truncate(line.GetLength() - 1);
        line.Replace("<br/>", "\n");
        line.Replace("<br>", "\n");
        // The text after the four-character tag, taken before the tag is known; for
        // "USE_MESSAGE_BOX;" it goes unused.
        CString rest = line.Mid(4);
        if (starts_with(line, "RES;")) {
            if (mode == PHP_MODE_RESULTS) a.result += rest;
        } else if (starts_with(line, "MSG;")) {
            if (mode == PHP_MODE_RESULTS || mode == PHP_MODE_MESSAGES) a.result += rest;
        } else if (starts_with(line, "ERR;")) {
            // ERR lines reach the result in every mode, including PHP_MODE_ERRORS.
            a.result += "*** ERROR: " + rest;
            a.error_text += "*** ERROR: " + rest;
            ++a.result_number;
        } else if (starts_with(line, "RET;")) {
            // RET replaces the count rather than adding to it: "ERR;a", "RET;5", "ERR;b" gives 6.
            a.result_number = std::atoi(rest);
        } else if (starts_with(line, "USE_MESSAGE_BOX;")) {
            a.use_message_box = true;
        }
    }
    return a;
}

CString cl_php::build_url()
{
    std::string problem;
    std::string base = zev_web_base_from_environment(problem);
    if (base.empty()) {
        // The url is cleared too, so callers see the failure as an empty address.
        error_text = CString("Cannot call the web script ") + script_name + " - " + CString(problem);
        url.Empty();
        return url;
    }
    url = CString(base) + php_folder + script_name;
    for (int i = 0; i < options.GetSize(); ++i)
        url += (i == 0 ? "?" : "&") + options[i].name + "=" + encode_url_value(options[i].value);
    return url;
}

bool cl_php::request(const CString& context)
{
    // Cleared first, so a failed request never leaves an earlier body behind.
    response.Empty();
    if (build_url().IsEmpty()) {
        ZNOTE("%s", error_text.GetString());
        return false;
    }
    GenericHTTPClient client;
    if (!client.Request(url, 1, ZEV_PHP_USER_AGENT)) {
        // What went wrong stays in the error text for the caller.
        CString reason = client.LastErrorText();
        // The empty-answer reason is used only when the client reports no text, no code and no
        // body.
        if (reason.IsEmpty() && client.ResponseBodyLength() == 0 && client.LastErrorCode() == 0)
            reason = "the script gave an empty answer";
        if (reason.IsEmpty())
            error_text = "Unknown error in SQL query";
        else
            error_text.Format("Error during SQL query: %s\n%s\n\nMake sure you have a valid internet connection.",
                              reason.GetString(), context.GetString());
        ZNOTE("%s", error_text.GetString());
        return false;
    }
    // The body is built from its pointer and length rather than from a terminator.
    response = CString(std::string(client.ResponseBody(), client.ResponseBodyLength()));
    return true;
}

CString cl_php::call_php(CString& result, int mode)
{
    error_text.Empty();
    result.Empty();
    // The error context is the last address, or the script name before any address was built;
    // request rebuilds the address either way.
    if (request(url.IsEmpty() ? script_name : url)) {
        if (mode == PHP_MODE_WHOLE_BODY) {
            result = response;
        } else {
            cl_php_answer a = parse_php_answer(response, mode);
            result = a.result;
            // Appended, so errors the script reported join any set earlier in this call.
            error_text += a.error_text;
        }
    }
    return result;
}

int cl_php::call_php_and_show_response(int mode, const CString& title, bool use_message_box)
{
    ZTRACE("call_php_and_show_response: %s", title.GetString());
    error_text.Empty();
    // Built here only for the trace; request builds it again, and this call already sets
    // error_text when no web host is set.
    ZTRACE("sql_string: %s", build_url().GetString());
    bool ok = false;
    try {
        ok = request(title);
    } catch (const std::exception& e) {
        ZERROR("Could not issue httpRequest: %s\n\nMake sure you have a valid internet connection.", e.what());
        return -1;
    }
    if (!ok) return -1;
    ZTRACE("RESPONSE: %s", response.GetString());
    // Returns before parsing, so a RET line has no effect in mode 0 or on an empty answer.
    if (response.IsEmpty() || mode == PHP_MODE_NOTHING) return 0;
    cl_php_answer a = parse_php_answer(response, mode);
    error_text += a.error_text;
    CString message = title + " results\n\n" + a.result;
    if (use_message_box || a.use_message_box)
        do_message_box(message.Left(PHP_MESSAGE_BOX_LENGTH), title, MB_OK, nullptr);
    else
        show_information_dialog(message, title, 1);
    return a.result_number;
}
