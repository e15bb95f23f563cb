// CSmtp: sends one e-mail message to a mail submission server: connect, EHLO, STARTTLS when the
// server offers it, AUTH LOGIN, MAIL FROM, RCPT TO, DATA with the header and the body lines (and
// attachments as base64 parts), QUIT. Every failure raises ECSmtp.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cstring.h"
#include "zev_smtp_error.h"

class cl_smtp_connection;

// Values of the X-Priority line.
constexpr int SMTP_PRIORITY_HIGH = 2;
constexpr int SMTP_PRIORITY_NORMAL = 3;
constexpr int SMTP_PRIORITY_LOW = 4;

// The boundary between the parts of a message with attachments.
constexpr const char* SMTP_BOUNDARY = "__MESSAGE__ID__54yg6f6h6y456345";

class CSmtp {
public:
    CSmtp();
    virtual ~CSmtp();
    CSmtp(const CSmtp&) = delete;
    CSmtp& operator=(const CSmtp&) = delete;

    // Host name or dotted IPv4 address; port 0 is the mail service's port.
    void SetServer(const char* name, unsigned short port);
    void SetLogin(const char* text);
    void SetPassword(const char* text);
    void SetSenderAddress(const char* text);
    void SetSenderName(const char* text);
    void SetReplyTo(const char* text);
    void SetMailer(const char* text);
    void SetSubject(const CString& text);
    // 2 high, 3 normal, 4 low; any other value is written as normal.
    void SetPriority(int priority);
    // Recipients: the address is required (206 when null); a null name is stored empty.
    void AddRecipient(const char* address, const char* name = nullptr);
    void AddCcRecipient(const char* address, const char* name = nullptr);
    void AddBccRecipient(const char* address, const char* name = nullptr);
    void AddBodyLine(const char* text);
    void AddAttachment(const char* path);
    size_t BodyLineCount() const { return m_body_lines.size(); }
    // 412 for an index at or beyond the count.
    const char* BodyLine(size_t index) const;

    // Every wait of the conversation lasts at most this long (10 seconds unless a test shortens it).
    void SetWaitMilliseconds(int milliseconds) { m_wait_milliseconds = milliseconds; }

    // Runs the whole conversation; returns on success, raises ECSmtp otherwise.
    void Send();
    // The step under way, or the one where a failed send stopped.
    const CString& StepText() const { return m_step_text; }
    // The local host name sent with EHLO (after a send).
    const CString& LocalHostName() const { return m_local_host_name; }
    // Whether the last conversation went over TLS.
    bool UsedTls() const { return m_used_tls; }
    // The addresses the server refused in the last conversation (the message went to the others).
    const std::vector<std::string>& RefusedRecipients() const { return m_refused; }

    // The message's header lines, each ended by CR LF, and the empty line after them.
    std::string BuildHeader();

private:
    typedef std::vector<std::pair<std::string, std::string>> recipient_list;  // (name, address)

    void set_step(const char* text) { m_step_text = text; }
    int command(const std::string& text, std::vector<std::string>* lines = nullptr);
    void say_hello(std::vector<std::string>& capabilities);
    void log_in();
    void set_recipients();
    void send_body();
    void send_attachments();

    CString m_step_text;
    CString m_local_host_name;
    std::string m_sender_address;
    std::string m_sender_name;
    std::string m_subject;
    std::string m_mailer;
    std::string m_reply_to;
    std::string m_login;
    std::string m_password;
    std::string m_server_name;
    unsigned short m_server_port = 0;
    int m_priority = SMTP_PRIORITY_NORMAL;
    int m_wait_milliseconds;
    bool m_used_tls = false;
    std::unique_ptr<cl_smtp_connection> m_socket;
    recipient_list m_recipients;
    recipient_list m_cc_recipients;
    recipient_list m_bcc_recipients;
    std::vector<std::string> m_attachments;
    std::vector<std::string> m_body_lines;
    std::vector<std::string> m_refused;
};
