#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Objects/ScriptingBridge.h"

template <class T> class dynamic_array;
struct EventEntry;
struct FileIDAndPathID;

// Names an Object for its whole life. 0 is none; objects made at run time take
// -12, -14, ...; objects of serialized files take positive even numbers from the
// persistent manager. Never reused while the process runs.
using InstanceID = int32_t;

// The argument of Object::AwakeAfterLoad.
enum AwakeFromLoadMode : int32_t
{
    kDefaultAwakeFromLoad = 0,        // a component added to an inactive game object
    kDidLoadFromDisk = 3,             // integration of an object read from a file
    kInstantiateOrCreateFromCode = 4, // made by code or by cloning
    kActivateAwakeFromLoad = 8,       // activation
};

// Declares what every Object class carries: its static record (written only by
// the class registry), the record accessor of slot 8, and the base as Super. The
// class's .cpp defines the record with KORVA_IMPLEMENT_OBJECT_CLASS.
#define KORVA_DECLARE_OBJECT_CLASS(ClassName, BaseName)                                                                                    \
public:                                                                                                                                    \
    using Super = BaseName;                                                                                                                \
    static ClassRecord s_ClassRecord;                                                                                                      \
    static const ClassRecord& GetClassRecordStatic()                                                                                       \
    {                                                                                                                                      \
        return s_ClassRecord;                                                                                                              \
    }                                                                                                                                      \
    const ClassRecord& GetClassRecord() const override                                                                                     \
    {                                                                                                                                      \
        return s_ClassRecord;                                                                                                              \
    }                                                                                                                                      \
                                                                                                                                           \
private:

// Defines the static record in the placeholder state at constant initialisation,
// so it is valid before the class registers.
#define KORVA_IMPLEMENT_OBJECT_CLASS(QualifiedName) constinit ClassRecord QualifiedName::s_ClassRecord;

// The base of every engine object.
//
// Layout (40 bytes; the managed side reads the identifier at offset 8):
//   0  virtual-table pointer
//   8  instance identifier
//  12  packed word: bits 0-10 memory label, 13-19 hide flags, 20 persistent,
//      21-31 runtime type index (all ones until the object is registered)
//  16  first event-listener entry
//  24  GC handle of the bound managed wrapper (32 bits in a pointer-sized word)
//  32  the bound managed wrapper
//
// Objects are main-thread objects; the loading thread makes and fills objects
// that nobody else can see yet, and the object-creation lock guards the map.
class Object
{
public:
    static ClassRecord s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }

    static constexpr uint32_t kUnregisteredTypeIndex = 0x7FF;

    Object(MemoryLabel label, ObjectCreationMode mode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Destruction goes only through DestroySingleObject and its siblings.
    virtual ~Object();
    // Called once by the destruction path, after the object left the map.
    virtual void CleanupBeforeDestroy() {}
    virtual void AwakeAfterLoad(AwakeFromLoadMode) {}
    // The loading-thread part of the awake step.
    virtual void AwakeAfterLoadThreaded() {}
    // Validates and repairs references after loading.
    virtual void CheckConsistency() {}
    virtual void ResetToDefaults() {}
    virtual void ResetAndNotify() {}
    virtual const ClassRecord& GetClassRecord() const { return s_ClassRecord; }
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char*) {}
    virtual bool IgnoreInDependencyTracking() const { return false; }
    // Keeps the low 7 bits.
    virtual void SetHideFlags(uint32_t flags);
    // Bytes held outside the instance.
    virtual int64_t GetMemorySize() const { return 0; }
    // Binds the managed wrapper (taking a GC handle) or, with null, unbinds it.
    virtual void SetCachedScriptingObject(ScriptingObject* wrapper);
    virtual bool IsScriptBehaviour() const { return false; }

    InstanceID GetInstanceID() const { return m_InstanceID; }
    MemoryLabel GetMemoryLabel() const { return static_cast<MemoryLabel>(m_Bits & kLabelMask); }
    uint32_t GetHideFlags() const { return (m_Bits >> kHideFlagsShift) & kHideFlagsMask; }
    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    uint32_t GetRuntimeTypeIndex() const { return m_Bits >> kTypeIndexShift; }
    uint32_t GetPackedBits() const { return m_Bits; }
    bool IsDerivedFrom(const ClassRecord& parent) const { return ClassRecord::IsDerivedFrom(GetRuntimeTypeIndex(), parent); }
    // The name of the class of the object's runtime type index, or "".
    const char* GetClassName() const;
    ScriptingObject* GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    ScriptingGCHandle GetScriptingGCHandle() const { return m_ScriptingGCHandle; }

    // Under the object-creation lock: takes the next run-time identifier, stores
    // the class's type index and registers the object.
    static Object* AllocateAndAssignInstanceID(Object* object);
    // Registration never replaces an entry: of two objects with one identifier
    // the first stays findable. The caller holds the object-creation lock.
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDLocked(Object* object);
    // Stores the type index of GetClassRecord, then registers (lock held).
    static void SetTypeIndexAndRegister(Object* object);
    // Listeners told, out of the map, cleaned up, identifier 0, wrapper unbound.
    static void PrepareForDestroy(Object* object);

    // The live object of an identifier in the map, null when absent; no lock and
    // no loading (main thread).
    static Object* IDToPointer(InstanceID instanceID);
    // Every live object of the class or a class derived from it; with sort, by
    // ascending identifier, otherwise in map order. Appends to out.
    static void FindInstanceIDsOfType(const ClassRecord& parent, dynamic_array<InstanceID>& out, bool sort);
    static void FindObjectsOfType(const ClassRecord& parent, dynamic_array<Object*>& out, bool sort);
    static size_t GetLoadedObjectCount();

