// The pieces of a message's header and body as the SMTP client writes them: the date line,
// display names, address lists, the subject, the body's transfer encoding, and the checks that
// keep line breaks out of header values.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The longest line of a message (without its CR LF) that mail servers must take.
constexpr size_t SMTP_MAX_LINE_LENGTH = 998;

// Raises ECSmtp 207 when the value holds a carriage return, a line feed or a zero byte.
void smtp_check_header_value(std::string_view value);

// "Date: 5 Dec 2024 09:03:07 +0100" for the local time of the moment (no "\r\n").
std::string smtp_date_line(std::time_t moment);

// A display name as a header writes it: as it stands when it is words of plain characters,
// between double quotes when it holds other printable characters, as encoded words when it holds
// bytes outside ASCII.
std::string smtp_display_name(std::string_view name);

// "name<address>" entries joined by ","; a list that would make its line too long goes on in a
// folded line. The first line's start (e.g. "To: ") counts toward its length.
std::string smtp_address_list(std::string_view start, const std::vector<std::pair<std::string, std::string>>& list);

// "Subject: " and the subject: as it stands when it is plain text of a length a line can take,
// otherwise as encoded words over folded lines. An empty subject gives "Subject:  ".
std::string smtp_subject_line(std::string_view subject);

// How the body travels.
struct smtp_body_encoding {
    bool quoted_printable = false;  // false: 7bit
    const char* charset = "US-ASCII";
};
// 7bit US-ASCII when every line is plain ASCII within the line length; otherwise
// quoted-printable, in UTF-8 when the text is valid UTF-8, else ISO-8859-1.
smtp_body_encoding smtp_choose_body_encoding(const std::vector<std::string>& lines);
// One body line in quoted-printable: one or more lines, each within the line length, the ones
// before the last ending in a soft line break ("=").
void smtp_quoted_printable_line(std::string_view line, std::vector<std::string>& out);

// A data line as it goes to the server: a line that begins with "." gets a second one, so that
// it cannot end the message early.
void smtp_append_data_line(std::string& out, std::string_view line);

// Whether the text is valid UTF-8.
bool smtp_is_utf8(std::string_view text);
