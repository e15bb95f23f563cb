// Downloading an address to a file over libcurl.
#include "zev_http_download.h"

#include <string>

#include <curl/curl.h>

#include "platform/paths.h"
#include "zev_http_client.h"

namespace {

// Gathers the whole answer in memory; too_big records that take refused a chunk, so the caller can
// tell the size limit apart from other transfer failures.
struct download {
    std::string bytes;
    bool too_big = false;
};

// libcurl's write callback, handed size*count bytes per call; returning anything other than that
// count (0 here) makes curl_easy_perform stop with a write error.
size_t take(char* data, size_t size, size_t count, void* target)
{
    auto* d = static_cast<download*>(target);
    size_t n = size * count;
    // The whole chunk is refused once the running total would pass the limit: with 33,554,000
    // bytes held, a 1,000-byte chunk gives 33,555,000 > 33,554,432 and is dropped.
    if (d->bytes.size() + n > ZEV_DOWNLOAD_LIMIT) {
        d->too_big = true;
        return 0;
    }
    d->bytes.append(data, n);
    return n;
}

}  // namespace

bool zev_download_url_to_file(const CString& address, const CString& file, CString& reason)
{
    CString protocol, host, path;
    long port = 0;
    GenericHTTPClient::ParseUrl(address, protocol, host, port, path);
    protocol.MakeLower();
    if (protocol != "http" && protocol != "https") {
        reason = "only http and https addresses are read: " + address;
        return false;
    }
    // A parsed port outside 1 to 65535, like a missing host, ends the call before any handle is
    // made.
    if (host.IsEmpty() || port < 1 || port > 65535) {
        reason = "no host in the address: " + address;
        return false;
    }
    // Kept until the function returns, so every curl call below runs while it exists.
    GenericHTTPClient starter;  // makes sure the library is started
    std::string url = zev_http_escape_url(protocol.str() + "://" + host.str() + ":" + std::to_string(port) +
                                          (path.IsEmpty() || path[0] != '/' ? "/" : "") + path.str());
    CURL* h = curl_easy_init();
    if (!h) {
        reason = "no connection handle";
        return false;
    }
    download d;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Both the first request and any redirect are held to http and https, so a Location header
    // cannot switch the transfer to another scheme.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, HTTP_MAX_REDIRECTIONS);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The connect wait is the smaller of the two, so it never outlasts the whole-request timeout
    // set next.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(HTTP_CONNECT_WAIT_MILLISECONDS, g_http_request_wait_milliseconds)));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(g_http_request_wait_milliseconds));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, take);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &d);
    // The buffer is zeroed first, so an empty first byte later means libcurl wrote nothing and
    // curl_easy_strerror supplies the text.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    CURLcode code = curl_easy_perform(h);
    long status = 0;
    // Read before curl_easy_cleanup, since the handle is gone afterwards.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(h);
    // Tested before the curl code because a refused chunk also makes curl report a write error;
    // this gives the clearer reason.
    if (d.too_big) {
        reason.Format("the answer is larger than %zu bytes: %s", ZEV_DOWNLOAD_LIMIT, address.GetString());
        return false;
    }
    if (code != CURLE_OK) {
        reason.Format("%s: %s", *error ? error : curl_easy_strerror(code), address.GetString());
        return false;
    }
    if (status < 200 || status > 299) {
        reason.Format("the server answered %ld: %s", status, address.GetString());
        return false;
    }
    if (d.bytes.empty()) {
        reason = "the answer is empty: " + address;
        return false;
    }
    // Nothing is written until every check has passed, so a failed download leaves the old file
    // untouched.
    if (!zev_write_file_atomic(file.GetString(), d.bytes)) {
        reason = "cannot write the file: " + file;
        return false;
    }
    return true;
}
