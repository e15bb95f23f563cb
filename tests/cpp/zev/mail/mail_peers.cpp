// The network peers of the mail and web tests.
#include "mail_peers.h"

#include "test_support.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Milliseconds of the steady clock, which never runs backward, so the deadlines built from it
// below are not moved by a change of the wall clock.
long long now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Streams the file's buffer into a string in binary mode, so CR LF pairs in the saved messages
// reach the caller exactly as written.
std::string read_whole(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One send may take only part of the text, so it loops until every byte is out; MSG_NOSIGNAL keeps
// a peer that already closed from raising SIGPIPE, and an error or a zero return just ends the
// loop with the rest unsent.
void send_all(int s, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::send(s, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += size_t(n);
    }
}

}  // namespace

std::string mail_test_python()
{
    // Falls back to the bare name, which execvp then looks up on PATH.
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

unsigned short mail_test_free_port()
{
    // Binding to port 0 lets the system pick an unused port; getsockname reads that number back
    // and the socket is closed, so the caller can hand the port to a server that binds it itself.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(s);
    return ntohs(a.sin_port);
}

bool mail_test_wait_for_port(unsigned short port, int milliseconds)
{
    long long end = now_ms() + milliseconds;
    while (now_ms() < end) {
        // Each try uses a fresh socket because a socket whose connect failed is not reused; tries
        // are 20 ms apart, so a wait of 10000 ms makes at most about 500 tries.
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (ok) return true;
        ::usleep(20000);
    }
    return false;
}

test_child_process::test_child_process(const std::vector<std::string>& argv, const std::string& error_file)
{
    // The in pipe carries the parent's writes to the child's standard input, the out pipe the
    // child's standard output back; O_CLOEXEC keeps these ends out of other programs, while the
    // copies dup2 makes on 0 and 1 lose that flag and so survive execvp.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        // When a pipe cannot be made, every field stays -1 and running() is false.
        return;
    }
    // Read before fork so the child can compare it with its own parent below.
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // PR_SET_PDEATHSIG kills the child when the parent dies, but only from now on; if the
        // parent already died between fork and prctl, getppid differs and the child leaves at
        // once.
        if (::getppid() != parent) ::_exit(127);
        // A peer is no program under test: the sanitizer runtime a test run preloads stays out.
        ::unsetenv("LD_PRELOAD");
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        if (!error_file.empty()) {
            // Appends, so the lines of several runs or processes pile up in one file instead of
            // replacing each other.
            int e = ::open(error_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (e >= 0) ::dup2(e, 2);
        }
        std::vector<char*> args;
        // The pointers point into the child's copy of argv, which stays alive until execvp
        // replaces the process; the list must end with a null pointer.
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The parent keeps the writing end of the child's input and the reading end of its output; a
    // failed fork still keeps these but leaves m_pid at -1.
    m_stdin = in[1];
    m_stdout = out[0];
    m_pid = pid > 0 ? pid : -1;
}

test_child_process::~test_child_process()
{
    // Closing the child's input first lets a child that reads it see end of file before the
    // signal.
    if (m_stdin >= 0) ::close(m_stdin);
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        // SIGTERM gets 3 seconds, checked every 10 ms without blocking; after that SIGKILL and a
        // blocking waitpid, so no zombie is left in either case.
        long long end = now_ms() + 3000;
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (now_ms() > end) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            ::usleep(10000);
        }
    }
    if (m_stdout >= 0) ::close(m_stdout);
}

std::string test_child_process::read_line(int milliseconds)
{
    long long end = now_ms() + milliseconds;
    for (;;) {
        // Whole lines come from the bytes kept by earlier calls first; the newline is dropped and
        // whatever follows it stays for the next call.
        size_t feed = m_pending.find('\n');
        if (feed != std::string::npos) {
            std::string line = m_pending.substr(0, feed);
            m_pending.erase(0, feed + 1);
            return line;
        }
        long long left = end - now_ms();
        // A timeout, end of output and an empty line all return an empty string, so callers cannot
        // tell them apart.
        if (left <= 0 || m_stdout < 0) return "";
        pollfd p{m_stdout, POLLIN, 0};
        // A poll that timed out or was interrupted goes round again; the deadline check above ends
        // the loop.
        if (::poll(&p, 1, int(left)) <= 0) continue;
        char buf[512];
        ssize_t n = ::read(m_stdout, buf, sizeof buf);
        if (n <= 0) return "";
        m_pending.append(buf, size_t(n));
    }
}

test_smtp_server::test_smtp_server(const std::filesystem::path& folder, const options& o)
    : m_folder(folder),
      m_process([&] {
          std::filesystem::create_directories(folder);
          std::vector<std::string> argv = {mail_test_python(),
                                           zev_test_data("mail/smtp_server.py").string(),
                                           "--folder", folder.string(), "--user", o.user, "--password", o.password};
          if (!o.certificate.empty()) {
              argv.insert(argv.end(), {"--certificate", o.certificate, "--key", o.key});
          }
          return argv;
      }(),
                (folder / "server.log").string())
{
    // The server's first output line is waited for up to 20 seconds; only a line such as "READY
    // 40123" sets the port, here 40123, and any other line or none leaves 0, which the tests
    // check.
    std::string line = m_process.read_line(20000);
    if (line.rfind("READY ", 0) == 0) m_port = static_cast<unsigned short>(std::atoi(line.c_str() + 6));
}

