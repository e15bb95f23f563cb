// cl_php: a call of a web script on the web scripts' host: its name and options, the request URL
// with the options encoded into the query, and the script's line-oriented answer turned into a
// result text ("RES;", "MSG;", "ERR;" lines) or shown to the user (with "RET;" and
// "USE_MESSAGE_BOX;").
#pragma once

#include "platform/containers.h"
#include "platform/cstring.h"

// The user agent of web-script calls.
constexpr const char* ZEV_PHP_USER_AGENT = "DERARE(0.9/;p)";

// Modes of a call: what of the answer becomes the result.
constexpr int PHP_MODE_NOTHING = 0;     // (showing only) show nothing
constexpr int PHP_MODE_ERRORS = 1;      // "ERR;" lines
constexpr int PHP_MODE_RESULTS = 2;     // "RES;", "MSG;" and "ERR;" lines
constexpr int PHP_MODE_MESSAGES = 3;    // "MSG;" and "ERR;" lines
constexpr int PHP_MODE_WHOLE_BODY = 4;  // the body as it came

struct cl_php_option {
    CString name;
    CString value;
};

// What an answer's lines give.
struct cl_php_answer {
    CString result;       // the texts the mode takes, joined without separators
    CString error_text;   // "*** ERROR: " and each "ERR;" line's text
    int result_number = 0;  // the last "RET;" value, plus one for each "ERR;" line
    bool use_message_box = false;
};
// Reads the answer line by line (a line ends at "\n"; a last line without one is read too), with
// "<br/>" and "<br>" made "\n" in each line.
cl_php_answer parse_php_answer(const CString& body, int mode);

// The option value in a query: every byte but letters, digits and !"'()*,-.?_ as "%" and two
// lower-case hexadecimal digits.
CString encode_url_value(const CString& text);

class cl_php {
public:
    explicit cl_php(const CString& script = "") : script_name(script) {}
    void add_option(const CString& name, const CString& value) { options.Add(cl_php_option{name, value}); }

    // The script's answer in the mode's form, through the out parameter and as the result; empty
    // when the request failed (then the error text says why).
    CString call_php(CString& result, int mode);
    // The answer shown in the information dialog (or a message box when asked for or when the
    // answer asks for it) under "<title> results". -1 when the request failed, 0 for an empty
    // answer or mode 0, else the answer's result number.
    int call_php_and_show_response(int mode, const CString& title, bool use_message_box);
    // The request's address: the web host's "/php/", the script and its encoded options; empty
    // when no web host is set (the error text then says so).
    CString build_url();

    CString script_name;
    CString error_text;
    CArray<cl_php_option> options;
    CString url;       // the last request's address
    CString response;  // the last answer's body

private:
    // Sends the request; true with the body in `response`.
    bool request(const CString& context);
};
