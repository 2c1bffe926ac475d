/*
 * Host code creates a PxFoundation, then a PxPhysics on top of it, which makes scenes, materials,
 * actors and meshes; actors in turn make their shapes. A scene advances in two halves: simulate
 * hands the step to the dispatcher as a task, and fetchResults closes it and delivers the events
 * to the host's callback. Triangle and convex meshes travel through PxCooking into an output
 * stream and come back through an input stream, while height fields are built straight from a
 * description. Classes such as PxScene and PxShape hide their constructors and destructors, so
 * their lifetime ends in release. Geometries, descriptions and hits are plain values that refer to
 * those objects by raw pointer.
 */
#pragma once

// The 3D physics kit: the surface the engine's 3D physics calls, over Bullet.
// Objects are made by the kit through the foundation's allocator and released
// with `release`; every flag and code value is the one the engine passes.
// See README.md for the threads and the cooked format.

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace physx
{
typedef float PxReal;
typedef float PxF32;
typedef uint8_t PxU8;
typedef uint16_t PxU16;
typedef int16_t PxI16;
typedef uint32_t PxU32;
typedef int32_t PxI32;
typedef uint64_t PxU64;
typedef bool PxAgain;

// Flag words: plain integers of the kit's widths.
typedef PxU32 PxSceneFlags;
// Being bare integers, these words mix without a complaint from the compiler: a shape flag passed
// where a hit flag is expected still builds. The width must hold the highest bit of the matching
// enum, here 1 << 11 in 16 bits.
typedef PxU16 PxPairFlags;
typedef PxU16 PxFilterFlags;
typedef PxU32 PxFilterObjectAttributes;
typedef PxU16 PxHitFlags;
typedef PxU16 PxQueryFlags;
typedef PxU8 PxShapeFlags;
typedef PxU8 PxRigidBodyFlags;
typedef PxU16 PxConvexFlags;
typedef PxU16 PxMeshFlags;
typedef PxU8 PxActorTypeSelectionFlags;
typedef PxU16 PxContactPairFlags;
typedef PxU16 PxContactPairHeaderFlags;
typedef PxU8 PxTriggerPairFlags;
typedef PxU16 PxConstraintFlags;

constexpr PxU32 PX_PHYSICS_VERSION = 0x03030300;

// Three packed floats, zero by default. Mesh vertices are handed out as arrays of this type, so
// adding a member or a virtual function would change their layout.
struct PxVec3
{
    PxReal x = 0, y = 0, z = 0;
    PxVec3() = default;
    constexpr PxVec3(PxReal ax, PxReal ay, PxReal az) : x(ax), y(ay), z(az) {}
    // Explicit, so that a lone number never turns into a vector unnoticed. PxVec3(1.0f) is (1, 1,
    // 1), the neutral scale that PxMeshScale starts from.
    explicit constexpr PxVec3(PxReal a) : x(a), y(a), z(a) {}
    PxVec3 operator+(const PxVec3& v) const { return PxVec3(x + v.x, y + v.y, z + v.z); }
    PxVec3 operator-(const PxVec3& v) const { return PxVec3(x - v.x, y - v.y, z - v.z); }
    PxVec3 operator-() const { return PxVec3(-x, -y, -z); }
    PxVec3 operator*(PxReal f) const { return PxVec3(x * f, y * f, z * f); }
    PxReal dot(const PxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    // The order of the operands sets the sign: (1, 0, 0) cross (0, 1, 0) gives (0, 0, 1), and
    // swapping them gives (0, 0, -1).
    PxVec3 cross(const PxVec3& v) const { return PxVec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    // The square root of the vector's dot product with itself: (3, 4, 0) gives 9 + 16 = 25, so 5.
    // The squares are formed in float, so a component beyond about 1.8e19 yields infinity although
    // the vector itself is finite.
    PxReal magnitude() const { return std::sqrt(dot(*this)); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    // Exact comparison without a tolerance. A vector holding a NaN is unequal even to itself,
    // while 0 and -0 compare equal.
    bool operator==(const PxVec3& v) const { return x == v.x && y == v.y && z == v.z; }
};

// The vector part comes first and the scalar w last; the default (0, 0, 0, 1) is the identity
// rotation. Four positional floats must be given in that order.
struct PxQuat
{
    PxReal x = 0, y = 0, z = 0, w = 1;
    PxQuat() = default;
    constexpr PxQuat(PxReal ax, PxReal ay, PxReal az, PxReal aw) : x(ax), y(ay), z(az), w(aw) {}
    PxVec3 rotate(const PxVec3& v) const;
    PxQuat operator*(const PxQuat& q) const;
    // Equals the inverse rotation for a unit quaternion; at any other length the inverse would
    // also need a division by the squared length.
    PxQuat getConjugate() const { return PxQuat(-x, -y, -z, w); }
    // Looks for NaN and infinity, not for unit length, so a finite quaternion that is not
    // normalised passes here and in PxTransform::isValid.
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
};

// A rigid pose that rotates by q first and then moves by p. The default is the identity.
struct PxTransform
{
    // Declared before p, so it is also initialised first; the constructors take the position first
    // but list q first to follow this order. Code that copies poses as raw floats meets the
    // quaternion before the position.
    PxQuat q;
    PxVec3 p;
    PxTransform() = default;
    explicit PxTransform(const PxVec3& position) : p(position) {}
    explicit PxTransform(const PxQuat& rotation) : q(rotation) {}
    PxTransform(const PxVec3& position, const PxQuat& rotation) : q(rotation), p(position) {}
    // Takes a child pose from this frame into the parent's frame; the child's rotation is applied
    // first, hence q * child.q and not the reverse. With this pose at (10, 0, 0) turned 90 degrees
    // about z, a child at (1, 0, 0) is rotated to (0, 1, 0) and lands at (10, 1, 0).
    PxTransform transform(const PxTransform& child) const { return PxTransform(q.rotate(child.p) + p, q * child.q); }
    // For points. A direction or a normal must go through q.rotate alone, because p would be added
    // to it here.
    PxVec3 transform(const PxVec3& point) const { return q.rotate(point) + p; }
    PxTransform getInverse() const;
    bool isValid() const { return p.isFinite() && q.isFinite(); }
};

// Both corners default to the origin, so a fresh value is a box of zero size at (0, 0, 0), not an
// empty box: growing it to hold points would also take in the origin.
struct PxBounds3
{
    PxVec3 minimum, maximum;
};

// Typical magnitudes of the host's world, from which other defaults follow, such as the skin width
// in PxCookingParams and the values a PxSceneDesc is built with.
struct PxTolerancesScale
{
    PxReal length = 1.0f;
    PxReal mass = 1000.0f;
    PxReal speed = 10.0f;
};

// Four words whose meaning belongs to the host. A shape carries one set for simulation and another
// for queries, and the filter shader receives the two shapes' words by value.
struct PxFilterData
{
    PxU32 word0 = 0, word1 = 0, word2 = 0, word3 = 0;
    PxFilterData() = default;
    PxFilterData(PxU32 w0, PxU32 w1, PxU32 w2, PxU32 w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
};

// A view of an array the host owns. The stride is the distance in bytes between the starts of two
// elements, so positions may sit inside larger vertices: with a stride of 32, element 3 starts at
// byte 96.
struct PxStridedData
{
    PxU32 stride = 0;
    const void* data = nullptr;
};

struct PxBoundedData : PxStridedData
{
    PxU32 count = 0;
};

// ---- Codes and flags ----

struct PxErrorCode
{
    // The codes are single bits so that setErrorLevel can take a union of them as its mask.
    // eMASK_ALL is -1, which becomes 0xFFFFFFFF when cast to PxU32 and so covers the whole word;
    // eNO_ERROR has no bit to select.
    enum Enum
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
        eMASK_ALL = -1
    };
};

struct PxSceneFlag
{
    // The unnamed bits between these values, such as 0x2 and 0x8, are deliberate gaps in the
    // numbering: closing them up would change what a flag word from the engine means.
    enum Enum : PxU32
    {
        eENABLE_ACTIVETRANSFORMS = 0x1,
        eENABLE_CCD = 0x4,
        eADAPTIVE_FORCE = 0x10,
        eENABLE_PCM = 0x200,
    };
};

struct PxPairFlag
{
    // Solving, reporting and detecting are separate bits, so a pair may be detected and reported
    // without being solved. An ordinary solid pair has eSOLVE_CONTACT | eDETECT_DISCRETE_CONTACT,
    // that is 1 + 1024 = 1025.
    enum Enum : PxU16
    {
        eSOLVE_CONTACT = 1 << 0,
        eMODIFY_CONTACTS = 1 << 1,
        eNOTIFY_TOUCH_FOUND = 1 << 2,
        eNOTIFY_TOUCH_PERSISTS = 1 << 3,
        eNOTIFY_TOUCH_LOST = 1 << 4,
        eNOTIFY_THRESHOLD_FORCE_FOUND = 1 << 6,
        eNOTIFY_THRESHOLD_FORCE_PERSISTS = 1 << 7,
        eNOTIFY_THRESHOLD_FORCE_LOST = 1 << 8,
        eNOTIFY_CONTACT_POINTS = 1 << 9,
        eDETECT_DISCRETE_CONTACT = 1 << 10,
        eDETECT_CCD_CONTACT = 1 << 11,
    };
};

struct PxFilterFlag
{
    // The answer of the filter shader for a pair. eDEFAULT is zero, so it has to be compared for
    // equality; masking with it always gives 0.
    enum Enum : PxU16
    {
        eDEFAULT = 0,
        eKILL = 1 << 0,
        eSUPPRESS = 1 << 1,
        eCALLBACK = 1 << 2,
    };
};

struct PxFilterObjectType
{
    enum Enum : PxU32
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
    };
};

struct PxFilterObjectFlag
{
    // These start at bit 4, clear of the PxFilterObjectType value in the low bits, so both fit in
    // one attribute word: a kinematic dynamic body is 1 | 16 = 17, a static trigger 0 | 32 = 32.
    // The type is a number and not a bit, and static is 0, so mask the low bits and compare.
    enum Enum : PxU32
    {
        eKINEMATIC = 1 << 4,
        eTRIGGER = 1 << 5,
    };
};

struct PxShapeFlag
{
    enum Enum : PxU8
    {
        eSIMULATION_SHAPE = 1 << 0,
        eSCENE_QUERY_SHAPE = 1 << 1,
        eTRIGGER_SHAPE = 1 << 2,
        eVISUALIZATION = 1 << 3,
    };
};

struct PxHitFlag
{
    enum Enum : PxU16
    {
        ePOSITION = 1 << 0,
        eNORMAL = 1 << 1,
        eDISTANCE = 1 << 2,
        eUV = 1 << 3,
        eASSUME_NO_INITIAL_OVERLAP = 1 << 4,
        eMESH_MULTIPLE = 1 << 5,
        eMESH_ANY = 1 << 6,
        eMESH_BOTH_SIDES = 1 << 7,
        ePRECISE_SWEEP = 1 << 8,
        eMTD = 1 << 9,
        // 1 | 2 | 4 = 7: position, normal and distance. The remaining bits, eUV and eMTD among
        // them, have to be asked for by the caller.
        eDEFAULT = ePOSITION | eNORMAL | eDISTANCE,
    };
};

struct PxQueryFlag
{
    enum Enum : PxU16
    {
        eSTATIC = 1 << 0,
        eDYNAMIC = 1 << 1,
        ePREFILTER = 1 << 2,
        ePOSTFILTER = 1 << 3,
        eANY_HIT = 1 << 4,
        eNO_BLOCK = 1 << 5,
    };
};

struct PxQueryHitType
{
    // A touch is collected and the query goes on past it, while a block bounds the query;
    // PxHitCallback keeps them apart as the touches array and the single block. eNONE drops the
    // hit.
    enum Enum
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2,
    };
};

struct PxRigidBodyFlag
{
    // Not interchangeable with the like-named enumerators elsewhere: eKINEMATIC is 1 here but 16
    // in PxFilterObjectFlag.
    enum Enum : PxU8
    {
        eKINEMATIC = 1 << 0,
        eUSE_KINEMATIC_TARGET_FOR_SCENE_QUERIES = 1 << 1,
        eENABLE_CCD = 1 << 2,
    };
};

struct PxActorTypeSelectionFlag
{
    // Bits here, unlike the type numbers in PxFilterObjectType and PxConcreteType, so that one
    // call can ask for both kinds: 1 | 2 = 3.
    enum Enum : PxU8
    {
        eRIGID_STATIC = 1 << 0,
        eRIGID_DYNAMIC = 1 << 1,
    };
};

struct PxConcreteType
{
    // The run-time type tag. Actors have no virtual functions, so the value stored by their
    // constructors is what tells a PxRigidStatic from a PxRigidDynamic before a cast.
    enum Enum : PxU16
    {
        eUNDEFINED = 0,
        eHEIGHTFIELD = 1,
        eCONVEX_MESH = 2,
        eTRIANGLE_MESH = 3,
        eRIGID_DYNAMIC = 4,
        eRIGID_STATIC = 5,
        eSHAPE = 6,
        eMATERIAL = 7,
    };
};

struct PxGeometryType
{
    // The valid types run from 0 to 6 without a gap, which matches the seven entries of
    // PxSimulationStatistics::nbShapes. eINVALID is -1, so rule it out before using a type as an
    // index.
    enum Enum
    {
        eSPHERE = 0,
        ePLANE = 1,
        eCAPSULE = 2,
        eBOX = 3,
        eCONVEXMESH = 4,
        eTRIANGLEMESH = 5,
        eHEIGHTFIELD = 6,
        eINVALID = -1,
    };
};

struct PxConvexFlag
{
    enum Enum : PxU16
    {
        eFLIPNORMALS = 1 << 0,
        e16_BIT_INDICES = 1 << 1,
        eCOMPUTE_CONVEX = 1 << 2,
        eINFLATE_CONVEX = 1 << 3,
    };
};

struct PxMeshFlag
{
    // The bits sit one place higher than in PxConvexFlag. The value 2 means flipped normals here
    // but 16-bit indices there, so a flag word must not be carried from one description to the
    // other.
    enum Enum : PxU16
    {
        eFLIPNORMALS = 1 << 1,
        e16_BIT_INDICES = 1 << 2,
    };
};

struct PxPlatform
{
    enum Enum
    {
        ePC,
        eXENON,
        ePLAYSTATION3,
        eARM,
        eWIIU
    };
};

struct PxCombineMode
{
    // How the values of two touching materials become one. For 0.2 and 0.8: average 0.5, minimum
    // 0.2, product 0.16, maximum 0.8.
    enum Enum
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3,
    };
};

struct PxForceMode
{
    // The modes differ in whether mass and step time enter the change of velocity. For a value of
    // 10 on a body of mass 2 over a step of 0.5: eFORCE adds 10 * 0.5 / 2 = 2.5, eIMPULSE 10 / 2 =
    // 5, eVELOCITY_CHANGE 10 and eACCELERATION 10 * 0.5 = 5.
    enum Enum
    {
        eFORCE,
        eIMPULSE,
        eVELOCITY_CHANGE,
        eACCELERATION
    };
};

struct PxContactPairFlag
{
    // The suffixes 0 and 1 are the indices into PxContactPair::shapes. Test the removal bits
    // before using the matching shape, since it may already have been released.
    enum Enum : PxU16
    {
        eREMOVED_SHAPE_0 = 1 << 0,
        eREMOVED_SHAPE_1 = 1 << 1,
        eACTOR_PAIR_HAS_FIRST_TOUCH = 1 << 2,
        eACTOR_PAIR_LOST_TOUCH = 1 << 3,
        eINTERNAL_HAS_IMPULSES = 1 << 4,
    };
};

struct PxContactPairHeaderFlag
{
    // The suffixes match the indices into PxContactPairHeader::actors.
    enum Enum : PxU16
    {
        eREMOVED_ACTOR_0 = 1 << 0,
        eREMOVED_ACTOR_1 = 1 << 1,
    };
};

struct PxTriggerPairFlag
{
    enum Enum : PxU8
    {
        eREMOVED_SHAPE_TRIGGER = 1 << 0,
        eREMOVED_SHAPE_OTHER = 1 << 1,
    };
};

struct PxHeightFieldFormat
{
    enum Enum
    {
        eS16_TM = 1
    };
};

// ---- Host callbacks ----

class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() {}
    // 16-byte aligned memory; null only when the host has none.
    virtual void* allocate(size_t size, const char* typeName, const char* filename, int line) = 0;
    // Takes back a pointer that came from allocate on the same callback.
    virtual void deallocate(void* ptr) = 0;
};