std::vector<std::string> test_smtp_server::messages() const
{
    std::vector<std::string> out;
    // Counts up from msg1 and stops at the first number without a file, so the list holds the
    // messages in the order they were numbered.
    for (int i = 1; std::filesystem::exists(m_folder / ("msg" + std::to_string(i) + ".eml")); ++i)
        out.push_back(read_whole(m_folder / ("msg" + std::to_string(i) + ".eml")));
    return out;
}

std::vector<std::string> test_smtp_server::envelopes() const
{
    std::vector<std::string> out;
    for (int i = 1; std::filesystem::exists(m_folder / ("msg" + std::to_string(i) + ".json")); ++i)
        out.push_back(read_whole(m_folder / ("msg" + std::to_string(i) + ".json")));
    return out;
}

// m_port is declared before m_process, so the port is chosen before the command line that uses it
// is built; the log file is written beside the document root, outside the served folder.
test_php_server::test_php_server(const std::filesystem::path& document_root)
    : m_port(mail_test_free_port()),
      m_process({"php", "-S", "127.0.0.1:" + std::to_string(m_port), "-t", document_root.string()},
                (document_root.parent_path() / "php_server.log").string())
{
    // A port of 0 marks a server that did not accept a connection within 10 seconds.
    if (!mail_test_wait_for_port(m_port, 10000)) m_port = 0;
}

void mail_test_copy_web_scripts(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    // Recursive with overwrite, so copying into a folder that already holds the scripts replaces
    // them.
    std::filesystem::copy(zev_test_data("mail/web"), folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

scripted_smtp_peer::scripted_smtp_peer(std::vector<std::string> replies) : m_replies(std::move(replies))
{
    // Binds to an unused loopback port with a backlog of 4 and reads the port back; the thread
    // starts last, after m_listener and m_port are set, because run uses the listener.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_listener, 4);
    socklen_t size = sizeof a;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &size);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
}

scripted_smtp_peer::~scripted_smtp_peer()
{
    // run polls in 20 ms steps and checks m_stop each time, so join returns soon; the listener is
    // closed only after the thread can no longer use it.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

std::vector<std::string> scripted_smtp_peer::received()
{
    // The thread appends while the test may read, so a copy is taken under the mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

// Unlike test_child_process::read_line this keeps the newline, so received() shows the client's CR
// LF and the end of a message can be matched as ".\r\n".
bool scripted_smtp_peer::read_line(int s, std::string& buffer, std::string& line)
{
    for (;;) {
        size_t feed = buffer.find('\n');
        if (feed != std::string::npos) {
            line = buffer.substr(0, feed + 1);
            buffer.erase(0, feed + 1);
            return true;
        }
        if (m_stop) return false;
        pollfd p{s, POLLIN, 0};
        // Polls in 20 ms steps so a stop request ends a wait for a client that says nothing.
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        ssize_t n = ::recv(s, buf, sizeof buf, 0);
        if (n <= 0) return false;
        buffer.append(buf, size_t(n));
    }
}

void scripted_smtp_peer::run()
{
    int s = -1;
    // Only the first connection is accepted and served; the loop gives up when the peer is stopped
    // before any client connects.
    while (!m_stop && s < 0) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) s = ::accept(m_listener, nullptr, nullptr);
    }
    if (s < 0) return;
    std::string buffer, line;
    bool data_mode = false;
    // Reply 0 is the greeting; each later reply is sent only after one more input from the client
    // has been read and recorded.
    for (size_t i = 0; i < m_replies.size() && !m_stop; ++i) {
        if (i > 0) {
            if (data_mode) {
                // After a 354 reply the input is the whole message: lines are collected up to the
                // ".\r\n" line, which is left out, and kept as received, so "a\r\n..b\r\n.\r\n" is
                // stored as "a\r\n..b\r\n".
                std::string message;
                bool ended = false;
                while (read_line(s, buffer, line)) {
                    if (line == ".\r\n") {
                        ended = true;
                        break;
                    }
                    message += line;
                }
                // The client closed before the dot line: nothing is recorded and no further reply
                // is sent.
                if (!ended) break;
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(message);
            } else {
                if (!read_line(s, buffer, line)) break;
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(line);
            }
        }
        std::string reply = m_replies[i];
        // Keeps the connection open without answering until the destructor sets m_stop.
        if (reply == "<silent>") {
            while (!m_stop) ::usleep(10000);
            break;
        }
        // For "250 AU<close>" the peer sends "250 AU" and shuts its sending side, so the client
        // meets end of file in the middle of a reply line.
        bool close_after = reply.size() >= 7 && reply.compare(reply.size() - 7, 7, "<close>") == 0;
        if (close_after) reply.resize(reply.size() - 7);
        send_all(s, reply);
        if (close_after) {
            ::shutdown(s, SHUT_WR);
            break;
        }
        // Set from every reply, so only the input right after a reply starting "354" is read as a
        // message.
        data_mode = reply.rfind("354", 0) == 0;
    }
    // Keep reading what the client still says, until it closes or the test ends.
    while (!m_stop && read_line(s, buffer, line)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(line);
    }
    ::close(s);
}

test_certificate::test_certificate(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    certificate = (folder / "cert.pem").string();
    key = (folder / "key.pem").string();
    // -nodes leaves the key unencrypted so the server can load it without a pass phrase; the paths
    // are quoted for the shell and all output is discarded.
    std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
                          "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                          key + "' -out '" + certificate + "' >/dev/null 2>&1";
    // made needs both a zero exit of the command and the certificate file on disk; tests skip when
    // it is false.
    made = std::system(command.c_str()) == 0 && std::filesystem::exists(certificate);
}
