/*
 * Runs web requests over the platform's URL connections. The transport creates a request, whose
 * constructor starts the transfer at once; the connection's callbacks then arrive with the record
 * pointer and go through the record to the upload and download handlers, which report back to
 * their owning request. Callbacks and the polling caller work on different threads, so they share
 * atomics and two mutexes, one for the error text and one for the response headers. The transfer
 * must be cancelled and waited for before the handlers are released, because the callbacks use
 * them through plain pointers.
 */
#include "Classes/Korva/iPhoneWWW.h"

#include <cstring>
#include <string>

#include "Classes/Korva/WWWAssetBundleStream.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Time/RealClock.h"

namespace
{
constexpr const char* kBodyTooLarge = "Response body too large";

double Now()
{
    return GetSystemRealClock().GetTimeSinceStartup();
}

bool HoldsLineBreak(const EngineString& text)
{
    return text.find_first_of("\r\n") != EngineString::npos;
}

// The transfers' calls, each forwarded to the request's record.
class iPhoneWWWCallbacks : public WebConnectionCallbacks
{
public:
    void OnWebConnectionResponse(void* udata, int64_t status, uint64_t expectedLength, const char* headerText) override
    {
        ::OnWebConnectionResponse(udata, status, expectedLength, headerText);
    }
    void OnWebConnectionError(void* udata, int code, const char* message) override { ::OnWebConnectionError(udata, code, message); }
    void OnWebConnectionData(void* udata, const uint8_t* bytes, size_t length, uint32_t expectedLength) override
    {
        ::OnWebConnectionData(udata, bytes, length, expectedLength);
    }
    void OnWebConnectionUploadProgress(void* udata, int64_t totalBytesWritten, int64_t) override
    {
        ::OnWebConnectionUploadProgress(udata, totalBytesWritten);
    }
    void OnWebConnectionFinished(void* udata) override { ::OnWebConnectionFinished(udata); }
};

class WWWAssetBundleStreamAdapter;

class KorvaWebTransport : public WebTransportServices
{
public:
    WWW* CreateWebRequest(const char* url, const uint8_t* body, int32_t bodyLength, const WWWRestHeaderMap& headers, bool cached,
                          uint64_t hashLow, uint64_t hashHigh, uint32_t crc) override
    {
        // One static object serves all requests, so it outlives each transfer that calls it. It is
        // set before the request is built, since the constructor already starts the transfer.
        static iPhoneWWWCallbacks s_Callbacks;
        SetWebConnectionCallbacks(&s_Callbacks);
        return new iPhoneWWW(url, body, bodyLength, headers, cached, hashLow, hashHigh, crc);
    }

    WebBundleStream* CreateWebBundleStream(const char* url, uint64_t hashLow, uint64_t hashHigh, uint32_t crc, bool cached) override
    {
        auto* stream = new WWWAssetBundleStream(url, hashLow, hashHigh, crc, cached);
        // The stream is returned with a reference already taken for the caller.
        stream->Retain();
        return stream;
    }

    std::string URLWithoutUserInfo(const char* url) override { return ::URLWithoutUserInfo(url != nullptr ? url : ""); }
};

// The pointer comes from Start, which passes its own this as an iPhoneWWWConnection. The cast must
// name that same type, because nothing checks a void pointer.
iPhoneWWWConnection* RecordOf(void* record)
{
    return static_cast<iPhoneWWWConnection*>(record);
}
} // namespace

WebTransportServices& GetKorvaWebTransport()
{
    static KorvaWebTransport s_Transport;
    return s_Transport;
}

KorvaHeaderDictionary* MakeHeaderDictionary(const WWWHeaderMap& map)
{
    KorvaHeaderDictionary* dictionary = CreateHeaderDictionary(static_cast<unsigned>(map.size()));
    for (const auto& [name, value] : map)
        if (!HoldsLineBreak(name) && !HoldsLineBreak(value))
            AddHeaderToDictionary(dictionary, name.c_str(), value.c_str());
    return dictionary;
}

