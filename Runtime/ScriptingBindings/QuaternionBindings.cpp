// Internal calls of KorvaEngine.Quaternion: the rotations the managed math
// type leaves to the engine's own math. Every value crosses by address.

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"

struct KorvaEngine_Quaternion;
struct KorvaEngine_Vector3;

namespace
{
// Vectors and rotations this short count as zero.
constexpr float kQuaternionZeroLength = 0.00001f;
constexpr int32_t kLookRotationZeroLogLine = 92;
} // namespace

namespace korva::icalls::KorvaEngine::Quaternion
{
// Without a basis from the two vectors (parallel, or up of no length) the
// rotation turns the forward axis onto the vector; a vector of no length
// gives the identity.
void INTERNAL_CALL_LookRotation(KorvaEngine_Vector3* forward, KorvaEngine_Vector3* upwards, KorvaEngine_Quaternion* value)
{
    const Vector3f view = bindings::ReadValue<Vector3f>(forward);
    Quaternionf rotation = Quaternionf::identity();
    if (!LookRotationToQuaternion(view, bindings::ReadValue<Vector3f>(upwards), &rotation))
    {
        const float length = Magnitude(view);
        if (length > kQuaternionZeroLength)
            rotation = FromToRotationQuaternion(Vector3f(0.0f, 0.0f, 1.0f), view / length);
        else
            LogMessage("Look rotation viewing vector is zero", 0, "", kLookRotationZeroLogLine, kLogModeLog);
    }
    bindings::WriteValue(value, rotation);
}

// The conjugate: scripts pass unit rotations, so the length is not divided out.
void INTERNAL_CALL_Inverse(KorvaEngine_Quaternion* rotation, KorvaEngine_Quaternion* value)
{
    const Quaternionf q = bindings::ReadValue<Quaternionf>(rotation);
    bindings::WriteValue(value, Quaternionf(-q.x, -q.y, -q.z, q.w));
}

void INTERNAL_CALL_Internal_ToEulerRad(KorvaEngine_Quaternion* rotation, KorvaEngine_Vector3* value)
{
    const Quaternionf q = bindings::ReadValue<Quaternionf>(rotation);
    const float length = Magnitude(q);
    const Quaternionf unit = length < kQuaternionZeroLength ? Quaternionf::identity() : Normalize(q);
    bindings::WriteValue(value, QuaternionToEuler(unit, kOrderZXY));
}

// z applied first, then x, then y.
void INTERNAL_CALL_Internal_FromEulerRad(KorvaEngine_Vector3* euler, KorvaEngine_Quaternion* value)
{
    bindings::WriteValue(value, EulerToQuaternion(bindings::ReadValue<Vector3f>(euler), kOrderZXY));
}
} // namespace korva::icalls::KorvaEngine::Quaternion
