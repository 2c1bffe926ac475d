#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The stored forms of the 2D classes as the versions wrote them, the fields
// their conversions read: for the stored-form fuzz entry's trees and seeds and
// for the tests of the conversions.

// A circle or box collider: version 1 stored the offset as "m_Center".
struct Collider2DStoredForm
{
    static const char* GetTypeString() { return "Collider2D"; }
    int32_t version = 2;
    uint8_t m_Enabled = 1;
    float m_Density = 1.0f;
    Vector2f m_Center = Vector2f(0, 0);
    float m_Radius = 0.5f;
    Vector2f m_Size = Vector2f(1, 1);
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        KORVA_TRANSFER(m_Enabled);
        transfer.Align();
        KORVA_TRANSFER(m_Density);
        if (version == 1)
            KORVA_TRANSFER(m_Center);
        KORVA_TRANSFER(m_Radius);
        KORVA_TRANSFER(m_Size);
    }
};

// A rigid body: version 1 stored "m_FixedAngle", versions up to 3 "m_IsKinematic".
struct Rigidbody2DStoredForm
{
    static const char* GetTypeString() { return "Rigidbody2D"; }
    int32_t version = 4;
    int32_t m_BodyType = 0;
    float m_Mass = 1.0f;
    float m_GravityScale = 1.0f;
    int32_t m_SleepingMode = 1;
    int32_t m_Constraints = 0;
    bool m_FixedAngle = false;
    bool m_IsKinematic = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        KORVA_TRANSFER(m_BodyType);
        KORVA_TRANSFER(m_Mass);
        KORVA_TRANSFER(m_GravityScale);
        KORVA_TRANSFER(m_SleepingMode);
        KORVA_TRANSFER(m_Constraints);
        if (version <= 1)
            KORVA_TRANSFER(m_FixedAngle);
        if (version <= 3)
            KORVA_TRANSFER(m_IsKinematic);
        transfer.Align();
    }
};

// The settings: version 1 named the query flags "m_Raycasts...", and older
// data the callback flag "m_DeleteStopsCallbacks".
struct Physics2DSettingsStoredForm
{
    static const char* GetTypeString() { return "Physics2DSettings"; }
    int32_t version = 2;
    Vector2f m_Gravity = Vector2f(0, -9.81f);
    int32_t m_VelocityIterations = 8;
    float m_MaxLinearCorrection = 0.2f;
    float m_MinPenetrationForPenalty = 0.01f;
    bool queriesHitTriggers = true;
    bool deleteStopsCallbacks = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        KORVA_TRANSFER(m_Gravity);
        KORVA_TRANSFER(m_VelocityIterations);
        KORVA_TRANSFER(m_MaxLinearCorrection);
        KORVA_TRANSFER(m_MinPenetrationForPenalty);
        transfer.Transfer(queriesHitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(deleteStopsCallbacks, "m_DeleteStopsCallbacks");
        transfer.Align();
    }
};

// A polygon collider's paths, under "m_Points" or the older name "m_Poly".
struct PolygonCollider2DStoredForm
{
    static const char* GetTypeString() { return "PolygonCollider2D"; }
    struct Points
    {
        static const char* GetTypeString() { return "Polygon2D"; }
        std::vector<std::vector<Vector2f>> m_Paths;
        template <class TransferFunction> void Transfer(TransferFunction& transfer) { KORVA_TRANSFER(m_Paths); }
    };
    bool oldName = false;
    Vector2f m_Offset = Vector2f(0, 0);
    Points points;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Offset);
        transfer.Transfer(points, oldName ? "m_Poly" : "m_Points");
    }
};
