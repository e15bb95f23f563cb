// The SMTP client's conversation, its header and body, and attachments.
#include "zev_smtp.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "zev/base/zev_globals.h"
#include "zev_base64.h"
#include "zev_smtp_connection.h"
#include "zev_smtp_header.h"
#include "zev_smtp_reply.h"

namespace {

// Attachments may add up to this many kilobytes.
constexpr long long SMTP_ATTACHMENT_LIMIT_KB = 5120;
// Bytes of an attachment per base64 line (72 characters).
constexpr size_t SMTP_ATTACHMENT_PIECE = 54;
// Replies the login may take (334 prompts) and the 250 lines skipped before an expected reply.
constexpr int SMTP_MAX_EXTRA_REPLIES = 16;
// The longest local host name.
constexpr size_t SMTP_HOST_NAME_SIZE = 256;

// Any 2xx reply counts as accepted.
bool accepted(int code) { return code >= 200 && code < 300; }

std::string text_of(const char* s) { return s ? s : ""; }

// Whether the EHLO reply names the extension (its first word on a line after the first).
bool offers(const std::vector<std::string>& lines, const char* extension)
{
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string word = lines[i].size() > 4 ? lines[i].substr(4) : std::string();
        word = word.substr(0, word.find(' '));
        for (char& c : word) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (word == extension) return true;
    }
    return false;
}

