#pragma once

#include "Runtime/Curves/Color.h"

class Object;

// The global-illumination module's interface to the core. The module is not
// built: nothing installs it, so its notices are never made. Main thread.
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // A renderer's animated emission colour changed.
    virtual void SetEmissive(Object& renderer, const ColorRGBAf& color) = 0;
};

// Null until the module installs it; core code skips the feature meanwhile.
// Main thread.
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
