/*
 * Runs one web request at a time and hands its answer to a downloader. Start checks the address
 * and creates the request; Poll must then be called until the transfer is done, when it parses the
 * headers, passes on the body of a successful answer and reports success or failure. One recursive
 * mutex guards the client's request and parsed answer, but requests are released and the final
 * report is made after it is unlocked. The file downloaders write the body to disk and compare its
 * ETag with the one sent.
 */
#include "Runtime/CloudServices/RestClient.h"

#include <arpa/inet.h>
#include <cstring>
#include <string_view>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/FileUtilities/File.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/WebRequest/WWW.h"

namespace KorvaEngine::CloudWebService
{
namespace
{
constexpr uint32_t kRestFileAttributes = 10;

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool IsLoopbackHost(std::string_view host)
{
    if (host == "::1" || host == "[::1]")
        return true;
    std::string lower(host);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (lower == "localhost")
        return true;
    in_addr address{};
    return inet_pton(AF_INET, lower.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// The digits at the start of the text, 0 without any.
uint32_t LeadingNumber(std::string_view text)
{
    // The loop ends once the value passes the 32-bit limit, so the 64-bit sum cannot overflow.
    // "404 Not Found" gives 404, and "99999999999" gives 0.
    uint64_t value = 0;
    for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= UINT32_MAX; ++i)
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    return value <= UINT32_MAX ? static_cast<uint32_t>(value) : 0;
}

// The status of "HTTP/1.1 404 Not Found": its second part's number.
bool ReadStatusLine(std::string_view line, uint32_t& status)
{
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return false;
    size_t start = space;
    while (start < line.size() && line[start] == ' ')
        ++start;
    if (start >= line.size())
        return false;
    // A second part without digits still counts as read and sets the status to 0; the false
    // returns above leave the status as it was.
    status = LeadingNumber(line.substr(start));
    return true;
}
} // namespace

// Accepts https to a non-empty remainder, and plain http only to this machine's loopback. Null and
// other schemes are refused.
bool IsAllowedCloudEndpoint(const char* url)
{
    if (url == nullptr)
        return false;
    const std::string_view text(url);
    if (StartsWithNoCase(text, "https://"))
        return text.size() > 8;
    if (!StartsWithNoCase(text, "http://"))
        return false;
    std::string_view authority = text.substr(7);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Credentials before the host would hide it.
    if (authority.find('@') != std::string_view::npos)
        return false;
    std::string_view host;
    // An IPv6 address holds colons itself, so it is cut at its bracket and not at the first colon:
    // "[::1]:8080" gives "[::1]".
    if (!authority.empty() && authority.front() == '[')
    {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = authority.substr(0, close + 1);
    }
    else
        host = authority.substr(0, authority.find(':'));
    return IsLoopbackHost(host);
}

// Adds to the map without clearing it; the caller does that between requests. A null text parses
// as empty.
void ParseResponseHeaders(const char* text, WWWRestHeaderMap& headers, uint32_t& status, const char* error)
{
    status = 0;
    bool headerTaken = false;
    const std::string_view all(text != nullptr ? text : "");
    size_t at = 0;
    while (at < all.size())
    {
        size_t end = all.find('\n', at);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        // Status lines count here only until the first header is stored. Of several in a row the
        // last readable one wins, so "100 Continue" followed by "200 OK" gives 200.
        if (!headerTaken && line.substr(0, 4) == "HTTP")
        {
            ReadStatusLine(line, status);
            continue;
        }
        const size_t colon = line.find(": ");
        if (line.size() < 2 || colon == std::string_view::npos)
            continue;
        // Names are stored in upper case, which the second lookup of GetResponseHeader relies on.
        // A repeated name keeps its last value.
        std::string name(line.substr(0, colon));
        for (char& c : name)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        const std::string_view value = line.substr(colon + 2);
        // A status can also come as the value of a STATUS header. It is read even after other
        // headers and is not stored in the map.
        if (name == "STATUS" && value.substr(0, 4) == "HTTP")
        {
            ReadStatusLine(value, status);
            continue;
        }
        headers[name] = std::string(value);
        headerTaken = true;
    }
    // An error that starts with a digit replaces the status, so "404 Not Found" gives 404; another
    // error keeps what was parsed. Without an error, a missing status counts as 200.
    if (error != nullptr && error[0] != '\0')
    {
        if (error[0] >= '0' && error[0] <= '9')
            status = LeadingNumber(error);
    }
    else if (status == 0)
        status = 200;
}

// ---- RestClient

template <class HeaderMap> const EngineString* RestClient<HeaderMap>::GetRequestHeader(const EngineString& name)
{
    const auto found = m_RequestHeaders.find(std::string(name.c_str(), name.size()));
    if (found == m_RequestHeaders.end())
        return nullptr;
    // Both header lookups return this one string, so the next lookup overwrites the result; copy
    // it to keep it.
    m_LookedUp.assign(found->second.data(), found->second.size());
    return &m_LookedUp;
}

// Tries the name as given, then in upper case, so "ETag" finds the parsed "ETAG".
template <class HeaderMap> const EngineString* RestClient<HeaderMap>::GetResponseHeader(const EngineString& name)
{
    auto found = m_ResponseHeaders.find(std::string(name.c_str(), name.size()));
    if (found == m_ResponseHeaders.end())
    {
        std::string upper(name.c_str(), name.size());
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        found = m_ResponseHeaders.find(upper);
    }
    if (found == m_ResponseHeaders.end())
        return nullptr;
    m_LookedUp.assign(found->second.data(), found->second.size());
    return &m_LookedUp;
}

template class RestClient<WWWRestHeaderMap>;

// ---- WWWRestClient

namespace
{
// A request is released outside the client's lock: the release cancels and
// waits for the transfer, whose callbacks take locks of their own.
void ReleaseRequest(WWW* request)
{
    if (request != nullptr)
        request->Release();
}
} // namespace

WWWRestClient::~WWWRestClient()
{
    WWW* request = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        request = std::exchange(m_Request, nullptr);
    }
    ReleaseRequest(request);
}

// The caller holds the mutex, and must release the returned request after unlocking.
WWW* WWWRestClient::ResetLocked()
{
    m_StatusCode = 0;
    m_Result = 0;
    m_ResponseHeaders.clear();
    if (m_Downloader != nullptr)
        m_Downloader->Reset();
    return std::exchange(m_Request, nullptr);
}

void WWWRestClient::Reset()
{
    WWW* request = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        request = ResetLocked();
    }
    ReleaseRequest(request);
}