class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() {}
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

class PxTaskManager;

// A unit of work with a reference count that holds it back until what it depends on is done. The
// dispatcher calls run and then release, and release is what lets the continuation move on, so a
// dispatcher that skips it stalls the chain.
class PxBaseTask
{
public:
    PxBaseTask() = default;
    virtual ~PxBaseTask() {}
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual PxI32 getReference() const = 0;
    // Called by the dispatcher after run; hands the task's end to its continuation.
    virtual void release() = 0;
    PxTaskManager* getTaskManager() const { return mTm; }

protected:
    // Null until a manager is set, so getTaskManager may answer null on a fresh task.
    PxTaskManager* mTm = nullptr;
};

// A task run once: submitted to the dispatcher when its last reference goes.
class PxLightCpuTask : public PxBaseTask
{
public:
    PxLightCpuTask() = default;
    ~PxLightCpuTask() override;

    // Set this before the last reference is removed: from that moment the task may already be
    // running on another thread and reach release.
    void setContinuation(PxTaskManager& tm, PxBaseTask* continuation);
    void setContinuation(PxBaseTask* continuation);
    PxBaseTask* getContinuation() const { return mCont; }
    void addReference() override;
    void removeReference() override;
    PxI32 getReference() const override;
    void release() override;

protected:
    PxBaseTask* mCont = nullptr;
    // Touched by kit and worker threads: atomic through the builtins.
    PxI32 mRefCount = 0;
};

