// The module's side of the mail and web comparisons: sends N messages through the SMTP client,
// one conversation each as the e-mail dialog does, or makes N web-script calls.
//   mail_tool smtp <count> <port> <login> <password>
//   mail_tool php <count> <host:port> <script> <product>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zev/mail/zev_php.h"
#include "zev/mail/zev_smtp.h"

int main(int argc, char** argv)
{
    if (argc >= 6 && std::strcmp(argv[1], "smtp") == 0) {
        int count = std::atoi(argv[2]);
        for (int i = 0; i < count; ++i) {
            CSmtp mail;
            mail.SetServer("127.0.0.1", static_cast<unsigned short>(std::atoi(argv[3])));
            mail.SetLogin(argv[4]);
            mail.SetPassword(argv[5]);
            mail.SetSenderAddress("ann@zev.test");
            mail.SetSenderName("Ann Example");
            mail.AddRecipient("bob@zev.test", "Bob");
            mail.SetSubject(("Message " + std::to_string(i)).c_str());
            for (int line = 0; line < 40; ++line)
                mail.AddBodyLine(("Line " + std::to_string(line) + " of the message body, with some words in it.").c_str());
            try {
                mail.Send();
            } catch (const ECSmtp& e) {
                std::fprintf(stderr, "mail_tool: %s after %s\n", e.ErrorText().GetString(), mail.StepText().GetString());
                return 1;
            }
        }
        return 0;
    }
    if (argc >= 6 && std::strcmp(argv[1], "php") == 0) {
        int count = std::atoi(argv[2]);
        setenv("ZEV_WEB_HOST", argv[3], 1);
        for (int i = 0; i < count; ++i) {
            cl_php php(argv[4]);
            php.add_option("product", argv[5]);
            php.add_option("n", std::to_string(i).c_str());
            CString result;
            php.call_php(result, PHP_MODE_RESULTS);
            if (result.IsEmpty()) {
                std::fprintf(stderr, "mail_tool: no answer: %s\n", php.error_text.GetString());
                return 1;
            }
        }
        return 0;
    }
    std::fprintf(stderr, "usage: mail_tool smtp <count> <port> <login> <password>\n"
                         "       mail_tool php <count> <host:port> <script> <product>\n");
    return 2;
}
