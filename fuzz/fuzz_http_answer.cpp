// Fuzz target for the web side's readers: a web script's answer read in every mode, the URL
// parser, and a whole HTTP request answered by a server that sends these bytes and closes (the
// kept body and header never pass their buffers).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_loopback_peer.h"
#include "zev/mail/zev_http_client.h"
#include "zev/mail/zev_php.h"

namespace {

constexpr size_t REQUEST_LIMIT = 262144;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int mode = 0; mode <= 4; ++mode) {
        cl_php_answer a = parse_php_answer(CString(bytes), mode);
        if (size_t(a.result.GetLength()) > 3 * bytes.size() + 16) std::abort();
    }
    CString protocol, host, path;
    long port = 0;
    GenericHTTPClient::ParseUrl(CString(bytes.c_str()), protocol, host, port, path);
    if (size > REQUEST_LIMIT) return 0;
    g_http_request_wait_milliseconds = 1000;
    fuzz_loopback_peer peer(bytes);
    GenericHTTPClient client;
    std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/php/fuzz.php?x=1";
    client.Request(url.c_str(), HTTP_METHOD_GET, ZEV_PHP_USER_AGENT);
    if (client.ResponseBodyLength() >= HTTP_BUFFER_SIZE) std::abort();
    if (std::string(client.ResponseHeader()).size() >= HTTP_BUFFER_SIZE) std::abort();
    return 0;
}
