#pragma once

#include "Runtime/GfxDevice/opengles/GLESApi.h"

struct GraphicsCaps;

// The capability rules: the running level, identity, limits, feature flags and
// format support of the current GL, written into the record (steps 2 to 8 of
// the device start); the level is in/out as in GLESApi::Init.
void InitGLESCaps(GLESApi& api, GraphicsCaps& caps, GLDeviceLevel& level);
// Which render-texture formats can be rendered to, by probing each.
void ProbeRenderTextureFormats(GLESApi& api, GraphicsCaps& caps);
bool ProbeRenderTextureFormat(GLESApi& api, GraphicsCaps& caps, int renderTextureFormat);
// For tests only, no player sets it: the capability rules never report
// deferred shading; this turns it on (or back off) in the record of a device
// with four colour targets, after the device is up. Returns the flag.
bool OverrideDeferredShadingCapsForTests(GraphicsCaps& caps, bool enabled);