// For example, 250 of 1000 bytes after 2 s give a rate of 125 bytes per second, and the remaining
// 750 bytes take 6 s.
double EstimateRemainingSeconds(int64_t received, int64_t expected, double startTime, double now)
{
    if (received <= 0)
        return 0.0;
    // An unknown length (0) or a body longer than announced leaves nothing remaining, so the
    // result is 0 and not a negative time.
    const int64_t remaining = expected > received ? expected - received : 0;
    double elapsed = now - startTime;
    // Keeps the division below from using a zero or tiny time, as when the first bytes arrive
    // within one clock step.
    if (elapsed < 0.1)
        elapsed = 0.1;
    const double rate = static_cast<double>(received) / elapsed;
    return static_cast<double>(remaining) / rate;
}

// ---- The connection record ----

iPhoneWWWConnection::~iPhoneWWWConnection()
{
    // The exchange empties the field in the same step that reads it, so the connection is
    // destroyed once.
    if (KorvaWebConnection connection = m_Connection.exchange(nullptr))
        KorvaDestroyWebConnection(connection);
}

int32_t iPhoneWWWConnection::Start(const char* url, int64_t contentLength, int32_t methodIndex, const char* customMethod,
                                   const WWWHeaderMap* headers, UploadHandler* upload, DownloadHandler* download, StatusHelper* status,
                                   bool blocking)
{
    if (IsAborted())
        return kStartFailed;
    static const char* const kMethods[] = {"GET", "POST", "PUT", "HEAD"};
    // Indices 0 to 3 pick from the table and 4 takes the caller's own method; an index outside
    // that range is sent as "unknown".
    const char* method = "unknown";
    if (methodIndex >= 0 && methodIndex < 4)
        method = kMethods[methodIndex];
    else if (methodIndex == 4)
        method = customMethod != nullptr ? customMethod : "";
    KorvaHeaderDictionary* dictionary = headers != nullptr ? MakeHeaderDictionary(*headers) : nullptr;
    // The handlers and the status are set before the connection starts, because the callbacks read
    // them from other threads, and m_Upload and m_Status are plain pointers without
    // synchronization of their own.
    m_Upload = upload;
    m_Status = status;
    m_Download.store(download, std::memory_order_release);
    // Only a download started with length -1, as the request's constructor does, has its content
    // completed by OnFinished.
    m_FinishPending.store(download != nullptr && contentLength == -1, std::memory_order_release);
    KorvaWebConnection connection = KorvaCreateWebConnection(this, method, dictionary, url);
    DestroyHeaderDictionary(dictionary);
    // Stored before the start: Abort does nothing while this field is null, so a callback that
    // fails the transfer must already find the connection here.
    m_Connection.store(connection, std::memory_order_release);

    dynamic_array<uint8_t> body(MemLabel::TempAlloc);
    if (upload != nullptr)
    {
        // The remaining count sizes the buffer, and reads are appended at the running sum. A read
        // of 0 ends the loop early, and the resize after it cuts the body to what was really read.
        const uint64_t n = upload->GetRemaining();
        body.resize_uninitialized(n);
        uint64_t sum = 0;
        // Read at least once: a handler without a body answers so at once.
        do
        {
            const uint64_t read = upload->Read(body.data() + sum, 1, n - sum);
            if (read == UploadHandlerRaw::kNoBody)
                return kStartFailed;
            if (read == 0)
                break;
            sum += read;
        } while (sum < n);
        body.resize_uninitialized(sum);
    }
    KorvaStartWebConnection(connection, body.data(), static_cast<uint32_t>(body.size()), blocking);
    return 0;
}

void iPhoneWWWConnection::Abort()
{
    // Without a connection there is nothing to cancel and the aborted flag stays clear, so a later
    // Start is not refused.
    KorvaWebConnection connection = m_Connection.load(std::memory_order_acquire);
    if (connection == nullptr)
        return;
    // The flag goes up before the cancel, so that data arriving in the meantime is already dropped
    // by OnData.
    m_Aborted.store(true, std::memory_order_release);
    KorvaCancelWebConnection(connection);
}

