// The network peers of the mail and web tests, all on 127.0.0.1 and all stopped by their
// destructors: a child process (the SMTP server in Python, PHP's web server) with a bounded wait
// for its start, a scripted SMTP peer on a thread of the test for the replies real servers rarely
// give, and a test certificate.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The Python of the system (the one that has the Debian modules).
std::string mail_test_python();
// A port nobody listens on at the moment.
unsigned short mail_test_free_port();
// Whether something accepts connections on the port within the wait.
bool mail_test_wait_for_port(unsigned short port, int milliseconds);

// A child process with its standard input and output on pipes; killed and reaped by the
// destructor (and killed by the system when the test program dies first).
class test_child_process {
public:
    // Its error output goes to the file when one is named (a server's noise stays out of the
    // test's output).
    explicit test_child_process(const std::vector<std::string>& argv, const std::string& error_file = "");
    ~test_child_process();
    test_child_process(const test_child_process&) = delete;
    test_child_process& operator=(const test_child_process&) = delete;
    // The next line of its output, or empty when none comes within the wait.
    std::string read_line(int milliseconds);
    bool running() const { return m_pid > 0; }

private:
    int m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_pending;
};

// The SMTP server of the tests (tests/data/mail/smtp_server.py): aiosmtpd on 127.0.0.1 with a
// LOGIN authenticator for one user, keeping every message it takes as files in a folder:
// msgN.json (envelope, login, whether TLS was on) and msgN.eml (the message's bytes).
class test_smtp_server {
public:
    struct options {
        std::string user = "mailer@zev.test";
        std::string password = "pass word 7";
        std::string certificate;  // with its key: the server offers STARTTLS and needs it for AUTH
        std::string key;
    };
    test_smtp_server(const std::filesystem::path& folder, const options& o);
    unsigned short port() const { return m_port; }
    // The messages taken so far, in order; each the bytes of msgN.eml / msgN.json.
    std::vector<std::string> messages() const;
    std::vector<std::string> envelopes() const;

private:
    std::filesystem::path m_folder;
    test_child_process m_process;
    unsigned short m_port = 0;
};

// PHP's own web server on 127.0.0.1 serving a folder (scripts and plain files).
class test_php_server {
public:
    explicit test_php_server(const std::filesystem::path& document_root);
    unsigned short port() const { return m_port; }
    // "127.0.0.1:<port>", the value of ZEV_WEB_HOST for it.
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    unsigned short m_port;
    test_child_process m_process;
};

// A copy of the test scripts (tests/data/mail/web) in the folder.
void mail_test_copy_web_scripts(const std::filesystem::path& folder);

// A peer that answers with a script: the first reply on connection, each next one after each
// line received (after a reply starting "354", after the whole message up to its "." line).
// "<silent>" answers nothing more; a reply ending "<close>" is sent without that mark and the
// connection is closed.
class scripted_smtp_peer {
public:
    explicit scripted_smtp_peer(std::vector<std::string> replies);
    ~scripted_smtp_peer();
    unsigned short port() const { return m_port; }
    // What the client sent: its lines, and each message as one entry.
    std::vector<std::string> received();

private:
    void run();
    bool read_line(int socket, std::string& buffer, std::string& line);

    std::vector<std::string> m_replies;
    std::vector<std::string> m_received;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    int m_listener = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
};

// A self-signed certificate for 127.0.0.1 with its key, made by the openssl program.
struct test_certificate {
    explicit test_certificate(const std::filesystem::path& folder);
    std::string certificate;
    std::string key;
    bool made = false;
};