// A value between double quotes, with its quotes and backslashes escaped.
std::string quoted(const std::string& s)
{
    // For example a"b.txt becomes "a\"b.txt" with the outer quotes.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

CSmtp::CSmtp() : m_wait_milliseconds(SMTP_WAIT_MILLISECONDS) {}

CSmtp::~CSmtp() = default;

void CSmtp::SetServer(const char* name, unsigned short port)
{
    m_server_name = text_of(name);
    m_server_port = port;
}
void CSmtp::SetLogin(const char* text) { m_login = text_of(text); }
void CSmtp::SetPassword(const char* text) { m_password = text_of(text); }
void CSmtp::SetSenderAddress(const char* text) { m_sender_address = text_of(text); }
void CSmtp::SetSenderName(const char* text) { m_sender_name = text_of(text); }
void CSmtp::SetReplyTo(const char* text) { m_reply_to = text_of(text); }
void CSmtp::SetMailer(const char* text) { m_mailer = text_of(text); }
void CSmtp::SetSubject(const CString& text) { m_subject = text.str(); }
void CSmtp::SetPriority(int priority) { m_priority = priority; }

void CSmtp::AddRecipient(const char* address, const char* name)
{
    // A null address throws, while a null name becomes an empty one.
    if (!address) throw ECSmtp(SMTP_UNDEF_RECIPIENT_MAIL);
    m_recipients.emplace_back(text_of(name), address);
}
void CSmtp::AddCcRecipient(const char* address, const char* name)
{
    if (!address) throw ECSmtp(SMTP_UNDEF_RECIPIENT_MAIL);
    m_cc_recipients.emplace_back(text_of(name), address);
}
void CSmtp::AddBccRecipient(const char* address, const char* name)
{
    if (!address) throw ECSmtp(SMTP_UNDEF_RECIPIENT_MAIL);
    m_bcc_recipients.emplace_back(text_of(name), address);
}
void CSmtp::AddBodyLine(const char* text) { m_body_lines.push_back(text_of(text)); }
void CSmtp::AddAttachment(const char* path) { m_attachments.push_back(text_of(path)); }

const char* CSmtp::BodyLine(size_t index) const
{
    if (index >= m_body_lines.size()) throw ECSmtp(SMTP_OUT_OF_MSG_RANGE);
    return m_body_lines[index].c_str();
}

int CSmtp::command(const std::string& text, std::vector<std::string>* lines)
{
    // Each command gets exactly one reply read, with the reply's lines collected when a vector is
    // given.
    m_socket->send_text(text);
    return m_socket->read_reply(lines);
}

void CSmtp::say_hello(std::vector<std::string>& capabilities)
{
    // Send calls this a second time after STARTTLS, on the secured connection.
    if (command("EHLO " + m_local_host_name.str() + "\r\n", &capabilities) != SMTP_REPLY_OK)
        throw ECSmtp(SMTP_COMMAND_EHLO, m_socket->last_line());
}

void CSmtp::log_in()
{
    int code = command("AUTH LOGIN\r\n");
    // Up to 16 extra SMTP_REPLY_OK lines are skipped while waiting for the first login prompt.
    for (int i = 0; code == SMTP_REPLY_OK && i < SMTP_MAX_EXTRA_REPLIES; ++i) code = m_socket->read_reply();
    if (code != SMTP_REPLY_LOGIN_PROMPT) throw ECSmtp(SMTP_COMMAND_AUTH_LOGIN, m_socket->last_line());
    // The login and password are checked only after AUTH LOGIN was sent, and each goes out
    // base64-encoded in answer to a prompt.
    if (m_login.empty()) throw ECSmtp(SMTP_UNDEF_LOGIN);
    if (command(zev_base64_encode(m_login) + "\r\n") != SMTP_REPLY_LOGIN_PROMPT) throw ECSmtp(SMTP_UNDEF_XYZ_RESPONSE, m_socket->last_line());
    if (m_password.empty()) throw ECSmtp(SMTP_UNDEF_PASSWORD);
    code = command(zev_base64_encode(m_password) + "\r\n");
    // Extra prompts after the password are skipped, up to 16; only SMTP_REPLY_LOGGED_IN succeeds,
    // and SMTP_REPLY_LOGIN_REFUSED gets its own error.
    for (int i = 0; code == SMTP_REPLY_LOGIN_PROMPT && i < SMTP_MAX_EXTRA_REPLIES; ++i) code = m_socket->read_reply();
    if (code == SMTP_REPLY_LOGGED_IN) return;
    if (code == SMTP_REPLY_LOGIN_REFUSED) throw ECSmtp(SMTP_BAD_LOGIN_PASS, m_socket->last_line());
    throw ECSmtp(SMTP_UNDEF_XYZ_RESPONSE, m_socket->last_line());
}

void CSmtp::set_recipients()
{
    if (m_recipients.empty()) throw ECSmtp(SMTP_UNDEF_RECIPIENTS);
    int taken = 0;
    std::string refusal;
    // One reply per recipient: a refusal is that recipient's answer, not a reason to wait.
    for (const auto& r : m_recipients) {
        // Each address passes smtp_check_header_value before it is put into a command line.
        smtp_check_header_value(r.second);
        if (accepted(command("RCPT TO:<" + r.second + ">\r\n"))) {
            ++taken;
        } else {
            refusal = m_socket->last_line();
            m_refused.push_back(r.second);
        }
    }
    // The send fails only when no To recipient was taken, with the last refusal's line as the
    // reason; Cc and Bcc refusals are just recorded in m_refused.
    if (taken == 0) throw ECSmtp(SMTP_COMMAND_RCPT_TO, refusal);
    for (const recipient_list* list : {&m_cc_recipients, &m_bcc_recipients})
        for (const auto& r : *list) {
            smtp_check_header_value(r.second);
            if (!accepted(command("RCPT TO:<" + r.second + ">\r\n"))) m_refused.push_back(r.second);
        }
}

std::string CSmtp::BuildHeader()
{
    set_step("Format Header");
    std::time_t now = std::time(nullptr);
    // A clock before the epoch, or std::time failing with -1, ends the header here.
    if (now < 1) throw ECSmtp(SMTP_TIME_ERROR);
    if (m_recipients.empty()) throw ECSmtp(SMTP_UNDEF_RECIPIENTS);
    if (m_sender_address.empty()) throw ECSmtp(SMTP_UNDEF_MAIL_FROM);
    // Every value is checked before any header text is built.
    for (const std::string* v : {&m_sender_name, &m_sender_address, &m_mailer, &m_reply_to, &m_subject})
        smtp_check_header_value(*v);
    for (const recipient_list* list : {&m_recipients, &m_cc_recipients, &m_bcc_recipients})
        for (const auto& r : *list) {
            smtp_check_header_value(r.first);
            smtp_check_header_value(r.second);
        }

    std::string h = smtp_date_line(now) + "\r\n";
    h += "From: " + (m_sender_name.empty() ? std::string() : smtp_display_name(m_sender_name)) + " <" +
         m_sender_address + ">\r\n";
    if (!m_mailer.empty()) h += "X-Mailer: " + m_mailer + "\r\n";
    if (!m_reply_to.empty()) h += "Reply-To: " + m_reply_to + "\r\n";
    h += m_priority == SMTP_PRIORITY_HIGH  ? "X-Priority: 2 (High)\r\n"
         : m_priority == SMTP_PRIORITY_LOW ? "X-Priority: 4 (Low)\r\n"
                                           : "X-Priority: 3 (Normal)\r\n";
    // Every header line ends in CRLF, and the blank line after the content type ends the header.
    h += "To: " + smtp_address_list("To: ", m_recipients) + "\r\n";
    if (!m_cc_recipients.empty()) h += "Cc: " + smtp_address_list("Cc: ", m_cc_recipients) + "\r\n";
    // Blind copies are given to the server only: a Bcc line would show them to every recipient.
    h += (m_subject.empty() ? std::string("Subject:  ") : smtp_subject_line(m_subject)) + "\r\n";
    h += "MIME-Version: 1.0\r\n";

    // send_body calls the same function on the same lines, so the declared encoding matches what
    // is sent.
    smtp_body_encoding e = smtp_choose_body_encoding(m_body_lines);
    std::string transfer = e.quoted_printable ? "quoted-printable" : "7bit";
    if (m_attachments.empty()) {
        bool html = false;
        // The global chooses HTML only for messages without attachments; the text part of a
        // multipart message is always plain.
        if (cl_variable_base* v = get_global_variable_array().lookup_global("bzev_email_body_is_html"))
            html = v->get_int_value() != 0;
        h += std::string("Content-type: ") + (html ? "text/html" : "text/plain") + "; charset=" + e.charset + "\r\n";
        h += "Content-Transfer-Encoding: " + transfer + "\r\n\r\n";
    } else {
        // With attachments, the body becomes the first part after the boundary, send_attachments
        // adds one part per file, and send_body closes with "--boundary--".
        h += "Content-Type: multipart/mixed; boundary=\"" + std::string(SMTP_BOUNDARY) + "\"\r\n\r\n";
        h += "--" + std::string(SMTP_BOUNDARY) + "\r\n";
        h += std::string("Content-type: text/plain; charset=") + e.charset + "\r\n";
        h += "Content-Transfer-Encoding: " + transfer + "\r\n\r\n";
    }
    // Each header line is measured without its CRLF; h always ends in CRLF, so find stops at every
    // line, and the error carries the line's first 80 characters.
    for (size_t start = 0; start < h.size();) {
        size_t end = h.find("\r\n", start);
        if (end - start > SMTP_MAX_LINE_LENGTH) throw ECSmtp(SMTP_HEADER_LINE_TOO_LONG, h.substr(start, 80));
        start = end + 2;
    }
    return h;
}

void CSmtp::send_body()
{
    std::string out = BuildHeader();
    smtp_body_encoding e = smtp_choose_body_encoding(m_body_lines);
    // Output collects until SMTP_BUFFER_SIZE and is then sent, so a long body never builds up
    // whole in memory.
    auto flush_when_full = [&] {
        if (out.size() >= SMTP_BUFFER_SIZE) {
            m_socket->send_text(out);
            out.clear();
        }
    };
    std::vector<std::string> pieces;
    // An empty body is sent as a single data line holding one space.
    if (m_body_lines.empty()) smtp_append_data_line(out, " ");
    for (const std::string& line : m_body_lines) {
        if (e.quoted_printable) {
            pieces.clear();
            // In quoted-printable mode one body line may become several data lines.
            smtp_quoted_printable_line(line, pieces);
            for (const std::string& p : pieces) smtp_append_data_line(out, p);
        } else {
            smtp_append_data_line(out, line);
        }
        flush_when_full();
    }
    // The remaining body goes out before any attachment part starts.
    m_socket->send_text(out);
    set_step("Attachments");
    send_attachments();
    if (!m_attachments.empty()) m_socket->send_text("\r\n--" + std::string(SMTP_BOUNDARY) + "--\r\n");
    // The lone dot ends DATA, and the reply checked is the server's answer to the whole message.
    m_socket->send_text("\r\n.\r\n");
    if (m_socket->read_reply() != SMTP_REPLY_OK) throw ECSmtp(SMTP_MSG_BODY_ERROR, m_socket->last_line());
}

void CSmtp::send_attachments()
{
    long long total = 0;
    for (const std::string& path : m_attachments) {
        // The name after the last slash or backslash: "C:\tmp\a.pdf" gives "a.pdf".
        size_t slash = path.find_last_of("\\/");
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        smtp_check_header_value(name);
        std::string out = "--" + std::string(SMTP_BOUNDARY) + "\r\n";
        out += "Content-Type: application/x-msdownload; name=" + quoted(name) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=" + quoted(name) + "\r\n\r\n";
        FILE* f = zev_fopen(path.c_str(), "rb");
        if (!f) throw ECSmtp(SMTP_FILE_NOT_EXIST, path);
        struct stat st {};
        // Anything that is not a regular file, such as a directory, is reported like a missing
        // file.
        if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fclose(f);
            throw ECSmtp(SMTP_FILE_NOT_EXIST, path);
        }
        long long size = st.st_size;
        total += size;
        // The limit is on the running total across attachments in whole kilobytes: 5,243,903 bytes
        // is 5120 KB and passes, 5,243,904 is 5121 KB and fails.
        if (total / 1024 > SMTP_ATTACHMENT_LIMIT_KB) {
            std::fclose(f);
            throw ECSmtp(SMTP_MSG_TOO_BIG, path);
        }
        // size / 54 + 1 pieces: a size that is a multiple of 54 ends with an empty line.
        char piece[SMTP_ATTACHMENT_PIECE];
        long long pieces = size / static_cast<long long>(SMTP_ATTACHMENT_PIECE) + 1;
        try {
            for (long long i = 0; i < pieces; ++i) {
                // 54 bytes encode to exactly 72 characters without padding, so only the last line
                // can be short or carry "=".
                size_t n = std::fread(piece, 1, sizeof piece, f);
                out += zev_base64_encode(std::string_view(piece, n));
                out += "\r\n";
                if (out.size() >= SMTP_BUFFER_SIZE) {
                    m_socket->send_text(out);
                    out.clear();
                }
            }
            m_socket->send_text(out);
        } catch (...) {
            std::fclose(f);
            throw;
        }
        std::fclose(f);
    }
}

