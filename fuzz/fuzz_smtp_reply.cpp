// Fuzz target for the SMTP client's reply reader: the bytes cut into reply lines in pieces of any
// size (no line beyond the receive buffer, none with a line feed inside), and a whole conversation
// against a server that sends these bytes and closes: it ends with a result or ECSmtp, never
// hangs and never overruns.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_loopback_peer.h"
#include "zev/mail/zev_smtp.h"
#include "zev/mail/zev_smtp_reply.h"

namespace {

// The largest server answer sent through a real connection.
constexpr size_t CONVERSATION_LIMIT = 65536;

void read_lines(const std::string& bytes, size_t piece)
{
    cl_smtp_line_buffer buffer;
    std::string line;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        buffer.append(bytes.data() + at, std::min(piece, bytes.size() - at));
        for (;;) {
            cl_smtp_line_buffer::status st = buffer.take_line(line);
            if (st != cl_smtp_line_buffer::LINE_READY) {
                if (st != cl_smtp_line_buffer::NEED_MORE) return;
                break;
            }
            if (line.size() + 3 > SMTP_BUFFER_SIZE || line.find('\n') != std::string::npos) std::abort();
            int code = smtp_reply_code(line);
            if (code < 0 || code > 999) std::abort();
            (void)smtp_reply_continues(line);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    read_lines(bytes, 1);
    read_lines(bytes, size > 0 ? data[0] % 61 + 1 : 7);
    read_lines(bytes, SMTP_BUFFER_SIZE);
    if (size > CONVERSATION_LIMIT) return 0;
    fuzz_loopback_peer peer(bytes);
    CSmtp mail;
    mail.SetServer("127.0.0.1", peer.port());
    mail.SetWaitMilliseconds(500);
    mail.SetLogin("user@zev.test");
    mail.SetPassword("secret");
    mail.SetSenderAddress("ann@zev.test");
    mail.AddRecipient("bob@zev.test", "Bob");
    mail.AddCcRecipient("carol@zev.test");
    mail.SetSubject("fuzz");
    mail.AddBodyLine(".dot");
    try {
        mail.Send();
    } catch (const ECSmtp& e) {
        if (e.ErrorText().IsEmpty()) std::abort();
    }
    return 0;
}
