#pragma once

// Native bodies of ActivationServices' internal calls.

struct System_Object;
struct System_Type;

namespace tarvic::icalls::mscorlib::System::Runtime::Remoting::Activation
{
struct ActivationServices
{
    // A new object of the type's class, initialised, without a constructor
    // run; null when the type has no class.
    static System_Object* AllocateUninitialized(System_Type* type);
    static void EnableProxyActivation(System_Type* type, bool enable);
};
} // namespace tarvic::icalls::mscorlib::System::Runtime::Remoting::Activation