void CSmtp::Send()
{
    // Reset on each call, so an object used again reports this send alone.
    m_used_tls = false;
    m_refused.clear();
    set_step("Connecting to email socket");
    // Each send opens a connection of its own.
    m_socket = std::make_unique<cl_smtp_connection>(m_wait_milliseconds);
    try {
        set_step("Connect to server");
        m_socket->open(m_server_name, m_server_port);
        if (m_socket->read_reply() != SMTP_REPLY_READY) throw ECSmtp(SMTP_SERVER_NOT_READY, m_socket->last_line());

        set_step("Set local Host Name");
        char host[SMTP_HOST_NAME_SIZE] = {};
        // One byte is kept back, so the zeroed buffer still ends the name even when gethostname
        // truncates it.
        if (::gethostname(host, sizeof host - 1) != 0) throw ECSmtp(SMTP_WSA_HOSTNAME);
        m_local_host_name = host;
        std::vector<std::string> capabilities;
        say_hello(capabilities);
        // The login must not cross the network in clear when the server can do better.
        if (offers(capabilities, "STARTTLS")) {
            set_step("Start secure connection");
            // The server must answer STARTTLS with SMTP_REPLY_READY before the TLS handshake on
            // the same socket.
            if (command("STARTTLS\r\n") != SMTP_REPLY_READY) throw ECSmtp(SMTP_TLS_FAILED, m_socket->last_line());
            m_socket->start_tls(m_server_name);
            m_used_tls = true;
            say_hello(capabilities);
        }

        set_step("Login to Server");
        log_in();

        set_step("Set sender information");
        if (m_sender_address.empty()) throw ECSmtp(SMTP_UNDEF_MAIL_FROM);
        smtp_check_header_value(m_sender_address);
        if (command("MAIL FROM:<" + m_sender_address + ">\r\n") != SMTP_REPLY_OK)
            throw ECSmtp(SMTP_COMMAND_MAIL_FROM, m_socket->last_line());

        set_step("Set Recipients");
        set_recipients();

        set_step("Set email body");
        int code = command("DATA\r\n");
        // Extra SMTP_REPLY_OK lines before the start-data reply are skipped, up to 16.
        for (int i = 0; code == SMTP_REPLY_OK && i < SMTP_MAX_EXTRA_REPLIES; ++i) code = m_socket->read_reply();
        if (code != SMTP_REPLY_START_DATA) throw ECSmtp(SMTP_COMMAND_DATA, m_socket->last_line());
        send_body();

        set_step("Close connection to server");
        if (command("QUIT\r\n") != SMTP_REPLY_CLOSING) throw ECSmtp(SMTP_COMMAND_QUIT, m_socket->last_line());
        m_socket.reset();
    } catch (...) {
        m_socket.reset();
        throw;
    }
}
