#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Services/Animation.h"

class Transform;

enum BoundCurveKind : int32_t
{
    kUnbound = 0,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindScriptObjectReference = 9,
};

// One animatable field of a class.
struct BindingField
{
    uint32_t hash;
    uint32_t offset;
    int32_t kind;
    int32_t classID; // the referenced class of a kind-9 field, else -1
};

// The fields of one class, sorted by hash; the fields follow the header in the
// same allocation. Immutable once built.
struct ClassBindingTable
{
    ScriptingClassPtr scriptClass;
    int32_t classID;
    uint64_t fieldCount;
    BindingField* fields;
};

// The fixed table sizes: clip data holds custom indices in 8 bits and class
// identifiers in 16, so anything at or beyond these stays unbound.
constexpr int32_t kCustomBindingCount = 31;
constexpr int32_t kEngineClassTableCount = 364;

// A bool or an active flag written from a float is true outside +-this.
constexpr float kBoundTruthThreshold = 0.001f;

// Value types that binding answers; informational.
constexpr int32_t kBoundValueBool = 100001;
constexpr int32_t kBoundValueFloat = 100002;

// One per process: the class tables and the custom bindings. Created by the
// init and clean-up registry. Main thread.
class AnimationBindingCache
{
public:
    AnimationBindingCache();
    ~AnimationBindingCache();
    AnimationBindingCache(const AnimationBindingCache&) = delete;
    AnimationBindingCache& operator=(const AnimationBindingCache&) = delete;

    struct Registration
    {
        int32_t classID;
        int32_t customIndex;
    };

    // False, with an error naming both, for an index or class outside the tables.
    bool RegisterCustomBinding(int32_t classID, int32_t customIndex, IAnimationBinding* binding);
    IAnimationBinding* GetCustomBinding(int32_t index) const;
    const dynamic_array<Registration>& GetRegistrations() const { return m_Registrations; }

    uint32_t GetIsActiveHash() const { return m_IsActiveHash; }

    // The class's table, built on first use from this object.
    const ClassBindingTable* GetEngineClassTable(Object& object, int32_t classID);
    const ClassBindingTable* GetScriptClassTable(Object& behaviour, ScriptingClassPtr scriptClass);
    size_t GetScriptClassTableCount() const { return m_ScriptClassTables.size(); }
    // The hook of all scenes unloading: script classes may be gone.
    void FreeScriptClassTables();

private:
    dynamic_array<Registration> m_Registrations;
    dynamic_array<IAnimationBinding*> m_CustomBindings;
    dynamic_array<ClassBindingTable*> m_EngineClassTables;
    dynamic_array<ClassBindingTable*> m_ScriptClassTables;
    uint32_t m_IsActiveHash;
};

// Null before start-up and after clean-up.
AnimationBindingCache* GetAnimationBindingCache();
void CreateAnimationBindingCache();
void DestroyAnimationBindingCache();

// The table of an object built from its type tree (script fields for a
// behaviour with a script class), under the label "Animation".
ClassBindingTable* BuildClassBindingTable(Object& object, ScriptingClassPtr scriptClass, int32_t classID);
void FreeClassBindingTable(ClassBindingTable* table);

// Binding. Each returns the value type (kBoundValueBool, kBoundValueFloat, a
// referenced class, a custom binding's answer) or -1, leaving kind 0.
int32_t BindFloatCurve(AnimationBindingCache& cache, const GenericBinding& binding, Transform& bound, BoundCurve& out);
int32_t BindObjectCurve(AnimationBindingCache& cache, const GenericBinding& binding, Transform& bound, BoundCurve& out);
int32_t BindScriptField(AnimationBindingCache& cache, const GenericBinding& binding, Transform& bound, BoundCurve& out);
int32_t BindComponentField(AnimationBindingCache& cache, const GenericBinding& binding, Transform& bound, BoundCurve& out);
int32_t FindBindingField(const ClassBindingTable& table, const GenericBinding& binding, Object& target, void* base, BoundCurve& out);
int32_t BindCustomCurve(AnimationBindingCache& cache, const GenericBinding& binding, Transform& bound, BoundCurve& out);

float ReadBoundFloat(const BoundCurve& bound);
// The kinds that are not plain fields: the active flag and custom bindings.
bool WriteBoundFloatIndirect(const BoundCurve& bound, float value);

// Whether the stored value changed. Inline: the write-back runs it per curve
// and frame.
inline bool WriteBoundFloat(const BoundCurve& bound, float value)
{
    switch (bound.targetType)
    {
    case kUnbound:
        return false;
    case kBindFloat:
    {
        auto* field = static_cast<float*>(bound.targetPtr);
        const bool changed = *field != value;
        *field = value;
        return changed;
    }
    case kBindBool:
    {
        auto* byte = static_cast<uint8_t*>(bound.targetPtr);
        const uint8_t stored = value > kBoundTruthThreshold || value < -kBoundTruthThreshold ? 1 : 0;
        const bool changed = *byte != stored;
        *byte = stored;
        return changed;
    }
    default:
        return WriteBoundFloatIndirect(bound, value);
    }
}
InstanceID ReadBoundObject(const BoundCurve& bound);
bool WriteBoundObject(const BoundCurve& bound, InstanceID instanceID);