// On false no request is left, so Poll does nothing and the downloader is never told; the caller
// has to handle that case itself.
bool WWWRestClient::Start()
{
    // The previous request goes before the next starts: one request at a time.
    Reset();
    // Locked only after Reset: the mutex is recursive, so a lock held around that call would stay
    // held while the old request is released.
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!IsAllowedCloudEndpoint(m_Url.c_str()))
        return false;
    m_Request = WWW::Create(m_Url.c_str(), reinterpret_cast<const uint8_t*>(m_Body), static_cast<int32_t>(m_BodyLength), m_RequestHeaders,
                            false, 0, 0, 0);
    if (m_Request == nullptr)
        return false;
    m_Request->SetMaxBodySize(kRestMaxBodySize);
    return true;
}

bool WWWRestClient::IsDone()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Request != nullptr && m_Request->IsDone();
}

// Parses each finished request once, with the mutex held by the caller. The result is 0 until
// then, 1 for success and 2 for failure, and it outlasts the request until the next reset.
void WWWRestClient::ParseLocked()
{
    if (m_Result != 0 || m_Request == nullptr || !m_Request->IsDone())
        return;
    const EngineString text = m_Request->GetResponseHeaders();
    const char* error = m_Request->GetError();
    ParseResponseHeaders(text.c_str(), m_ResponseHeaders, m_StatusCode, error);
    // A transfer that ended in an error failed, whatever its status line
    // said: an answer cut short after "200 OK" is no answer.
    const bool failed = error != nullptr && error[0] != '\0';
    // Only 200 to 204 succeed, so a 304 answer to an If-None-Match request is reported through
    // OnFailure.
    m_Result = !failed && m_StatusCode >= 200 && m_StatusCode <= 204 ? 1 : 2;
}

void WWWRestClient::Poll()
{
    RestDownloader* downloader = nullptr;
    WWW* finished = nullptr;
    bool success = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (m_Downloader == nullptr || m_Request == nullptr)
            return;
        // An error text arrives before the transfer ends; it is read at the end.
        if (!m_Request->IsDone())
            return;
        ParseLocked();
        success = m_Result == 1;
        // The body is handed over before the request that holds it is released. An empty body
        // makes no OnData call.
        if (success && m_Request->GetSize() > 0)
            m_Downloader->OnData(m_Request->GetData(), m_Request->GetSize());
        // Taking the request out here means a later Poll cannot report it a second time.
        finished = std::exchange(m_Request, nullptr);
        downloader = m_Downloader;
    }
    ReleaseRequest(finished);
    if (success)
        downloader->OnSuccess();
    else
        downloader->OnFailure();
}