bool iPhoneWWWConnection::IsDone()
{
    KorvaWebConnection connection = m_Connection.load(std::memory_order_acquire);
    // A record that was not started counts as done, so a caller that polls it does not wait
    // forever.
    return connection == nullptr || KorvaIsWebConnectionDone(connection);
}

void iPhoneWWWConnection::Wait()
{
    if (KorvaWebConnection connection = m_Connection.load(std::memory_order_acquire))
        KorvaWaitForWebConnection(connection);
}

void iPhoneWWWConnection::WaitAndCancel()
{
    // Cancelled first: no entry point runs afterwards and every waiter wakes,
    // so a stalled server cannot hold the releasing thread.
    if (KorvaWebConnection connection = m_Connection.load(std::memory_order_acquire))
    {
        KorvaCancelWebConnection(connection);
        KorvaWaitForWebConnection(connection);
    }
}

void iPhoneWWWConnection::Fail(const char* text, int64_t status)
{
    {
        // The text and status are written before Abort raises the flag, so a thread that sees the
        // request aborted finds the reason in place. The inner scope releases the lock before the
        // connection is cancelled.
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        m_ErrorText = text;
    }
    if (m_Status != nullptr)
        m_Status->SetStatusCode(status);
    Abort();
}

bool iPhoneWWWConnection::CopyError(EngineString& text)
{
    // Copied under the lock because a callback may replace the text meanwhile. Without an error
    // the caller's string is left untouched.
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    if (m_ErrorText.empty())
        return false;
    text = m_ErrorText;
    return true;
}

void iPhoneWWWConnection::OnResponse(int64_t status, uint64_t expectedLength, const char* headerText)
{
    if (m_Status != nullptr)
    {
        m_Status->SetStatusCode(status);
        if (headerText != nullptr)
        {
            // GetResponseHeaders formats the same map on the caller's thread under this mutex.
            std::lock_guard<std::mutex> lock(m_Status->GetHeadersMutex());
            ParseResponseHeaderText(m_Status->GetResponseHeaders(), headerText);
        }
    }
    DownloadHandler* download = m_Download.load(std::memory_order_acquire);
    // A zero length is not passed on here; the download buffer's fallback to the bundle's size
    // then comes with the first data call.
    if (expectedLength != 0 && download != nullptr)
        download->ReceiveContentLength(expectedLength);
}

void iPhoneWWWConnection::OnData(const uint8_t* bytes, size_t length, uint32_t expectedLength)
{
    if (IsAborted())
        return;
    const int64_t status = m_Status != nullptr ? m_Status->GetStatusCode() : -1;
    // The body of a redirect answer is dropped, so that it does not end up in front of the final
    // answer's bytes.
    if (m_Status != nullptr && m_Status->IsRedirectStatus(status))
        return;
    DownloadHandler* download = m_Download.load(std::memory_order_acquire);
    if (download == nullptr)
        return;
    // The length goes first, because receiving the data computes the time left from it.
    download->ReceiveContentLength(expectedLength);
    download->ReceiveData(bytes, static_cast<uint32_t>(length));
}

void iPhoneWWWConnection::OnError(int64_t code, const char* message)
{
    if (m_Status != nullptr)
        m_Status->SetStatusCode(code);
    // A null message changes the status but keeps the text recorded earlier.
    if (message != nullptr)
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        m_ErrorText = message;
    }
}

void iPhoneWWWConnection::OnFinished()
{
    // Taking the handler out of the field makes later data calls find null, and together with the
    // pending flag lets the content be completed at most once.
    DownloadHandler* download = m_Download.exchange(nullptr, std::memory_order_acq_rel);
    if (m_FinishPending.exchange(false, std::memory_order_acq_rel) && download != nullptr)
        download->CompleteContent();
}

void iPhoneWWWConnection::OnUploadProgress(int64_t totalBytesSent)
{
    if (m_Upload != nullptr)
        m_Upload->OnBytesSent(totalBytesSent);
}

