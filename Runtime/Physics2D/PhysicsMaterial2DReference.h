#pragma once

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"

// A stored reference to a 2D physics material ("PPtr<PhysicsMaterial2D>"). The
// material class does not exist in this system, so a reference never resolves
// and the defaults apply: friction 0.4, bounciness 0.
struct PhysicsMaterial2DReference
{
    static constexpr float kDefaultFriction = 0.4f;
    static constexpr float kDefaultBounciness = 0.0f;

    PPtr<Object>* reference;
    static const char* GetTypeString() { return "PPtr<PhysicsMaterial2D>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        InstanceID id = reference->GetInstanceID();
        transfer.TransferPPtr(id);
        reference->SetInstanceID(id);
    }
};
