#pragma once

// What the engine asks of the quality settings: re-applying the current
// quality level when a scene replaces the world. The defaults stand for an
// engine without quality settings. Global illumination's interface is in
// GI.h. Main thread.
class QualityServices
{
public:
    virtual ~QualityServices() = default;

    // Re-applies the current quality level.
    virtual void ApplyQualitySettings() {}
};

// The installed QualityServices or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
QualityServices& GetQualityServices();
void SetQualityServices(QualityServices* services);
bool IsDefaultQualityServices();