class PxCpuDispatcher
{
public:
    // The task runs once on any thread; the dispatcher calls its release after run.
    virtual void submitTask(PxBaseTask& task) = 0;
    virtual PxU32 getWorkerCount() const = 0;
    virtual ~PxCpuDispatcher() {}
};

class PxTaskManager
{
public:
    // Keeps the pointer without owning it. submitTask calls straight through it, so the dispatcher
    // must not be null by then and must outlive the manager.
    explicit PxTaskManager(PxCpuDispatcher* dispatcher) : mDispatcher(dispatcher) {}
    PxCpuDispatcher* getCpuDispatcher() const { return mDispatcher; }
    void submitTask(PxBaseTask& task) { mDispatcher->submitTask(task); }

private:
    PxCpuDispatcher* mDispatcher;
};

class PxInputStream
{
public:
    // Reads up to count bytes; answers how many were read.
    virtual PxU32 read(void* dest, PxU32 count) = 0;
    virtual ~PxInputStream() {}
};

class PxOutputStream
{
public:
    // The counterpart of PxInputStream::read: the answer is the number of bytes written, and
    // anything below count means the data is incomplete.
    virtual PxU32 write(const void* src, PxU32 count) = 0;
    virtual ~PxOutputStream() {}
};

// ---- Foundation ----

class PxFoundation
{
public:
    // Returns a reference to the host's own object. The foundation stores just the addresses of
    // the two callbacks it was built with, so both must outlive it.
    PxErrorCallback& getErrorCallback() const { return *mErrorCallback; }
    PxAllocatorCallback& getAllocatorCallback() const { return *mAllocator; }
    // Only codes in the mask reach the error callback.
    void setErrorLevel(PxErrorCode::Enum mask) { mErrorLevel = static_cast<PxU32>(mask); }
    // Undoes the cast made by setErrorLevel: the initial 0xFFFFFFFF comes back as -1, which is
    // eMASK_ALL.
    PxErrorCode::Enum getErrorLevel() const { return static_cast<PxErrorCode::Enum>(mErrorLevel); }
    void release();

    PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors) : mAllocator(&allocator), mErrorCallback(&errors) {}
    // Reports through the error callback when the level lets the code through.
    void report(PxErrorCode::Enum code, const char* file, int line, const char* format, ...) const;
    // The form for callers that already hold a va_list. The list is used up by formatting, so the
    // caller still pairs va_start with va_end and must not read from it again without a copy.
    void reportV(PxErrorCode::Enum code, const char* file, int line, const char* format, va_list arguments) const;

private:
    PxAllocatorCallback* mAllocator;
    PxErrorCallback* mErrorCallback;
    PxU32 mErrorLevel = static_cast<PxU32>(PxErrorCode::eMASK_ALL);
};

// Null when a foundation exists already or the version is not the kit's.
PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& errorCallback);
// The foundation, null before PxCreateFoundation.
PxFoundation* PxGetFoundation();

// ---- Geometry ----

class PxConvexMesh;
class PxTriangleMesh;
class PxHeightField;

// The common part of the shape descriptions. With no virtual functions, mType is the sole record
// of which derived class a reference stands for, so check getType before casting down. The
// constructor is protected, so a bare PxGeometry cannot be made directly.
class PxGeometry
{
public:
    PxGeometryType::Enum getType() const { return mType; }

protected:
    explicit PxGeometry(PxGeometryType::Enum type) : mType(type) {}
    PxGeometryType::Enum mType;
};

class PxSphereGeometry : public PxGeometry
{
public:
    explicit PxSphereGeometry(PxReal r = 0) : PxGeometry(PxGeometryType::eSPHERE), radius(r) {}
    PxReal radius;
};

// The plane x = 0 of its pose, solid towards -x.
class PxPlaneGeometry : public PxGeometry
{
public:
    PxPlaneGeometry() : PxGeometry(PxGeometryType::ePLANE) {}
};

// Along x: radius and half the height of the cylinder between the caps.
class PxCapsuleGeometry : public PxGeometry
{
public:
    PxCapsuleGeometry(PxReal r = 0, PxReal halfHeightArg = 0) : PxGeometry(PxGeometryType::eCAPSULE), radius(r), halfHeight(halfHeightArg)
    {
    }
    PxReal radius;
    // Leaves out the caps: radius 0.5 and half height 1 give a total length of 2 * (1 + 0.5) = 3.
    // For an upright capsule, the shape's local pose has to turn x onto the up axis.
    PxReal halfHeight;
};

class PxBoxGeometry : public PxGeometry
{
public:
    explicit PxBoxGeometry(const PxVec3& extents = PxVec3(0)) : PxGeometry(PxGeometryType::eBOX), halfExtents(extents) {}
    PxBoxGeometry(PxReal hx, PxReal hy, PxReal hz) : PxGeometry(PxGeometryType::eBOX), halfExtents(hx, hy, hz) {}
    // Measured from the centre to the faces: (1, 2, 3) is a box of 2 by 4 by 6.
    PxVec3 halfExtents;
};

// Scales a mesh along the axes of a frame that the rotation orients, so a stretch need not follow
// the mesh's own axes. The default (1, 1, 1) with the identity leaves the mesh unchanged; (2, 1,
// 1) doubles it along x.
struct PxMeshScale
{
    PxVec3 scale = PxVec3(1.0f);
    PxQuat rotation;
};

class PxConvexMeshGeometry : public PxGeometry
{
public:
    explicit PxConvexMeshGeometry(PxConvexMesh* mesh = nullptr, const PxMeshScale& s = PxMeshScale())
        : PxGeometry(PxGeometryType::eCONVEXMESH), scale(s), convexMesh(mesh)
    {
    }
    PxMeshScale scale;
    // Copying the geometry copies this pointer and not the mesh. It is null by default and has to
    // be set before the geometry describes anything.
    PxConvexMesh* convexMesh;
};

class PxTriangleMeshGeometry : public PxGeometry
{
public:
    explicit PxTriangleMeshGeometry(PxTriangleMesh* mesh = nullptr, const PxMeshScale& s = PxMeshScale())
        : PxGeometry(PxGeometryType::eTRIANGLEMESH), scale(s), triangleMesh(mesh)
    {
    }
    PxMeshScale scale;
    PxTriangleMesh* triangleMesh;
};

// Rows along x, columns along z, from the shape's origin.
class PxHeightFieldGeometry : public PxGeometry
{
public:
    // The sample at row r and column c lies at (r * rowScale, height * heightScale, c *
    // columnScale). Row 2, column 3 and height 100 with scales 0.01 for height, 0.5 for rows and 2
    // for columns give (1, 1, 6).
    PxHeightFieldGeometry(PxHeightField* field = nullptr, PxReal heightScaleArg = 1, PxReal rowScaleArg = 1, PxReal columnScaleArg = 1)
        : PxGeometry(PxGeometryType::eHEIGHTFIELD), heightField(field), heightScale(heightScaleArg), rowScale(rowScaleArg),
          columnScale(columnScaleArg)
    {
    }
    PxHeightField* heightField;
    PxReal heightScale;
    PxReal rowScale;
    PxReal columnScale;
};

// ---- Meshes ----

struct PxTriangleMeshDesc
{
    PxBoundedData points;
    // The count is in triangles, not indices, and e16_BIT_INDICES in the flags sets the index
    // width. Tightly packed triangles thus have a stride of 3 * 2 = 6 bytes with the flag and 3 *
    // 4 = 12 without it.
    PxBoundedData triangles;
    PxMeshFlags flags = 0;
};

struct PxConvexMeshDesc
{
    PxBoundedData points;
    PxConvexFlags flags = 0;
    // Needs 16 bits because the default of 256 is one more than a PxU8 can hold.
    PxU16 vertexLimit = 256;
};

// One grid point: a 16-bit height, scaled later by the geometry's heightScale, and a material
// index for each of the two triangles of the cell that starts at this point.
struct PxHeightFieldSample
{
    PxI16 height = 0;
    PxU8 materialIndex0 = 0;
    PxU8 materialIndex1 = 0;
};

// Describes nbRows * nbColumns samples stored row after row, so the sample at (r, c) is number r *
// nbColumns + c. With 3 rows and 4 columns there are 12 samples, (1, 2) is number 6, and they span
// 2 by 3 cells.
struct PxHeightFieldDesc
{
    PxU32 nbRows = 0;
    PxU32 nbColumns = 0;
    PxHeightFieldFormat::Enum format = PxHeightFieldFormat::eS16_TM;
    PxStridedData samples;
    PxReal thickness = -1.0f;
    PxReal convexEdgeThreshold = 0.0f;
    PxU16 flags = 0;
};