void OnWebConnectionResponse(void* record, int64_t status, uint64_t expectedLength, const char* headerText)
{
    RecordOf(record)->OnResponse(status, expectedLength, headerText);
}

void OnWebConnectionData(void* record, const uint8_t* bytes, size_t length, uint32_t expectedLength)
{
    RecordOf(record)->OnData(bytes, length, expectedLength);
}

void OnWebConnectionError(void* record, int code, const char* message)
{
    RecordOf(record)->OnError(code, message);
}

void OnWebConnectionFinished(void* record)
{
    RecordOf(record)->OnFinished();
}

void OnWebConnectionUploadProgress(void* record, int64_t totalBytesSent)
{
    RecordOf(record)->OnUploadProgress(totalBytesSent);
}

// ---- Handlers ----

void iPhoneWWWUploadHandler::OnBytesSent(int64_t bytes)
{
    const uint64_t size = GetSize();
    // An empty body has no fraction to report and would divide by zero. With 300 of 1200 bytes
    // sent the progress is 0.25.
    if (size != 0)
        m_Owner->SetUploadProgress(static_cast<float>(bytes) / static_cast<float>(size));
}

uint32_t iPhoneWWWDownloadBuffer::ReceiveData(const void* bytes, uint32_t length)
{
    // The sum is checked before storing, so the chunk that would pass the limit is not kept. A
    // body of exactly the limit is accepted.
    if (GetSize() + length > m_Owner->GetMaxBodySize())
    {
        m_Owner->GetConnection().Fail(kBodyTooLarge, 0);
        return 0;
    }
    // Stored first, so that GetSize counts this chunk in the progress and the bundle stream is fed
    // with it included.
    DownloadHandlerBuffer::ReceiveData(bytes, length);
    m_Owner->NoteDataReceived(GetSize());
    m_Owner->FeedBundleStream(false);
    return length;
}

void iPhoneWWWDownloadBuffer::ReceiveContentLength(uint64_t length)
{
    // When the server names no length, the size expected for the bundle takes its place, if there
    // is one.
    if (length == 0)
        length = static_cast<uint32_t>(m_Owner->GetBundleExpectedSize());
    // The data calls carry the length in 32 bits: a zero there must not undo
    // the length the response announced.
    if (length == 0)
        return;
    SetAnnouncedLength(length);
}

void iPhoneWWWDownloadBuffer::CompleteContent()
{
    // The stream gets its last feed before the base class completes the content, so a poller that
    // sees the download done does not overtake it.
    m_Owner->FeedBundleStream(true);
    DownloadHandlerBuffer::CompleteContent();
}

// ---- The request ----

iPhoneWWW::iPhoneWWW(const char* url, const uint8_t* body, int32_t bodyLength, const WWWRestHeaderMap& headers, bool cached,
                     uint64_t hashLow, uint64_t hashHigh, uint32_t crc)
    : WWW(cached, hashLow, hashHigh, crc)
{
    m_StartTime = Now();
    int32_t methodIndex = 0;
    // A null or empty body makes a GET without an upload handler; one byte or more makes a POST.
    if (body != nullptr && bodyLength >= 1)
    {
        m_Upload = KORVA_NEW(iPhoneWWWUploadHandler, MemLabel::WebRequest, body, static_cast<uint64_t>(bodyLength), this);
        methodIndex = 1;
    }
    m_URL = url != nullptr ? url : "";
    // Byte-wise order first: of two spellings of one name, the one with
    // capitals sorts first and stays.
    WWWHeaderMap requestHeaders;
    for (const auto& [name, value] : headers)
        requestHeaders.emplace(EngineString(name.c_str()), EngineString(value.c_str()));
    m_Download = KORVA_NEW(iPhoneWWWDownloadBuffer, MemLabel::WebRequest, this);
    // Comes last, because callbacks may run on another thread before the constructor returns and
    // use the handlers, the status and the start time set above.
    m_Connection.Start(m_URL.c_str(), -1, methodIndex, "", &requestHeaders, m_Upload, m_Download, &m_Status, false);
}

