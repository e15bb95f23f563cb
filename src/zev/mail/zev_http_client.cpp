// The HTTP client over libcurl: URL parsing, the three kinds of request, the response buffers and
// the content type of a file.
#include "zev_http_client.h"

#include <sys/stat.h>

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include <curl/curl.h>

#include "platform/paths.h"
#include "platform/registry.h"
#include "zev/base/zev_trace.h"

// perform reads this on each request as the total wait, and it also caps the connect wait.
int g_http_request_wait_milliseconds = HTTP_REQUEST_WAIT_MILLISECONDS;

namespace {

// The body reckoned for each part of a multipart body.
constexpr size_t HTTP_PLAIN_PART_CAPACITY = 8192;
// Both capacities only size the reservation in BuildMultipartBody; a body that needs more still
// grows.
constexpr size_t HTTP_FILE_PART_CAPACITY = 6144;

// curl_global_init must run before any handle is made. std::call_once runs it once per process,
// and threads that build their first client at the same moment wait for it.
void start_curl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One handle kept for the thread's requests, reset before each: what it learnt (addresses,
// TLS sessions) serves the next request. Null while a client holds it.
struct kept_handle {
    CURL* handle = nullptr;
    ~kept_handle()
    {
        if (handle) curl_easy_cleanup(handle);
    }
};
thread_local kept_handle t_kept;

// curl_easy_reset clears the options of the last request but keeps the handle's caches, so each
// request must set again every option it needs. Because the slot is emptied, a second client on
// the same thread gets a handle of its own.
CURL* take_handle()
{
    CURL* h = t_kept.handle;
    t_kept.handle = nullptr;
    if (h) {
        curl_easy_reset(h);
        return h;
    }
    return curl_easy_init();
}

// At most one handle is kept per thread: when another client has already filled the slot, this
// handle is cleaned up.
void give_back_handle(CURL* h)
{
    if (!h) return;
    if (t_kept.handle)
        curl_easy_cleanup(h);
    else
        t_kept.handle = h;
}

// A scheme is a letter followed by letters, digits, "+", "-" or ".": "http" and "svn+ssh" pass,
// while "1x" and an empty text fail.
bool is_scheme(const std::string& s)
{
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// Names and values go unescaped into the form body and into the quoted multipart headers, where
// these characters would break the layout.
bool has_line_break_or_quote(const std::string& s) { return s.find_first_of("\r\n\"") != std::string::npos; }

}  // namespace

// Each such byte becomes "%" and two upper-case hex digits, so a blank gives "%20". Since "%" is
// kept, an address that is already escaped passes through unchanged.
std::string zev_http_escape_url(const std::string& url)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : url) {
        if (c <= 32 || c >= 127 || std::strchr("\"<>\\^`{|}", c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

GenericHTTPClient::GenericHTTPClient() { start_curl(); }

GenericHTTPClient::~GenericHTTPClient() { CloseHandles(); }

void GenericHTTPClient::fail(DWORD code, const CString& text)
{
    m_last_error = code;
    m_last_error_text = text;
}

void GenericHTTPClient::ParseUrl(const CString& url, CString& protocol, CString& host, long& port, CString& path)
{
    const std::string& u = url.str();
    size_t host_start = 0;
    protocol = "http";
    size_t colon = u.find("://");
    if (colon != std::string::npos && is_scheme(u.substr(0, colon)) && u.find('/') > colon) {
        protocol = u.substr(0, colon);
        host_start = colon + 3;
    }
    size_t slash = u.find('/', host_start);
    std::string h = u.substr(host_start, slash == std::string::npos ? std::string::npos : slash - host_start);
    path = slash == std::string::npos ? std::string() : u.substr(slash);
    // A "]" after the last colon puts that colon inside a bracketed IPv6 host: "[::1]" keeps the
    // default port, and "[::1]:81" gets 81. Text after the colon that is not a number gives 0,
    // which OpenConnection refuses.
    size_t port_colon = h.rfind(':');
    if (port_colon != std::string::npos && h.find(']', port_colon) == std::string::npos) {
        port = std::atol(h.c_str() + port_colon + 1);
        h.resize(port_colon);
    } else {
        port = CString(protocol).CompareNoCase("https") == 0 ? 443 : 80;
    }
    host = h;
}

// Any handle held before is given back first. Host and port are checked before a handle is taken,
// so a refused address takes none. NOSIGNAL keeps libcurl from using signals for its timeouts,
// which matters when requests run on several threads.
bool GenericHTTPClient::OpenConnection(const CString& host, const CString& agent, long port, const CString& user,
                                       const CString& password)
{
    CloseHandles();
    if (host.IsEmpty()) {
        fail(CURLE_URL_MALFORMAT, "the address has no host");
        return false;
    }
    if (port < 1 || port > 65535) {
        fail(CURLE_URL_MALFORMAT, "the address has no valid port");
        return false;
    }
    m_handle = take_handle();
    if (!m_handle) {
        fail(CURLE_FAILED_INIT, "no connection handle");
        return false;
    }
    m_host = host;
    m_port = port;
    curl_easy_setopt(m_handle, CURLOPT_USERAGENT, agent.GetString());
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    if (!user.IsEmpty()) {
        curl_easy_setopt(m_handle, CURLOPT_USERNAME, user.GetString());
        curl_easy_setopt(m_handle, CURLOPT_PASSWORD, password.GetString());
    }
    return true;
}

// With a 100000-byte buffer the body holds at most 99999 bytes: with 99990 held and 20 arriving, 9
// are kept. Returning less than was given makes libcurl stop with a write error, which perform
// then counts as success.
size_t GenericHTTPClient::take_body(char* data, size_t size, size_t count, void* self)
{
    auto* c = static_cast<GenericHTTPClient*>(self);
    size_t n = size * count;
    size_t room = HTTP_BUFFER_SIZE - 1 - c->m_body.size();
    if (n > room) {
        // The buffer is full: keep what fits and end the transfer there.
        c->m_body.append(data, room);
        c->m_body_cut = true;
        return room;
    }
    c->m_body.append(data, n);
    return n;
}

size_t GenericHTTPClient::take_header(char* data, size_t size, size_t count, void* self)
{
    auto* c = static_cast<GenericHTTPClient*>(self);
    size_t n = size * count;
    // A new block of headers (after a redirection) replaces the one before.
    if (n >= 5 && std::strncmp(data, "HTTP/", 5) == 0) c->m_header.clear();
    // Header bytes past the room are dropped, but the full count is returned so the transfer goes
    // on.
    size_t room = HTTP_BUFFER_SIZE - 1 - c->m_header.size();
    c->m_header.append(data, std::min(n, room));
    return n;
}

bool GenericHTTPClient::perform(const CString& path, const std::vector<std::string>& headers, const std::string* body)
{
    if (!m_handle) {
        fail(CURLE_FAILED_INIT, "no connection");
        return false;
    }
    std::string url = m_protocol.str() + "://" + m_host.str() + ":" + std::to_string(m_port) +
                      (path.IsEmpty() || path[0] != '/' ? "/" : "") + path.str();
    url = zev_http_escape_url(url);
    m_body.clear();
    m_header.clear();
    m_body_cut = false;
    m_status = 0;
    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = m_handle;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Only http and https are allowed, both for the request and for every redirection.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, HTTP_MAX_REDIRECTIONS);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    // The connect wait is the smaller of the two, so a total wait of 2000 ms gives 2000 ms for
    // both.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(HTTP_CONNECT_WAIT_MILLISECONDS, g_http_request_wait_milliseconds)));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(g_http_request_wait_milliseconds));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &GenericHTTPClient::take_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &GenericHTTPClient::take_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    if (body) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS, so the body must live until curl_easy_perform returns;
        // the callers keep it in a local.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    CURLcode code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &m_status);
    // The kept handle outlives this call, so the header list and the error buffer are detached
    // from it before they are freed or go out of scope.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(list);
    if (code == CURLE_WRITE_ERROR && m_body_cut) code = CURLE_OK;
    if (code != CURLE_OK) {
        // libcurl's own message is used when it wrote one, else the generic text of the code.
        fail(DWORD(code), *error ? error : curl_easy_strerror(code));
        return false;
    }
    return true;
}

bool GenericHTTPClient::RequestGet(const CString& path)
{
    ZTRACE("szURI: %s", path.GetString());
    return perform(path, {"Accept: */*"}, nullptr);
}

bool GenericHTTPClient::RequestPost(const CString& path)
{
    std::string body = BuildFormBody();
    // BuildFormBody does not encode the values, so a value holding "&" or "=" must already come
    // encoded from the caller.
    return perform(path, {"Accept: */*", "Content-Type: application/x-www-form-urlencoded"}, &body);
}

bool GenericHTTPClient::RequestPostMultipart(const CString& path)
{
    std::string body;
    if (!BuildMultipartBody(body, HTTP_MULTIPART_BOUNDARY)) return false;
    return perform(path,
                   {"Accept: */*", std::string("Content-Type: multipart/form-data; boundary=") + HTTP_MULTIPART_BOUNDARY,
                    "Content-Length: " + std::to_string(body.size())},
                   &body);
}

// An exception, such as a failed allocation while a body is built, becomes a recorded failure and
// does not leave the call.
bool GenericHTTPClient::RequestOfURI(const CString& path, int method)
{
    try {
        if (method == HTTP_METHOD_POST) return RequestPost(path);
        if (method == HTTP_METHOD_POST_MULTIPART) return RequestPostMultipart(path);
        return RequestGet(path);
    } catch (const std::exception& e) {
        ZTRACE("\nEXCEPTION\n");
        ZERROR("Cannot connect to internet: %s", CString(e.what()).Left(HTTP_ARGUMENT_VALUE_SIZE).GetString());
        fail(CURLE_OUT_OF_MEMORY, e.what());
    } catch (...) {
        ZERROR("Cannot connect to internet");
        fail(CURLE_OUT_OF_MEMORY, "Cannot connect to internet");
    }
    return false;
}

// Nothing is read here; this only checks the buffers that perform filled. An empty body, as from a
// 204 answer, gives false with no error recorded.
bool GenericHTTPClient::ReadResponse()
{
    if (!m_handle) {
        fail(CURLE_FAILED_INIT, "no request");
        return false;
    }
    if (m_header.empty()) {
        fail(CURLE_GOT_NOTHING, "no headers came back");
        return false;
    }
    return !m_body.empty();
}

void GenericHTTPClient::CloseHandles()
{
    give_back_handle(m_handle);
    m_handle = nullptr;
}

bool GenericHTTPClient::Request(const CString& url, int method, const CString& agent)
{
    m_last_error = 0;
    m_last_error_text.Empty();
    CString protocol, host, path;
    long port = 0;
    ParseUrl(url, protocol, host, port, path);
    if (size_t(protocol.GetLength()) >= HTTP_URL_PART_SIZE || size_t(host.GetLength()) >= HTTP_URL_PART_SIZE ||
        size_t(path.GetLength()) >= HTTP_URL_PART_SIZE) {
        fail(CURLE_URL_MALFORMAT, "the address is too long");
        return false;
    }
    if (protocol.CompareNoCase("http") != 0 && protocol.CompareNoCase("https") != 0) {
        fail(CURLE_UNSUPPORTED_PROTOCOL, "only http and https addresses are read: " + url);
        return false;
    }
    m_protocol = protocol;
    m_protocol.MakeLower();
    if (!OpenConnection(host, agent, port, "", "")) return false;
    bool ok = RequestOfURI(path, method) && ReadResponse();
    CloseHandles();
    return ok;
}

// Any kind other than HTTP_ARGUMENT_FILE is stored as plain. A refused argument leaves the list
// unchanged and records no error.
bool GenericHTTPClient::AddArgument(const CString& name, const CString& value, int kind)
{
    if (size_t(name.GetLength()) >= HTTP_ARGUMENT_NAME_SIZE || size_t(value.GetLength()) >= HTTP_ARGUMENT_VALUE_SIZE ||
        has_line_break_or_quote(name.str()) || has_line_break_or_quote(value.str()))
        return false;
    m_arguments.push_back({name.str(), value.str(), kind == HTTP_ARGUMENT_FILE ? HTTP_ARGUMENT_FILE : HTTP_ARGUMENT_PLAIN});
    return true;
}

std::string GenericHTTPClient::BuildFormBody() const
{
    std::string body;
    for (const argument& a : m_arguments) {
        if (!body.empty()) body += '&';
        body += a.name + "=" + a.value;
    }
    return body;
}

// Two plain arguments and a 10000-byte file give 8192 + 8192 + 10000 + 6144 = 32528. A missing
// file, or one that is not a regular file, counts as 0 bytes.
size_t GenericHTTPClient::MultipartCapacity() const
{
    size_t capacity = 0;
    for (const argument& a : m_arguments) {
        if (a.kind == HTTP_ARGUMENT_FILE) {
            // The size from the file's status: opening it could wait for good on a pipe.
            struct stat st;
            const bool regular = ::stat(zev_os_path(a.value).c_str(), &st) == 0 && S_ISREG(st.st_mode);
            capacity += (regular ? size_t(st.st_size) : 0) + HTTP_FILE_PART_CAPACITY;
        } else {
            capacity += HTTP_PLAIN_PART_CAPACITY;
        }
    }
    return capacity;
}

// Each part is "--" and the boundary, its headers, a blank line, then the value or the whole file
// read into memory, and CR LF. The body ends with "--", the boundary and "--". A file part's
// filename is the path as it was given.
bool GenericHTTPClient::BuildMultipartBody(std::string& body, const char* boundary) const
{
    body.clear();
    body.reserve(MultipartCapacity());
    for (const argument& a : m_arguments) {
        if (a.kind == HTTP_ARGUMENT_FILE) {
            std::string bytes;
            if (!zev_read_file(a.value.c_str(), bytes)) {
                const_cast<GenericHTTPClient*>(this)->fail(CURLE_READ_ERROR, CString("Cannot read the file: ") + a.value);
                return false;
            }
            body += std::string("--") + boundary + "\r\nContent-Disposition: form-data; name=\"" + a.name +
                    "\"; filename=\"" + a.value + "\"\r\nContent-Type: " + ContentTypeForFile(a.value).str() +
                    "\r\n\r\n";
            body += bytes;
            body += "\r\n";
        } else {
            body += std::string("--") + boundary + "\r\nContent-Disposition: form-data; name=\"" + a.name +
                    "\"\r\n\r\n" + a.value + "\r\n";
        }
    }
    body += std::string("--") + boundary + "--\r\n";
    return true;
}

// The extension keeps its dot for the registry key, so "report.PDF" looks up ".PDF", and it is
// lower-cased without the dot, "pdf", for the list. A registry value counts only when it is a
// non-empty string.
CString GenericHTTPClient::ContentTypeForFile(const CString& path)
{
    int dot = path.ReverseFind('.');
    if (dot < 0) return "application/octet-stream";
    CString extension = path.Mid(dot);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char value[1024] = {};
        // The size is one byte less than the array, which starts zeroed, so the value read always
        // ends in a zero.
        DWORD size = sizeof value - 1, type = 0;
        LSTATUS st = RegQueryValueExA(key, "Content Type", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        if (st == ERROR_SUCCESS && type == REG_SZ && *value) return value;
    }
    // The system's own table of media types, as Debian keeps it.
    std::ifstream types("/etc/mime.types");
    std::string line, wanted = extension.Mid(1).str();
    for (char& c : wanted) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Each line is a type followed by its extensions, and the first line naming the extension
    // wins. When the list cannot be opened, the loop does not run.
    while (std::getline(types, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string type, ext;
        words >> type;
        while (words >> ext)
            if (ext == wanted) return CString(type);
    }
    return "application/octet-stream";
}
