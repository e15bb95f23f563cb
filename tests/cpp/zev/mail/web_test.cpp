// The HTTP client and web scripts: URLs, the encoding of option values, the script's answer
// lines, and calls to real scripts on PHP's web server on loopback, with the advertisement
// picture a dialog command downloads into its image box.
#include <gtest/gtest.h>

#include <chrono>

#include "fifo_watchdog.h"
#include "image/raster_image.h"
#include "mail_fixture.h"
#include "mail_peers.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "zev/base/zev_std_files.h"
#include "zev/commands/dlg_command_line.h"
#include "zev/dialogs/zev_image_box.h"
#include "zev/mail/zev_http_download.h"
#include "zev/mail/zev_php.h"

// Checks the web client from URL parsing up to live calls. Table tests of ParseUrl,
// encode_url_value and parse_php_answer come first. Then the WebTest fixture starts PHP's built-in
// server on a copied web folder and points ZEV_WEB_HOST at it, so cl_php sends its calls there
// with the options in the query. The live tests go through cl_php::call_php or straight through
// GenericHTTPClient::Request, and read the body, header and cut flag after each call. The last
// tests run a loaded dialog's dc_get_ad command and zev_download_url_to_file, which fetch files
// from the same server into the temp folder.
TEST(HttpUrl, ParseTable)
{
    // Each row is a URL and the parts ParseUrl must give. Port starts at -1, so each row proves
    // ParseUrl wrote it. The default is 80 for every scheme in the table but https (443), ftp
    // included. The empty string still yields http and 80, and a colon or "://" after the first
    // slash stays in the path.
    struct Case {
        const char* url;
        const char* protocol;
        const char* host;
        long port;
        const char* path;
    } cases[] = {
        {"host.zev.test:8080/x", "http", "host.zev.test", 8080, "/x"},
        {"https://www.zev.test", "https", "www.zev.test", 443, ""},
        {"http://www.zev.test/php/a.php?b=c", "http", "www.zev.test", 80, "/php/a.php?b=c"},
        {"http://127.0.0.1:81/", "http", "127.0.0.1", 81, "/"},
        {"www.zev.test/a:b/c", "http", "www.zev.test", 80, "/a:b/c"},
        {"www.zev.test/x://y", "http", "www.zev.test", 80, "/x://y"},
        {"ftp://files.zev.test/f", "ftp", "files.zev.test", 80, "/f"},
        {"", "http", "", 80, ""},
    };
    for (const Case& c : cases) {
        CString protocol, host, path;
        long port = -1;
        GenericHTTPClient::ParseUrl(c.url, protocol, host, port, path);
        EXPECT_EQ(protocol, c.protocol) << c.url;
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
    }
}

