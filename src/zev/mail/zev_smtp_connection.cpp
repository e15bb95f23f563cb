// The SMTP connection: POSIX sockets in non-blocking mode with poll for every wait, and OpenSSL
// for the STARTTLS upgrade.
#include "zev_smtp_connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "zev_smtp_error.h"

namespace {

// The port of the mail service when the services database does not know it.
constexpr unsigned short SMTP_DEFAULT_PORT = 25;
// The piece read from the socket at a time.
constexpr size_t SMTP_READ_PIECE = 4096;

// The text the C library gives for an errno value; it goes into ECSmtp's detail beside the code.
std::string system_text(int error) { return std::strerror(error); }

// The newest OpenSSL error as a text, or the fallback.
std::string tls_error_text(const char* fallback)
{
    // Takes one code off this thread's OpenSSL error queue and then empties the queue, so that the
    // next TLS call's errors are not mixed with this one's.
    unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) return fallback;
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return text;
}

}  // namespace

// Deadlines are counted on the steady clock, so a change of the wall clock during a send neither
// ends a wait early nor stretches it.
long long zev_steady_milliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

cl_smtp_connection::cl_smtp_connection(int wait_milliseconds) : m_wait_milliseconds(wait_milliseconds) {}

// Closing here frees the TLS session, the context and the descriptor however the owner drops the
// connection, including after an exception.
cl_smtp_connection::~cl_smtp_connection() { close(); }

// Each member is reset after it is freed, so a second call does nothing and open() can call it
// before every connection.
void cl_smtp_connection::close()
{
    if (m_ssl) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if (m_context) {
        SSL_CTX_free(m_context);
        m_context = nullptr;
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    // Clearing the line buffer keeps bytes left from an earlier connection out of the next one's
    // replies.
    m_input.clear();
}

void cl_smtp_connection::open(const std::string& server, unsigned short port)
{
    // Drops any earlier socket and TLS state, so opening twice leaves only the new connection.
    close();
    // SOCK_CLOEXEC keeps the descriptor out of programs that this process starts with exec.
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) throw ECSmtp(SMTP_WSA_INVALID_SOCKET, system_text(errno));
    if (port == 0) {
        servent* service = ::getservbyname("mail", "tcp");
        // The services database holds the port in network byte order, hence ntohs; without an
        // entry the port is 25.
        port = service ? ntohs(static_cast<uint16_t>(service->s_port)) : SMTP_DEFAULT_PORT;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, server.c_str(), &address.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (server.empty() || ::getaddrinfo(server.c_str(), nullptr, &hints, &found) != 0 || !found) {
            ::close(s);
            throw ECSmtp(SMTP_WSA_GETHOSTBY_NAME_ADDR, server);
        }
        address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    // In non-blocking mode connect returns at once with EINPROGRESS, so the poll below can bound
    // the wait that a blocking connect would leave to the system.
    int flags = ::fcntl(s, F_GETFL, 0);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) {
        int e = errno;
        ::close(s);
        throw ECSmtp(SMTP_WSA_IOCTLSOCKET, system_text(e));
    }
    // Stored before connect so that close() in the failure paths releases the descriptor and
    // wait_for polls the right one.
    m_socket = s;
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return;
    if (errno != EINPROGRESS) {
        int e = errno;
        close();
        throw ECSmtp(SMTP_WSA_CONNECT, system_text(e));
    }
    bool ready = false;
    // wait_for raises 109 when poll fails; the socket is closed before that exception goes on.
    try {
        ready = wait_for(POLLOUT, zev_steady_milliseconds() + m_wait_milliseconds);
    } catch (...) {
        close();
        throw;
    }
    if (!ready) {
        close();
        throw ECSmtp(SMTP_SELECT_TIMEOUT, "no connection within the wait");
    }
    // A socket that became writable may still have failed to connect; SO_ERROR holds the result,
    // e.g. ECONNREFUSED, which becomes 109 with the system's text.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) {
        close();
        throw ECSmtp(SMTP_WSA_SELECT, system_text(error));
    }
    // Turning off Nagle's delay sends each short command at once instead of holding it for more
    // data; a failure here is ignored.
    int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool cl_smtp_connection::wait_for(short events, long long deadline)
{
    for (;;) {
        // The time left is computed again on every pass, so interruptions and early returns of
        // poll never lengthen the total wait beyond the deadline.
        long long left = deadline - zev_steady_milliseconds();
        if (left <= 0) return false;
        pollfd p{m_socket, events, 0};
        int n = ::poll(&p, 1, int(left));
        if (n > 0) return true;
        // A poll that timed out loops back, where the deadline check returns false.
        if (n == 0) continue;  // the clock decides
        if (errno == EINTR) continue;
        throw ECSmtp(SMTP_WSA_SELECT, system_text(errno));
    }
}

