// The SMTP client against a real server (aiosmtpd on loopback, in clear and with STARTTLS) and
// against a scripted peer for the replies real servers rarely give; the header it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include "mail_peers.h"
#include "test_support.h"
#include "zev/mail/zev_base64.h"
#include "zev/mail/zev_smtp.h"
#include "zev/mail/zev_smtp_reply.h"

namespace {

// The scaled wait of the tests (the client's real wait is 10 seconds).
constexpr int TEST_WAIT_MS = 400;

// Same login and password as the defaults of test_smtp_server::options, so the Python server
// accepts the login.
const char* const user = "mailer@zev.test";
const char* const password = "pass word 7";

// A client filled with a small message for the server on the port.
void fill(CSmtp& m, unsigned short port)
{
    m.SetServer("127.0.0.1", port);
    m.SetLogin(user);
    m.SetPassword(password);
    m.SetSenderAddress("ann@zev.test");
    m.SetSenderName("Ann Example");
    m.SetReplyTo("ann@zev.test");
    m.SetMailer("Quorvane Server");
    m.SetSubject("Hello");
    m.AddRecipient("bob@zev.test", "Bob");
    m.AddBodyLine("first line");
    // Every wait of the client is cut to 400 ms, which keeps the timeout cases of the tests short.
    m.SetWaitMilliseconds(TEST_WAIT_MS);
}

// The code Send raised (0 when it succeeded) and how long it took.
struct outcome {
    // The number carried by ECSmtp; 0 when Send returned normally.
    int code = 0;
    std::string step;
    long long milliseconds = 0;
};
outcome send(CSmtp& m)
{
    outcome o;
    auto start = std::chrono::steady_clock::now();
    try {
        // Only ECSmtp is caught; StepText is read whether Send failed or not and names the step it
        // stopped at.
        m.Send();
    } catch (const ECSmtp& e) {
        o.code = e.GetErrorNum();
    }
    o.step = m.StepText().str();
    o.milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    return o;
}

// The header part of a message (up to the empty line).
std::string header_of(const std::string& message) { return message.substr(0, message.find("\r\n\r\n") + 2); }

// The names of the header lines in order.
std::vector<std::string> header_names(const std::string& header)
{
    std::vector<std::string> names;
    // A name counts only at the start of the text or right after a newline, so folded continuation
    // lines, which begin with a space, add no names; "Date: x\r\nFrom: y" gives Date, From.
    std::regex line("(^|\n)([A-Za-z-]+):");
    for (std::sregex_iterator i(header.begin(), header.end(), line), end; i != end; ++i) names.push_back((*i)[2]);
    return names;
}

// The replies of a server that takes everything.
std::vector<std::string> happy_script()
{
    // Index of each reply in the conversation: 0 greeting, 1 EHLO, 2 AUTH LOGIN, 3 login name, 4
    // password, 5 MAIL FROM, 6 RCPT TO, 7 DATA, 8 the message, 9 QUIT; the changes in
    // ConversationTable use these indexes.
    return {"220 peer ready\r\n",
            "250-peer\r\n250-SIZE 100000\r\n250 AUTH LOGIN\r\n",
            "334 VXNlcm5hbWU6\r\n",
            "334 UGFzc3dvcmQ6\r\n",
            "235 ok\r\n",
            "250 sender ok\r\n",
            "250 rcpt ok\r\n",
            "354 go on\r\n",
            "250 taken\r\n",
            "221 bye\r\n"};
}

}  // namespace

class SmtpServer : public ::testing::Test {
protected:
    // Each test gets a temporary root of its own, so the message files of one server never mix
    // with another test's.
    SmtpServer() : temp("smtp") {}
    zev_temp_root temp;
};

