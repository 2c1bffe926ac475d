// The foundation: the host's allocator (for the kit and for Bullet) and error
// callback, the error level, the kit's maths and its light tasks.

#include <LinearMath/btAlignedAllocator.h>

#include <cstdarg>
#include <cstdio>

#include "Platform/PhysX/Internal/Kit.h"

namespace physx
{
namespace
{
// Holds the one foundation object and routes memory, error reports and Bullet's allocations
// through it. The kit helpers read this pointer on each call, so without a foundation allocation
// yields null, and frees and reports do nothing. Creation sets the pointer before it hands Bullet
// the hooks, and release undoes both. The task code counts references: a task goes to its manager
// when its count reaches zero, and its release drops the reference it took on its continuation.
PxFoundation* s_KitFoundation = nullptr;

// The host's blocks are 16-byte aligned, all Bullet asks for.
void* KitBulletAlloc(size_t size, int alignment)
{
    if (alignment > 16)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINTERNAL_ERROR, "An alignment of %d bytes is beyond the host allocator's 16", alignment);
        return nullptr;
    }
    return kit::Allocate(size, "Bullet");
}

void KitBulletFree(void* pointer)
{
    kit::Deallocate(pointer);
}

void* KitBulletAllocUnaligned(size_t size)
{
    return kit::Allocate(size, "Bullet");
}
} // namespace

PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback)
{
    if (version != PX_PHYSICS_VERSION)
    {
        // No foundation is made on this path, so the error goes straight to the caller's callback.
        errorCallback.reportError(PxErrorCode::eINVALID_PARAMETER, "Wrong version: foundation version is 0x03030300", __FILE__, __LINE__);
        return nullptr;
    }
    if (s_KitFoundation != nullptr)
    {
        errorCallback.reportError(PxErrorCode::eINVALID_OPERATION,
                                  "Foundation object exists already. Only one instance per process can be created.", __FILE__, __LINE__);
        return nullptr;
    }
    void* memory = allocator.allocate(sizeof(PxFoundation), "PxFoundation", __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    s_KitFoundation = new (memory) PxFoundation(allocator, errorCallback);
    btAlignedAllocSetCustomAligned(&KitBulletAlloc, &KitBulletFree);
    btAlignedAllocSetCustom(&KitBulletAllocUnaligned, &KitBulletFree);
    return s_KitFoundation;
}

PxFoundation* PxGetFoundation()
{
    return s_KitFoundation;
}

void PxFoundation::release()
{
    // Null puts Bullet's default allocators back, so Bullet blocks taken through the hooks must be
    // freed before this call.
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    btAlignedAllocSetCustom(nullptr, nullptr);
    // Fetched first because the member is gone once the destructor has run, yet the block must
    // return to the allocator it came from.
    PxAllocatorCallback& allocator = *mAllocator;
    s_KitFoundation = nullptr;
    this->~PxFoundation();
    allocator.deallocate(this);
}

void PxFoundation::report(PxErrorCode::Enum code, const char* file, int line, const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    reportV(code, file, line, format, arguments);
    va_end(arguments);
}

void PxFoundation::reportV(PxErrorCode::Enum code, const char* file, int line, const char* format, va_list arguments) const
{
    // The level is a bit mask: a code that shares no bit with it is dropped before any formatting.
    if ((static_cast<PxU32>(code) & mErrorLevel) == 0)
        return;
    char message[512];
    // Longer messages are cut to 511 characters plus the terminator.
    std::vsnprintf(message, sizeof(message), format, arguments);
    mErrorCallback->reportError(code, message, file, line);
}

namespace kit
{
void* Allocate(size_t size, const char* typeName)
{
    if (s_KitFoundation == nullptr)
        return nullptr;
    return s_KitFoundation->getAllocatorCallback().allocate(size, typeName, __FILE__, __LINE__);
}

void Deallocate(void* pointer)
{
    if (pointer != nullptr && s_KitFoundation != nullptr)
        s_KitFoundation->getAllocatorCallback().deallocate(pointer);
}

void Report(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
{
    if (s_KitFoundation == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    s_KitFoundation->reportV(code, file, line, format, arguments);
    va_end(arguments);
}
} // namespace kit

// ---- Maths ----

PxVec3 PxQuat::rotate(const PxVec3& v) const
{
    // Needs a unit quaternion. A quarter turn about z (z = w = 0.7071) on (1, 0, 0) gives t = (0,
    // 1.414, 0), and the sum is (0, 1, 0).
    const PxVec3 u(x, y, z);
    const PxVec3 t = u.cross(v) * 2.0f;
    return v + t * w + u.cross(t);
}

// The product turns by q first, then by this quaternion.
PxQuat PxQuat::operator*(const PxQuat& q) const
{
    return PxQuat(w * q.x + q.w * x + y * q.z - q.y * z, w * q.y + q.w * y + z * q.x - q.z * x, w * q.z + q.w * z + x * q.y - q.x * y,
                  w * q.w - x * q.x - y * q.y - z * q.z);
}

PxTransform PxTransform::getInverse() const
{
    // The conjugate is the inverse only at unit length.
    const PxQuat inverse = q.getConjugate();
    return PxTransform(inverse.rotate(-p), inverse);
}

// ---- Light tasks ----

PxLightCpuTask::~PxLightCpuTask()
{
    mTm = nullptr;
}

void PxLightCpuTask::setContinuation(PxTaskManager& tm, PxBaseTask* continuation)
{
    // The starting 1 is the creator's own reference. A continuation with two predecessors stands
    // at 3 and is submitted after its creator and both predecessors let go.
    __atomic_store_n(&mRefCount, 1, __ATOMIC_RELEASE);
    mCont = continuation;
    mTm = &tm;
    if (mCont != nullptr)
        mCont->addReference();
}

void PxLightCpuTask::setContinuation(PxBaseTask* continuation)
{
    setContinuation(*continuation->getTaskManager(), continuation);
}

void PxLightCpuTask::addReference()
{
    __atomic_add_fetch(&mRefCount, 1, __ATOMIC_ACQ_REL);
}

void PxLightCpuTask::removeReference()
{
    if (__atomic_sub_fetch(&mRefCount, 1, __ATOMIC_ACQ_REL) == 0 && mTm != nullptr)
        mTm->submitTask(*this);
}

PxI32 PxLightCpuTask::getReference() const
{
    return __atomic_load_n(&mRefCount, __ATOMIC_ACQUIRE);
}

void PxLightCpuTask::release()
{
    if (mCont != nullptr)
        mCont->removeReference();
}

} // namespace physx
