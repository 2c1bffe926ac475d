#include "Platform/Metal/MetalObject.h"

#include <cinttypes>
#include <cstdio>
#include <map>
#include <mutex>

#include "Platform/Foundation/AutoreleasePool.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace
{
struct ClassCounts
{
    // Raised by the constructor and lowered by the destructor, so it outlives a reset; created
    // only numbers new objects and restarts at 0.
    int64_t live = 0;
    uint32_t created = 0;
};

// One lock for the stand-in's bookkeeping: the per-class counts, the trace and
// the validation errors. Calls come from the owning thread, the GPU thread and
// completion handlers.
struct StandInBook
{
    std::mutex mutex;
    std::map<std::string, ClassCounts> classes;
    int64_t liveTotal = 0;
    std::vector<std::string> trace;
    std::vector<std::string> validation;
    int64_t validationCount = 0;
};

// The book is allocated on first use and never deleted, so an object released during static
// destruction still finds a mutex to lock.
StandInBook& Book()
{
    static StandInBook* book = new StandInBook();
    return *book;
}

// Atomic and outside the mutex, so a quiet MetalTrace returns without taking the lock.
std::atomic<bool> s_Quiet{false};

// The pool stores a void pointer made from an MTLObject pointer, so the cast back must name that
// same type.
void ReleaseObject(void* object)
{
    static_cast<MTLObject*>(object)->release();
}
} // namespace

MTLObject::MTLObject(const char* className) : m_ClassName(className)
{
    StandInBook& book = Book();
    const std::lock_guard<std::mutex> lock(book.mutex);
    ClassCounts& counts = book.classes[className];
    ++counts.live;
    // Incremented before the read, so the first object of a class is number 1.
    m_Number = ++counts.created;
    ++book.liveTotal;
}

MTLObject::~MTLObject()
{
    StandInBook& book = Book();
    const std::lock_guard<std::mutex> lock(book.mutex);
    --book.classes[m_ClassName].live;
    --book.liveTotal;
}

MTLObject* MTLObject::retain()
{
    // Relaxed order is enough, because the caller already holds a reference that keeps the object
    // alive.
    m_References.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void MTLObject::release()
{
    // fetch_sub returns the count before the subtraction, so 1 means the last reference went. The
    // acquire-release order lets the destructor see what other threads wrote before their own
    // releases.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

MTLObject* MTLObject::autorelease()
{
    // Nothing is retained here: the caller's own reference passes to the pool.
    AutoreleasePool::Add(&ReleaseObject, this);
    return this;
}

std::string MTLObject::TraceName() const
{
    return std::string(m_ClassName) + "#" + std::to_string(m_Number);
}

int64_t MetalLiveObjects(const char* className)
{
    StandInBook& book = Book();
    const std::lock_guard<std::mutex> lock(book.mutex);
    const auto found = book.classes.find(className);
    // A lookup with find leaves the map alone, where operator[] would add an entry for an unknown
    // class.
    return found == book.classes.end() ? 0 : found->second.live;
}

int64_t MetalLiveObjectsTotal()
{
    StandInBook& book = Book();
    const std::lock_guard<std::mutex> lock(book.mutex);
    return book.liveTotal;
}

std::vector<std::string> MetalLiveObjectSummary()
{
    StandInBook& book = Book();
    const std::lock_guard<std::mutex> lock(book.mutex);
    std::vector<std::string> lines;
    for (const auto& [name, counts] : book.classes)
        if (counts.live != 0)
            lines.push_back(name + " " + std::to_string(counts.live));
    return lines;
}

void MetalTrace(const std::string& line)
{
    if (s_Quiet.load(std::memory_order_relaxed))
        return;
    StandInBook& book = Book();
    const std::lock_guard<std::mutex> lock(book.mutex);
    book.trace.push_back(line);
}

void SetMetalTraceQuiet(bool quiet)
{
    s_Quiet.store(quiet, std::memory_order_relaxed);
}

bool IsMetalTraceQuiet()
{
    return s_Quiet.load(std::memory_order_relaxed);
}

std::vector<std::string> TakeMetalTrace()
{
    StandInBook& book = Book();
    const std::lock_guard<std::mutex> lock(book.mutex);
    std::vector<std::string> taken;
    taken.swap(book.trace);
    return taken;
}

std::string MetalTraceObject(const MTLObject* object)
{
    return object != nullptr ? object->TraceName() : std::string("nil");
}

std::string MetalTraceFloat(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.6f", value);
    return text;
}

std::string MetalTraceBytes(const void* bytes, size_t length)
{
    char text[64];
    // A null pointer gives hash 0 but still prints the length it came with.
    const uint64_t hash = bytes != nullptr ? XXH64(bytes, length, 0) : 0;
    std::snprintf(text, sizeof(text), "bytes(%zu:%016" PRIx64 ")", length, hash);
    return text;
}

void MetalValidationError(const std::string& what)
{
    StandInBook& book = Book();
    {
        // The block ends the lock before MetalTrace, which takes the same mutex and would
        // otherwise deadlock.
        const std::lock_guard<std::mutex> lock(book.mutex);
        ++book.validationCount;
        book.validation.push_back(what);
    }
    std::fprintf(stderr, "Metal stand-in validation: %s\n", what.c_str());
    // Quiet mode drops this line only; the count, the list and stderr have the error already.
    MetalTrace("validation: " + what);
}

int64_t MetalValidationErrorCount()
{
    StandInBook& book = Book();
    const std::lock_guard<std::mutex> lock(book.mutex);
    return book.validationCount;
}

std::vector<std::string> TakeMetalValidationErrors()
{
    StandInBook& book = Book();
    const std::lock_guard<std::mutex> lock(book.mutex);
    std::vector<std::string> taken;
    taken.swap(book.validation);
    book.validationCount = 0;
    return taken;
}

void ResetMetalStandInForTests()
{
    StandInBook& book = Book();
    const std::lock_guard<std::mutex> lock(book.mutex);
    book.trace.clear();
    book.validation.clear();
    book.validationCount = 0;
    // Numbering restarts at 1, so a new object can share its trace name with an older one that is
    // still alive.
    for (auto& entry : book.classes)
        entry.second.created = 0;
}
