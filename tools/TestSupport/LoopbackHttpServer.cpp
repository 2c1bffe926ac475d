/*
 * Serves canned or computed HTTP answers on the loopback interface, one request per connection. An
 * accept thread polls the listener and starts a thread per connection, which reads the request,
 * records it, looks up a handler by path and writes the answer in the pieces and pauses the
 * response asks for. Routes, recorded requests and the connection list share one mutex; the
 * counters are updated outside it. Serialize builds its bytes from the same head and pieces as a
 * live answer.
 */
#include "tools/TestSupport/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace
{
// Used only when the response brings no reason of its own.
const char* LoopbackReason(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a peer that has gone away
// into a failed call instead of a SIGPIPE that would end the process.
bool LoopbackSendAll(int socket, const char* data, size_t length)
{
    while (length > 0)
    {
        ssize_t sent = send(socket, data, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

std::string LoopbackTrim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    // The carriage return is trimmed at the end only; "  a b " becomes "a b", with inner blanks
    // kept.
    size_t end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::string LoopbackHead(const LoopbackResponse& response)
{
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       (response.reason.empty() ? LoopbackReason(response.status) : response.reason) + "\r\n";
    for (const auto& field : response.headers)
        head += field.first + ": " + field.second + "\r\n";
    // Chunked framing wins over a length. With neither, the closing of the connection marks the
    // end of the body. The length is that of the full body even when headOnly keeps the body back.
    if (response.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (response.withLength)
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

// The body's writes: each piece as it goes on the wire.
std::vector<std::string> LoopbackPieces(const LoopbackResponse& response)
{
    std::vector<std::string> pieces;
    if (response.headOnly || response.status == 304 || response.status == 204)
        return pieces;
    size_t step = response.writeSize == 0 ? response.body.size() : response.writeSize;
    for (size_t offset = 0; offset < response.body.size();)
    {
        // Only the first piece can differ in size. For a 10-byte body with firstWriteSize 3 and
        // writeSize 4 the pieces are 3, 4 and 3 bytes: substr clips the last one, and the offset
        // of 11 ends the loop.
        const size_t size = (offset == 0 && response.firstWriteSize != 0) ? response.firstWriteSize : step;
        std::string piece = response.body.substr(offset, size);
        offset += size;
        if (response.chunked)
        {
            char size[32];
            // The chunk header takes the clipped piece's real size, in hexadecimal: 10 bytes give
            // "a".
            std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
            piece = size + piece + "\r\n";
        }
        pieces.push_back(std::move(piece));
    }
    // The zero-size chunk ends a chunked body, and is the only piece when the body is empty.
    if (response.chunked)
        pieces.emplace_back("0\r\n\r\n");
    return pieces;
}
} // namespace

// Names compare without regard to case; the first match wins, and a missing field gives an empty
// string.
std::string LoopbackRequest::Header(const std::string& name) const
{
    for (const auto& field : headers)
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
            return field.second;
    return std::string();
}

LoopbackHttpServer::LoopbackHttpServer()
{
    m_Listener = socket(AF_INET, SOCK_STREAM, 0);
    if (m_Listener < 0)
        throw std::runtime_error("loopback server: no socket");
    int yes = 1;
    setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers can run side by side; getsockname below
    // reads back which one it was.
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listener, 512) != 0 ||
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        close(m_Listener);
        throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
    }
    m_Port = ntohs(address.sin_port);
    // Started last, when the listener and port are set and nothing after it can throw.
    m_AcceptThread = std::thread([this] { Accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The accept thread must end before the listener closes, since it polls that descriptor, and
    // before the last Reap, since it adds connections. That Reap waits for every Serve, so a
    // client that leaves its request unfinished holds up the destructor.
    m_Stopping = true;
    m_AcceptThread.join();
    close(m_Listener);
    Reap(true);
}

// Moves the connections out under the mutex but joins them after releasing it: Serve takes the
// same mutex, and joining while holding it would deadlock.
void LoopbackHttpServer::Reap(bool all)
{
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto it = m_Connections.begin(); it != m_Connections.end();)
        {
            // The iterator steps on before its node is spliced away; otherwise the loop would
            // carry on in the other list.
            if (all || (*it)->done.load())
                finished.splice(finished.end(), m_Connections, it++);
            else
                ++it;
        }
    }
    for (auto& connection : finished)
        connection->thread.join();
}

std::string LoopbackHttpServer::URL(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

void LoopbackHttpServer::Route(const std::string& path, LoopbackResponse response)
{
    Route(path, [response](const LoopbackRequest&) { return response; });
}

void LoopbackHttpServer::Route(const std::string& path, LoopbackHandler handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A second route for the same path replaces the first.
    m_Routes[path] = std::move(handler);
}

void LoopbackHttpServer::RouteOthers(LoopbackHandler handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_OtherRoute = std::move(handler);
}

std::vector<LoopbackRequest> LoopbackHttpServer::GetRequests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

void LoopbackHttpServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Requests.clear();
}

std::string LoopbackHttpServer::Serialize(const LoopbackResponse& response)
{
    std::string bytes = LoopbackHead(response);
    for (const auto& piece : LoopbackPieces(response))
        bytes += piece;
    return bytes;
}

std::string LoopbackHttpServer::BasicAuthorization(const std::string& user, const std::string& password)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text = user + ":" + password;
    std::string encoded;
    // Each three bytes become four 6-bit digits: "a:b" is 0x613A62, which splits into 24, 19, 41
    // and 34 and gives "YTpi". A last group of one byte ends in two '=', one of two bytes in a
    // single '='.
    for (size_t i = 0; i < text.size(); i += 3)
    {
        uint32_t group = static_cast<uint8_t>(text[i]) << 16;
        if (i + 1 < text.size())
            group |= static_cast<uint8_t>(text[i + 1]) << 8;
        if (i + 2 < text.size())
            group |= static_cast<uint8_t>(text[i + 2]);
        encoded += kDigits[(group >> 18) & 63];
        encoded += kDigits[(group >> 12) & 63];
        encoded += i + 1 < text.size() ? kDigits[(group >> 6) & 63] : '=';
        encoded += i + 2 < text.size() ? kDigits[group & 63] : '=';
    }
    return "Basic " + encoded;
}

void LoopbackHttpServer::Accept()
{
    while (!m_Stopping)
    {
        pollfd listener{m_Listener, POLLIN, 0};
        // Waits at most 20 ms at a time, so the loop notices m_Stopping; a plain accept would
        // block until the next client.
        if (poll(&listener, 1, 20) <= 0)
            continue;
        Reap(false);
        int socket = accept(m_Listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        auto connection = std::make_unique<Connection>();
        Connection* record = connection.get();
        // Held until the record is in the list. The thread keeps a bare pointer to it, which stays
        // valid because the list owns the heap object and Reap joins the thread before dropping
        // it.
        std::lock_guard<std::mutex> lock(m_Mutex);
        record->thread = std::thread(
            [this, socket, record]
            {
                Serve(socket);
                record->done = true;
            });
        m_Connections.push_back(std::move(connection));
    }
}

void LoopbackHttpServer::Serve(int connection)
{
    int active = ++m_Active;
    int peak = m_Peak.load();
    // Raises the peak to this count unless it is already higher. A failed exchange reloads peak:
    // with active 3, a rival's 2 leads to another try and a rival's 4 ends the loop.
    while (active > peak && !m_Peak.compare_exchange_weak(peak, active))
    {
    }

    std::string received;
    char buffer[16384];
    size_t headEnd = std::string::npos;
    // Searches everything received so far, since the blank line may be split between two reads.
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos)
    {
        ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
        if (count <= 0)
        {
            // Leaves before the usual decrement further down, so the count is taken back here.
            // Nothing is recorded for such a connection.
            --m_Active;
            close(connection);
            return;
        }
        received.append(buffer, static_cast<size_t>(count));
    }

    LoopbackRequest request;
    size_t lineEnd = received.find("\r\n");
    std::string requestLine = received.substr(0, lineEnd);
    // "GET /a?x=1 HTTP/1.1" gives method "GET", target "/a?x=1" and path "/a"; routes match the
    // path without its query.
    size_t first = requestLine.find(' ');
    size_t second = requestLine.find(' ', first + 1);
    request.method = requestLine.substr(0, first);
    request.target = requestLine.substr(first + 1, second - first - 1);
    request.path = request.target.substr(0, request.target.find('?'));
    // The last field's line end is the one at headEnd, so the loop stops right after it. A request
    // without fields skips the loop.
    for (size_t at = lineEnd + 2; at < headEnd;)
    {
        size_t next = received.find("\r\n", at);
        std::string line = received.substr(at, next - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), LoopbackTrim(line.substr(colon + 1)));
        at = next + 2;
    }
    // Without the header the length is 0, and no further read is made.
    size_t bodyLength = static_cast<size_t>(std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10));
    // The reads for the head may already have brought in part of the body, or all of it.
    request.body = received.substr(headEnd + 4);
    while (request.body.size() < bodyLength)
    {
        ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
        // A client that stops early is still answered, with the shorter body recorded.
        if (count <= 0)
            break;
        request.body.append(buffer, static_cast<size_t>(count));
    }

    // The handler is copied out and run without the mutex, so it may call Route or GetRequests
    // itself, and a slow one does not hold up other connections. The request is recorded first, so
    // a client that has its answer will find it in GetRequests.
    LoopbackHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(request);
        auto found = m_Routes.find(request.path);
        if (found != m_Routes.end())
            handler = found->second;
        else
            handler = m_OtherRoute;
    }
    LoopbackResponse response;
    if (handler)
        response = handler(request);
    else
    {
        response.status = 404;
        response.body = "no route";
    }
    if (request.method == "HEAD")
        response.headOnly = true;
    // Held requests still count as active, so a hold makes parallel requests overlap in the peak.
    if (response.holdMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(response.holdMilliseconds));
    // No longer counted once the answer starts: the client may finish and its
    // queue start the next request before this thread gets past the last send,
    // which would count one connection too many.
    --m_Active;
    std::string head = LoopbackHead(response);
    bool open = LoopbackSendAll(connection, head.data(), head.size());
    for (const auto& piece : LoopbackPieces(response))
    {
        if (!open)
            break;
        // Pauses before every piece, the first included, so the head goes out ahead of the body.
        if (response.pauseMilliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(response.pauseMilliseconds));
        open = LoopbackSendAll(connection, piece.data(), piece.size());
    }
    // Counts answers with a failed send. Data the system accepted before the client left does not
    // count.
    if (!open)
        ++m_CutShort;
    shutdown(connection, SHUT_WR);
    close(connection);
}
