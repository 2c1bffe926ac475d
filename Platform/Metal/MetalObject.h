#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The root of the Metal stand-in's objects: a reference count, the class name
// and a creation number per class. retain, release and autorelease behave as
// the platform's: an object starts with one reference and is deleted when the
// last goes; autorelease hands one reference to the thread's innermost
// AutoreleasePool. Live objects are counted per class. Any thread.
class MTLObject
{
public:
    explicit MTLObject(const char* className);
    MTLObject(const MTLObject&) = delete;
    MTLObject& operator=(const MTLObject&) = delete;

    MTLObject* retain();
    void release();
    MTLObject* autorelease();
    int32_t retainCount() const { return m_References.load(std::memory_order_relaxed); }

    const char* ClassName() const { return m_ClassName; }
    uint32_t CreationNumber() const { return m_Number; }
    // "MTLBuffer#3": how the trace names the object.
    std::string TraceName() const;

protected:
    virtual ~MTLObject();

private:
    std::atomic<int32_t> m_References{1};
    const char* m_ClassName;
    uint32_t m_Number;
};

// Retains and releases that accept nil.
template <class T> T* MTLRetain(T* object)
{
    if (object != nullptr)
        object->retain();
    return object;
}
// Retained and autoreleased, as the platform hands out objects it keeps.
template <class T> T* MTLRetainAutorelease(T* object)
{
    if (object != nullptr)
    {
        object->retain();
        object->autorelease();
    }
    return object;
}
inline void MTLRelease(MTLObject* object)
{
    if (object != nullptr)
        object->release();
}
// Replaces a strong reference: retains the new object, releases the old one.
template <class T> void MTLAssign(T*& slot, T* object)
{
    MTLRetain(object);
    MTLRelease(slot);
    slot = object;
}

// Live objects of a class, and of all classes.
int64_t MetalLiveObjects(const char* className);
int64_t MetalLiveObjectsTotal();
// The classes with live objects, as "name count" lines (sorted by name).
std::vector<std::string> MetalLiveObjectSummary();

// The trace: one line per call. Objects appear by their TraceName, nil as
// "nil", integers in decimal, floats with "%.6f", byte ranges as
// "bytes(<length>:<XXH64 in 16 hex digits>)". Reads through contents are marked
// "cpu-only", as the GPU never sees them. Quiet mode records nothing.
void MetalTrace(const std::string& line);
void SetMetalTraceQuiet(bool quiet);
bool IsMetalTraceQuiet();
std::vector<std::string> TakeMetalTrace();
std::string MetalTraceObject(const MTLObject* object);
std::string MetalTraceFloat(double value);
std::string MetalTraceBytes(const void* bytes, size_t length);

// What the platform's validation layer refuses: counted and traced as
// "validation: <what>". Every test expects none.
void MetalValidationError(const std::string& what);
int64_t MetalValidationErrorCount();
std::vector<std::string> TakeMetalValidationErrors();

// Forgets the trace, the validation errors and the creation numbers (the live
// counts stay: objects still alive keep their classes' counts).
void ResetMetalStandInForTests();