TEST(HttpUrl, OptionValueEncoding)
{
    // Every byte outside letters, digits and the marks !"'()*,-.?_ is expected as a lowercase
    // two-digit escape. Bytes from 0x7F up, such as the two bytes of a UTF-8 é, are escaped one by
    // one.
    struct Case {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"a b&c", "a%20b%26c"},
        {"\t", "%09"},                  // two digits, so a following byte stays itself
        {"\nb", "%0ab"},
        {"1+1=2", "1%2b1%3d2"},         // "+" would read as a blank
        {"#$%/:;<=>@[\\]^`{|}~", "%23%24%25%2f%3a%3b%3c%3d%3e%40%5b%5c%5d%5e%60%7b%7c%7d%7e"},
        {"AZaz09!\"'()*,-.?_", "AZaz09!\"'()*,-.?_"},
        {"\x7F\xC3\xA9", "%7f%c3%a9"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(encode_url_value(c.text), c.encoded) << c.text;
}

TEST(PhpAnswer, LinesByMode)
{
    // Mode 2 keeps RES and MSG lines, mode 3 keeps MSG and ERR, and mode 1 keeps ERR alone. In
    // every row ERR text gets the "*** ERROR: " prefix and also lands in error_text. Tags match
    // only in capitals with their semicolon, so "res;no", a bare "RES" and a bare
    // "USE_MESSAGE_BOX" are dropped. <br> and <br/> become newlines, and a CR before LF is
    // removed. The row with ERR, RET;7, ERR expects 8, so the number is not the RET value alone.
    struct Case {
        const char* body;
        int mode;
        const char* result;
        const char* errors;
        int number;
        bool message_box;
    } cases[] = {
        {"RES;abc\nMSG;def\n", 2, "abcdef", "", 0, false},
        {"RES;abc\nMSG;def\n", 3, "def", "", 0, false},
        {"RES;abc\nMSG;def\n", 1, "", "", 0, false},
        {"RES;abc\nERR;bad\n", 1, "*** ERROR: bad", "*** ERROR: bad", 1, false},
        {"RES;a<br>b<br/>c\n", 2, "a\nb\nc", "", 0, false},
        {"RES;one\r\nRES;two\r\n", 2, "onetwo", "", 0, false},
        {"RES;first\nRES;last without a line end", 2, "firstlast without a line end", "", 0, false},
        {"ERR;x\nRET;7\nERR;y\nUSE_MESSAGE_BOX;\n", 3, "*** ERROR: x*** ERROR: y", "*** ERROR: x*** ERROR: y", 8, true},
        {"RET;-3\nUSE_MESSAGE_BOX\nres;no\nRES\n", 2, "", "", -3, false},
        {"", 2, "", "", 0, false},
    };
    for (const Case& c : cases) {
        cl_php_answer a = parse_php_answer(c.body, c.mode);
        EXPECT_EQ(a.result, c.result) << c.body << " mode " << c.mode;
        EXPECT_EQ(a.error_text, c.errors) << c.body;
        EXPECT_EQ(a.result_number, c.number) << c.body;
        EXPECT_EQ(a.use_message_box, c.message_box) << c.body;
    }
}

// Fixture for the live tests: on top of MailTest it runs a PHP server that serves a copy of the
// test scripts under the temp root.
class WebTest : public MailTest {
protected:
    // The port is 0 when the server did not start, and the ASSERT stops the test before any call.
    // ZEV_WEB_HOST is overwritten (third argument 1), so cl_php sends every call to this server.
    void SetUp() override
    {
        MailTest::SetUp();
        web = temp.root / "web";
        mail_test_copy_web_scripts(web);
        server = std::make_unique<test_php_server>(web);
        ASSERT_NE(server->port(), 0) << "PHP's web server did not start";
        setenv("ZEV_WEB_HOST", server->host().c_str(), 1);
    }
    void TearDown() override
    {
        // The server is stopped before the base fixture's teardown runs, while its web folder
        // still exists.
        server.reset();
        MailTest::TearDown();
    }
    // Builds a cl_php for the script, adds the options in order, runs it in the given mode and
    // returns the text. When out is given, the object is copied there after the call, so url,
    // response and error_text can be checked.
    CString call(const char* script, std::initializer_list<std::pair<const char*, const char*>> options, int mode,
                 cl_php* out = nullptr)
    {
        cl_php php(script);
        for (const auto& o : options) php.add_option(o.first, o.second);
        CString result;
        php.call_php(result, mode);
        if (out) *out = php;
        return result;
    }
    std::filesystem::path web;
    std::unique_ptr<test_php_server> server;
};

TEST_F(WebTest, ScriptGetsItsOptionsWholeWithTheAgentOverHttp10)
{
    // The value mixes a blank, &, +, tab, newline, #, a UTF-8 é and double quotes, so escaped and
    // unescaped bytes travel in one option.
    const char* value = "a b&c+d\t\n#\xC3\xA9\"quoted\"";
    cl_php php;
    CString result = call("echo.php", {{"product", "VosTools"}, {"text", value}}, PHP_MODE_RESULTS, &php);
    std::string hex;
    // echo.php reports each option as the hex of the bytes it received. This builds the expected
    // hex from the raw value, proving the escapes were undone exactly.
    for (unsigned char ch : std::string(value)) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", ch);
        hex += b;
    }
    // The answer also shows the user agent, the Accept header and that the request line spoke
    // HTTP/1.0.
    EXPECT_EQ(result, "product=566f73546f6f6c73|text=" + hex + "|agent=DERARE(0.9/;p)|accept=*/*|HTTP/1.0done");
    // The URL keeps the double quotes unescaped, as the encoding table expects.
    EXPECT_EQ(php.url, "http://" + server->host() + "/php/echo.php?product=VosTools&text=a%20b%26c%2bd%09%0a%23%c3%a9\"quoted\"");
    EXPECT_EQ(php.error_text, "");
}

