// A minimal HTTP/1.0 GET for plug-ins; the caller reads and closes the socket.
#include "tools/httpclient.h"

#include <cstring>

#include "telvo/kit.h"
#include "telvo/net.h"
#include "tools/kitinternal.h"

namespace telvo::kit {
namespace {

constexpr int kHeaderSize = 256;  // at most 255 characters each

std::string header(ICQSession* session, const char* key, const char* fallback) {
    char value[kHeaderSize];
    ICQLoadString(session, key, sizeof value, value, fallback);
    return value;
}

// Host and path come from plug-ins and, through them, from other people:
// a line break would add headers or a second request.
bool safeRequestText(const char* text) {
    // Null is refused here too, so buildHttpRequest can join both texts without further tests.
    return text && std::strpbrk(text, "\r\n") == nullptr;
}

}  // namespace

// An empty result means refused text or a request that is too long; sendHttpRequest reports both
// as a failed send.
std::string buildHttpRequest(ICQSession* session, const char* host, const char* path) {
    if (!safeRequestText(host) || !safeRequestText(path))
        return {};
    std::string request;
    request.reserve(kHttpRequestBuffer);
    request += std::string("GET ") + path + " HTTP/1.0\r\n";
    // With Keep-Alive a server may leave the connection open after its answer, so a reader should
    // not count on a close to mark the end.
    request += "Connection: " + header(session, "HTTP:Connection", "Keep-Alive") + "\r\n";
    request +=
        "User-Agent: " + header(session, "HTTP:Agent", "Mozilla/4.61 [en] (OS/2; U)") + "\r\n";
    request += std::string("Host: ") + host + "\r\n";
    request += "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, image/png, */*\r\n";
    // The body may therefore arrive compressed; nothing here unpacks it.
    request += "Accept-Encoding: gzip\r\n";
    request += "Accept-Language: " + header(session, "HTTP:Language", "pt-BR,pt,en") + "\r\n";
    request += "Accept-Charset: " + header(session, "HTTP:Charset", "iso-8859-1,*,utf-8") + "\r\n";
    // The blank line ends the headers, and a GET has no body after it.
    request += "\r\n";
    // the request has to fit its buffer with a terminating zero
    if (request.size() >= kHttpRequestBuffer)
        return {};
    return request;
}

int32_t sendHttpRequest(ICQSession* session, const char* host, const char* path, uint32_t* address,
                        uint16_t port) {
    // Built before any network work, so refused text costs neither a look-up nor a socket.
    std::string request = buildHttpRequest(session, host, path);
    if (request.empty())
        return ICQ_HTTP_SEND_FAILED;
    // address works both ways: a non-zero value skips the look-up, while 0 is replaced by the
    // address found. A failed look-up leaves 0 there, so the next call tries again. host is needed
    // in either case for the Host header.
    uint32_t target = address ? *address : 0;
    if (target == 0) {
        target = ICQGetHostByName(host);
        if (address)
            *address = target;  // later calls skip the look-up
        if (target == 0)
            return ICQ_HTTP_NO_HOST;
    }
    // From here on each failure has to close the socket before returning, since the caller gets
    // only an error code.
    int32_t socket = ICQOpenTCP();
    if (socket <= 0)
        return ICQ_HTTP_NO_SOCKET;
    ICQSetTCPOpt(socket);
    int32_t seconds = ICQLoadLong(session, "HTTP:Timeout", 60);
    // Set before connecting, so the limit is in place for the connect and the send as well.
    if (ICQSetSockTimeout(socket, session, nullptr, seconds) != 0) {
        ICQCloseSocket(socket);
        return ICQ_HTTP_NO_TIMEOUT;
    }
    if (ICQConnect(socket, target, port) != 0) {
        ICQCloseSocket(socket);
        return ICQ_HTTP_NO_CONNECTION;
    }
    int length = static_cast<int>(request.size());
    // A partial send is not continued but counts as a failure.
    if (ICQSend(socket, request.data(), length) != length) {
        ICQCloseSocket(socket);
        return ICQ_HTTP_SEND_FAILED;
    }
    // Now the caller's to read from and close.
    return socket;
}

}  // namespace telvo::kit

extern "C" {

int32_t ICQSendHTTPRequest(ICQSession* session, const char* host, const char* path,
                           uint32_t* address) {
    return telvo::kit::guarded<int32_t>(ICQ_HTTP_SEND_FAILED, [&] {
        // The port is fixed for plug-ins; only sendHttpRequest takes another one.
        return telvo::kit::sendHttpRequest(session, host, path, address, telvo::kit::kHttpPort);
    });
}

int ICQhttpRecv(ICQSession*, int32_t socket, char* buffer, int size) {
    return telvo::kit::guarded<int>(-1, [&] {
        if (!buffer || size <= 0)
            return -1;
        // Cleared first, so text from an earlier call is not mistaken for new data when nothing
        // arrives.
        buffer[0] = 0;
        return ICQRecv(socket, buffer, size);
    });
}

}  // extern "C"