TEST_F(SmtpServer, MessageArrivesWithItsHeaderAndBodyAndBlindCopiesStayHidden)
{
    test_smtp_server server(temp.root / "mail", {});
    ASSERT_NE(server.port(), 0) << "the SMTP server did not start";
    CSmtp m;
    fill(m, server.port());
    // A null name gives an address without a display name in the To line, as the expectation below
    // shows.
    m.AddRecipient("carol@zev.test", nullptr);
    m.AddCcRecipient("dave@zev.test", nullptr);
    m.AddBccRecipient("eve@zev.test", nullptr);
    m.SetSubject("Status report");
    m.AddBodyLine(".starts with a dot");
    m.AddBodyLine(".");
    m.AddBodyLine("after the dot");
    outcome o = send(m);
    ASSERT_EQ(o.code, 0) << o.step;
    EXPECT_EQ(o.step, "Close connection to server");
    EXPECT_FALSE(m.UsedTls());

    auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1u);
    std::string header = header_of(messages[0]);
    EXPECT_EQ(header_names(header), (std::vector<std::string>{"Date", "From", "X-Mailer", "Reply-To", "X-Priority", "To",
                                                              "Cc", "Subject", "MIME-Version", "Content-type",
                                                              "Content-Transfer-Encoding"}));
    EXPECT_NE(header.find("From: Ann Example <ann@zev.test>\r\n"), std::string::npos);
    EXPECT_NE(header.find("To: Bob<bob@zev.test>,<carol@zev.test>\r\n"), std::string::npos);
    EXPECT_NE(header.find("Cc: <dave@zev.test>\r\n"), std::string::npos);
    // The blind copy still appears in the envelope's recipients below, but not in any header line.
    EXPECT_EQ(header.find("eve@"), std::string::npos) << "a blind copy must not show in the header";
    EXPECT_NE(header.find("Subject: Status report\r\nMIME-Version: 1.0\r\n"
                          "Content-type: text/plain; charset=US-ASCII\r\nContent-Transfer-Encoding: 7bit\r\n"),
              std::string::npos);
    // The body's lines come through whole: the lone dot did not end the message.
    std::string body = messages[0].substr(header.size() + 2);
    // The lines starting with a dot, and the lone dot, come back unchanged from a server that
    // reads the dot line as the end, so the message did not end early; the body ends with an extra
    // empty line.
    EXPECT_EQ(body, "first line\r\n.starts with a dot\r\n.\r\nafter the dot\r\n\r\n");

    auto envelopes = server.envelopes();
    ASSERT_EQ(envelopes.size(), 1u);
    EXPECT_NE(envelopes[0].find("\"mail_from\": \"ann@zev.test\""), std::string::npos);
    // Every recipient kind goes into the envelope, in the order added: the two To, then Cc, then
    // Bcc.
    EXPECT_NE(envelopes[0].find("\"rcpt_tos\": [\"bob@zev.test\", \"carol@zev.test\", \"dave@zev.test\", \"eve@zev.test\"]"),
              std::string::npos)
        << envelopes[0];
    EXPECT_NE(envelopes[0].find("\"login\": \"mailer@zev.test\""), std::string::npos);
}

TEST_F(SmtpServer, WrongPasswordIsABadLogin)
{
    test_smtp_server server(temp.root / "mail", {});
    ASSERT_NE(server.port(), 0);
    CSmtp m;
    fill(m, server.port());
    m.SetPassword("wrong");
    outcome o = send(m);
    EXPECT_EQ(o.code, SMTP_BAD_LOGIN_PASS);
    EXPECT_EQ(o.step, "Login to Server");
    EXPECT_TRUE(server.messages().empty());
}