void cl_smtp_connection::send_text(std::string_view text)
{
    if (m_socket < 0) throw ECSmtp(SMTP_WSA_SEND, "not connected");
    // The deadline moves forward after every write that makes progress (see below), so the wait
    // limits each stall, not the whole text: with a 10-second wait, a slow but steady 30-second
    // write still succeeds.
    long long deadline = zev_steady_milliseconds() + m_wait_milliseconds;
    while (!text.empty()) {
        if (m_ssl) {
            ERR_clear_error();
            // SSL_write takes an int length, so at most 2^30 bytes go per call; with partial
            // writes enabled in start_tls it may also take fewer, and the loop sends the rest.
            int n = SSL_write(m_ssl, text.data(), int(std::min<size_t>(text.size(), 1 << 30)));
            if (n > 0) {
                text.remove_prefix(size_t(n));
                deadline = zev_steady_milliseconds() + m_wait_milliseconds;
                continue;
            }
            int e = SSL_get_error(m_ssl, n);
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE)
                throw ECSmtp(SMTP_WSA_SEND, tls_error_text("the secure connection failed"));
            // A TLS write can need to read first, so the wait is for whichever direction OpenSSL
            // asked for.
            if (!wait_for(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
                throw ECSmtp(SMTP_SERVER_NOT_RESPONDING, "write");
            continue;
        }
        // MSG_NOSIGNAL makes a write to a connection the server closed fail with EPIPE instead of
        // raising SIGPIPE in the process.
        ssize_t n = ::send(m_socket, text.data(), text.size(), MSG_NOSIGNAL);
        if (n > 0) {
            text.remove_prefix(size_t(n));
            deadline = zev_steady_milliseconds() + m_wait_milliseconds;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!wait_for(POLLOUT, deadline)) throw ECSmtp(SMTP_SERVER_NOT_RESPONDING, "write");
            continue;
        }
        // A write of nothing leaves the message cut short: that is a failure too.
        throw ECSmtp(SMTP_WSA_SEND, n == 0 ? std::string("nothing was written") : system_text(errno));
    }
}

// Returns after the first piece that arrives; read_reply takes lines from the buffer and calls
// again only while no whole line is there.
void cl_smtp_connection::receive_more(long long deadline)
{
    char piece[SMTP_READ_PIECE];
    for (;;) {
        if (m_ssl) {
            ERR_clear_error();
            int n = SSL_read(m_ssl, piece, int(sizeof piece));
            if (n > 0) {
                m_input.append(piece, size_t(n));
                return;
            }
            int e = SSL_get_error(m_ssl, n);
            // ZERO_RETURN is the server's TLS close; SYSCALL with an empty error queue is the
            // socket reaching its end without one; both count as a closed connection (400).
            if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0))
                throw ECSmtp(SMTP_CONNECTION_CLOSED);
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE)
                throw ECSmtp(SMTP_WSA_RECV, tls_error_text("the secure connection failed"));
            if (!wait_for(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
                throw ECSmtp(SMTP_SERVER_NOT_RESPONDING, "read");
            continue;
        }
        ssize_t n = ::recv(m_socket, piece, sizeof piece, 0);
        if (n > 0) {
            m_input.append(piece, size_t(n));
            return;
        }
        // A server that closed the connection would otherwise be read from for ever.
        if (n == 0) throw ECSmtp(SMTP_CONNECTION_CLOSED);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (!wait_for(POLLIN, deadline)) throw ECSmtp(SMTP_SERVER_NOT_RESPONDING, "read");
            continue;
        }
        throw ECSmtp(SMTP_WSA_RECV, system_text(errno));
    }
}