// Read access to a cooked mesh. The protected constructor and destructor keep the host from
// creating, copying onto the stack or deleting one, which leaves release as the way to end it. The
// arrays belong to the mesh, so their pointers must not be used after that.
class PxTriangleMesh
{
public:
    PxU32 getNbVertices() const;
    const PxVec3* getVertices() const;
    PxU32 getNbTriangles() const;
    // Three 32-bit indices per triangle.
    const PxU32* getTriangles() const;
    // The source triangle of each kit triangle.
    const PxU32* getTrianglesRemap() const;
    void release();

protected:
    PxTriangleMesh() = default;
    ~PxTriangleMesh() = default;
};

class PxConvexMesh
{
public:
    // The length of the array that getVertices points to. It counts hull vertices and may be lower
    // than the number of points given for cooking.
    PxU32 getNbVertices() const;
    const PxVec3* getVertices() const;
    void release();

protected:
    PxConvexMesh() = default;
    ~PxConvexMesh() = default;
};

class PxHeightField
{
public:
    PxU32 getNbRows() const;
    PxU32 getNbColumns() const;
    void release();

protected:
    PxHeightField() = default;
    ~PxHeightField() = default;
};

// ---- Materials, shapes, actors ----

class PxMaterial
{
public:
    // The setters store the value as given, with no clamp or range check, so a sensible
    // coefficient is up to the caller.
    void setStaticFriction(PxReal value) { mStaticFriction = value; }
    void setDynamicFriction(PxReal value) { mDynamicFriction = value; }
    void setRestitution(PxReal value) { mRestitution = value; }
    void setFrictionCombineMode(PxCombineMode::Enum mode) { mFrictionCombine = mode; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode) { mRestitutionCombine = mode; }
    PxReal getStaticFriction() const { return mStaticFriction; }
    PxReal getDynamicFriction() const { return mDynamicFriction; }
    PxReal getRestitution() const { return mRestitution; }
    PxCombineMode::Enum getFrictionCombineMode() const { return mFrictionCombine; }
    PxCombineMode::Enum getRestitutionCombineMode() const { return mRestitutionCombine; }
    void release();
    void* userData = nullptr;

protected:
    PxMaterial() = default;
    ~PxMaterial() = default;
    // The values a material has before anything is set; createMaterial takes all three
    // coefficients, while the combine modes start as averages.
    PxReal mStaticFriction = 0.5f;
    PxReal mDynamicFriction = 0.5f;
    PxReal mRestitution = 0.0f;
    PxCombineMode::Enum mFrictionCombine = PxCombineMode::eAVERAGE;
    PxCombineMode::Enum mRestitutionCombine = PxCombineMode::eAVERAGE;
};

class PxRigidActor;
class PxScene;

class PxShape
{
public:
    PxGeometryType::Enum getGeometryType() const;
    // Each typed getter fills its argument and answers true when the shape has that type. Test the
    // answer, or switch on getGeometryType first, before using the result.
    bool getSphereGeometry(PxSphereGeometry& geometry) const;
    bool getBoxGeometry(PxBoxGeometry& geometry) const;
    bool getCapsuleGeometry(PxCapsuleGeometry& geometry) const;
    bool getConvexMeshGeometry(PxConvexMeshGeometry& geometry) const;
    bool getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const;
    bool getHeightFieldGeometry(PxHeightFieldGeometry& geometry) const;
    void setGeometry(const PxGeometry& geometry);
    void setLocalPose(const PxTransform& pose);
    PxTransform getLocalPose() const;
    void setFlag(PxShapeFlag::Enum flag, bool value);
    // Replaces the whole word, where setFlag changes one bit. From flags 3,
    // setFlag(eTRIGGER_SHAPE, true) gives 7, while setFlags(eTRIGGER_SHAPE) gives 4 and drops the
    // simulation and query bits.
    void setFlags(PxShapeFlags flags);
    PxShapeFlags getFlags() const;
    // Read by the scene's filter shader. The query words set through setQueryFilterData are
    // separate, so changing one set leaves the other as it was.
    void setSimulationFilterData(const PxFilterData& data);
    PxFilterData getSimulationFilterData() const;
    void setQueryFilterData(const PxFilterData& data);
    PxFilterData getQueryFilterData() const;
    void setMaterials(PxMaterial* const* materials, PxU16 count);
    PxU16 getNbMaterials() const;
    PxU32 getMaterials(PxMaterial** buffer, PxU32 size) const;
    void setContactOffset(PxReal offset);
    PxReal getContactOffset() const;
    PxRigidActor* getActor() const;
    void release();
    void* userData = nullptr;

protected:
    PxShape() = default;
    ~PxShape() = default;
};

// The base of what a scene holds. The destructor is protected and not virtual, so deleting through
// a PxActor pointer does not compile; release is the way out for every actor type.
class PxActor
{
public:
    PxConcreteType::Enum getConcreteType() const { return mConcreteType; }
    PxScene* getScene() const;
    void release();
    void* userData = nullptr;

protected:
    explicit PxActor(PxConcreteType::Enum type) : mConcreteType(type) {}
    ~PxActor() = default;
    PxConcreteType::Enum mConcreteType;
};

class PxRigidActor : public PxActor
{
public:
    PxTransform getGlobalPose() const;
    // Places the actor at the pose at once. To have a kinematic body push others on its way, use
    // PxRigidDynamic::setKinematicTarget, which moves it during the step.
    void setGlobalPose(const PxTransform& pose, bool autowake = true);
    PxShape* createShape(const PxGeometry& geometry, const PxMaterial& material, const PxTransform& localPose = PxTransform());
    PxU32 getNbShapes() const;
    // Copies at most size pointers from startIndex on and answers how many it wrote. With 10
    // shapes and a buffer of 4, starts of 0, 4 and 8 yield 4, 4 and 2.
    PxU32 getShapes(PxShape** buffer, PxU32 size, PxU32 startIndex = 0) const;

protected:
    using PxActor::PxActor;
};

class PxRigidStatic : public PxRigidActor
{
protected:
    PxRigidStatic() : PxRigidActor(PxConcreteType::eRIGID_STATIC) {}
};

class PxRigidBody : public PxRigidActor
{
public:
    void setMass(PxReal mass);
    PxReal getMass() const;
    void setCMassLocalPose(const PxTransform& pose);
    PxTransform getCMassLocalPose() const;
    // The three diagonal terms of the inertia, given in the frame of setCMassLocalPose. That
    // pose's rotation must therefore line up with the principal axes, and the two settings belong
    // together.
    void setMassSpaceInertiaTensor(const PxVec3& inertia);
    PxVec3 getMassSpaceInertiaTensor() const;
    void setLinearVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getLinearVelocity() const;
    void setAngularVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getAngularVelocity() const;
    // The mode decides the unit of the vector; the default takes it as a force acting over the
    // step.
    void addForce(const PxVec3& force, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);
    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value);
    PxRigidBodyFlags getRigidBodyFlags() const;

protected:
    using PxRigidActor::PxRigidActor;
};

