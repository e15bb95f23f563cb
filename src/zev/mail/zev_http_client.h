// GenericHTTPClient: one HTTP/1.0 request (GET, a form POST or a multipart form POST) over
// libcurl, with the response's header and body kept in buffers of a fixed size.
#pragma once

#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/wintypes.h"

typedef void CURL;

// The response's body and header are each kept up to this size with a terminating zero, so at
// most one byte less of each; a longer answer is cut there.
constexpr size_t HTTP_BUFFER_SIZE = 100000;
// The longest protocol, host or path a URL may have.
constexpr size_t HTTP_URL_PART_SIZE = 2048;
// An argument's name and value (a file argument's value is the file's path).
constexpr size_t HTTP_ARGUMENT_NAME_SIZE = 256;
constexpr size_t HTTP_ARGUMENT_VALUE_SIZE = 1024;
// How long a connection may take to be made, and a whole request to be answered.
constexpr int HTTP_CONNECT_WAIT_MILLISECONDS = 10000;
constexpr int HTTP_REQUEST_WAIT_MILLISECONDS = 30000;

// Redirections a request follows.
constexpr long HTTP_MAX_REDIRECTIONS = 5;

// Request methods.
constexpr int HTTP_METHOD_GET = 1;
constexpr int HTTP_METHOD_POST = 2;
constexpr int HTTP_METHOD_POST_MULTIPART = 3;
// Argument kinds.
constexpr int HTTP_ARGUMENT_PLAIN = 1;
constexpr int HTTP_ARGUMENT_FILE = 2;

// The boundary of multipart bodies.
constexpr const char* HTTP_MULTIPART_BOUNDARY = "--MULTI-PARTS-FORM-DATA-BOUNDARY";

// Every request's total wait (tests shorten it).
extern int g_http_request_wait_milliseconds;

class GenericHTTPClient {
public:
    GenericHTTPClient();
    virtual ~GenericHTTPClient();
    GenericHTTPClient(const GenericHTTPClient&) = delete;
    GenericHTTPClient& operator=(const GenericHTTPClient&) = delete;

    // One complete request: true when it was sent, the headers came back and the body is not
    // empty.
    bool Request(const CString& url, int method, const CString& agent);

    // Splits a URL: the protocol before "://" ("http" when there is none), the host up to the next
    // "/", a port after a ":" in the host (else 443 for https, 80 otherwise), and the path from
    // that "/" on (empty when nothing follows the host).
    static void ParseUrl(const CString& url, CString& protocol, CString& host, long& port, CString& path);

    bool OpenConnection(const CString& host, const CString& agent, long port, const CString& user,
                        const CString& password);
    bool RequestOfURI(const CString& path, int method);
    bool RequestGet(const CString& path);
    bool RequestPost(const CString& path);
    bool RequestPostMultipart(const CString& path);
    // True when headers were read and the body is not empty.
    bool ReadResponse();
    void CloseHandles();

    // A form field or a file; false when the name or the value is too long or holds a line break
    // or a double quote.
    bool AddArgument(const CString& name, const CString& value, int kind = HTTP_ARGUMENT_PLAIN);
    void ClearArguments() { m_arguments.clear(); }

    // name=value pairs joined by "&", the values as stored.
    std::string BuildFormBody() const;
    // The multipart body of the arguments with the boundary; false when a file cannot be read.
    bool BuildMultipartBody(std::string& body, const char* boundary) const;
    // The body's size as reckoned before it is built: 8192 bytes a plain argument, the file's size
    // and 6144 bytes a file argument.
    size_t MultipartCapacity() const;
    // The content type of a file by its extension: the registry's "Content Type" of the extension,
    // then the system's list of media types, else "application/octet-stream".
    static CString ContentTypeForFile(const CString& path);

    const char* ResponseBody() const { return m_body.c_str(); }
    const char* ResponseHeader() const { return m_header.c_str(); }
    size_t ResponseBodyLength() const { return m_body.size(); }
    // Whether the body was cut at the buffer's size.
    bool ResponseCut() const { return m_body_cut; }
    long HttpStatus() const { return m_status; }
    // The failure of the last call (a libcurl code; 0 for none) and its text.
    DWORD LastErrorCode() const { return m_last_error; }
    const CString& LastErrorText() const { return m_last_error_text; }

private:
    struct argument {
        std::string name;
        std::string value;
        int kind = HTTP_ARGUMENT_PLAIN;
    };
    static size_t take_body(char* data, size_t size, size_t count, void* self);
    static size_t take_header(char* data, size_t size, size_t count, void* self);
    bool perform(const CString& path, const std::vector<std::string>& headers, const std::string* body);
    void fail(DWORD code, const CString& text);

    std::vector<argument> m_arguments;
    std::string m_body;
    std::string m_header;
    bool m_body_cut = false;
    long m_status = 0;
    CURL* m_handle = nullptr;
    CString m_protocol;
    CString m_host;
    long m_port = 0;
    DWORD m_last_error = 0;
    CString m_last_error_text;
};

// The URL with every byte that may not stand in one percent-encoded (blanks, quotes, angle
// brackets, control bytes, bytes outside ASCII); "%" and the URL's own punctuation are kept.
std::string zev_http_escape_url(const std::string& url);
