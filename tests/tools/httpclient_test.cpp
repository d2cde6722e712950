/*
 * Runs the HTTP client against a small server on the loopback interface. A test calls serve(),
 * which accepts in a thread of its own, then sends the request, reads the answer through
 * ICQhttpRecv and takes the received request head from the future. The thread uses the server's
 * socket, so the future is declared after the LocalServer: it is destroyed first, and a future
 * from std::async waits for its thread.
 */
#include "tools/httpclient.h"

#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "telvo/net.h"
#include "tools/kitfixture.h"

namespace {

// A one-connection web server on a loopback port of its own.
class LocalServer {
  public:
    LocalServer() {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The port was left at 0, so the system chose a free one, and getsockname tells which.
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Listening starts here and not in serve(), so a client may connect before the server
        // thread reaches accept; the connection waits in the queue.
        listen(m_socket, 1);
    }
    ~LocalServer() { close(m_socket); }
    uint16_t port() const { return m_port; }

    // Accepts one connection, reads the request head, answers with reply
    // (none: keeps silent until the client goes away).
    std::future<std::string> serve(std::string reply) {
        return std::async(std::launch::async, [this, reply] {
            int client = accept(m_socket, nullptr, nullptr);
            std::string request;
            char chunk[512];
            // The head can arrive in several pieces, so the blank line is searched for in all the
            // text collected so far.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t got = recv(client, chunk, sizeof chunk, 0);
                if (got <= 0)
                    break;
                request.append(chunk, static_cast<size_t>(got));
            }
            if (!reply.empty()) {
                // Without MSG_NOSIGNAL a client that has already gone would raise SIGPIPE and end
                // the test program.
                send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            } else {
                while (recv(client, chunk, sizeof chunk, 0) > 0) {
                }
            }
            close(client);
            return request;
        });
    }

  private:
    int m_socket = -1;
    uint16_t m_port = 0;
};

using HttpClient = KitFixture;

// In network byte order, the form in which the client takes and returns addresses.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

TEST_F(HttpClient, RequestCarriesTheDefaultHeadersAndAnswerIsRead) {
    LocalServer server;
    auto request = server.serve("HTTP/1.0 200 OK\r\n\r\nhello");
    uint32_t address = kLoopback;
    int32_t socket =
        telvo::kit::sendHttpRequest(&m_session, "example.test", "/a?b=1", &address, server.port());
    ASSERT_GT(socket, 0);
    EXPECT_EQ(request.get(),
              "GET /a?b=1 HTTP/1.0\r\n"
              "Connection: Keep-Alive\r\n"
              "User-Agent: Mozilla/4.61 [en] (OS/2; U)\r\n"
              "Host: example.test\r\n"
              "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, image/png, */*\r\n"
              "Accept-Encoding: gzip\r\n"
              "Accept-Language: pt-BR,pt,en\r\n"
              "Accept-Charset: iso-8859-1,*,utf-8\r\n"
              "\r\n");
    std::string answer;
    // Smaller than the 24-byte reply, so the answer has to be put together from several calls
    // until 0 marks the end.
    char buffer[8];
    int got;
    while ((got = ICQhttpRecv(&m_session, socket, buffer, sizeof buffer)) > 0) {
        answer.append(buffer, static_cast<size_t>(got));
    }
    EXPECT_EQ(got, 0);
    EXPECT_EQ(answer, "HTTP/1.0 200 OK\r\n\r\nhello");
    ICQCloseSocket(socket);
}

TEST_F(HttpClient, ProfileHeadersAndResolvedAddressIsKept) {
    put("12345", "HTTP:Agent", "Telvo-test");
    LocalServer server;
    auto request = server.serve("x");
    // Zero asks the client to look the host up and store the result here. With an address already
    // filled in the name is not resolved, which is why other tests can use a host such as "h".
    uint32_t address = 0;
    int32_t socket =
        telvo::kit::sendHttpRequest(&m_session, "127.0.0.1", "/", &address, server.port());
    ASSERT_GT(socket, 0);
    EXPECT_EQ(address, kLoopback);
    EXPECT_NE(request.get().find("User-Agent: Telvo-test\r\n"), std::string::npos);
    ICQCloseSocket(socket);
}

TEST_F(HttpClient, RefusedInputs) {
    uint32_t address = 0;
    // A CR or LF would end the request line early and let the rest of the path pass as a header.
    for (const char* path : {"/a\r\nX-Injected: 1", "/a\nb", "/a\rb"}) {
        EXPECT_EQ(ICQSendHTTPRequest(&m_session, "127.0.0.1", path, &address),
                  ICQ_HTTP_SEND_FAILED);
    }
    EXPECT_EQ(ICQSendHTTPRequest(&m_session, "evil\r\nhost", "/", &address), ICQ_HTTP_SEND_FAILED);
    EXPECT_EQ(ICQSendHTTPRequest(&m_session, nullptr, "/", &address), ICQ_HTTP_SEND_FAILED);
    EXPECT_EQ(address, 0u);  // nothing was even looked up
    EXPECT_EQ(ICQSendHTTPRequest(&m_session, "127.0.0.1", std::string(5000, 'a').c_str(), &address),
              ICQ_HTTP_SEND_FAILED);
    EXPECT_EQ(ICQSendHTTPRequest(&m_session, "", "/", &address), ICQ_HTTP_NO_HOST);
    EXPECT_EQ(address, 0u);
}

TEST_F(HttpClient, ClosedPortAndReceiveTimeout) {
    uint16_t closedPort;
    {
        // Borrows a free port and gives it up at the end of the block, so nothing listens there
        // when the client tries to connect.
        LocalServer probe;
        closedPort = probe.port();
    }
    uint32_t address = kLoopback;
    EXPECT_EQ(telvo::kit::sendHttpRequest(&m_session, "h", "/", &address, closedPort),
              ICQ_HTTP_NO_CONNECTION);

    put("12345", "HTTP:Timeout", "1");
    LocalServer server;
    auto silent = server.serve("");
    int32_t socket = telvo::kit::sendHttpRequest(&m_session, "h", "/", &address, server.port());
    ASSERT_GT(socket, 0);
    char buffer[16];
    EXPECT_EQ(ICQhttpRecv(&m_session, socket, buffer, sizeof buffer), -1);
    // A timeout still leaves an empty string in the buffer, not old bytes.
    EXPECT_EQ(buffer[0], 0);
    // Has to come before get(): the silent server's loop ends only when the client closes, so the
    // other order would wait forever.
    ICQCloseSocket(socket);
    silent.get();
}

}  // namespace
