// Cutting an SMTP server's bytes into reply lines.
#include "zev_smtp_reply.h"

void cl_smtp_line_buffer::append(const char* data, size_t size)
{
    if (m_start > 0 && m_start >= m_data.size() / 2) {
        m_data.erase(0, m_start);
        m_scan -= m_start;
        m_start = 0;
    }
    m_data.append(data, size);
}

void cl_smtp_line_buffer::clear()
{
    m_data.clear();
    m_start = m_scan = 0;
}

cl_smtp_line_buffer::status cl_smtp_line_buffer::take_line(std::string& line)
{
    size_t feed = m_data.find('\n', m_scan);
    if (feed == std::string::npos) {
        m_scan = m_data.size();
        // Even the line end still to come would not fit with the terminating zero.
        return pending() + 2 >= SMTP_BUFFER_SIZE ? LINE_TOO_LONG : NEED_MORE;
    }
    size_t length = feed + 1 - m_start;  // with its line end
    if (length + 1 > SMTP_BUFFER_SIZE) return LINE_TOO_LONG;
    if (feed == m_start || m_data[feed - 1] != '\r') return LINE_WITHOUT_CRLF;
    line.assign(m_data, m_start, length - 2);
    m_start = m_scan = feed + 1;
    return LINE_READY;
}

int smtp_reply_code(std::string_view line)
{
    if (line.size() < 3) return 0;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        char c = line[size_t(i)];
        if (c < '0' || c > '9') return 0;
        code = code * 10 + (c - '0');
    }
    return code;
}

bool smtp_reply_continues(std::string_view line) { return line.size() > 3 && line[3] == '-'; }
