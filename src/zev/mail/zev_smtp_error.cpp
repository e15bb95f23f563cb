// The texts of the SMTP client's error codes.
#include "zev_smtp_error.h"

// Maps the code to a fixed English text; the detail from the system is kept apart in Detail(), so
// the two are shown side by side.
CString ECSmtp::ErrorText() const
{
    switch (m_code) {
    // No error gives an empty text, so a caller can print the text without checking the code
    // first.
    case SMTP_CSMTP_NO_ERROR: return "";
    case SMTP_WSA_STARTUP: return "Unable to initialise winsock2";
    case SMTP_WSA_VER: return "Wrong version of the winsock2";
    case SMTP_WSA_SEND: return "Function send() failed";
    case SMTP_WSA_RECV: return "Function recv() failed";
    case SMTP_WSA_CONNECT: return "Function connect failed";
    case SMTP_WSA_GETHOSTBY_NAME_ADDR: return "Unable to determine remote server";
    case SMTP_WSA_INVALID_SOCKET: return "Invalid winsock2 socket";
    case SMTP_WSA_HOSTNAME: return "Function hostname() failed";
    case SMTP_WSA_IOCTLSOCKET: return "Function ioctlsocket() failed";
    case SMTP_BAD_IPV4_ADDR: return "Improper IPv4 address";
    case SMTP_UNDEF_MSG_HEADER: return "Undefined message header";
    case SMTP_UNDEF_MAIL_FROM: return "Undefined mail sender";
    case SMTP_UNDEF_SUBJECT: return "Undefined message subject";
    case SMTP_UNDEF_RECIPIENTS: return "Undefined at least one reciepent";
    case SMTP_UNDEF_LOGIN: return "Undefined user login";
    case SMTP_UNDEF_PASSWORD: return "Undefined user password";
    case SMTP_UNDEF_RECIPIENT_MAIL: return "Undefined recipent mail";
    // Raised by smtp_check_header_value when a value would break a header line, with up to 80
    // characters of the value as detail.
    case SMTP_LINE_BREAK_IN_HEADER: return "Line break in an address, a name or the subject";
    case SMTP_HEADER_LINE_TOO_LONG: return "Header line too long";
    case SMTP_COMMAND_MAIL_FROM: return "Server returned error after sending MAIL FROM";
    case SMTP_COMMAND_EHLO: return "Server returned error after sending EHLO";
    case SMTP_COMMAND_AUTH_LOGIN: return "Server returned error after sending AUTH LOGIN";
    case SMTP_COMMAND_DATA: return "Server returned error after sending DATA";
    case SMTP_COMMAND_QUIT: return "Server returned error after sending QUIT";
    case SMTP_COMMAND_RCPT_TO: return "Server returned error after sending RCPT TO";
    case SMTP_MSG_BODY_ERROR: return "Error in message body";
    // Raised when recv returns 0 or the server ends the TLS session.
    case SMTP_CONNECTION_CLOSED: return "Server has closed the connection";
    case SMTP_SERVER_NOT_READY: return "Server is not ready";
    // Raised when a read or write over the connection does not progress within the wait.
    case SMTP_SERVER_NOT_RESPONDING: return "Server not responding";
    case SMTP_FILE_NOT_EXIST: return "File not exist";
    case SMTP_MSG_TOO_BIG: return "Message is too big";
    case SMTP_BAD_LOGIN_PASS: return "Bad login or password";
    case SMTP_UNDEF_XYZ_RESPONSE: return "Undefined xyz SMTP response";
    case SMTP_LACK_OF_MEMORY: return "Lack of memory";
    case SMTP_TIME_ERROR: return "time() error";
    case SMTP_RECVBUF_IS_EMPTY: return "RecvBuf is empty";
    case SMTP_SENDBUF_IS_EMPTY: return "SendBuf is empty";
    case SMTP_OUT_OF_MSG_RANGE: return "Specified line number is out of message size";
    // Raised by read_reply when the line buffer reports a line that is not ended by CR LF.
    case SMTP_REPLY_WITHOUT_CRLF: return "Reply line not ended by CR LF";
    // Raised by start_tls; its detail carries the certificate verification text or the OpenSSL
    // error.
    case SMTP_TLS_FAILED: return "Secure connection (STARTTLS) failed";
    default: return "Undefined error id";  // 109 and 403 among them
    }
}