iPhoneWWW::~iPhoneWWW()
{
    // This must come first: once it returns no callback runs, so the feed can be ended and the
    // handlers released without another thread using them.
    m_Connection.WaitAndCancel();
    // A stream left unfinished would wait in the stream list until exit.
    EndBundleStreamFeed();
    if (m_Upload != nullptr)
        m_Upload->Release();
    m_Download->Release();
}

const uint8_t* iPhoneWWW::GetData()
{
    return m_Download->GetData();
}

const uint8_t* iPhoneWWW::GetPartialData()
{
    return m_Download->GetData();
}

uint64_t iPhoneWWW::GetSize()
{
    return m_Download->GetSize();
}

uint64_t iPhoneWWW::GetPartialSize()
{
    return m_Download->GetSize();
}

double iPhoneWWW::GetETA()
{
    // The stored estimate dates from the last chunk, so a finished download answers 0 without
    // looking at it.
    return m_Download->IsDone() ? 0.0 : m_ETA.load(std::memory_order_acquire);
}

void iPhoneWWW::LockPartialData()
{
    m_Download->Lock();
}

void iPhoneWWW::UnlockPartialData()
{
    m_Download->Unlock();
}

// Both Cancel and the destructor come here. The exchange stands last in the condition, so the flag
// is taken only when an unfinished stream exists, and only one call feeds its end.
void iPhoneWWW::EndBundleStreamFeed()
{
    // Called once no entry point can run: the stream's feed ends as an
    // incomplete archive, so that a wait for the request ends too.
    if (GetBundleStream() != nullptr && !m_Download->IsDone() && !m_StreamFeedEnded.exchange(true))
        WWW::FeedBundleStream(true);
}

void iPhoneWWW::Cancel()
{
    m_Connection.Abort();
    EndBundleStreamFeed();
}

float iPhoneWWW::GetProgress()
{
    return m_Download->GetProgress();
}

float iPhoneWWW::GetUploadProgress()
{
    // An answer's data means the upload is over, so this reports 1 even for a GET or when the last
    // progress call fell short.
    if (m_DataReceived.load(std::memory_order_acquire))
        return 1.0f;
    return static_cast<float>(m_UploadProgress.load(std::memory_order_acquire));
}

const char* iPhoneWWW::GetError()
{
    EngineString text;
    // Without a transfer error a failed bundle stream still fails the request.
    if (!m_Connection.CopyError(text))
        return WWW::GetError();
    // Kept for the caller until the next call or the request's end.
    m_ErrorCopy = text;
    return m_ErrorCopy.c_str();
}

EngineString iPhoneWWW::GetResponseHeaders()
{
    std::lock_guard<std::mutex> lock(m_Status.GetHeadersMutex());
    return FormatHeaderText(m_Status.GetResponseHeaders());
}

bool iPhoneWWW::IsDataComplete()
{
    return m_Download->IsDone();
}

void iPhoneWWW::BlockUntilDone()
{
    // The transfer is awaited first, because its callbacks feed the stream; the stream may still
    // have work left when they end.
    m_Connection.Wait();
    if (WebBundleStream* stream = GetBundleStream())
        stream->WaitForCompletion();
}

bool iPhoneWWW::IsDownloadDone()
{
    // An aborted request counts as done at once, although its buffer may not have been completed.
    if (m_Connection.IsAborted())
        return true;
    if (!m_Connection.IsDone())
        return false;
    return m_Download->IsDone();
}

uint64_t iPhoneWWW::GetExpectedLength()
{
    return m_Download->GetExpectedLength();
}

void iPhoneWWW::NoteDataReceived(uint64_t size)
{
    m_DataReceived.store(true, std::memory_order_release);
    // With no announced length this is 0, so the estimate below is 0 as well.
    const uint64_t expected = GetExpectedLength();
    // Nothing left at the announced length: no clock read for the last chunk,
    // the only one of a small body.
    const double eta =
        size >= expected ? 0.0 : EstimateRemainingSeconds(static_cast<int64_t>(size), static_cast<int64_t>(expected), m_StartTime, Now());
    m_ETA.store(eta, std::memory_order_release);
}