TEST_F(WebTest, AnswersByModeFromARealScript)
{
    // The last line has no line end and the ERR line holds a <br>, so each mode checks both rules
    // against a real response.
    const char* answer = "RES;abc\nMSG;def\nERR;oops<br>again\nRES;tail";
    EXPECT_EQ(call("answer.php", {{"text", answer}}, PHP_MODE_RESULTS), "abcdef*** ERROR: oops\nagaintail");
    EXPECT_EQ(call("answer.php", {{"text", answer}}, PHP_MODE_MESSAGES), "def*** ERROR: oops\nagain");
    cl_php php;
    // Only this call passes php; the WHOLE_BODY call below does not. So the response checked last
    // is the one kept from the ERRORS call, which shows that response holds the whole body
    // whatever the mode.
    EXPECT_EQ(call("answer.php", {{"text", answer}}, PHP_MODE_ERRORS, &php), "*** ERROR: oops\nagain");
    EXPECT_EQ(php.error_text, "*** ERROR: oops\nagain");
    EXPECT_EQ(call("answer.php", {{"text", answer}}, PHP_MODE_WHOLE_BODY), answer);
    EXPECT_EQ(php.response, answer);
}

TEST_F(WebTest, AnswerLongerThanTheBufferIsCutAndAnEmptyOneIsAFailure)
{
    // big.php answers with size plus 5 bytes: size 99994 gives 99999 below, so size 99995 gives
    // 100000, one more than the HTTP_BUFFER_SIZE - 1 bytes kept. 150000 is far past that and is
    // cut to the same length.
    CString whole = call("big.php", {{"size", "150000"}}, PHP_MODE_WHOLE_BODY);
    EXPECT_EQ(size_t(whole.GetLength()), HTTP_BUFFER_SIZE - 1);
    EXPECT_EQ(whole.Left(6), "RES;xx");
    GenericHTTPClient client;
    ASSERT_TRUE(client.Request(("http://" + server->host() + "/php/big.php?size=99995").c_str(), HTTP_METHOD_GET, "t"));
    EXPECT_EQ(client.ResponseBodyLength(), HTTP_BUFFER_SIZE - 1);  // one byte more than fits
    EXPECT_TRUE(client.ResponseCut());
    // The header is kept apart from the body and still holds the status line.
    EXPECT_NE(std::string(client.ResponseHeader()).find("HTTP/1."), std::string::npos);
    ASSERT_TRUE(client.Request(("http://" + server->host() + "/php/big.php?size=99994").c_str(), HTTP_METHOD_GET, "t"));
    EXPECT_EQ(client.ResponseBodyLength(), 99999u);
    EXPECT_FALSE(client.ResponseCut());

    // A 200 answer without a body.
    EXPECT_FALSE(client.Request(("http://" + server->host() + "/php/answer.php").c_str(), HTTP_METHOD_GET, "t"));
    // Through cl_php, the same empty answer gives an empty result and an error_text that reports
    // it.
    cl_php php;
    EXPECT_EQ(call("answer.php", {}, PHP_MODE_RESULTS, &php), "");
    EXPECT_NE(php.error_text.Find("Error during SQL query: "), -1) << php.error_text;
}

