/*
 * Resolves animation curve bindings to live objects, then reads and writes values through the
 * result. BindFloatCurve and BindObjectCurve pick a route from the custom index and the class; the
 * field routes fetch a class table, built from a type tree and sorted by name hash, and search it
 * with FindBindingField. What comes out is a BoundCurve, and the read and write functions branch
 * on its target type. The single cache in s_Cache keeps engine class tables until it is destroyed,
 * while script class tables are also dropped by the world-destroyed callback.
 */
#include "Runtime/Animation/AnimationBindingCache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
constexpr uint32_t kNotAnimatableMetaFlag = 0x800000u;
constexpr uint32_t kBooleanMetaFlag = 0x100u;
// Marks a type tree offset that counts from the managed instance instead of the engine object. It
// must be stripped before the offset is used.
constexpr uint32_t kScriptOffsetBit = 0x80000000u;
constexpr uint8_t kManagedClassTypeCode = 18;
constexpr int32_t kMonoBehaviourClassID = 114;
constexpr int32_t kAnimatorClassID = 95;
constexpr int32_t kGameObjectClassID = 1;

AnimationBindingCache* s_Cache = nullptr;

// Runs the same CRC steps as CollectFields, so a plain name hashed here equals the hash of a
// top-level field of that name.
uint32_t HashText(const char* text)
{
    return CRC32End(UpdateCRC32(CRC32Begin(), text, std::strlen(text)));
}

// The flag test comes first, so even a float is unbound when marked as not animatable. A UInt8
// counts as a bool only with the boolean flag; other types, integers included, give kUnbound.
int32_t NodeKind(const TypeTreeIterator& node)
{
    const TypeTreeNode& record = node.GetNode();
    if ((record.m_MetaFlag & kNotAnimatableMetaFlag) != 0)
        return kUnbound;
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBindBool;
    if (std::strcmp(type, "UInt8") == 0 && (record.m_MetaFlag & kBooleanMetaFlag) != 0)
        return kBindBool;
    return kUnbound;
}

// A top-level script field of a class type that maps to an engine class other
// than the script behaviour itself: an object reference a curve can set.
bool ScriptObjectField(ScriptingClassPtr scriptClass, const char* name, BindingField& field)
{
    // The output field is written only after every check has passed, so a false result leaves the
    // caller's copy as it was.
    ScriptingFieldPtr managed = scripting_class_get_field_from_name(scriptClass, name);
    if (managed == nullptr)
        return false;
    ScriptingTypePtr type = scripting_field_get_type(managed);
    if (type == nullptr || scripting_type_get_type(type) != kManagedClassTypeCode)
        return false;
    const MonoManager* manager = GetMonoManagerForClassLookup();
    const ClassRecord* native = manager != nullptr ? manager->FindNativeTypeForScriptClass(scripting_class_from_type(type)) : nullptr;
    if (native == nullptr || native->classID == -1 || native->classID == 0 || native->classID == kMonoBehaviourClassID)
        return false;
    const int32_t offset = scripting_field_get_offset(managed);
    if (offset <= 0)
        return false;
    field.offset = static_cast<uint32_t>(offset);
    field.kind = kBindScriptObjectReference;
    field.classID = native->classID;
    return true;
}

void CollectFields(const TypeTreeIterator& first, uint32_t parentState, bool topLevel, ScriptingClassPtr scriptClass,
                   std::vector<BindingField>& out)
{
    // Walks siblings and recurses into children, carrying the CRC unfinished so that each level
    // extends its parent's path. A node "b" below a top-level "a" gets the hash of "a.b".
    for (TypeTreeIterator node = first; !node.IsNull(); node = node.Next())
    {
        uint32_t state = parentState;
        // The start value means there is no parent yet, so top-level names get no leading dot.
        if (state != CRC32Begin())
            state = UpdateCRC32(state, ".", 1);
        const char* name = node.Name();
        state = UpdateCRC32(state, name, std::strlen(name));
        const int32_t kind = NodeKind(node);
        const int32_t offset = node.GetDataOffset();
        BindingField field{CRC32End(state), 0, kind, -1};
        if (scriptClass == nullptr)
        {
            // For engine classes, offsets carrying the script bit and nodes without an offset are
            // left out, because the base address will be the component itself.
            if (offset != -1 && (static_cast<uint32_t>(offset) & kScriptOffsetBit) == 0 && kind != kUnbound)
            {
                field.offset = static_cast<uint32_t>(offset);
                out.push_back(field);
            }
        }
        else if ((static_cast<uint32_t>(offset) & kScriptOffsetBit) != 0)
        {
            // A reference node has no data offset of its own (-1): the
            // managed field gives it.
            if (kind != kUnbound && offset != -1)
            {
                // For example 0x80000018 becomes 0x18, 24 bytes into the managed instance.
                field.offset = static_cast<uint32_t>(offset) & ~kScriptOffsetBit;
                out.push_back(field);
            }
            else if (kind == kUnbound && topLevel && ScriptObjectField(scriptClass, name, field))
                out.push_back(field);
        }
        // Children are visited even when the node itself was not added, since a structure is
        // unbound but its floats may not be. Passing false keeps object references to top-level
        // fields, as the managed lookup goes by the bare name.
        CollectFields(node.Children(), state, false, scriptClass, out);
    }
}