int cl_smtp_connection::read_reply(std::vector<std::string>* lines)
{
    if (m_socket < 0) throw ECSmtp(SMTP_WSA_RECV, "not connected");
    if (lines) lines->clear();
    // One deadline covers the whole reply, however many lines it has and however many reads they
    // take.
    long long deadline = zev_steady_milliseconds() + m_wait_milliseconds;
    for (int count = 0;; ++count) {
        // Counting lines bounds a reply whose lines keep announcing more.
        if (count >= SMTP_MAX_REPLY_LINES) throw ECSmtp(SMTP_LACK_OF_MEMORY, "too many reply lines");
        std::string line;
        for (;;) {
            cl_smtp_line_buffer::status st = m_input.take_line(line);
            if (st == cl_smtp_line_buffer::LINE_READY) break;
            if (st == cl_smtp_line_buffer::LINE_TOO_LONG) throw ECSmtp(SMTP_LACK_OF_MEMORY, "reply line too long");
            if (st == cl_smtp_line_buffer::LINE_WITHOUT_CRLF) throw ECSmtp(SMTP_REPLY_WITHOUT_CRLF);
            receive_more(deadline);
        }
        // The line is copied here before it is moved into `lines`, and the code is read from that
        // copy, since a moved-from string may be empty.
        m_last_line = line;
        bool more = smtp_reply_continues(line);
        if (lines) lines->push_back(std::move(line));
        // Lines go on until smtp_reply_continues says the line is the reply's last; only that
        // line's code is returned.
        if (!more) return smtp_reply_code(m_last_line);
    }
}

void cl_smtp_connection::start_tls(const std::string& server)
{
    // Anything the server sent after its "220" would be taken as coming through the secure
    // connection; refuse it.
    if (m_input.pending() > 0) throw ECSmtp(SMTP_TLS_FAILED, "the server sent text before the secure connection");
    // TLS_client_method lets the handshake agree on the newest version both sides have; the
    // minimum set next refuses anything older than TLS 1.2.
    m_context = SSL_CTX_new(TLS_client_method());
    if (!m_context) throw ECSmtp(SMTP_TLS_FAILED, tls_error_text("no TLS context"));
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    // The system's trusted authorities are loaded, and SSL_VERIFY_PEER makes the handshake fail
    // when the server's certificate does not chain to one of them.
    SSL_CTX_set_default_verify_paths(m_context);
    SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
    m_ssl = SSL_new(m_context);
    if (!m_ssl) throw ECSmtp(SMTP_TLS_FAILED, tls_error_text("no TLS session"));
    // Partial writes and a moving buffer let send_text retry after a wait with the remainder of
    // its text, whose pointer has moved.
    SSL_set_mode(m_ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_set_fd(m_ssl, m_socket);
    in_addr ip{};
    // An IP address is checked against the addresses in the certificate; a name is sent as SNI and
    // checked against the certificate's names.
    if (::inet_pton(AF_INET, server.c_str(), &ip) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), server.c_str());
    } else {
        SSL_set_tlsext_host_name(m_ssl, server.c_str());
        SSL_set1_host(m_ssl, server.c_str());
    }
    long long deadline = zev_steady_milliseconds() + m_wait_milliseconds;
    for (;;) {
        ERR_clear_error();
        int n = SSL_connect(m_ssl);
        if (n == 1) return;
        int e = SSL_get_error(m_ssl, n);
        if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
            if (!wait_for(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
                throw ECSmtp(SMTP_TLS_FAILED, "the secure connection was not made within the wait");
            continue;
        }
        // A handshake that ends through a rejected certificate is reported with the verification
        // text; any other failure with OpenSSL's error or the fallback.
        long verify = SSL_get_verify_result(m_ssl);
        std::string why = verify != X509_V_OK ? X509_verify_cert_error_string(verify)
                                              : tls_error_text("the server ended the secure connection");
        throw ECSmtp(SMTP_TLS_FAILED, why);
    }
}
