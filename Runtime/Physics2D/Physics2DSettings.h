#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Physics2D/PhysicsMaterial2DReference.h"

using Physics2DSettingsBase = ObjectStandIns::GlobalGameManager;

// The project's 2D world settings (class 19, manager slot 16): gravity, the
// default material, the solver's iterations, the library's tuning values, the
// query and callback options and the layer collision matrix. Its class
// initialisation starts the 2D world and its clean-up ends it. Of the tuning
// values only the polygon radius and the velocity threshold reach the library,
// whose other values are compiled in; all are stored, limited and read back.
// Main thread only.
class Physics2DSettings : public Physics2DSettingsBase
{
    KORVA_DECLARE_OBJECT_CLASS(Physics2DSettings, Physics2DSettingsBase)

public:
    static constexpr int32_t kClassID = ClassID::kPhysics2DSettings;
    static constexpr int32_t kManagerTableIndex = 16;
    static constexpr int32_t kLayerCount = 32;
    static const char* GetTypeString() { return "Physics2DSettings"; }

    Physics2DSettings(MemoryLabel label, ObjectCreationMode mode);
    ~Physics2DSettings() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // True when layers a and b make no contacts; both must be 0 to 31, else
    // the failure is logged and the answer is false.
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;
    void ApplyLibraryTuning() const;
    // The world takes the gravity; a non-zero gravity wakes the dynamic bodies
    // of non-zero gravity scale.
    void ApplyGravity() const;

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity) { m_Gravity = gravity; }
    int32_t GetVelocityIterations() const { return m_VelocityIterations; }
    int32_t GetPositionIterations() const { return m_PositionIterations; }
    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    void SetMinPenetrationForPenalty(float value) { m_MinPenetrationForPenalty = value; }
    void SetVelocityThreshold(float value) { m_VelocityThreshold = value; }
    // The tuning values the library keeps compiled in: stored, limited and read back.
    float GetMaxLinearCorrection() const { return m_MaxLinearCorrection; }
    float GetMaxAngularCorrection() const { return m_MaxAngularCorrection; }
    float GetMaxTranslationSpeed() const { return m_MaxTranslationSpeed; }
    float GetMaxRotationSpeed() const { return m_MaxRotationSpeed; }
    float GetBaumgarteScale() const { return m_BaumgarteScale; }
    float GetBaumgarteTimeOfImpactScale() const { return m_BaumgarteTimeOfImpactScale; }
    float GetTimeToSleep() const { return m_TimeToSleep; }
    float GetLinearSleepTolerance() const { return m_LinearSleepTolerance; }
    float GetAngularSleepTolerance() const { return m_AngularSleepTolerance; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetQueriesStartInColliders() const { return m_QueriesStartInColliders; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    void SetQueriesStartInColliders(bool start) { m_QueriesStartInColliders = start; }
    void SetChangeStopsCallbacks(bool stops) { m_ChangeStopsCallbacks = stops; }
    // Sets or clears both layers' bits of each other in the matrix.
    void IgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore);
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    const PPtr<Object>& GetDefaultMaterial() const { return m_DefaultMaterial; }

    // Version 2; version 1 stored the query flags as "m_RaycastsHitTriggers"
    // and "m_RaycastsStartInColliders".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void SetDefaultValues();

    Vector2f m_Gravity;
    PPtr<Object> m_DefaultMaterial;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_QueriesHitTriggers;
    bool m_QueriesStartInColliders;
    bool m_ChangeStopsCallbacks;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
};

// The loaded settings (manager slot 16); null before they are loaded.
Physics2DSettings* GetPhysics2DSettingsPtr();

template <class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity");
    PhysicsMaterial2DReference material{&m_DefaultMaterial};
    transfer.Transfer(material, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    if constexpr (requires { transfer.IsVersionAtMost(1); })
    {
        if (transfer.IsVersionAtMost(1))
        {
            transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
            transfer.Transfer(m_QueriesStartInColliders, "m_RaycastsStartInColliders");
        }
    }
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
}
