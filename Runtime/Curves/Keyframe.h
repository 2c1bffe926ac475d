#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// The zero of a curve value type: slopes of a new key, coefficients of an
// invalid cache. A quaternion's zero is all four components 0, not the identity.
template <class T> inline T CurveZero();
template <> inline float CurveZero<float>()
{
    return 0.0f;
}
template <> inline Vector3f CurveZero<Vector3f>()
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}
template <> inline Quaternionf CurveZero<Quaternionf>()
{
    return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
}

// One key of a curve, stored as version 2. Stored fields in this order:
// "time", "value", "inSlope", "outSlope". A slope of +infinity marks a step: the segment it touches holds the
// left key's value.
template <class T> struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() : time(0.0f), value(CurveZero<T>()), inSlope(CurveZero<T>()), outSlope(CurveZero<T>()) {}
    KeyframeTpl(float time_, const T& value_) : time(time_), value(value_), inSlope(CurveZero<T>()), outSlope(CurveZero<T>()) {}
    KeyframeTpl(float time_, const T& value_, const T& inSlope_, const T& outSlope_)
        : time(time_), value(value_), inSlope(inSlope_), outSlope(outSlope_)
    {
    }

    static const char* GetTypeString() { return "Keyframe"; }
    // The stream form; the JSON transfers' forms are specialised in Runtime/JSON.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

using Keyframe = KeyframeTpl<float>;
static_assert(sizeof(Keyframe) == 16, "a float key is stored as four floats");
