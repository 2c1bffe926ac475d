#pragma once

class SharedLightmapSettingsData;

// The lightmap settings' snapshot a render loop holds for its whole run, so
// that its jobs bind the lightmaps the frame began with while the main
// thread may change the settings. Acquired where the loop is made, released
// with it; null without lightmap settings.
class LightmapSnapshot
{
public:
    LightmapSnapshot();
    ~LightmapSnapshot();
    LightmapSnapshot(const LightmapSnapshot&) = delete;
    LightmapSnapshot& operator=(const LightmapSnapshot&) = delete;

    const SharedLightmapSettingsData* Get() const { return m_Data; }

private:
    SharedLightmapSettingsData* m_Data;
};
