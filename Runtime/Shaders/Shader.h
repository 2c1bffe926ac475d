#pragma once

#include <cstdint>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Tags/NamedObject.h"

// A shader asset (class 48). Until the shader subsystem is built it is a named
// object without stored fields of its own: data can carry shaders (the built-in
// error shader among them) and the engine can load and find them by name.
class Shader : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(Shader, NamedObject)

public:
    static constexpr int32_t kClassID = ClassID::kShader;

    Shader(MemoryLabel label, ObjectCreationMode mode);
    ~Shader() override;

    // The class has no class callbacks: start-up registers its transfers.
    static void RegisterTransfers();
    static void UnregisterTransfers();

    // Stored form: the named object's.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
