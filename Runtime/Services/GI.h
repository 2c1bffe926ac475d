#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/Strings/EngineString.h"

class Object;

// The real-time GI manager's interface to the core. The manager is not built:
// nothing installs it, so its notices are never made. Main thread.
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // A renderer's animated emission colour changed.
    virtual void SetEmissive(Object& renderer, const ColorRGBAf& color) = 0;
    // The renderer's materials changed; false when it is not mapped.
    virtual bool UpdateMaterials(int32_t /*rendererInstanceID*/) { return false; }
    // A scene was loaded and merged into the lighting settings.
    virtual void OnSceneLoaded(int32_t /*sceneHandle*/) {}
    // Brings the kit in step with the active mapping; an empty folder loads nothing new.
    virtual void LoadSceneData(const EngineString& /*folder*/) {}
    virtual void UpdateAllMaterials() {}
};

// Null until the module installs it; core code skips the feature meanwhile.
// Main thread.
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
