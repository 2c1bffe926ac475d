#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/Strings/EngineString.h"

class Object;

// The real-time GI manager's interface to the core, installed by the GI module.
// Main thread.
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // A renderer's animated emission colour changed; false when the renderer
    // is not mapped or its emission cannot be set.
    virtual bool SetEmissive(Object* renderer, const ColorRGBAf& color) = 0;
    // The renderer's materials changed; false when it is not mapped.
    virtual bool UpdateMaterials(int32_t /*rendererInstanceID*/) { return false; }
    // A scene was loaded and merged into the lighting settings.
    virtual void OnSceneLoaded(int32_t /*sceneHandle*/) {}
    // Brings the kit in step with the active mapping; an empty folder loads nothing new.
    virtual void LoadSceneData(const EngineString& /*folder*/) {}
    virtual void UpdateAllMaterials() {}
    // The GI members of the quality page: whether every system is ready, and
    // the debug view drawn after each camera.
    virtual bool AreAllSystemsReady() { return true; }
    virtual void RenderDebugAfterCamera() {}
};

// Null until the module installs it; core code skips the feature meanwhile.
// Main thread.
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
