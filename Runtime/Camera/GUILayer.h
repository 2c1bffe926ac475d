#pragma once

#include <cstdint>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"

// A camera's GUI layer, before screen drawing exists: the component marks the
// cameras whose GUI elements the pointer may hit, and the hit test itself is
// the camera page's (CameraServices::GUILayerHitTest). Main thread only.
class GUILayer : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(GUILayer, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kGUILayer;
    static const char* GetTypeString() { return "GUILayer"; }

    GUILayer(MemoryLabel label, ObjectCreationMode mode);
    ~GUILayer() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    // Stored form: the Behaviour part only.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    // No manager lists the layers: the pointer finds them through their camera.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
