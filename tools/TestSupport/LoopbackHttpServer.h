#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// An HTTP/1.1 server on 127.0.0.1 for the transfer tests: an ephemeral port,
// scripted responses by path, one thread per connection (each closed after
// its response), and a record of every request it received.

using LoopbackHeaders = std::vector<std::pair<std::string, std::string>>;

struct LoopbackRequest
{
    std::string method;
    std::string target; // path and query as sent
    std::string path;   // without the query
    LoopbackHeaders headers;
    std::string body;

    // The value of the first field of that name (ignoring case), or "".
    std::string Header(const std::string& name) const;
};

struct LoopbackResponse
{
    int status = 200;
    std::string reason; // empty: the usual phrase
    LoopbackHeaders headers;
    std::string body;
    bool chunked = false;      // Transfer-Encoding: chunked, no length
    bool withLength = true;    // Content-Length (unless chunked)
    size_t writeSize = 0;      // bytes per write; 0 the whole body at once
    size_t firstWriteSize = 0; // bytes of the first write; 0 as the others
    int pauseMilliseconds = 0; // before each write, for slow bodies
    int holdMilliseconds = 0;  // before the head, to hold a connection open
    bool headOnly = false;     // HEAD: the length of the body, no bytes
};

using LoopbackHandler = std::function<LoopbackResponse(const LoopbackRequest&)>;

class LoopbackHttpServer
{
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t GetPort() const { return m_Port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string URL(const std::string& path) const;

    void Route(const std::string& path, LoopbackResponse response);
    void Route(const std::string& path, LoopbackHandler handler);
    // The answer for paths without a route of their own (404 without one).
    void RouteOthers(LoopbackHandler handler);

    std::vector<LoopbackRequest> GetRequests() const;
    void ClearRequests();
    // The most requests handled at one time since the start.
    int GetPeakConcurrent() const { return m_Peak.load(); }
    // Answers whose client closed the connection before their last byte.
    int GetAnswersCutShort() const { return m_CutShort.load(); }

    // The bytes a response goes out as (for HEAD: no body bytes).
    static std::string Serialize(const LoopbackResponse& response);
    // "Basic " and the base64 of "user:password".
    static std::string BasicAuthorization(const std::string& user, const std::string& password);

private:
    void Accept();
    void Serve(int socket);
    void Reap(bool all);

    int m_Listener = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_AcceptThread;
    mutable std::mutex m_Mutex;
    std::map<std::string, LoopbackHandler> m_Routes;
    LoopbackHandler m_OtherRoute;
    std::vector<LoopbackRequest> m_Requests;
    // Connection threads; finished ones are joined as new ones come.
    struct Connection
    {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::list<std::unique_ptr<Connection>> m_Connections;
    std::atomic<int> m_Active{0};
    std::atomic<int> m_Peak{0};
    std::atomic<int> m_CutShort{0};
};