TEST_F(WebTest, FormAndMultipartPosts)
{
    // A plain POST sends the arguments form-encoded; post.php echoes each field and the
    // Content-Type it received.
    GenericHTTPClient client;
    ASSERT_TRUE(client.AddArgument("name", "Ann"));
    ASSERT_TRUE(client.AddArgument("town", "Graz"));
    ASSERT_TRUE(client.Request(("http://" + server->host() + "/php/post.php").c_str(), HTTP_METHOD_POST, "t"));
    EXPECT_EQ(std::string(client.ResponseBody()),
              "RES;name=Ann\nRES;town=Graz\nRES;type=application/x-www-form-urlencoded\n");

    // A file's type comes from the registry's entry for its extension.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".zevx", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char type[] = "application/x-zev";
    RegSetValueExA(key, "Content Type", 0, REG_SZ, reinterpret_cast<const BYTE*>(type), sizeof type);
    RegCloseKey(key);
    // Since 13 and 256 share no factor, i*13 runs through every byte value, zero, CR and LF
    // included, so the file part must go as raw bytes.
    std::string bytes(3000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 13);
    zev_test_write_file(temp.root / "data.zevx", bytes);
    // Drops the form fields, so only note and the file go into the multipart body.
    client.ClearArguments();
    ASSERT_TRUE(client.AddArgument("note", "x y"));
    ASSERT_TRUE(client.AddArgument("upload", (temp.root / "data.zevx").c_str(), HTTP_ARGUMENT_FILE));
    std::string body;
    ASSERT_TRUE(client.BuildMultipartBody(body, HTTP_MULTIPART_BOUNDARY));
    // The closing delimiter is CRLF, "--", the 32-character boundary, "--" and CRLF: 2+2+32+2+2 =
    // 40 bytes.
    EXPECT_EQ(body.substr(body.size() - 40), "\r\n----MULTI-PARTS-FORM-DATA-BOUNDARY--\r\n");
    // The capacity grows with the file: two fixed reserves plus the 3000 bytes of data.zevx.
    EXPECT_EQ(client.MultipartCapacity(), 8192u + 6144u + 3000u);
    ASSERT_TRUE(client.Request(("http://" + server->host() + "/php/post.php").c_str(), HTTP_METHOD_POST_MULTIPART, "t"));
    std::string answer = client.ResponseBody();
    EXPECT_NE(answer.find("RES;note=x y\n"), std::string::npos) << answer;
    // post.php reports an upload as name, file name, type and size. The type shows the registry
    // entry was used, and 3000 shows no byte was lost.
    EXPECT_NE(answer.find("RES;upload:data.zevx:application/x-zev:3000:"), std::string::npos) << answer;
    EXPECT_NE(answer.find("RES;type=multipart/form-data; boundary=--MULTI-PARTS-FORM-DATA-BOUNDARY\n"), std::string::npos);

    // Unknown or missing extensions fall back to application/octet-stream. The .txt check runs
    // only where /etc/mime.types exists.
    EXPECT_EQ(GenericHTTPClient::ContentTypeForFile("C:\\x\\file.unknownext"), "application/octet-stream");
    EXPECT_EQ(GenericHTTPClient::ContentTypeForFile("noextension"), "application/octet-stream");
    if (std::filesystem::exists("/etc/mime.types")) EXPECT_EQ(GenericHTTPClient::ContentTypeForFile("a.txt"), "text/plain");
    // Arguments that would break the body are refused.
    EXPECT_FALSE(client.AddArgument("a\r\nb", "x"));
    EXPECT_FALSE(client.AddArgument("n", "say \"hi\""));
    // Besides CR/LF in a name and a double quote in a value, a 256-character name and a
    // 1024-character value are refused.
    EXPECT_FALSE(client.AddArgument(std::string(256, 'n').c_str(), "x"));
    EXPECT_FALSE(client.AddArgument("n", std::string(1024, 'v').c_str()));
    client.ClearArguments();
    // A missing file is accepted when added; only the request then fails.
    ASSERT_TRUE(client.AddArgument("upload", (temp.root / "missing.bin").c_str(), HTTP_ARGUMENT_FILE));
    EXPECT_FALSE(client.Request(("http://" + server->host() + "/php/post.php").c_str(), HTTP_METHOD_POST_MULTIPART, "t"));
    // A pipe for the file is refused at once, never waited on.
    fifo_watchdog fifo(temp.root / "pipe.bin");
    client.ClearArguments();
    ASSERT_TRUE(client.AddArgument("upload", (temp.root / "pipe.bin").c_str(), HTTP_ARGUMENT_FILE));
    EXPECT_FALSE(client.Request(("http://" + server->host() + "/php/post.php").c_str(), HTTP_METHOD_POST_MULTIPART, "t"));
    // A true result from finish() would mean the pipe was waited on. False shows Request gave up
    // on it without blocking.
    EXPECT_FALSE(fifo.finish()) << "the pipe was waited on";
}