// Gives 0 while the transfer runs. Once it is done the status can be read even before Poll,
// because parsing happens on demand.
uint32_t WWWRestClient::GetStatusCode()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    ParseLocked();
    return m_StatusCode;
}

const EngineString* WWWRestClient::GetResponseHeader(const EngineString& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    ParseLocked();
    return RestClient<WWWRestHeaderMap>::GetResponseHeader(name);
}

// This refers to the client's own map, which the next Start or Reset empties.
const WWWRestHeaderMap& WWWRestClient::GetResponseHeaders()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    ParseLocked();
    return m_ResponseHeaders;
}

// ---- Downloaders

void RestDownloader::OnSuccess()
{
    // The flags are set before the call so that the listener sees the final state.
    m_Done = true;
    m_Failed = false;
    if (m_Listener != nullptr)
        m_Listener->OnRestDownloaderDone(*this);
}

void RestDownloader::OnFailure()
{
    m_Done = true;
    m_Failed = true;
    if (m_Listener != nullptr)
        m_Listener->OnRestDownloaderDone(*this);
}

RestFileDownloader::RestFileDownloader() : m_File(KORVA_NEW(File, MemLabel::CloudService))
{
}

RestFileDownloader::~RestFileDownloader()
{
    CloseFile();
    KORVA_DELETE(m_File, MemLabel::CloudService);
}

// Can be called again on a closed file, as the destructor does after OnSuccess or OnFailure.
void RestFileDownloader::CloseFile()
{
    if (m_TargetReady && m_File->IsOpen())
        m_File->Close();
}

bool RestFileDownloader::SetFilePath(const EngineString& path)
{
    if (m_TargetReady)
        CloseFile();
    // Cleared before the checks, so an early return leaves the target not ready and OnData accepts
    // nothing.
    m_TargetReady = m_Opened = m_OpenFailed = false;
    m_BytesWritten = 0;
    m_Path = path;
    const EngineString parent = DeleteLastPathNameComponent(path);
    if (!parent.empty() && !CreateDirectoryRecursive(parent.c_str()))
        return false;
    // An existing path must not be a directory; a missing file is created now, so a bad path shows
    // before the transfer starts.
    if (PathExists(path.c_str()) ? IsDirectoryCreated(path.c_str()) : !EnsureFileExists(path.c_str()))
        return false;
    m_TargetReady = true;
    return true;
}

// Returns the whole length or 0. The file is opened at the first data, and a failed open is
// remembered until the next SetFilePath, so later blocks do not try again.
size_t RestFileDownloader::OnData(const void* bytes, size_t length)
{
    if (m_OpenFailed || !m_TargetReady)
        return 0;
    if (!m_Opened)
    {
        SetFileAttributes(m_Path.c_str(), kRestFileAttributes, kRestFileAttributes);
        m_Opened = m_File->Open(m_Path.c_str(), 1);
        if (!m_Opened)
        {
            m_OpenFailed = true;
            return 0;
        }
    }
    if (!m_File->Write(bytes, length))
        return 0;
    m_BytesWritten += length;
    return length;
}

void RestFileDownloader::OnSuccess()
{
    // Closed before the report, so the listener finds the file no longer open for writing.
    CloseFile();
    RestDownloader::OnSuccess();
}

void RestFileDownloader::OnFailure()
{
    CloseFile();
    RestDownloader::OnFailure();
}

// Prepares the address and the target file only; it does not start the request.
template <class Client, class HeaderMap>
bool WebFileDownloader<Client, HeaderMap>::Setup(const EngineString& folder, const EngineString& fileName, const EngineString& url)
{
    m_Client.SetUrl(url);
    m_Client.SetDownloader(this);
    const bool ready = SetFilePath(AppendPathName(folder, fileName));
    m_FileName = fileName;
    return ready;
}

// The file counts as changed unless the answer's ETag equals the If-None-Match value sent: sent
// "a1" and answered "a1" gives false, while a missing ETag or no sent value gives true.
template <class Client, class HeaderMap> void WebFileDownloader<Client, HeaderMap>::CheckETag()
{
    m_Changed = true;
    const EngineString* etag = m_Client.GetResponseHeader("ETag");
    if (etag == nullptr)
        return;
    // Copied before the request header is looked up, since that lookup reuses the string the
    // pointer refers to.
    m_ETag = *etag;
    if (const EngineString* sent = m_Client.GetRequestHeader("If-None-Match"))
        m_Changed = *sent != m_ETag;
}

// The template's members are defined in this source file, so the client type other files use has
// to be instantiated here.
template class WebFileDownloader<WWWRestClient, WWWRestHeaderMap>;
} // namespace KorvaEngine::CloudWebService