void FreeScriptTablesHook()
{
    if (s_Cache != nullptr)
        s_Cache->FreeScriptClassTables();
}

void InitializeBindingCache(void*)
{
    CreateAnimationBindingCache();
}

void CleanupBindingCache(void*)
{
    DestroyAnimationBindingCache();
}

const InitCleanupRegistration s_BindingCacheRegistration(&InitializeBindingCache, &CleanupBindingCache);

GameObject* BoundGameObject(Transform& bound)
{
    return bound.GetGameObjectPtr();
}

// The first script behaviour running the binding's script on the game object.
MonoBehaviour* FindScriptTarget(const GenericBinding& binding, Transform& bound)
{
    GameObject* gameObject = BoundGameObject(bound);
    if (gameObject == nullptr)
        return nullptr;
    ScriptingClassPtr scriptClass = nullptr;
    // An identifier that does not lead to a MonoScript leaves the class null, and the component
    // search still runs with that null.
    Object* script = Object::IDToPointer(binding.script);
    if (script != nullptr && script->IsDerivedFrom(MonoScript::GetClassRecordStatic()))
        scriptClass = static_cast<MonoScript*>(script)->GetClass();
    Korva::Component* component =
        GetComponentByClassIDOrScript(*gameObject, kMonoBehaviourClassID, reinterpret_cast<ScriptingClass*>(scriptClass));
    // The class is checked before the downcast, so another kind of component is refused.
    if (component == nullptr || !component->IsDerivedFrom(MonoBehaviour::GetClassRecordStatic()))
        return nullptr;
    return static_cast<MonoBehaviour*>(component);
}

Korva::Component* FindComponentTarget(const GenericBinding& binding, Transform& bound)
{
    const ClassRecord* record = GetClassRegistry()->FindClassByClassID(binding.classID);
    GameObject* gameObject = BoundGameObject(bound);
    if (record == nullptr || gameObject == nullptr)
        return nullptr;
    return gameObject->QueryComponentByType(*record);
}
} // namespace

AnimationBindingCache::AnimationBindingCache()
    : m_Registrations(MemLabel::DynamicArray), m_CustomBindings(MemLabel::DynamicArray), m_EngineClassTables(MemLabel::DynamicArray),
      m_ScriptClassTables(MemLabel::DynamicArray), m_IsActiveHash(HashText("m_IsActive"))
{
    // Both arrays get their full size at once and are indexed directly afterwards. Null means no
    // handler registered, or no table built yet.
    m_CustomBindings.resize_initialized(kCustomBindingCount, nullptr);
    m_EngineClassTables.resize_initialized(kEngineClassTableCount, nullptr);
}

AnimationBindingCache::~AnimationBindingCache()
{
    // Slots never used are null, which the free function accepts. Custom bindings are not deleted:
    // the cache only holds their pointers, so whoever registers one must keep it alive.
    for (ClassBindingTable* table : m_EngineClassTables)
        FreeClassBindingTable(table);
    FreeScriptClassTables();
}

bool AnimationBindingCache::RegisterCustomBinding(int32_t classID, int32_t customIndex, IAnimationBinding* binding)
{
    // Valid indices are 0 to 30 and valid classes 0 to 363. A refused call changes nothing.
    if (customIndex < 0 || customIndex >= kCustomBindingCount || classID < 0 || classID >= kEngineClassTableCount)
    {
        ErrorString(
            Format("Cannot register the animation binding of class %d at index %d: outside the binding tables", classID, customIndex));
        return false;
    }
    // Registering an index twice replaces the handler but leaves both entries in this list.
    m_Registrations.push_back({classID, customIndex});
    m_CustomBindings[static_cast<size_t>(customIndex)] = binding;
    return true;
}

