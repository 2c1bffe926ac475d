#pragma once

#include <cstdint>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Physics2D/Fuzz/Physics2DStoredForms.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// The stored-form fuzz entry's first byte, modulo the form count: the class
// and the form its bytes are read in.
enum class Physics2DFuzzClass : uint8_t
{
    kRigidbody,
    kBox,
    kCircle,
    kSettings,
    kPolygon,
};

struct Physics2DFuzzForm
{
    Physics2DFuzzClass klass;
    // A stream read of the current form, else a converting read.
    bool plain;
    // The stored version of a converting read; 0 is the class's own tree.
    int32_t version;
};

inline constexpr Physics2DFuzzForm kPhysics2DFuzzForms[] = {
    {Physics2DFuzzClass::kRigidbody, true, 0},
    {Physics2DFuzzClass::kRigidbody, false, 0},
    {Physics2DFuzzClass::kRigidbody, false, 1},
    {Physics2DFuzzClass::kRigidbody, false, 3},
    {Physics2DFuzzClass::kBox, true, 0},
    {Physics2DFuzzClass::kBox, false, 0},
    {Physics2DFuzzClass::kBox, false, 1},
    {Physics2DFuzzClass::kCircle, true, 0},
    {Physics2DFuzzClass::kCircle, false, 0},
    {Physics2DFuzzClass::kCircle, false, 1},
    {Physics2DFuzzClass::kSettings, true, 0},
    {Physics2DFuzzClass::kSettings, false, 0},
    {Physics2DFuzzClass::kSettings, false, 1},
    // Version 2 of the rigid body (m_IsKinematic without m_FixedAngle) and of
    // the settings (the callback flag under its older name).
    {Physics2DFuzzClass::kRigidbody, false, 2},
    {Physics2DFuzzClass::kSettings, false, 2},
    // The polygon collider, and its paths under the older name "m_Poly"
    // (version 1 here).
    {Physics2DFuzzClass::kPolygon, true, 0},
    {Physics2DFuzzClass::kPolygon, false, 0},
    {Physics2DFuzzClass::kPolygon, false, 1},
};
inline constexpr uint8_t kPhysics2DFuzzFormCount = sizeof(kPhysics2DFuzzForms) / sizeof(kPhysics2DFuzzForms[0]);

inline Physics2DFuzzForm Physics2DFuzzFormAt(uint8_t selector)
{
    return kPhysics2DFuzzForms[selector % kPhysics2DFuzzFormCount];
}

inline int32_t Physics2DFuzzClassID(Physics2DFuzzClass klass)
{
    switch (klass)
    {
    case Physics2DFuzzClass::kRigidbody:
        return ClassID::kRigidbody2D;
    case Physics2DFuzzClass::kBox:
        return ClassID::kBoxCollider2D;
    case Physics2DFuzzClass::kCircle:
        return ClassID::kCircleCollider2D;
    case Physics2DFuzzClass::kPolygon:
        return ClassID::kPolygonCollider2D;
    default:
        return ClassID::kPhysics2DSettings;
    }
}

// The tree a converting read of the form reads through: the object's own, or
// that of the older stored form.
template <class T> void BuildPhysics2DFormTree(const Physics2DFuzzForm& form, T& object, TypeTree& tree)
{
    const char* typeName = T::GetTypeString();
    if (form.version == 0)
    {
        BuildObjectTypeTree(object, typeName, tree,
                            form.klass == Physics2DFuzzClass::kSettings ? 0u : uint32_t(kTransferSkipGameObjectReference));
        return;
    }
    if (form.klass == Physics2DFuzzClass::kRigidbody)
    {
        Rigidbody2DStoredForm old;
        old.version = form.version;
        BuildObjectTypeTree(old, typeName, tree);
    }
    else if (form.klass == Physics2DFuzzClass::kPolygon)
    {
        PolygonCollider2DStoredForm old;
        old.oldName = true;
        BuildObjectTypeTree(old, typeName, tree);
    }
    else if (form.klass == Physics2DFuzzClass::kSettings)
    {
        Physics2DSettingsStoredForm old;
        old.version = form.version;
        BuildObjectTypeTree(old, typeName, tree);
    }
    else
    {
        Collider2DStoredForm old;
        old.version = form.version;
        BuildObjectTypeTree(old, typeName, tree);
    }
}
