#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

class JobQueue;

// The web request module: its job queue ("KorvaWebRequestJobs", made at the
// end of graphics initialisation), and the per-frame delivery of script
// download handlers' bytes to their managed methods (frame slot 10). Nothing
// in this engine queues jobs or deliveries yet; the producing side writes the
// rings from its own thread.

// A single-reader ring of received bytes: free-running positions taken modulo
// a power-of-two capacity, shared through atomics; the writer waits on the
// semaphore for room unless its flag says it does not.
struct WebRingBuffer
{
    uint8_t* data = nullptr;
    uint32_t capacity = 0;
    std::atomic<uint32_t> readPosition{0};
    std::atomic<uint32_t> writePosition{0};
    std::atomic<uint8_t> writerNotWaiting{1};
    Semaphore writerSemaphore;

    void Consume(uint32_t count);
};

// A download handler whose bytes go to managed methods on the main thread.
class ScriptDownloadHandler : public DownloadHandlerBuffer
{
public:
    ScriptDownloadHandler() = default;
    ~ScriptDownloadHandler() override;

    bool ReceivesOnMainThread() const override { return true; }
    // True when the entry is finished (or failed) and leaves the list.
    bool DeliverOnMainThread();

    // (byte[] data, int length) -> bool, and (int length); null for none.
    ScriptingMethodPtr dataMethod;
    ScriptingClassPtr dataMethodClass = nullptr;
    ScriptingMethodPtr contentLengthMethod;
    ScriptingClassPtr contentLengthMethodClass = nullptr;
    // A preallocated byte array (held by the handle) limits every chunk to
    // its length; without one each chunk gets a new array.
    ScriptingGCHandle deliveryArray = 0;
    uint32_t deliveryArrayLength = 0;
    WebRingBuffer ring;
    std::atomic<uint32_t> pendingContentLength{0};
    std::atomic<int32_t> finished{0};
    std::atomic<int32_t> failed{0};
};

void RegisterWebRequestModule();
void RemoveWebRequestModule();

void WebRequestModuleInit();
void InitializeWebRequestModule();
void CreateWebRequestJobQueue();
void ProcessWebRequestCompletions();
void WebRequestModuleCleanup();

// The module's job queue, null until graphics initialisation ended.
JobQueue* GetWebRequestJobQueue();
// Adds the handler at the end of the pending deliveries (the producing side;
// tests). The list does not own the handler.
void QueueScriptDownloadDelivery(ScriptDownloadHandler* handler);
uint32_t GetPendingScriptDownloadCount();
