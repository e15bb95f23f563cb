// Reply lines of an SMTP server: cutting received bytes into lines within the receive buffer's
// size, each ended by CR LF, and reading a line's reply code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The client's send and receive buffers: a reply line with its line end and a terminating zero
// must fit, and so must each piece of outgoing text.
constexpr size_t SMTP_BUFFER_SIZE = 10240;
// How long any one wait of the conversation lasts at most (connect, a reply, a write).
constexpr int SMTP_WAIT_MILLISECONDS = 10000;
// The lines one reply may have (a server sending endless continuation lines is cut off).
constexpr int SMTP_MAX_REPLY_LINES = 512;

// The reply codes the conversation waits for.
constexpr int SMTP_REPLY_READY = 220;           // greeting; go ahead with TLS
constexpr int SMTP_REPLY_CLOSING = 221;         // QUIT
constexpr int SMTP_REPLY_LOGGED_IN = 235;
constexpr int SMTP_REPLY_OK = 250;
constexpr int SMTP_REPLY_LOGIN_PROMPT = 334;
constexpr int SMTP_REPLY_START_DATA = 354;
constexpr int SMTP_REPLY_LOGIN_REFUSED = 535;

class cl_smtp_line_buffer {
public:
    enum status { LINE_READY, NEED_MORE, LINE_TOO_LONG, LINE_WITHOUT_CRLF };

    void append(const char* data, size_t size);
    // The next complete line without its CR LF. LINE_TOO_LONG when the line (or what has come of
    // it) does not fit the receive buffer, LINE_WITHOUT_CRLF for a line feed without a carriage
    // return before it; both leave the buffer as it was.
    status take_line(std::string& line);
    // Bytes received but not yet taken as lines.
    size_t pending() const { return m_data.size() - m_start; }
    void clear();

private:
    std::string m_data;
    size_t m_start = 0;  // first byte not yet taken
    size_t m_scan = 0;   // where the search for the next line feed goes on
};

// The reply code of a line: its first three characters as a decimal number; 0 when they are not
// three digits.
int smtp_reply_code(std::string_view line);
// Whether more lines of the same reply follow this one (a hyphen after the code).
bool smtp_reply_continues(std::string_view line);