IAnimationBinding* AnimationBindingCache::GetCustomBinding(int32_t index) const
{
    return index >= 0 && index < kCustomBindingCount ? m_CustomBindings[static_cast<size_t>(index)] : nullptr;
}

const ClassBindingTable* AnimationBindingCache::GetEngineClassTable(Object& object, int32_t classID)
{
    if (classID < 0 || classID >= kEngineClassTableCount)
        return nullptr;
    // Taken by reference, so the table built from the first object fills the slot and later calls
    // for the class reuse it.
    ClassBindingTable*& table = m_EngineClassTables[static_cast<size_t>(classID)];
    if (table == nullptr)
        table = BuildClassBindingTable(object, nullptr, classID);
    return table;
}

const ClassBindingTable* AnimationBindingCache::GetScriptClassTable(Object& behaviour, ScriptingClassPtr scriptClass)
{
    // Tables are matched by class pointer. That is why they must go when script classes may be
    // unloaded: a new class at an old address would otherwise get a stale layout.
    for (ClassBindingTable* table : m_ScriptClassTables)
        if (table->scriptClass == scriptClass)
            return table;
    ClassBindingTable* table = BuildClassBindingTable(behaviour, scriptClass, kMonoBehaviourClassID);
    if (table != nullptr)
        m_ScriptClassTables.push_back(table);
    return table;
}

void AnimationBindingCache::FreeScriptClassTables()
{
    // Bound curves hold addresses inside their target objects, not inside these tables, so freeing
    // the tables does not invalidate the curves. Pointers returned by GetScriptClassTable do end
    // here.
    for (ClassBindingTable* table : m_ScriptClassTables)
        FreeClassBindingTable(table);
    m_ScriptClassTables.clear();
}

AnimationBindingCache* GetAnimationBindingCache()
{
    return s_Cache;
}

void CreateAnimationBindingCache()
{
    // A second call keeps the existing cache and does not register the hook twice.
    if (s_Cache != nullptr)
        return;
    // Raw labelled memory with placement new, so the destroy function has to run the destructor
    // itself and free under the same label.
    void* memory = KORVA_MALLOC_ALIGNED(MemLabel::Animation, sizeof(AnimationBindingCache), 16);
    s_Cache = new (memory) AnimationBindingCache();
    GetGlobalCallbacks().worldDestroyed.Register(&FreeScriptTablesHook);
}

void DestroyAnimationBindingCache()
{
    if (s_Cache == nullptr)
        return;
    // The hook is removed while the cache is still whole, so the callback cannot reach a
    // half-destroyed one.
    GetGlobalCallbacks().worldDestroyed.Unregister(&FreeScriptTablesHook);
    s_Cache->~AnimationBindingCache();
    KORVA_FREE(MemLabel::Animation, s_Cache);
    // Lets the getter answer null again and a later create start afresh.
    s_Cache = nullptr;
}

ClassBindingTable* BuildClassBindingTable(Object& object, ScriptingClassPtr scriptClass, int32_t classID)
{
    const ObjectTransferFunctions* transfers = FindObjectTransferFunctions(object.GetClassRecord());
    std::vector<BindingField> fields;
    // A class without a type tree generator still gets a table, with no fields. The cache keeps
    // that too, so the lookup is not repeated.
    if (transfers != nullptr && transfers->generateTypeTree != nullptr)
    {
        TypeTree tree(MemLabel::TypeTree);
        transfers->generateTypeTree(object, tree, 0);
        CollectFields(tree.Root().Children(), CRC32Begin(), true, scriptClass, fields);
    }
    // FindBindingField's binary search depends on this order. Being stable, the sort keeps fields
    // of equal hash in tree order, so the first one in the tree is found.
    std::stable_sort(fields.begin(), fields.end(), [](const BindingField& a, const BindingField& b) { return a.hash < b.hash; });
    // Header and fields share one block. A field is four 4-byte values, so three fields add 48
    // bytes.
    const size_t size = sizeof(ClassBindingTable) + fields.size() * sizeof(BindingField);
    void* memory = KORVA_MALLOC_ALIGNED(MemLabel::Animation, size, 16);
    auto* table = new (memory) ClassBindingTable{scriptClass, classID, fields.size(), nullptr};
    table->fields = reinterpret_cast<BindingField*>(table + 1);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!fields.empty())
        std::memcpy(table->fields, fields.data(), fields.size() * sizeof(BindingField));
    return table;
}