private:
    friend class EventManager;
    friend void SetIsPersistent(Object* object, bool persistent);
    friend Object* CreateObjectFromClassRecord(const ClassRecord* record, InstanceID instanceID, MemoryLabel label,
                                               ObjectCreationMode mode);
    friend size_t GetOffsetOfInstanceIDInObject();

    static constexpr uint32_t kLabelMask = 0x7FF;
    static constexpr uint32_t kHideFlagsShift = 13;
    static constexpr uint32_t kHideFlagsMask = 0x7F;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr uint32_t kTypeIndexShift = 21;

    void SetRuntimeTypeIndexFromClass();
    void ReleaseScriptingObject();

    InstanceID m_InstanceID;
    uint32_t m_Bits;
    EventEntry* m_EventIndex;
    ScriptingGCHandle m_ScriptingGCHandle;
    ScriptingObject* m_CachedScriptingObject;
};

// Creation. Null for a null record, a record without factory (abstract classes,
// pseudo-types) and a factory that failed; nothing is registered then. With an
// identifier, mode 0 registers under the lock, mode 2 without it, mode 1 not at
// all; without one, a run-time identifier is assigned and the object registered.
// Awaking is the caller's business.
Object* CreateObjectFromClassRecord(const ClassRecord* record, InstanceID instanceID, MemoryLabel label, ObjectCreationMode mode);
// The next run-time identifier; the caller holds the object-creation lock.
InstanceID NextInstanceID();
// The object-creation lock (recursive), third in the engine's lock order
// (Runtime/Threads/LockRanks.inc).
void LockObjectCreation();
void UnlockObjectCreation();
void SetIsPersistent(Object* object, bool persistent);
size_t GetOffsetOfInstanceIDInObject();

// Lookup.
// The dereference of a persistent reference: 0 gives null; the live object from
// the map (main thread, no lock); else the object loaded through the persistent
// manager (positive identifiers only).
Object* DereferenceInstanceID(InstanceID instanceID);
// Null for identifiers of 0 or below; else what the persistent manager reads.
Object* LoadPersistentObject(InstanceID instanceID);
// With threaded, from any thread through the persistent manager's locks;
// without, the dereference.
Object* InstanceIDToObject(InstanceID instanceID, bool threaded);
// With lock, a map lookup under the object-creation lock and else an object
// awaiting integration; without, the dereference.
Object* InstanceIDToObjectLocked(InstanceID instanceID, bool lock);
bool IsObjectAvailable(InstanceID instanceID);
// The live object of the identifier; else, when the map holds none for it, the
// object the persistent manager loads from its file (main thread).
Object* FindObjectByInstanceID(InstanceID instanceID);
// Sets to 0 every identifier of the array that the map holds.
void ClearLoadedInstanceIDs(InstanceID* instanceIDs, int32_t count);
void InstanceIDToFileIDAndPathID(InstanceID instanceID, FileIDAndPathID& out);
void FileIDAndPathIDToInstanceID(const FileIDAndPathID& reference, InstanceID& out);
void FindAllDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& out, bool onlyNonAbstract);
const char* GetClassNameOfClassID(int32_t classID);
// -1 when no class has the name.
int32_t ClassNameToClassID(const char* name);
const ClassRecord* GetClassRecordOfClassID(int32_t classID);

// Destruction. Passing an object that was already destroyed is a caller error.
// The one destruction path: detach from its file when persistent, then under the
// lock prepare, destruct and free under the object's label. Null does nothing.
void DestroySingleObject(Object* object);
// Detaches the identifier from its file (mode 0), then destroys the live object
// that the map holds for it, if any.
void DestroyObjectByInstanceID(InstanceID instanceID);
// Prepare, destruct and free; the caller holds the object-creation lock.
void DestroyObjectWithoutLock(Object* object);
// Destruct and free only, for objects that were already prepared.
void DestructAndFreeObject(Object* object);

// Script-callback restriction bits, set around a phase and restored afterwards.
enum ImmediateDestructionBits : int32_t
{
    kDisallowImmediateDestruction = 0x1,
    kAwakingOrCheckingObjects = 0x4,
};
int32_t IsImmediateDestructionDisallowed();
// Returns the previous value.
int32_t SetDisallowImmediateDestruction(int32_t value);

// Whether the application is playing: always in this system.
inline bool IsWorldPlaying()
{
    return true;
}