TEST_F(WebTest, ShowingTheAnswer)
{
    // The answer holds a MSG with a <br>, two ERR lines and RET;7. In PHP_MODE_MESSAGES all three
    // text lines are shown, and the result is 8, as in the LinesByMode row with the same tags.
    cl_php php("answer.php");
    php.add_option("text", "MSG;hello<br>world\nERR;one\nRET;7\nERR;two\n");
    // Queues a dump action for the next dialog; its text is then read back from the dump events.
    zev_ui_queue("dump");
    EXPECT_EQ(php.call_php_and_show_response(PHP_MODE_MESSAGES, "Lookup", false), 8);
    auto opened = events("dialog opened");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "Lookup");
    auto dumps = events("dump");
    ASSERT_EQ(dumps.size(), 1u);
    // The dialog text is a title line, a blank line and the answer, with CRLF line ends and the
    // <br> turned into a line break.
    EXPECT_NE(dumps[0].find("Lookup results\r\n\r\nhello\r\nworld*** ERROR: one*** ERROR: two"), std::string::npos) << dumps[0];

    zev_ui_clear();
    cl_php boxed("answer.php");
    // USE_MESSAGE_BOX sends the answer to a message box instead of a dialog. Its text is cut to
    // 1000 characters counting the 16 of "Lookup results\n\n", so the 1200 m's become 984.
    boxed.add_option("text", "USE_MESSAGE_BOX;\nMSG;" + std::string(1200, 'm') + "\n");
    EXPECT_EQ(boxed.call_php_and_show_response(PHP_MODE_MESSAGES, "Lookup", false), 0);
    auto boxes = events("message box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Lookup: Lookup results\n\n" + std::string(1000 - 16, 'm'));

    zev_ui_clear();
    // PHP_MODE_NOTHING shows nothing and returns 0. The only box recorded below comes from the 404
    // call.
    EXPECT_EQ(boxed.call_php_and_show_response(PHP_MODE_NOTHING, "Lookup", false), 0);
    cl_php missing("nowhere.php");
    // The 404 page has no tagged lines, so its box holds only the heading.
    EXPECT_EQ(missing.call_php_and_show_response(PHP_MODE_MESSAGES, "Lookup", true), 0) << "PHP's 404 page is an answer";
    EXPECT_EQ(events("message box"), std::vector<std::string>{"Lookup: Lookup results\n\n"});
    zev_ui_clear();
    cl_php empty("answer.php");
    // answer.php without text answers with an empty body. That returns -1 and shows neither a box
    // nor a dialog, even with the last argument true.
    EXPECT_EQ(empty.call_php_and_show_response(PHP_MODE_MESSAGES, "Lookup", true), -1);
    EXPECT_TRUE(events("message box").empty());
    EXPECT_TRUE(events("dialog opened").empty());
}

// Uses MailTest, not WebTest, so no PHP server runs and WebTest's SetUp never sets ZEV_WEB_HOST.
TEST_F(MailTest, WebCallsThatCannotGoEndAtOnceOrWithinTheirWait)
{
    // No web host set.
    cl_php php("echo.php");
    CString result;
    // The call gives up before any request and states why in error_text.
    EXPECT_EQ(php.call_php(result, PHP_MODE_RESULTS), "");
    EXPECT_EQ(php.error_text, "Cannot call the web script echo.php - no web host is set (ZEV_WEB_HOST)");

    GenericHTTPClient client;
    // Only web addresses are read.
    EXPECT_FALSE(client.Request("file:///etc/passwd", HTTP_METHOD_GET, "t"));
    // The refused request leaves no body behind.
    EXPECT_EQ(client.ResponseBodyLength(), 0u);
    // Port 99999 is beyond 65535, the next address has an empty host, and the last has a
    // 3000-character path; each request fails.
    EXPECT_FALSE(client.Request("http://127.0.0.1:99999/", HTTP_METHOD_GET, "t"));
    EXPECT_FALSE(client.Request("http://:80/", HTTP_METHOD_GET, "t"));
    EXPECT_FALSE(client.Request(("http://h/" + std::string(3000, 'p')).c_str(), HTTP_METHOD_GET, "t"));

    // A server that takes the connection and never answers.
    g_http_request_wait_milliseconds = 500;
    // A scripted peer that accepts the connection and never sends anything.
    scripted_smtp_peer silent({"<silent>"});
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Request(("http://127.0.0.1:" + std::to_string(silent.port()) + "/php/x.php").c_str(),
                                HTTP_METHOD_GET, "t"));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 450);
    EXPECT_LT(took, 3000);
    EXPECT_EQ(client.LastErrorCode(), 28u) << client.LastErrorText();  // the time-out's code

    // "https" is spoken as TLS: a plain server cannot answer it.
    scripted_smtp_peer plain({"HTTP/1.0 200 OK\r\n\r\nRES;in clear\n<close>"});
    EXPECT_FALSE(client.Request(("https://127.0.0.1:" + std::to_string(plain.port()) + "/").c_str(), HTTP_METHOD_GET, "t"));
}