class PxRigidDynamic : public PxRigidBody
{
public:
    void setKinematicTarget(const PxTransform& destination);
    // The answer tells whether a target is set; without one the argument holds nothing to rely on.
    bool getKinematicTarget(PxTransform& target) const;
    bool isSleeping() const;
    void wakeUp();
    void putToSleep();
    void setSleepThreshold(PxReal threshold);
    PxReal getSleepThreshold() const;
    void setLinearDamping(PxReal damping);
    void setAngularDamping(PxReal damping);
    void setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations = 1);
    void getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const;

protected:
    PxRigidDynamic() : PxRigidBody(PxConcreteType::eRIGID_DYNAMIC) {}
};

// ---- Simulation events ----

struct PxContactPairPoint
{
    PxVec3 position;
    // The gap between the surfaces along the normal; negative when the shapes overlap.
    PxReal separation = 0;
    PxVec3 normal;
    PxU32 internalFaceIndex0 = 0;
    // An impulse, not a force: divide by the step time to get the mean force, so 10 over a step of
    // 0.02 is 500.
    PxVec3 impulse;
    PxU32 internalFaceIndex1 = 0;
};

struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr};
    PxU16 contactCount = 0;
    PxContactPairFlags flags = 0;
    // PxPairFlag bits naming what happened to this pair, so one pair can report more than one
    // event. The flags member above uses PxContactPairFlag instead.
    PxPairFlags events = 0;
    // The pair's points, valid during the callback.
    const PxContactPairPoint* contactPoints = nullptr;
    // Copies at most bufferSize points into the caller's memory, which is how to keep them once
    // the callback has returned.
    PxU32 extractContacts(PxContactPairPoint* userBuffer, PxU32 bufferSize) const;
};

struct PxContactPairHeader
{
    PxRigidActor* actors[2] = {nullptr, nullptr};
    PxContactPairHeaderFlags flags = 0;
};

struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxRigidActor* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidActor* otherActor = nullptr;
    // A single value, not a mask: touch found or touch lost.
    PxPairFlag::Enum status = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    PxTriggerPairFlags flags = 0;
};

class PxConstraint;
// Check the type before casting externalReference: with PxConstraintExtIDs::eJOINT, which is 0, it
// points to the PxJoint.
struct PxConstraintInfo
{
    PxConstraint* constraint = nullptr;
    void* externalReference = nullptr;
    PxU32 type = 0;
};

class PxSimulationEventCallback
{
public:
    virtual void onConstraintBreak(PxConstraintInfo* constraints, PxU32 count) = 0;
    virtual void onWake(PxActor** actors, PxU32 count) = 0;
    virtual void onSleep(PxActor** actors, PxU32 count) = 0;
    // One call covers one pair of actors, and the array holds nbPairs pairs of their shapes. The
    // arrays belong to the kit, so copy what is needed later.
    virtual void onContact(const PxContactPairHeader& pairHeader, const PxContactPair* pairs, PxU32 nbPairs) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, PxU32 count) = 0;
    virtual ~PxSimulationEventCallback() {}
};

// Decides a pair's fate through two outputs: the returned PxFilterFlag bits and the PxPairFlag
// bits written to pairFlags. It is a plain function pointer and cannot capture state, so host
// settings arrive through constantBlock, which is the filterShaderData of the scene description
// with its size.
typedef PxFilterFlags (*PxSimulationFilterShader)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                  PxFilterObjectAttributes attributes1, PxFilterData filterData1, PxPairFlags& pairFlags,
                                                  const void* constantBlock, PxU32 constantBlockSize);

// ---- Queries ----

struct PxQueryHit
{
    PxRigidActor* actor = nullptr;
    PxShape* shape = nullptr;
    // All bits set stands for no face; compare with this value before using the index.
    PxU32 faceIndex = 0xFFFFFFFFu;
};

struct PxLocationHit : PxQueryHit
{
    // PxHitFlag bits that tell which of the fields below were filled in.
    PxHitFlags flags = 0;
    PxVec3 position;
    PxVec3 normal;
    PxF32 distance = 0;
};

struct PxRaycastHit : PxLocationHit
{
    PxReal u = 0, v = 0;
};

struct PxOverlapHit : PxQueryHit
{
};

struct PxSweepHit : PxLocationHit
{
};

// Collects the results of a query: one blocking hit by value, and touches in an array the caller
// owns and keeps alive for the whole query. With a null buffer and a count of 0 there is no room
// for touches, and just the block can be recorded.
template <class HitType> struct PxHitCallback
{
    HitType block;
    bool hasBlock = false;
    HitType* touches;
    PxU32 maxNbTouches;
    PxU32 nbTouches = 0;

    PxHitCallback(HitType* touchBuffer, PxU32 touchCount) : touches(touchBuffer), maxNbTouches(touchCount) {}
    virtual ~PxHitCallback() {}
    // Hands over a full touch buffer (or the last one); false stops the query.
    virtual PxAgain processTouches(const HitType* buffer, PxU32 nbHits) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }
};

// The variant without streaming: its processTouches answers false, so a full buffer ends the query
// instead of being emptied for more. Size the buffer for the most touches needed; the default has
// room for none.
template <class HitType> struct PxHitBuffer : PxHitCallback<HitType>
{
    explicit PxHitBuffer(HitType* touchBuffer = nullptr, PxU32 touchCount = 0) : PxHitCallback<HitType>(touchBuffer, touchCount) {}
    PxAgain processTouches(const HitType*, PxU32) override { return false; }
};

typedef PxHitCallback<PxRaycastHit> PxRaycastCallback;
typedef PxHitCallback<PxOverlapHit> PxOverlapCallback;
typedef PxHitBuffer<PxRaycastHit> PxRaycastBuffer;
typedef PxHitBuffer<PxOverlapHit> PxOverlapBuffer;

struct PxQueryFilterData
{
    PxFilterData data;
    // 1 | 2 = 3: both static and dynamic actors. Neither filter bit is set, so a caller who passes
    // a PxQueryFilterCallback should add ePREFILTER or ePOSTFILTER for the method wanted.
    PxQueryFlags flags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC;
    PxQueryFilterData() = default;
    explicit PxQueryFilterData(PxQueryFlags queryFlags) : flags(queryFlags) {}
    PxQueryFilterData(const PxFilterData& filterData, PxQueryFlags queryFlags) : data(filterData), flags(queryFlags) {}
};

class PxQueryFilterCallback
{
public:
    // Runs before the exact test, so it sees the shape and actor but no hit, and can reject a
    // shape cheaply. The hit flags come by reference, so it may alter them for this shape.
    // postFilter runs after the test and receives the hit itself.
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor,
                                           PxHitFlags& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
    virtual ~PxQueryFilterCallback() {}
};

// ---- Scene ----

