// E-mail from the module: the address check, the e-mail settings a record fills, the e-mail
// dialog driven as a user would (and the error report's button that opens it), and sending to a
// real SMTP server on loopback.
#include <gtest/gtest.h>

#include "mail_fixture.h"
#include "mail_peers.h"
#include "platform/ui/uidriver.h"
#include "platform/paths.h"
#include "zev/base/zev_error_dialog.h"
#include "zev/base/zev_std_files.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/mail/zev_mail_config.h"
#include "zev/mail/zev_smtp.h"

// Tests e-mail support in four parts. The first is is_valid_email_address against a table of
// addresses. The second is open_support_email, which copies a cl_email_record into global text and
// bool settings and opens a plain or HTML dialog. The third drives that dialog by actions queued
// on the UI driver, sending through a loopback SMTP server or a scripted peer that answers each
// command with a fixed reply. The last covers the environment readers for the mail server and the
// web host. Queued actions run in order, and once the queue is empty the dialog is cancelled, so a
// test that queues nothing sees only the settings and the open event.
TEST(EmailAddress, CheckTable)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"ann@zev.test", true},
        {"a@b.c", true},
        {"first.last+tag@sub.zev.test", true},
        {"a@b", false},            // the domain needs a dot
        {"", false},
        {"@b.c", false},           // empty local part
        {"a@", false},             // empty domain
        {"ab.c", false},           // no "@"
        {"a.@b.c", false},         // local part ends with "."
        {"a@.b.c", false},         // domain begins with "."
        {"a@b..c", false},         // two dots in a row
        {"\"a b\"@zev.test", true},  // a quoted local part may hold a blank
        {"\"a\\ b\"@zev.test", true},
        {"\"a\".\"b\"@zev.test", true},
        {"\"a\"b@zev.test", false},  // a quoted piece must end at "@" or "."
        {"\"open@zev.test", false},
        {"a\"b\"@zev.test", false},  // a quote inside a plain piece
        {"a b@zev.test", false},
        {"a@zev test.c", false},
        {"a(b)@zev.test", false},
        {"a@b@zev.test", false},
        {"a@zev.test\r\nBcc: x@y.z", false},
        {"\xC3\xA9@zev.test", false},
        {"a@zev.test\x7F", false},
        {"\"tab\tin\"@zev.test", false},
    };
    // The text goes into the failure message, so a failing row names its address.
    for (const Case& c : cases) EXPECT_EQ(is_valid_email_address(c.text), c.valid) << c.text;
    // A null pointer is reported invalid.
    EXPECT_FALSE(is_valid_email_address(nullptr));
}