namespace {

// A JPEG of w x h in one colour.
void write_jpeg(const std::filesystem::path& p, int w, int h, COLORREF colour)
{
    // Creates the parent folders first, so Save can write into a new folder.
    std::filesystem::create_directories(p.parent_path());
    CRasterImage img(DWORD(w), DWORD(h), 24, RIMG_FORMAT_JPG);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, colour);
    // A failed ASSERT in this void helper only returns from it; the calling test goes on and fails
    // at its own checks.
    ASSERT_TRUE(img.Save(p.c_str(), RIMG_FORMAT_JPG)) << p;
}

}  // namespace

TEST_F(WebTest, AdvertisementPictureIsDownloadedIntoItsImageBox)
{
    // Serves the picture for the application name VosTools. Renaming the application to Nameless
    // below makes the same command ask for a missing file, so the name chooses the picture.
    write_jpeg(web / "ads" / "VosTools.jpg", 24, 10, RGB(0, 0, 255));
    // The dialog file holds one image box and a button whose command runs dc_get_ad on that box's
    // sid.
    zev_test_write_file(temp.c("app/appl/test/dcl/test_ad.dcl"), R"(test_ad : dialog { label = "Ad"; modeless = 1;
        image_box { sid = "ad"; width = 20; height = 8; }
        push_button { sid = "fetch"; label = "Fetch"; command = dc_get_ad("ad"); } })");
    // A result above 2 is taken as the dialog's address, so the ASSERT guards the cast below.
    long long r = dlg_load_dialog_or_sub("test_ad", nullptr, "", 1, 0, true);
    ASSERT_GT(r, 2);
    auto* dialog = reinterpret_cast<cl_dynamic_dialog*>(static_cast<intptr_t>(r));
    cl_image_box* box = dialog->get_image_box("ad");
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->loaded_image.IsValid());

    // Calls the command as the button would, with the sid "ad" as its argument.
    run_dc_command(dialog, "dc_get_ad", 1, "ad", "");
    ASSERT_TRUE(box->loaded_image.IsValid()) << ::testing::PrintToString(zev_debug_output_lines());
    // The box holds the picture at its own 24 x 10 size, not the box's 20 x 8.
    EXPECT_EQ(box->loaded_image.GetWidth(), 24u);
    EXPECT_EQ(box->loaded_image.GetHeight(), 10u);
    // The download is saved as get_ad.jpg in the temporary directory.
    std::filesystem::path local = zev_os_path((get_temporary_directory() + "/get_ad.jpg").GetString());
    EXPECT_TRUE(std::filesystem::exists(local));

    // A product without a picture: the download fails and the box keeps what it showed.
    current_application_data.name = "Nameless";
    run_dc_command(dialog, "dc_get_ad", 1, "ad", "");
    EXPECT_TRUE(box->loaded_image.IsValid());
    EXPECT_EQ(box->loaded_image.GetWidth(), 24u);
    // The failed download keeps the earlier picture, and the trace names the server's 404.
    EXPECT_TRUE(zev_test_traced("dc_get_ad: cannot download the picture: the server answered 404"));
    dialog->DestroyWindow();
}

TEST_F(WebTest, DownloadRefusals)
{
    CString reason;
    std::filesystem::path target = temp.root / "out.jpg";
    zev_test_write_file(target, "old");
    // Each address fails for a different reason: a file scheme, an ftp scheme, a 404, and a script
    // that answers 200 with an empty body.
    for (std::string address : {std::string("file:///etc/hostname"), std::string("ftp://") + server->host() + "/x",
                                "http://" + server->host() + "/nothing_here.jpg",
                                "http://" + server->host() + "/php/answer.php"}) {
        // reason must be filled on every failure.
        EXPECT_FALSE(zev_download_url_to_file(address.c_str(), target.c_str(), reason)) << address;
        EXPECT_FALSE(reason.IsEmpty());
        EXPECT_EQ(zev_test_read_file(target), "old") << "a failed download leaves the file as it was";
    }
    // A missing scheme is read as http; blanks and quotes in the path are sent encoded.
    zev_test_write_file(web / "a b\"c.txt", "picture bytes");
    // The server's root is the copied web folder, so the file is found at /a b"c.txt once its
    // blank and quote are decoded.
    ASSERT_TRUE(zev_download_url_to_file((server->host() + "/a b\"c.txt").c_str(), target.c_str(), reason))
        << reason;
    EXPECT_EQ(zev_test_read_file(target), "picture bytes");
}
