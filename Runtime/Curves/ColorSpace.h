#pragma once

#include <cstdint>

enum ColorSpace : int32_t
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// What the colour code reads of the player settings. The settings install
// themselves when they are created and remove themselves before they go, so a
// null source means the settings do not exist yet.
class IActiveColorSpaceSource
{
public:
    virtual int32_t GetActiveColorSpace() const = 0;

protected:
    ~IActiveColorSpaceSource() = default;
};

// Set on the main thread; read from any thread.
void SetActiveColorSpaceSource(const IActiveColorSpaceSource* source);

// The settings' colour space (0 gamma, 1 linear), or -1 before the settings exist.
int32_t GetActiveColorSpace();