TEST_F(SmtpServer, LongAndEightBitLinesTravelQuotedPrintableAndComeBackWhole)
{
    test_smtp_server server(temp.root / "mail", {});
    ASSERT_NE(server.port(), 0);
    CSmtp m;
    fill(m, server.port());
    // A line of 3004 characters and a line with bytes above 127 make the client choose UTF-8 with
    // quoted-printable, and the subject with such bytes is sent as a base64 encoded word.
    std::string long_line(3000, 'h');
    long_line += " end";
    m.AddBodyLine(long_line.c_str());
    m.AddBodyLine("Gr\xC3\xBC\xC3\x9F" "e = 100%");
    m.SetSubject("Gr\xC3\xBC\xC3\x9F" "e");
    ASSERT_EQ(send(m).code, 0);
    auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1u);
    std::string header = header_of(messages[0]);
    EXPECT_NE(header.find("Content-type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n"),
              std::string::npos);
    EXPECT_NE(header.find("Subject: =?UTF-8?B?" + zev_base64_encode("Gr\xC3\xBC\xC3\x9F" "e") + "?=\r\n"),
              std::string::npos);
    std::string body = messages[0].substr(header.size() + 2);
    size_t start = 0;
    // Every physical body line, CR LF not counted, is at most 76 characters long after encoding.
    while (start < body.size()) {
        size_t end = body.find("\r\n", start);
        EXPECT_LE(end - start, 76u);
        start = end + 2;
    }
    // Decoding gives the lines back.
    std::string decoded;
    // A small decoder: a soft break "=\r\n" is dropped and "=XY" becomes one byte of hex XY, so
    // "=3D" gives "="; everything else is copied.
    for (size_t i = 0; i < body.size(); ++i) {
        if (body.compare(i, 3, "=\r\n") == 0) {
            i += 2;
        } else if (body[i] == '=' && i + 2 < body.size()) {
            decoded += char(std::stoi(body.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += body[i];
        }
    }
    // The decoded body equals the lines given, the literal "=" and "%" included, followed by the
    // closing empty line.
    EXPECT_EQ(decoded, "first line\r\n" + long_line + "\r\nGr\xC3\xBC\xC3\x9F" "e = 100%\r\n\r\n");
}

TEST_F(SmtpServer, StartTlsBeforeTheLoginAndTheServersCertificateIsChecked)
{
    test_certificate cert(temp.root / "tls");
    // Without openssl there is no certificate to offer, so the test is skipped rather than failed.
    if (!cert.made) GTEST_SKIP() << "openssl could not make a certificate";
    test_smtp_server::options o;
    o.certificate = cert.certificate;
    o.key = cert.key;
    test_smtp_server server(temp.root / "mail", o);
    ASSERT_NE(server.port(), 0);

    // A certificate that nobody vouches for ends the send before the login crosses.
    unsetenv("SSL_CERT_FILE");
    // No authority file and an empty authority folder for OpenSSL, so the server's self-signed
    // certificate cannot be verified.
    setenv("SSL_CERT_DIR", (temp.root / "no_authorities").c_str(), 1);
    {
        CSmtp m;
        fill(m, server.port());
        outcome r = send(m);
        // The failure comes at the STARTTLS step, so no login was sent.
        EXPECT_EQ(r.code, SMTP_TLS_FAILED);
        EXPECT_EQ(r.step, "Start secure connection");
    }
    // Trusted: the whole conversation after STARTTLS is secure (the server takes AUTH only then).
    setenv("SSL_CERT_FILE", cert.certificate.c_str(), 1);
    {
        CSmtp m;
        fill(m, server.port());
        outcome r = send(m);
        EXPECT_EQ(r.code, 0) << r.step;
        EXPECT_TRUE(m.UsedTls());
    }
    // Both variables are removed so later tests see no changed authorities.
    unsetenv("SSL_CERT_FILE");
    unsetenv("SSL_CERT_DIR");
    auto envelopes = server.envelopes();
    ASSERT_EQ(envelopes.size(), 1u);
    // Only the trusted send delivered a message, and its envelope records TLS and the login.
    EXPECT_NE(envelopes[0].find("\"tls\": true"), std::string::npos);
    EXPECT_NE(envelopes[0].find("\"login\": \"mailer@zev.test\""), std::string::npos);
}

TEST(SmtpPeer, ConversationTable)
{
    // Copies the full script, replaces replies by index, and cuts it to keep replies; the default
    // 100 is more than its 10 replies and keeps them all.
    auto script = [](std::initializer_list<std::pair<size_t, std::string>> changes, size_t keep = 100) {
        std::vector<std::string> s = happy_script();
        for (const auto& c : changes) s[c.first] = c.second;
        if (keep < s.size()) s.resize(keep);
        return s;
    };
    // An empty step skips the step check; in "a 250 line after AUTH LOGIN is skipped" reply 2
    // holds two lines and the send still succeeds.
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        int code;
        const char* step;
    } cases[] = {
        {"every reply as expected", happy_script(), 0, "Close connection to server"},
        {"a greeting of refusal", script({{0, "554 go away\r\n"}}), SMTP_SERVER_NOT_READY, "Connect to server"},
        {"EHLO refused", script({{1, "502 no\r\n"}}), SMTP_COMMAND_EHLO, "Set local Host Name"},
        {"a 250 line after AUTH LOGIN is skipped", script({{2, "250 more of EHLO\r\n334 VXNlcm5hbWU6\r\n"}}), 0,
         "Close connection to server"},
        {"AUTH LOGIN not known", script({{2, "504 unknown\r\n"}}), SMTP_COMMAND_AUTH_LOGIN, "Login to Server"},
        {"login answered oddly", script({{3, "500 what\r\n"}}), SMTP_UNDEF_XYZ_RESPONSE, "Login to Server"},
        {"535 on the password", script({{4, "535 5.7.8 no\r\n"}}), SMTP_BAD_LOGIN_PASS, "Login to Server"},
        {"sender refused", script({{5, "550 no\r\n"}}), SMTP_COMMAND_MAIL_FROM, "Set sender information"},
        {"the one recipient refused, at once", script({{6, "550 no such user\r\n"}}), SMTP_COMMAND_RCPT_TO,
         "Set Recipients"},
        {"DATA refused", script({{7, "554 no\r\n"}}), SMTP_COMMAND_DATA, "Set email body"},
        {"the message refused", script({{8, "552 too big\r\n"}}), SMTP_MSG_BODY_ERROR, "Attachments"},
        {"QUIT answered oddly", script({{9, "500 eh\r\n"}}), SMTP_COMMAND_QUIT, "Close connection to server"},
        {"silence after the greeting", script({{1, "<silent>"}}), SMTP_SERVER_NOT_RESPONDING, "Set local Host Name"},
        {"closed in the middle of a line", script({{1, "250-peer\r\n250 AU<close>"}}), SMTP_CONNECTION_CLOSED,
         "Set local Host Name"},
        {"closed at once", script({{0, "<close>"}}), SMTP_CONNECTION_CLOSED, "Connect to server"},
        {"a reply line of 100,000 bytes", script({{0, "220 " + std::string(100000, 'x') + "\r\n"}}),
         SMTP_LACK_OF_MEMORY, "Connect to server"},
        {"a reply line without CR LF", script({{0, "220 peer ready\n"}}), SMTP_REPLY_WITHOUT_CRLF,
         "Connect to server"},
        {"a reply that is no reply", script({{0, "hello\r\n"}}), SMTP_SERVER_NOT_READY, "Connect to server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> replies = c.replies;
        scripted_smtp_peer peer(replies);
        CSmtp m;
        fill(m, peer.port());
        outcome o = send(m);
        EXPECT_EQ(o.code, c.code);
        if (*c.step) {
            EXPECT_EQ(o.step, c.step);
        }
        // Only waits that run out may take long; 1200 ms leaves room for a refusal or a closed
        // connection on a loaded machine.
        EXPECT_LT(o.milliseconds, TEST_WAIT_MS * 3) << "a refusal or a closed connection is no reason to wait";
        if (c.code == SMTP_SERVER_NOT_RESPONDING) {
            // The silent case must have waited the full 400 ms, less 50 ms of slack for clock
            // granularity.
            EXPECT_GE(o.milliseconds, TEST_WAIT_MS - 50);
        }
    }
}

TEST(SmtpPeer, RefusedRecipientsAreToldAndTheOthersGetTheMessage)
{
    std::vector<std::string> replies = happy_script();
    // With the inserts, the second and third RCPT TO get 550 and the DATA, message and QUIT
    // replies move to indexes 10 to 12.
    replies.insert(replies.begin() + 7, "550 no such user\r\n");  // the second To recipient
    replies.insert(replies.begin() + 8, "550 no such user\r\n");  // the Cc recipient
    scripted_smtp_peer peer(replies);
    CSmtp m;
    fill(m, peer.port());
    m.AddRecipient("ghost@zev.test", "Ghost");
    m.AddCcRecipient("shade@zev.test");
    // The send succeeds because one recipient was taken; the refused ones are only listed.
    ASSERT_EQ(send(m).code, 0);
    EXPECT_EQ(m.RefusedRecipients(), (std::vector<std::string>{"ghost@zev.test", "shade@zev.test"}));
    auto got = peer.received();
    ASSERT_GE(got.size(), 8u);
    EXPECT_EQ(got[0].rfind("EHLO ", 0), 0u);
    EXPECT_EQ(got[1], "AUTH LOGIN\r\n");
    // The login name and the password each cross as one base64 line.
    EXPECT_EQ(got[2], zev_base64_encode(user) + "\r\n");
    EXPECT_EQ(got[3], zev_base64_encode(password) + "\r\n");
    EXPECT_EQ(got[4], "MAIL FROM:<ann@zev.test>\r\n");
    EXPECT_EQ(got[5], "RCPT TO:<bob@zev.test>\r\n");
    EXPECT_EQ(got[6], "RCPT TO:<ghost@zev.test>\r\n");
    EXPECT_EQ(got[7], "RCPT TO:<shade@zev.test>\r\n");
}

TEST(SmtpPeer, MessageWithoutBodyLinesAndItsPriorityAndNames)
{
    scripted_smtp_peer peer(happy_script());
    CSmtp m;
    m.SetServer("127.0.0.1", peer.port());
    m.SetLogin(user);
    m.SetPassword(password);
    m.SetSenderAddress("ann@zev.test");
    m.AddRecipient("bob@zev.test", "Smith, Bob");
    // Priority 5 is written as 3 (Normal), as the header test below also shows.
    m.SetPriority(5);
    m.SetWaitMilliseconds(TEST_WAIT_MS);
    ASSERT_EQ(send(m).code, 0);
    auto got = peer.received();
    ASSERT_GE(got.size(), 8u);
    // Entry 7 is the message: seven command lines precede it, EHLO through DATA.
    const std::string& message = got[7];
    EXPECT_NE(message.find("From:  <ann@zev.test>\r\n"), std::string::npos) << message;
    EXPECT_NE(message.find("X-Priority: 3 (Normal)\r\n"), std::string::npos);
    // A name with a comma is quoted in the To line.
    EXPECT_NE(message.find("To: \"Smith, Bob\"<bob@zev.test>\r\n"), std::string::npos);
    EXPECT_NE(message.find("Subject:  \r\n"), std::string::npos);
    // No body lines: the body is one blank line.
    std::string end = "7bit\r\n\r\n \r\n\r\n";
    EXPECT_EQ(message.substr(message.size() - end.size()), end) << message;
}

TEST(SmtpHeader, LinesAndRefusals)
{
    CSmtp m;
    m.SetSenderAddress("ann@zev.test");
    m.AddRecipient("bob@zev.test");
    // 2, 3 and 4 appear as given; 5 and 1 both come out as 3 (Normal).
    for (auto [priority, text] : std::initializer_list<std::pair<int, const char*>>{
             {2, "X-Priority: 2 (High)\r\n"}, {3, "X-Priority: 3 (Normal)\r\n"}, {4, "X-Priority: 4 (Low)\r\n"},
             {5, "X-Priority: 3 (Normal)\r\n"}, {1, "X-Priority: 3 (Normal)\r\n"}}) {
        m.SetPriority(priority);
        EXPECT_NE(m.BuildHeader().find(text), std::string::npos) << priority;
    }
    std::string header = m.BuildHeader();
    EXPECT_TRUE(std::regex_search(header, std::regex("^Date: [0-9]{1,2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                                     "[+-][0-9]{4}\r\nFrom:  <ann@zev.test>\r\n")))
        << header;
    // BuildHeader alone sets the step text, without any connection.
    EXPECT_EQ(m.StepText(), "Format Header");

    // Values with a line break would add header lines of their own: each is refused.
    auto code_of = [](auto set) {
        CSmtp c;
        c.SetSenderAddress("ann@zev.test");
        c.AddRecipient("bob@zev.test");
        set(c);
        try {
            c.BuildHeader();
        } catch (const ECSmtp& e) {
            return e.GetErrorNum();
        }
        return 0;
    };
    // A CR alone or an LF alone is refused just like CR LF, in every header value and in recipient
    // addresses and names.
    EXPECT_EQ(code_of([](CSmtp& c) { c.SetSubject("Hi\r\nBcc: all@zev.test"); }), SMTP_LINE_BREAK_IN_HEADER);
    EXPECT_EQ(code_of([](CSmtp& c) { c.SetSenderName("Ann\nX-Evil: 1"); }), SMTP_LINE_BREAK_IN_HEADER);
    EXPECT_EQ(code_of([](CSmtp& c) { c.SetReplyTo("a@zev.test\r\nX: y"); }), SMTP_LINE_BREAK_IN_HEADER);
    EXPECT_EQ(code_of([](CSmtp& c) { c.SetMailer("m\r"); }), SMTP_LINE_BREAK_IN_HEADER);
    EXPECT_EQ(code_of([](CSmtp& c) { c.AddCcRecipient("c@zev.test\r\nX: y"); }), SMTP_LINE_BREAK_IN_HEADER);
    EXPECT_EQ(code_of([](CSmtp& c) { c.AddBccRecipient("c@zev.test", "C\nD"); }), SMTP_LINE_BREAK_IN_HEADER);
    // One address of more than 1000 characters cannot be folded, while a long recipient list and a
    // long subject can.
    EXPECT_EQ(code_of([](CSmtp& c) { c.AddRecipient(("x" + std::string(1000, 'a') + "@zev.test").c_str()); }),
              SMTP_HEADER_LINE_TOO_LONG);
    EXPECT_EQ(code_of([](CSmtp& c) {
                  for (int i = 0; i < 200; ++i) c.AddRecipient(("user" + std::to_string(i) + "@zev.test").c_str());
              }),
              0)
        << "a long list of recipients is folded";
    EXPECT_EQ(code_of([](CSmtp& c) { c.SetSubject(std::string(5000, 's').c_str()); }), 0)
        << "a long subject is folded";
    // An empty sender address is refused as much as a missing one.
    EXPECT_EQ(code_of([](CSmtp& c) { c.SetSenderAddress(""); }), SMTP_UNDEF_MAIL_FROM);
    CSmtp none;
    none.SetSenderAddress("ann@zev.test");
    try {
        none.BuildHeader();
        ADD_FAILURE();
    } catch (const ECSmtp& e) {
        EXPECT_EQ(e.GetErrorNum(), SMTP_UNDEF_RECIPIENTS);
    }
    // A null recipient and a body line index past the last line both throw ECSmtp.
    EXPECT_THROW(m.AddRecipient(nullptr), ECSmtp);
    m.AddBodyLine("one");
    EXPECT_STREQ(m.BodyLine(0), "one");
    EXPECT_THROW(m.BodyLine(1), ECSmtp);
}

TEST(SmtpErrors, TextsOfTheCodes)
{
    // Codes without a text of their own, such as 403 and 999, give "Undefined error id"; 0 gives
    // an empty text.
    for (auto [code, text] : std::initializer_list<std::pair<int, const char*>>{
             {0, ""},
             {105, "Unable to determine remote server"},
             {109, "Undefined error id"},
             {203, "Undefined at least one reciepent"},
             {305, "Server returned error after sending RCPT TO"},
             {400, "Server has closed the connection"},
             {403, "Undefined error id"},
             {406, "Bad login or password"},
             {412, "Specified line number is out of message size"},
             {999, "Undefined error id"}})
        EXPECT_EQ(ECSmtp(code).ErrorText(), text) << code;
}

TEST(SmtpConnect, FailuresAndTheirWaits)
{
    // Nobody listens: refused at once.
    {
        CSmtp m;
        fill(m, mail_test_free_port());
        outcome o = send(m);
        // Either code is accepted, the refusal reaching the client at connect or at its wait; both
        // must come well within the wait.
        EXPECT_TRUE(o.code == SMTP_WSA_CONNECT || o.code == SMTP_WSA_SELECT) << o.code;
        EXPECT_EQ(o.step, "Connect to server");
        EXPECT_LT(o.milliseconds, TEST_WAIT_MS);
    }
    // A name that does not resolve.
    {
        CSmtp m;
        // Neither a name under .invalid nor an empty name resolves.
        fill(m, 25);
        m.SetServer("no-such-host.invalid", 25);
        EXPECT_EQ(send(m).code, SMTP_WSA_GETHOSTBY_NAME_ADDR);
        m.SetServer("", 25);
        EXPECT_EQ(send(m).code, SMTP_WSA_GETHOSTBY_NAME_ADDR);
    }
    // A listener whose queue is full lets no connection through: the wait for it runs out.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 0);
    socklen_t size = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
    }
    ::usleep(50000);
    CSmtp m;
    fill(m, ntohs(a.sin_port));
    outcome o = send(m);
    EXPECT_EQ(o.code, SMTP_SELECT_TIMEOUT);
    // This code has no text of its own.
    EXPECT_EQ(ECSmtp(o.code).ErrorText(), "Undefined error id");
    EXPECT_GE(o.milliseconds, TEST_WAIT_MS - 50);
    EXPECT_LT(o.milliseconds, TEST_WAIT_MS * 3);
    for (int f : fillers) ::close(f);
    ::close(listener);
}

// The one case at the client's real wait: a server that stops answering ends the send after
// ten seconds, not later and not never.
TEST(SmtpPeer, SilentServerEndsTheSendAfterTheRealTenSeconds)
{
    scripted_smtp_peer peer({"220 ready\r\n", "<silent>"});
    CSmtp m;
    fill(m, peer.port());
    // The default wait of the client, to show that the real limit holds.
    m.SetWaitMilliseconds(SMTP_WAIT_MILLISECONDS);
    outcome o = send(m);
    EXPECT_EQ(o.code, SMTP_SERVER_NOT_RESPONDING);
    // At least the ten seconds, less 100 ms of slack, and less than twelve.
    EXPECT_GE(o.milliseconds, 9900);
    EXPECT_LT(o.milliseconds, 12000);
}

TEST(SmtpPeer, AttachmentsAreBase64PartsAndTheirLimits)
{
    zev_temp_root temp("smtp_attach");
    // 108 bytes split into pieces of 54 bytes give two full base64 lines of 72 characters each, 54
    // / 3 * 4 = 72, with nothing left for a third line.
    std::string exact(108, '\0');  // two pieces of 54 bytes: the last line is empty
    for (size_t i = 0; i < exact.size(); ++i) exact[i] = char(i * 7);
    zev_test_write_file(temp.root / "folder" / "exact.bin", exact);
    zev_test_write_file(temp.root / "short.txt", "hello");
    scripted_smtp_peer peer(happy_script());
    CSmtp m;
    fill(m, peer.port());
    m.AddAttachment((temp.root / "folder" / "exact.bin").c_str());
    m.AddAttachment((temp.root / "short.txt").c_str());
    ASSERT_EQ(send(m).code, 0);
    auto got = peer.received();
    ASSERT_GE(got.size(), 8u);
    const std::string& message = got[7];
    std::string boundary = SMTP_BOUNDARY;
    // The text part comes first inside the multipart body, under the same boundary as the
    // attachments.
    EXPECT_NE(message.find("MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + boundary +
                           "\"\r\n\r\n--" + boundary +
                           "\r\nContent-type: text/plain; charset=US-ASCII\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"
                           "first line\r\n--" + boundary + "\r\n"),
              std::string::npos)
        << message;
    std::string part = "Content-Type: application/x-msdownload; name=\"exact.bin\"\r\n"
                       "Content-Transfer-Encoding: base64\r\n"
                       "Content-Disposition: attachment; filename=\"exact.bin\"\r\n\r\n" +
                       zev_base64_encode(exact.substr(0, 54)) + "\r\n" + zev_base64_encode(exact.substr(54)) +
                       "\r\n\r\n--" + boundary + "\r\n";
    EXPECT_NE(message.find(part), std::string::npos) << message;
    EXPECT_EQ(zev_base64_encode(exact.substr(0, 54)).size(), 72u);
    // The last part's single encoded line is followed by the closing boundary with its trailing
    // "--".
    EXPECT_NE(message.find("filename=\"short.txt\"\r\n\r\naGVsbG8=\r\n\r\n--" + boundary + "--\r\n"), std::string::npos)
        << message;

    // A missing file, and files beyond 5120 KB together.
    auto code_with = [&](std::vector<std::filesystem::path> files) {
        scripted_smtp_peer p(happy_script());
        CSmtp c;
        fill(c, p.port());
        // Megabytes through a loaded machine: the short test wait is for the tests that time waits.
        c.SetWaitMilliseconds(SMTP_WAIT_MILLISECONDS);
        for (const auto& f : files) c.AddAttachment(f.c_str());
        return send(c);
    };
    outcome missing = code_with({temp.root / "none.bin"});
    EXPECT_EQ(missing.code, SMTP_FILE_NOT_EXIST);
    EXPECT_EQ(missing.step, "Attachments");
    zev_test_write_file(temp.root / "big1.bin", "");
    zev_test_write_file(temp.root / "big2.bin", "");
    // 5120 KB is 5242880 bytes; 5241880 plus 1000 is exactly that and still goes, while plus 2048
    // is 48 bytes over and gives SMTP_MSG_TOO_BIG.
    std::filesystem::resize_file(temp.root / "big1.bin", 5120 * 1024 - 1000);
    std::filesystem::resize_file(temp.root / "big2.bin", 1000);
    EXPECT_EQ(code_with({temp.root / "big1.bin", temp.root / "big2.bin"}).code, 0) << "5120 KB in all still go";
    std::filesystem::resize_file(temp.root / "big2.bin", 2048);
    EXPECT_EQ(code_with({temp.root / "big1.bin", temp.root / "big2.bin"}).code, SMTP_MSG_TOO_BIG);
}
