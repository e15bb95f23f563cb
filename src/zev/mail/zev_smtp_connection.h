// The SMTP client's connection: a TCP socket to the server over IPv4 with bounded waits, the
// reply lines read from it, and its upgrade to TLS when the server offers STARTTLS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zev_smtp_reply.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

class cl_smtp_connection {
public:
    explicit cl_smtp_connection(int wait_milliseconds = SMTP_WAIT_MILLISECONDS);
    ~cl_smtp_connection();
    cl_smtp_connection(const cl_smtp_connection&) = delete;
    cl_smtp_connection& operator=(const cl_smtp_connection&) = delete;

    // Connects to the server (a dotted IPv4 address or a name resolved to its first IPv4
    // address); port 0 is the mail service's port. Raises ECSmtp: 106 no socket, 105 the name
    // does not resolve, 108 no non-blocking mode, 104 an immediate failure, 403 no connection
    // within the wait, 109 a failed wait or a connection that ended in an error.
    void open(const std::string& server, unsigned short port);
    void close();
    bool is_open() const { return m_socket >= 0; }

    // Writes all of the text: 402 when a write waits too long, 102 when it fails or writes nothing.
    void send_text(std::string_view text);
    // One reply; its lines (without line ends) go into `lines` when given. The result is the code
    // of its last line (0 when that line has no three-digit code). Raises 400 when the server
    // closes the connection, 402 when the reply does not come within the wait, 103 when a read
    // fails, 408 for a line too long for the receive buffer or a reply of too many lines, 413 for
    // a line not ended by CR LF.
    int read_reply(std::vector<std::string>* lines = nullptr);
    // The last reply line read.
    const std::string& last_line() const { return m_last_line; }

    // Upgrades the connection to TLS after the server's "220" to STARTTLS, checking the server's
    // certificate against the system's trusted authorities and the server's name or address.
    // Raises 414 when the handshake or the check fails, or when the server sent anything after
    // its "220" in clear.
    void start_tls(const std::string& server);
    bool is_tls() const { return m_ssl != nullptr; }

private:
    // Waits for the socket to become readable or writable until the deadline (milliseconds of
    // the steady clock); false when the time ran out. 109 when the wait fails.
    bool wait_for(short events, long long deadline);
    // Reads what the socket has into the line buffer, waiting until the deadline.
    void receive_more(long long deadline);

    int m_socket = -1;
    int m_wait_milliseconds;
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    cl_smtp_line_buffer m_input;
    std::string m_last_line;
};

// Milliseconds of the steady clock.
long long zev_steady_milliseconds();