void FreeClassBindingTable(ClassBindingTable* table)
{
    // One free releases the fields as well, as they sit behind the header.
    if (table != nullptr)
        KORVA_FREE(MemLabel::Animation, table);
}

int32_t FindBindingField(const ClassBindingTable& table, const GenericBinding& binding, Object& target, void* base, BoundCurve& out)
{
    // The base is the memory the offsets count from: the managed instance for a script, the
    // component itself for an engine class. The target is the object recorded in the curve,
    // whichever base is used.
    const BindingField* begin = table.fields;
    const BindingField* end = table.fields + table.fieldCount;
    const BindingField* found =
        std::lower_bound(begin, end, binding.attribute, [](const BindingField& field, uint32_t hash) { return field.hash < hash; });
    // The search gives the first hash not below the wanted one, which may belong to another field,
    // so equality needs its own test.
    if (found == end || found->hash != binding.attribute)
    {
        out = BoundCurve{};
        return -1;
    }
    // Filled in before the kinds are compared. It stands only if curve and field agree; a float
    // curve on an object reference, or an object curve on a float, falls through to the reset at
    // the end.
    out.targetPtr = static_cast<uint8_t*>(base) + found->offset;
    out.targetType = found->kind;
    out.targetObject = &target;
    out.attribute = binding.attribute;
    if (binding.isPPtrCurve == 0)
    {
        if (found->kind == kBindBool)
            return kBoundValueBool;
        if (found->kind == kBindFloat)
            return kBoundValueFloat;
    }
    else if (found->kind == kBindScriptObjectReference)
        return found->classID;
    out = BoundCurve{};
    return -1;
}

int32_t BindScriptField(AnimationBindingCache& cache, const GenericBinding& binding, Transform& bound, BoundCurve& out)
{
    out = BoundCurve{};
    MonoBehaviour* behaviour = FindScriptTarget(binding, bound);
    // Without a managed instance there is no memory for the field offsets to count from.
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return -1;
    ScriptingClassPtr scriptClass = behaviour->GetClass();
    if (scriptClass == nullptr)
        return -1;
    const ClassBindingTable* table = cache.GetScriptClassTable(*behaviour, scriptClass);
    if (table == nullptr)
        return -1;
    return FindBindingField(*table, binding, *behaviour, behaviour->GetInstance(), out);
}

int32_t BindComponentField(AnimationBindingCache& cache, const GenericBinding& binding, Transform& bound, BoundCurve& out)
{
    out = BoundCurve{};
    // The table lookup refuses these classes too; testing here spares the component search.
    if (binding.classID >= kEngineClassTableCount)
        return -1;
    Korva::Component* component = FindComponentTarget(binding, bound);
    if (component == nullptr)
        return -1;
    const ClassBindingTable* table = cache.GetEngineClassTable(*component, binding.classID);
    if (table == nullptr)
        return -1;
    return FindBindingField(*table, binding, *component, component, out);
}

int32_t BindCustomCurve(AnimationBindingCache& cache, const GenericBinding& binding, Transform& bound, BoundCurve& out)
{
    out = BoundCurve{};
    if (binding.customType >= kCustomBindingCount || binding.classID >= kEngineClassTableCount)
        return -1;
    // A custom binding on a script behaviour must find the one running the binding's script, so it
    // cannot use the search by class alone.
    Object* target = binding.classID == kMonoBehaviourClassID ? static_cast<Object*>(FindScriptTarget(binding, bound))
                                                              : static_cast<Object*>(FindComponentTarget(binding, bound));
    IAnimationBinding* custom = cache.GetCustomBinding(binding.customType);
    if (target == nullptr || custom == nullptr)
        return -1;
    // The handler gets a separate curve that it may alter. It is copied out only on success, so a
    // failed bind leaves the caller's curve empty.
    BoundCurve prepared{nullptr, binding.customType, custom, target, binding.attribute};
    const int32_t result = custom->BindValue(*target, binding, prepared);
    if (result != -1)
        out = prepared;
    return result;
}