struct PxSimulationStatistics
{
    PxU32 nbStaticBodies = 0;
    PxU32 nbDynamicBodies = 0;
    PxU32 nbKinematicBodies = 0;
    PxU32 nbActiveDynamicBodies = 0;
    // One count per geometry type, indexed by PxGeometryType: entry 3 counts the boxes.
    PxU32 nbShapes[7] = {};
};

class PxSceneDesc
{
public:
    explicit PxSceneDesc(const PxTolerancesScale& scale);
    // Brings an existing description back to the defaults for a scale, so that it can be filled in
    // again.
    void setToDefault(const PxTolerancesScale& scale);
    bool isValid() const;

    PxVec3 gravity;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    PxSimulationFilterShader filterShader = nullptr;
    // Goes with filterShaderDataSize: the two reach the filter shader as constantBlock and
    // constantBlockSize, so set both or neither.
    const void* filterShaderData = nullptr;
    PxU32 filterShaderDataSize = 0;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    PxSceneFlags flags = 0;
    // The kit's defaults for the scale; kept for the host, which the solver reads.
    PxReal bounceThresholdVelocity = 0;
    PxReal frictionOffsetThreshold = 0;
    PxReal meshContactMargin = 0;
    PxReal contactCorrelationDistance = 0;
    PxU32 solverBatchSize = 32;
    PxU32 nbContactDataBlocks = 0;
    PxU32 maxNbContactDataBlocks = 65536;
    PxU32 contactReportStreamBufferSize = 8192;
    PxU32 ccdMaxPasses = 1;
    PxU32 dynamicTreeRebuildRateHint = 100;
    PxReal wakeCounterResetValue = 0.4f;
    PxBounds3 sanityBounds;
    void* userData = nullptr;
};

// Holds actors and steps them. Each simulate is matched by a fetchResults before the next one, and
// changes to the scene belong outside that pair, since worker threads are busy with it in between.
class PxScene
{
public:
    void release();
    PxSceneFlags getFlags() const;
    void setGravity(const PxVec3& gravity);
    PxVec3 getGravity() const;
    void setBounceThresholdVelocity(PxReal velocity);
    PxReal getBounceThresholdVelocity() const;
    void setSimulationEventCallback(PxSimulationEventCallback* callback, PxU32 client = 0);
    PxSimulationEventCallback* getSimulationEventCallback(PxU32 client = 0) const;
    void addActor(PxActor& actor);
    // Takes the actor out of the scene without releasing it, so it can be added again;
    // actor.release is what ends it.
    void removeActor(PxActor& actor, bool wakeOnLostTouch = true);
    PxU32 getNbActors(PxActorTypeSelectionFlags types) const;
    void getSimulationStatistics(PxSimulationStatistics& statistics) const;
    // Submits the step through the dispatcher; the completion task, when given,
    // is the step's continuation.
    void simulate(PxReal elapsedTime, PxBaseTask* completionTask = nullptr, void* scratchMemBlock = nullptr, PxU32 scratchMemBlockSize = 0,
                  bool controlSimulation = true);
    // With block, waits for the step; delivers the events on this thread.
    bool fetchResults(bool block = false, PxU32* errorState = nullptr);
    // Asks whether the step has finished, or waits for it with block. It does not close the step:
    // the events still wait for fetchResults.
    bool checkResults(bool block = false);
    PxTaskManager* getTaskManager() const;
    PxCpuDispatcher* getCpuDispatcher() const;
    // The direction must have length 1, because distance is measured along it. The answer tells
    // whether there was a hit; the hits themselves are in hitCall.
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall,
                 PxHitFlags hitFlags = PxHitFlag::eDEFAULT, const PxQueryFilterData& filterData = PxQueryFilterData(),
                 PxQueryFilterCallback* filterCall = nullptr) const;
    bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                 const PxQueryFilterData& filterData = PxQueryFilterData(), PxQueryFilterCallback* filterCall = nullptr) const;
    void* userData = nullptr;

protected:
    PxScene() = default;
    ~PxScene() = default;
};

// ---- Physics, extensions, cooking, controllers ----

class PxVisualDebuggerConnectionManager;

// The factory for the simulation objects. A new actor belongs to no scene until PxScene::addActor
// is called with it.
class PxPhysics
{
public:
    PxScene* createScene(const PxSceneDesc& desc);
    PxMaterial* createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution);
    PxU32 getNbMaterials() const;
    PxU32 getMaterials(PxMaterial** buffer, PxU32 size, PxU32 startIndex = 0) const;
    PxRigidStatic* createRigidStatic(const PxTransform& pose);
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose);
    // Reads what PxCooking::cookTriangleMesh wrote, from a stream placed at the start of that
    // data. createConvexMesh pairs with cookConvexMesh in the same way.
    PxTriangleMesh* createTriangleMesh(PxInputStream& stream);
    PxConvexMesh* createConvexMesh(PxInputStream& stream);
    PxHeightField* createHeightField(const PxHeightFieldDesc& desc);
    const PxTolerancesScale& getTolerancesScale() const;
    PxFoundation& getFoundation();
    // The kit has no visual debugger: always null.
    PxVisualDebuggerConnectionManager* getPvdConnectionManager() { return nullptr; }
    void release();
    bool heightFieldsRegistered() const;

protected:
    PxPhysics() = default;
    ~PxPhysics() = default;
};

// ---- Joints ----

struct PxConstraintFlag
{
    enum Enum : PxU16
    {
        eBROKEN = 1 << 0,
    };
};

// The kinds of external reference a constraint carries.
struct PxConstraintExtIDs
{
    enum Enum : PxU32
    {
        eJOINT = 0,
    };
};

struct PxJointActorIndex
{
    enum Enum
    {
        eACTOR0,
        eACTOR1,
    };
};

class PxJoint;

// The solver's side of a joint.
class PxConstraint
{
public:
    // The force and the torque (about the joint's frame on the first actor)
    // that the constraint applied to the first actor in the last step, in
    // world space; zero while its actors sleep or it is out of the simulation.
    void getForce(PxVec3& linear, PxVec3& angular) const;
    PxConstraintFlags getFlags() const;
    // The joint, with type eJOINT.
    void* getExternalReference(PxU32& typeID);

protected:
    PxConstraint() = default;
    ~PxConstraint() = default;
};

// Joins two actors, or an actor and the world (a null actor, whose frame is
// then a world pose). It takes part in a step while every actor it has is in
// one scene and one of them is dynamic; the jointed actors do not collide.
// A step whose force or torque exceeds the break values breaks it for good:
// it leaves the simulation and the scene's callback hears onConstraintBreak.
// Releasing one of its actors leaves it out of the simulation, unreported.
class PxJoint
{
public:
    // Writes both pointers through the references; a null one stands for the world.
    void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const;
    PxTransform getLocalPose(PxJointActorIndex::Enum actor) const;
    PxConstraint* getConstraint() const;
    // Unlimited (the largest float) until set; negative or NaN values are refused.
    void setBreakForce(PxReal force, PxReal torque);
    void getBreakForce(PxReal& force, PxReal& torque) const;
    PxConstraintFlags getConstraintFlags() const;
    void release();
    void* userData = nullptr;

protected:
    PxJoint() = default;
    ~PxJoint() = default;
};

