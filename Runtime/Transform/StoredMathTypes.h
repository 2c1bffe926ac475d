#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// The stored forms of the math values of a transform: "Vector3f" with "x", "y",
// "z" and "Quaternionf" with "x", "y", "z", "w", all "float". Each starts from the
// current value, so a converting read that finds a component missing keeps it.
struct StoredVector3f
{
    float x, y, z;

    explicit StoredVector3f(const Vector3f& v) : x(v.x), y(v.y), z(v.z) {}
    Vector3f Get() const { return {x, y, z}; }

    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

struct StoredQuaternionf
{
    float x, y, z, w;

    explicit StoredQuaternionf(const Quaternionf& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    Quaternionf Get() const { return {x, y, z, w}; }

    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};
