/*
 * Holds the 2D physics settings, keeps their numbers within workable limits and passes some of
 * them on to the running Box2D world. Setters and loading change only the fields; ApplyGravity and
 * ApplyLibraryTuning carry them further, and both run once a load has finished. The layer matrix
 * has one 32-bit row per layer, where a set bit means the two layers collide.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"

namespace
{
// The common range of the tuning values, used for speeds, angles and times as well as lengths. The
// lower limit is above zero, so a stored 0 or negative value becomes 0.0001.
constexpr float kSettingsMinLength = 0.0001f;
constexpr float kSettingsMaxLength = 1000000.0f;

// A value within its limits; a non-finite one takes its default.
float SettingsLimited(float value, float low, float high, float fallback)
{
    // Tested before the clamp because NaN fails both of its comparisons and would come back
    // unchanged. Infinity also takes the fallback, not the upper limit.
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, low, high);
}
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(Physics2DSettings)

Physics2DSettings::Physics2DSettings(MemoryLabel label, ObjectCreationMode mode)
    : Physics2DSettingsBase(label, mode), m_LayerCollisionMatrix(MemLabel::Physics2D)
{
    // The plain number and flag fields have no initialisers of their own, so they hold no defined
    // value until this call.
    SetDefaultValues();
}

Physics2DSettings::~Physics2DSettings() = default;

void Physics2DSettings::InitializeClass()
{
    // Transfer reads and writes this flag as m_ChangeStopsCallbacks; the rename ties the other
    // field name to it.
    RegisterFieldRename("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Physics2DSettings>::Get());
    InitializePhysics2D();
}

void Physics2DSettings::CleanupClass()
{
    // Clean-up mirrors the start: physics, begun last, ends first.
    CleanupPhysics2D();
    UnregisterObjectTransferFunctions(kClassID);
}

// The numeric defaults appear again as fallbacks in CheckConsistency, so a changed default belongs
// in both places.
void Physics2DSettings::SetDefaultValues()
{
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_DefaultMaterial = PPtr<Object>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    m_LayerCollisionMatrix.resize(kLayerCount);
    // Fills every row, not just added ones, so a reset also drops pairs ignored earlier.
    std::fill(m_LayerCollisionMatrix.begin(), m_LayerCollisionMatrix.end(), 0xFFFFFFFFu);
}

void Physics2DSettings::ResetToDefaults()
{
    Physics2DSettingsBase::ResetToDefaults();
    SetDefaultValues();
    ApplyLibraryTuning();
}

void Physics2DSettings::CheckConsistency()
{
    Physics2DSettingsBase::CheckConsistency();
    // One bad component replaces the whole vector: (3, NaN) becomes (0, -9.81).
    if (!std::isfinite(m_Gravity.x) || !std::isfinite(m_Gravity.y))
        m_Gravity = Vector2f(0.0f, -9.81f);
    // Iteration counts have a lower limit only; 0 or a negative count becomes 1.
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    m_VelocityThreshold = SettingsLimited(m_VelocityThreshold, kSettingsMinLength, kSettingsMaxLength, 1.0f);
    m_MaxLinearCorrection = SettingsLimited(m_MaxLinearCorrection, kSettingsMinLength, kSettingsMaxLength, 0.2f);
    m_MaxAngularCorrection = SettingsLimited(m_MaxAngularCorrection, kSettingsMinLength, kSettingsMaxLength, 8.0f);
    m_MaxTranslationSpeed = SettingsLimited(m_MaxTranslationSpeed, kSettingsMinLength, kSettingsMaxLength, 100.0f);
    m_MaxRotationSpeed = SettingsLimited(m_MaxRotationSpeed, kSettingsMinLength, kSettingsMaxLength, 360.0f);
    // This one has an upper limit of 1 in place of the common maximum.
    m_MinPenetrationForPenalty = SettingsLimited(m_MinPenetrationForPenalty, kSettingsMinLength, 1.0f, 0.01f);
    m_BaumgarteScale = SettingsLimited(m_BaumgarteScale, kSettingsMinLength, kSettingsMaxLength, 0.2f);
    m_BaumgarteTimeOfImpactScale = SettingsLimited(m_BaumgarteTimeOfImpactScale, kSettingsMinLength, kSettingsMaxLength, 0.75f);
    m_TimeToSleep = SettingsLimited(m_TimeToSleep, kSettingsMinLength, kSettingsMaxLength, 0.5f);
    m_LinearSleepTolerance = SettingsLimited(m_LinearSleepTolerance, kSettingsMinLength, kSettingsMaxLength, 0.01f);
    m_AngularSleepTolerance = SettingsLimited(m_AngularSleepTolerance, kSettingsMinLength, kSettingsMaxLength, 2.0f);
}

void Physics2DSettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Physics2DSettingsBase::AwakeAfterLoad(mode);
    ApplyGravity();
    ApplyLibraryTuning();
}

bool Physics2DSettings::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        LogMessage(Format("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1), 0, "", __LINE__,
                   kLogModeError);
        return false;
    }
    // A loaded matrix may have fewer than 32 rows; a layer without a row counts as colliding.
    if (static_cast<size_t>(layerA) >= m_LayerCollisionMatrix.size())
        return false;
    // Only layerA's row is read, so the answer is the same for both argument orders only while the
    // matrix is symmetric.
    return (m_LayerCollisionMatrix[layerA] & (1u << layerB)) == 0;
}

void Physics2DSettings::IgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore)
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
        return;
    // Added rows start with all bits set, which agrees with how the getter treats absent rows.
    if (m_LayerCollisionMatrix.size() < static_cast<size_t>(kLayerCount))
        m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xffffffffu);
    if (ignore)
    {
        // Both rows change to keep the matrix symmetric. Ignoring layers 3 and 5 clears bit 5 of
        // row 3 (0xFFFFFFDF) and bit 3 of row 5 (0xFFFFFFF7).
        m_LayerCollisionMatrix[layerA] &= ~(1u << layerB);
        m_LayerCollisionMatrix[layerB] &= ~(1u << layerA);
    }
    else
    {
        m_LayerCollisionMatrix[layerA] |= 1u << layerB;
        m_LayerCollisionMatrix[layerB] |= 1u << layerA;
    }
}

void Physics2DSettings::ApplyLibraryTuning() const
{
    Box2DAdapter::LibraryTuning& tuning = Box2DAdapter::GetLibraryTuning();
    tuning.polygonRadius = m_MinPenetrationForPenalty;
    tuning.velocityThreshold = m_VelocityThreshold;
    // The tuning is stored even when there is no world; only the refresh of existing contacts'
    // thresholds needs one.
    if (b2World* world = GetPhysics2DWorldPtr())
        Box2DAdapter::RefreshRestitutionThresholds(*world);
}

void Physics2DSettings::ApplyGravity() const
{
    b2World* world = GetPhysics2DWorldPtr();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // Zero gravity has already reached the world here, but it gives resting bodies no reason to
    // move, so sleepers are left asleep.
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    // Box2D does not simulate sleeping bodies, so without waking they would hang in place under
    // the new gravity. Static and kinematic bodies do not respond to gravity.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            body->SetAwake(true);
}

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    // Looked up afresh on each call; no pointer is kept here.
    return GetManagerOfClass<Physics2DSettings>(Physics2DSettings::kManagerTableIndex);
}