// Fills a record, opens the dialog with nothing queued, and checks the settings it wrote and which
// dialog opened.
TEST_F(MailTest, RecordFillsTheSettingsAndPicksTheDialogByItsBody)
{
    struct Case {
        const char* body;
        const char* stored;
        bool html;
    } cases[] = {
        {"a\nb", "a\r\nb", false},
        {"a\r\nb", "a\r\nb", false},
        {"a\r\n\nb\n", "a\r\n\r\nb\r\n", false},
        {"Dear support,\n<p>see</p><html>x</html>", "Dear support,\r\n<p>see</p><html>x</html>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Clearing the driver between cases means events() returns only this case's dialog.
        zev_ui_clear();
        cl_email_record r;
        r.recipient_name = "Support";
        r.recipient_address = "support@zev.test";
        r.sender_name = "Ann";
        r.sender_address = "ann@zev.test";
        r.cc_address = "cc@zev.test";
        r.subject = "Help";
        // The body's line ends are stored as CRLF: a bare LF becomes CRLF and an existing CRLF is
        // not doubled, as the table shows.
        r.body = c.body;
        r.attachment_file = "C:\\report.txt";
        EXPECT_EQ(open_support_email(r), 0);  // the empty queue cancels the dialog
        EXPECT_EQ(text("szev_email_body"), c.stored);
        // Name and address are joined as Name <address> in the setting.
        EXPECT_EQ(text("szev_to_name_and_email"), "Support <support@zev.test>");
        EXPECT_EQ(text("szev_sender_name_and_email"), "Ann <ann@zev.test>");
        EXPECT_EQ(text("szev_cc_email_address"), "cc@zev.test");
        EXPECT_EQ(text("szev_email_subject"), "Help");
        EXPECT_EQ(text("szev_attachment_file"), "C:\\report.txt");
        // Only the fourth case's body holds HTML markup, and only it sets the flag and opens the
        // HTML dialog's title.
        EXPECT_EQ(get_global_variable_array().get_global_bool("bzev_email_body_is_html", false, 0), c.html ? 1 : 0);
        // The record's dialog lets the user change the sender but not the recipient.
        EXPECT_EQ(get_global_variable_array().get_global_bool("bzev_allow_change_sender", false, 0), 1);
        EXPECT_EQ(get_global_variable_array().get_global_bool("bzev_allow_change_recipient", false, 0), 0);
        EXPECT_EQ(events("dialog opened"),
                  std::vector<std::string>{c.html ? "Send Email (HTML) - VosTools" : "Send Email - VosTools"});
        EXPECT_TRUE(events("error report").empty());
    }
}

namespace {

// A support request as the error report's button makes it, sent through the dialog.
void queue_user_typing(const std::string& sender, const std::string& sender2)
{
    zev_ui_queue("set_text", "sender_name", "Ann Example");
    zev_ui_queue("set_text", "sender", sender);
    zev_ui_queue("set_text", "sender2", sender2);
    zev_ui_queue("set_text", "subject", "Render help");
    zev_ui_queue("set_text", "body", "The render stopped.\r\n.\r\nWhat now?");
    zev_ui_queue("click", "send");
}

// The record names no sender, so the sender must come from what the user types.
cl_email_record support_record()
{
    cl_email_record r;
    r.recipient_name = "Quorvane Support";
    r.recipient_address = "support@zev.test";
    r.subject = "Support Request";
    r.body = "a report";
    return r;
}

}  // namespace

// Sends through a real SMTP server on loopback and checks the headers, the body and the envelope
// it received.
TEST_F(MailTest, TheDialogSendsWhatTheUserTypedToTheServer)
{
    test_smtp_server server(temp.root / "smtp", {});
    // A port of 0 means the test server did not start.
    ASSERT_NE(server.port(), 0);
    setenv("ZEV_SMTP_HOST", "127.0.0.1", 1);
    setenv("ZEV_SMTP_PORT", std::to_string(server.port()).c_str(), 1);
    setenv("ZEV_SMTP_USER", "mailer@zev.test", 1);
    setenv("ZEV_SMTP_PASSWORD", "pass word 7", 1);
    queue_user_typing("ann@zev.test", "ann@zev.test");
    cl_email_record r = support_record();
    open_support_email(r);
    // No queued action was left over, so every step including the send click ran.
    EXPECT_EQ(zev_ui_pending(), 0u);
    EXPECT_TRUE(events("error report").empty()) << ::testing::PrintToString(zev_ui_events());
    auto closed = events("dialog closed");
    // The dialog closed once, after a successful send; a failed send keeps it open.
    ASSERT_EQ(closed.size(), 1u);

    auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& m = messages[0];
    // The From header takes the name and address the user typed, not anything from the record.
    EXPECT_NE(m.find("From: Ann Example <ann@zev.test>\r\n"), std::string::npos) << m;
    // The headers must come in this order, and the To line has no blank between name and address,
    // unlike the setting text checked in the record test.
    EXPECT_NE(m.find("X-Mailer: Quorvane Server\r\nReply-To: ann@zev.test\r\nX-Priority: 3 (Normal)\r\n"
                     "To: Quorvane Support<support@zev.test>\r\nSubject: Render help\r\n"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("Content-type: text/plain; charset=US-ASCII\r\n"), std::string::npos);
    // Everything after the first blank line is the body; the lone "." line arrives intact and two
    // CRLFs follow the text.
    EXPECT_EQ(m.substr(m.find("\r\n\r\n") + 4), "The render stopped.\r\n.\r\nWhat now?\r\n\r\n");
    auto envelopes = server.envelopes();
    ASSERT_EQ(envelopes.size(), 1u);
    // The envelope lists only the record's recipient, since neither the record nor the user added
    // a cc.
    EXPECT_NE(envelopes[0].find("\"rcpt_tos\": [\"support@zev.test\"]"), std::string::npos);
}

TEST_F(MailTest, TheHtmlDialogSendsWhatItsEditorHolds)
{
    test_smtp_server server(temp.root / "smtp", {});
    ASSERT_NE(server.port(), 0);
    setenv("ZEV_SMTP_HOST", "127.0.0.1", 1);
    setenv("ZEV_SMTP_PORT", std::to_string(server.port()).c_str(), 1);
    setenv("ZEV_SMTP_USER", "mailer@zev.test", 1);
    setenv("ZEV_SMTP_PASSWORD", "pass word 7", 1);
    // The first dump shows the dialog before any edit, so it must show the record's body in the
    // editor.
    queue("dump");
    queue("set_text", "sender", "ann@zev.test");
    queue("set_text", "sender2", "ann@zev.test");
    // The text put into the HTML editor, not the record's body, is what must be sent.
    queue("set_text", "html_box", "<html><p>Edited <b>report</b></p></html>");
    queue("dump");
    queue("click", "send");
    cl_email_record r = support_record();
    r.body = "<html><p>Report</p></html>";
    open_support_email(r);
    EXPECT_EQ(zev_ui_pending(), 0u);
    EXPECT_TRUE(events("error report").empty()) << ::testing::PrintToString(zev_ui_events());
    auto dumps = events("dump");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_NE(dumps[0].find("<html><p>Report</p></html>"), std::string::npos) << "the editor shows the body\n" << dumps[0];
    EXPECT_NE(dumps[1].find("<html><p>Edited <b>report</b></p></html>"), std::string::npos) << dumps[1];
    auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& m = messages[0];
    // An HTML body is sent with a text/html content type.
    EXPECT_NE(m.find("Content-type: text/html; charset=US-ASCII\r\n"), std::string::npos) << m;
    EXPECT_EQ(m.substr(m.find("\r\n\r\n") + 4), "<html><p>Edited <b>report</b></p></html>\r\n\r\n");
}

// Opens and closes the HTML preview window through the dialog's buttons and checks its page and
// lifetime.
TEST_F(MailTest, PreviewShowsTheBodyAsAPageUntilEditOrTheDialogsEnd)
{
    queue("set_text", "body", "<p>Preview me</p>");
    queue("click", "preview");
    queue("click", "preview");  // a second preview takes the place of the first
    queue("click", "edit");
    queue("click", "preview");
    cl_email_record r = support_record();
    open_support_email(r);  // the driver runs dry: the dialog ends with its preview up
    // The preview is a file with a fixed name in the temporary directory, holding the body exactly
    // as typed.
    std::filesystem::path page = zev_os_path((get_temporary_directory() + "zev_email_html_text.html").GetString());
    EXPECT_EQ(zev_test_read_file(page), "<p>Preview me</p>");
    int made = 0, gone = 0, shown = 0;
    for (const std::string& l : zev_debug_output_lines()) {
        made += l.find("CONSTRUCT cl_html_window") != std::string::npos;
        gone += l.find("OnDestroy cl_html_window") != std::string::npos;
        shown += l.find("OnDocumentComplete: file:///") != std::string::npos &&
                 l.find("zev_email_html_text.html") != std::string::npos;
    }
    // Three preview clicks made three windows. Each one was destroyed: by the next preview, by
    // edit, or at the dialog's end. Each loaded the page file.
    EXPECT_EQ(made, 3);
    EXPECT_EQ(gone, 3);
    EXPECT_EQ(shown, 3);
    // After the dialog ends no preview window is left.
    EXPECT_EQ(zev_email_preview_window(), nullptr);
    EXPECT_TRUE(events("error report").empty()) << ::testing::PrintToString(zev_ui_events());
}

// Each failing send must leave the dialog open with exactly one error report.
TEST_F(MailTest, TheDialogStaysOpenWhenTheMessageCannotGo)
{
    // Each case: the settings, what the user types, and the error the report shows; the dialog
    // stays open (the driver's empty queue then cancels it), so nothing typed is lost.
    scripted_smtp_peer refusing({"220 ready\r\n", "250 peer\r\n", "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n",
                                 "535 5.7.8 authentication failed\r\n"});
    struct Case {
        const char* what;
        bool with_host;
        std::string sender, sender2, recipient;
        std::string error;
    } cases[] = {
        {"the address typed twice differs in case", true, "ann@zev.test", "Ann@zev.test", "support@zev.test",
         "email addresses do not match"},
        {"the sender's address is not one", true, "ann@zev", "ann@zev", "support@zev.test",
         "Cannot send email - sender email address not defined properly: ann@zev"},
        {"the recipient's address is not one", true, "ann@zev.test", "ann@zev.test", "support",
         "Cannot send email - recipient email address not defined properly: support"},
        {"no mail server is set", false, "ann@zev.test", "ann@zev.test", "support@zev.test",
         "Cannot send email - no mail server is set (ZEV_SMTP_HOST)"},
        {"the server refuses the login", true, "ann@zev.test", "ann@zev.test", "support@zev.test",
         "Cannot Send Email: Bad login or password after: Login to Server (535 5.7.8 authentication failed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zev_ui_clear();
        if (c.with_host) {
            // These cases point the mail settings at the refusing peer, with a password it
            // rejects.
            setenv("ZEV_SMTP_HOST", "127.0.0.1", 1);
            setenv("ZEV_SMTP_PORT", std::to_string(refusing.port()).c_str(), 1);
            setenv("ZEV_SMTP_USER", "mailer@zev.test", 1);
            setenv("ZEV_SMTP_PASSWORD", "wrong", 1);
        } else {
            // Without a host, sending stops at the configuration check before any connection.
            unsetenv("ZEV_SMTP_HOST");
        }
        queue_user_typing(c.sender, c.sender2);
        cl_email_record r = support_record();
        r.recipient_address = c.recipient.c_str();
        open_support_email(r);
        // Each case must raise exactly one error report, whose text holds the expected reason.
        auto errors = events("error report");
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(zev_ui_events());
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        // What the user typed reached the settings and stays there.
        EXPECT_EQ(text("szev_email_subject"), "Render help");
        // The driver running dry shows that nothing closed the dialog before the queue ended.
        EXPECT_TRUE(zev_test_traced("UI DRIVER: no more actions")) << "the dialog stayed open until the driver ran dry";
    }
}

// Raises an error and, from its report, opens the e-mail dialog for support.
TEST_F(MailTest, SendEmailOfTheErrorReportOpensTheDialogForSupport)
{
    // These click More... and then Send Email on the error report, and finally dump the e-mail
    // dialog that opens.
    queue("click", "More...");
    queue("click", "Send Email");
    queue("dump");
    // ZERROR raises the report that the queued clicks act on.
    ZERROR("the render %s", "broke");
    auto opened = events("dialog opened");
    ASSERT_GE(opened.size(), 3u) << ::testing::PrintToString(zev_ui_events());
    // The e-mail dialog is the third dialog to open, and it is the plain one.
    EXPECT_EQ(opened[2], "Send Email - VosTools");
    auto dumps = events("dump");
    ASSERT_EQ(dumps.size(), 1u);
    // The dumped dialog shows the support address taken from the application data.
    EXPECT_NE(dumps[0].find(current_application_data.support_address.str()), std::string::npos) << dumps[0];
    EXPECT_NE(dumps[0].find(" Quorvane Support Request"), std::string::npos);
    std::string body = text("szev_email_body");
    // The expected text contains a doubled blank, matched as it stands.
    EXPECT_NE(body.find("I received  this Error message while running VosTools Version: "), std::string::npos) << body;
    EXPECT_NE(body.find("Error: the render broke\r\n\r\n"), std::string::npos) << body;
}

// Sends straight from the settings through a scripted peer and checks how the body is cut into
// lines.
TEST_F(MailTest, BodyLinesAreCutAtEachLineEnd)
{
    // Ten scripted replies cover the greeting, hello, login prompts and acceptance, sender,
    // recipient, data, end of message and quit.
    scripted_smtp_peer peer({"220 ready\r\n", "250 peer\r\n", "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "235 ok\r\n",
                             "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "250 ok\r\n", "221 bye\r\n"});
    setenv("ZEV_SMTP_HOST", "127.0.0.1", 1);
    setenv("ZEV_SMTP_PORT", std::to_string(peer.port()).c_str(), 1);
    setenv("ZEV_SMTP_USER", "u", 1);
    setenv("ZEV_SMTP_PASSWORD", "p", 1);
    set_text("szev_to_email_address", "bob@zev.test");
    set_text("szev_sender_email_address", "ann@zev.test");
    set_text("szev_email_body", "a\r\nb\r\n");
    // A return of 0 means the send went through every scripted reply.
    EXPECT_EQ(zev_send_email(), 0);
    auto got = peer.received();
    ASSERT_GE(got.size(), 8u);
    // The test treats the eighth block the peer received as the message text sent after DATA.
    const std::string& m = got[7];
    // The text after the last line end is a last, empty line.
    EXPECT_EQ(m.substr(m.find("\r\n\r\n") + 4), "a\r\nb\r\n\r\n\r\n");
    // With no subject or sender name set, the headers still appear, each with an empty value.
    EXPECT_NE(m.find("Subject:  \r\n"), std::string::npos);
    EXPECT_NE(m.find("From:  <ann@zev.test>\r\n"), std::string::npos);
}

// Reads the mail server and web host settings from the environment.
TEST(MailConfig, EnvironmentValues)
{
    zev_temp_root temp("mail_config");
    zev_smtp_config c = zev_smtp_config_from_environment();
    // With no host set, the configuration reports this problem text.
    EXPECT_EQ(c.problem, "no mail server is set (ZEV_SMTP_HOST)");
    setenv("ZEV_SMTP_HOST", "mail.zev.test", 1);
    c = zev_smtp_config_from_environment();
    EXPECT_EQ(c.problem, "");
    // When no port is set, 587 is used.
    EXPECT_EQ(c.port, 587);
    // Each of these is refused: zero, above 65535, trailing text, a sign, or a leading blank.
    for (const char* bad : {"0", "65536", "25x", "-1", " 25"}) {
        setenv("ZEV_SMTP_PORT", bad, 1);
        EXPECT_NE(zev_smtp_config_from_environment().problem, "") << bad;
    }
    setenv("ZEV_SMTP_PORT", "2525", 1);
    EXPECT_EQ(zev_smtp_config_from_environment().port, 2525);

    std::string problem;
    // With no web host set, the base is empty and the problem says why.
    EXPECT_EQ(zev_web_base_from_environment(problem), "");
    EXPECT_EQ(problem, "no web host is set (ZEV_WEB_HOST)");
    for (auto [value, base] : std::initializer_list<std::pair<const char*, const char*>>{
             {"www.zev.test", "http://www.zev.test"},
             {"127.0.0.1:8080", "http://127.0.0.1:8080"},
             {"https://www.zev.test/", "https://www.zev.test"},
             {"www.zev.test/php", ""},
             {"a host", ""}}) {
        setenv("ZEV_WEB_HOST", value, 1);
        EXPECT_EQ(zev_web_base_from_environment(problem), base) << value;
    }
}

// Runs the dialog command dc_send_email on one test dialog that has a body HTML pane and one that
// has none.
TEST_F(MailTest, EditorActionsFillTheBodysHtmlPane)
{
    set_text("szev_email_body", "<html><i>from the settings</i></html>");
    // Two dialog definitions are written where the loader looks: one with an html_box named body,
    // one with only an edit box.
    zev_test_write_file(temp.c("app/appl/test/dcl/test_pane.dcl"), R"(test_pane : dialog { label = "Pane"; modeless = 1;
        html_box { sid = "body"; characters = 30; height = 5; } })");
    zev_test_write_file(temp.c("app/appl/test/dcl/test_bare.dcl"), R"(test_bare : dialog { label = "Bare"; modeless = 1;
        edit_box { sid = "subject"; } })");
    auto open = [](const char* name) {
        // Results above 2 are taken as the dialog's address; anything else counts as a failed
        // load.
        long long r = dlg_load_dialog_or_sub(name, nullptr, "", 1, 0, true);
        return r > 2 ? reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(r)) : nullptr;
    };
    cl_dynamic_dialog* pane = open("test_pane");
    cl_dynamic_dialog* bare = open("test_bare");
    ASSERT_TRUE(pane && bare);
    // Each of these actions fills the emptied body pane from the body setting.
    for (const char* action : {"post_init_html", "show_text2", "show_html2"}) {
        pane->get_control("body")->set_item_text("");
        run_dc_command(pane, "dc_send_email", 1, action, "");
        EXPECT_EQ(pane->get_control("body")->get_item_text(), "<html><i>from the settings</i></html>") << action;
    }
    // Without a body control, and for an action it does not know, the command does nothing.
    for (const char* action : {"post_init_html", "show_html", "show_text", "something"}) {
        run_dc_command(bare, "dc_send_email", 1, action, "");
        // No action on the dialog without a body control opens a preview window.
        EXPECT_EQ(zev_email_preview_window(), nullptr) << action;
    }
    EXPECT_TRUE(events("error report").empty());
    // Both dialogs are modeless, so the test destroys their windows itself.
    pane->DestroyWindow();
    bare->DestroyWindow();
}