int32_t BindFloatCurve(AnimationBindingCache& cache, const GenericBinding& binding, Transform& bound, BoundCurve& out)
{
    // The custom index is tested before the class, so a custom binding takes precedence over the
    // built-in routes.
    if (binding.customType != 0)
        return BindCustomCurve(cache, binding, bound, out);
    if (binding.classID == kMonoBehaviourClassID)
        return BindScriptField(cache, binding, bound, out);
    // Reports a float type but leaves the curve unbound: reading it gives 0 and writing it does
    // nothing.
    if (binding.classID == kAnimatorClassID)
    {
        out = BoundCurve{};
        return kBoundValueFloat;
    }
    if (binding.classID == kGameObjectClassID)
    {
        out = BoundCurve{};
        // Only the active flag can be bound on a game object, and a binding whose path is 0 is
        // refused.
        if (binding.attribute != cache.GetIsActiveHash() || binding.path == 0 || BoundGameObject(bound) == nullptr)
            return -1;
        // No target pointer is set: this kind is read and written through the game object's own
        // methods.
        out.targetType = kBindGameObjectActive;
        out.targetObject = BoundGameObject(bound);
        out.attribute = binding.attribute;
        return kBoundValueBool;
    }
    return BindComponentField(cache, binding, bound, out);
}

int32_t BindObjectCurve(AnimationBindingCache& cache, const GenericBinding& binding, Transform& bound, BoundCurve& out)
{
    if (binding.customType != 0)
        return BindCustomCurve(cache, binding, bound, out);
    if (binding.classID == kMonoBehaviourClassID)
        return BindScriptField(cache, binding, bound, out);
    // Object references on engine classes have no field route; they bind through a custom index or
    // not at all.
    out = BoundCurve{};
    return -1;
}

namespace
{
AnimationBindingRecord RecordOf(const BoundCurve& bound)
{
    return AnimationBindingRecord{bound.targetObject, bound.attribute};
}
} // namespace

float ReadBoundFloat(const BoundCurve& bound)
{
    switch (bound.targetType)
    {
    case kUnbound:
        return 0.0f;
    case kBindFloat:
        return *static_cast<const float*>(bound.targetPtr);
    case kBindBool:
        // Any nonzero byte reads as 1, so a stored 2 also gives 1.0.
        return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
    case kBindGameObjectActive:
        return static_cast<const GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    default:
        // An object reference kind also lands here; it has no custom binding and so reads as 0.
        return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(RecordOf(bound)) : 0.0f;
    }
}

bool WriteBoundFloatIndirect(const BoundCurve& bound, float value)
{
    if (bound.targetType == kBindGameObjectActive)
    {
        // With a threshold of 0.001, a value of 0.0005 deactivates the object while -0.5 activates
        // it.
        static_cast<GameObject*>(bound.targetObject)->SetActive(value > kBoundTruthThreshold || value < -kBoundTruthThreshold);
        // This path does not compare old and new values, so false says nothing about whether the
        // active flag changed.
        return false;
    }
    if (bound.customBinding != nullptr)
        bound.customBinding->SetFloatValue(RecordOf(bound), value);
    return false;
}

InstanceID ReadBoundObject(const BoundCurve& bound)
{
    if (bound.targetType == kUnbound)
        return 0;
    // The field holds a managed wrapper, so it is translated back to an instance identifier.
    if (bound.targetType == kBindScriptObjectReference)
        return GetInstanceIDFromScriptingWrapper(*static_cast<ScriptingObjectPtr*>(bound.targetPtr));
    return bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(RecordOf(bound)) : 0;
}

bool WriteBoundObject(const BoundCurve& bound, InstanceID instanceID)
{
    if (bound.targetType == kUnbound)
        return false;
    if (bound.targetType == kBindScriptObjectReference)
    {
        auto* field = static_cast<ScriptingObjectPtr*>(bound.targetPtr);
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(Object::IDToPointer(instanceID));
        // Wrappers are compared by identity before the store; afterwards the old reference is
        // gone.
        const bool changed = *field != wrapper;
        *field = wrapper;
        return changed;
    }
    if (bound.customBinding != nullptr)
        bound.customBinding->SetPPtrValue(RecordOf(bound), instanceID);
    // Custom bindings are written without a comparison, so they report false even when the handler
    // stored a new object.
    return false;
}
