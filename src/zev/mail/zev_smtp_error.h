// ECSmtp: the exception every failure of the SMTP client raises, with its code and its text.
#pragma once

#include <string>

#include "platform/cstring.h"

// The client's error codes; each has its text (ECSmtp::ErrorText).
enum zev_smtp_error_code : int {
    SMTP_CSMTP_NO_ERROR = 0,
    SMTP_WSA_STARTUP = 100,
    SMTP_WSA_VER = 101,
    SMTP_WSA_SEND = 102,
    SMTP_WSA_RECV = 103,
    SMTP_WSA_CONNECT = 104,
    SMTP_WSA_GETHOSTBY_NAME_ADDR = 105,
    SMTP_WSA_INVALID_SOCKET = 106,
    SMTP_WSA_HOSTNAME = 107,
    SMTP_WSA_IOCTLSOCKET = 108,
    SMTP_WSA_SELECT = 109,
    SMTP_BAD_IPV4_ADDR = 110,
    SMTP_UNDEF_MSG_HEADER = 200,
    SMTP_UNDEF_MAIL_FROM = 201,
    SMTP_UNDEF_SUBJECT = 202,
    SMTP_UNDEF_RECIPIENTS = 203,
    SMTP_UNDEF_LOGIN = 204,
    SMTP_UNDEF_PASSWORD = 205,
    SMTP_UNDEF_RECIPIENT_MAIL = 206,
    SMTP_LINE_BREAK_IN_HEADER = 207,
    SMTP_HEADER_LINE_TOO_LONG = 208,
    SMTP_COMMAND_MAIL_FROM = 300,
    SMTP_COMMAND_EHLO = 301,
    SMTP_COMMAND_AUTH_LOGIN = 302,
    SMTP_COMMAND_DATA = 303,
    SMTP_COMMAND_QUIT = 304,
    SMTP_COMMAND_RCPT_TO = 305,
    SMTP_MSG_BODY_ERROR = 306,
    SMTP_CONNECTION_CLOSED = 400,
    SMTP_SERVER_NOT_READY = 401,
    SMTP_SERVER_NOT_RESPONDING = 402,
    SMTP_SELECT_TIMEOUT = 403,
    SMTP_FILE_NOT_EXIST = 404,
    SMTP_MSG_TOO_BIG = 405,
    SMTP_BAD_LOGIN_PASS = 406,
    SMTP_UNDEF_XYZ_RESPONSE = 407,
    SMTP_LACK_OF_MEMORY = 408,
    SMTP_TIME_ERROR = 409,
    SMTP_RECVBUF_IS_EMPTY = 410,
    SMTP_SENDBUF_IS_EMPTY = 411,
    SMTP_OUT_OF_MSG_RANGE = 412,
    SMTP_REPLY_WITHOUT_CRLF = 413,
    SMTP_TLS_FAILED = 414,
};

class ECSmtp {
public:
    explicit ECSmtp(int code, std::string detail = std::string()) : m_code(code), m_detail(std::move(detail)) {}

    int GetErrorNum() const { return m_code; }
    // The code's text; "Undefined error id" for a code without one.
    CString ErrorText() const;
    // What the system said beside the code (a socket or TLS error), for the trace; may be empty.
    const std::string& Detail() const { return m_detail; }

private:
    int m_code;
    std::string m_detail;
};