// Keeps the two frames together in position and rotation.
class PxFixedJoint : public PxJoint
{
protected:
    PxFixedJoint() = default;
    ~PxFixedJoint() = default;
};

// Null, with an error reported, for two null actors, one actor twice, two
// static actors or an invalid frame.
PxFixedJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                                 const PxTransform& localFrame1);

class PxProfileZoneManager;
PxPhysics* PxCreateBasePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale,
                               bool trackOutstandingAllocations = false, PxProfileZoneManager* profileZoneManager = nullptr);
void PxRegisterHeightFields(PxPhysics& physics);
bool PxInitExtensions(PxPhysics& physics);
// Pairs with PxInitExtensions. It takes no physics object, so what it closes is shared by the
// whole process.
void PxCloseExtensions();

struct PxCookingParams
{
    // Derives the skin width from the length scale: 0.025 for a length of 1, and 2.5 for a length
    // of 100, as in a world measured in centimetres.
    explicit PxCookingParams(const PxTolerancesScale& scale) : skinWidth(0.025f * scale.length) {}
    PxPlatform::Enum targetPlatform = PxPlatform::ePC;
    PxReal skinWidth;
};

class PxCooking
{
public:
    // Writes the kit's cooked triangle mesh: points, triangles and the remap table.
    bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const;
    // Writes a hull of at most the vertex limit (and 256) vertices.
    bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) const;
    // Replaces the parameters given to PxCreateCooking; meshes already written to a stream stay as
    // they are.
    void setParams(const PxCookingParams& params);
    const PxCookingParams& getParams() const;
    void release();

protected:
    PxCooking() = default;
    ~PxCooking() = default;
};

PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params);

// Tests against one geometry at a given pose, with no scene, actor or filter involved. The two
// inflation arguments differ in kind: sweep takes a distance, with 0 for none, while
// getWorldBounds takes a factor, so an extent from -1 to 1 becomes -1.01 to 1.01 by default and 1
// gives the tight box.
struct PxGeometryQuery
{
    // Moves geometry0 (a sphere) along the direction against geometry1 at its
    // pose. Starting inside: distance 0 at the start, or with eMTD the depth
    // (0 or less) with the deepest point of geometry1 and its normal.
    static bool sweep(const PxVec3& unitDir, PxReal maxDist, const PxGeometry& geometry0, const PxTransform& pose0,
                      const PxGeometry& geometry1, const PxTransform& pose1, PxSweepHit& sweepHit,
                      PxHitFlags hitFlags = PxHitFlag::eDEFAULT, PxReal inflation = 0.0f);
    // Writes at most maxHits hits to rayHits, which must have room for them, and answers how many
    // it wrote; 0 is a miss.
    static PxU32 raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry, const PxTransform& pose, PxReal maxDist,
                         PxHitFlags hitFlags, PxU32 maxHits, PxRaycastHit* rayHits);
    // The box around the geometry at the pose, scaled about its centre by the inflation.
    static PxBounds3 getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxReal inflation = 1.01f);
};

struct PxRigidBodyExt
{
    // Mass from the shapes' volumes scaled to the given mass; sets the
    // centre of mass and the inertia.
    static bool setMassAndUpdateInertia(PxRigidBody& body, PxReal mass, const PxVec3* massLocalPose = nullptr,
                                        bool includeNonSimShapes = false);
    // Takes a density where setMassAndUpdateInertia takes a total. A box with half extents of 1
    // has a volume of 8, so density 1000 makes it 8000; given a total of 8 instead, shapes with
    // volumes 1 and 3 would share it as 2 and 6.
    static bool updateMassAndInertia(PxRigidBody& body, PxReal density, const PxVec3* massLocalPose = nullptr,
                                     bool includeNonSimShapes = false);
};

// ---- Character controllers ----

class PxObstacle;

// Controller positions are in double precision.
struct PxExtendedVec3
{
    // Doubles keep small moves exact far from the origin: near 100000 neighbouring floats are
    // about 0.0078 apart. There is no conversion to PxVec3, so narrowing has to be written out.
    double x = 0, y = 0, z = 0;
    PxExtendedVec3() = default;
    PxExtendedVec3(double nx, double ny, double nz) : x(nx), y(ny), z(nz) {}
};

// A capsule moved through the scene by the controller manager; its actor has
// one shape. The host's controllers implement it.
class PxController
{
public:
    virtual PxRigidDynamic* getActor() const = 0;
    virtual void* getUserData() const = 0;

protected:
    // Protected, so code that holds just a PxController pointer cannot delete it; the host's own
    // class governs its lifetime.
    virtual ~PxController() {}
};

// The part shared by the three kinds of hit. dir and length describe the motion during which the
// contact arose, while worldNormal belongs to the surface that was hit.
struct PxControllerHit
{
    PxController* controller = nullptr;
    PxExtendedVec3 worldPos;
    PxVec3 worldNormal, dir;
    PxF32 length = 0;
};

struct PxControllerShapeHit : PxControllerHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    // All bits set stands for no triangle, as with PxQueryHit::faceIndex.
    PxU32 triangleIndex = 0xFFFFFFFFu;
};

struct PxControllersHit : PxControllerHit
{
    PxController* other = nullptr;
};

struct PxControllerObstacleHit : PxControllerHit
{
    const void* userData = nullptr;
};

// Receives the hits of a moving controller, with one method per kind of thing hit: a shape in the
// scene, another controller or an obstacle. The structs come by reference, so copy what must
// outlast the call.
class PxUserControllerHitReport
{
public:
    virtual void onShapeHit(const PxControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const PxControllersHit& hit) = 0;
    virtual void onObstacleHit(const PxControllerObstacleHit& hit) = 0;

protected:
    virtual ~PxUserControllerHitReport() {}
};

class PxControllerFilterCallback
{
public:
    virtual ~PxControllerFilterCallback() {}
    virtual bool filter(const PxController& a, const PxController& b) = 0;
};

// The scene's controller manager; controllers themselves are not made here.
class PxControllerManager
{
public:
    PxScene& getScene() const;
    // Constant, because the controllers are the host's own objects and the manager keeps no list
    // of them.
    PxU32 getNbControllers() const { return 0; }
    void release();

protected:
    PxControllerManager() = default;
    ~PxControllerManager() = default;
};

PxControllerManager* PxCreateControllerManager(PxScene& scene);

} // namespace physx
