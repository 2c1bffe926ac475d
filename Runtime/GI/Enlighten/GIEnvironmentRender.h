#pragma once

#include <cstdint>

class Material;

// The skybox mode of the environment: the sky drawn into a temporary render
// texture of resolution² texels once per cube face (+x, -x, +y, -y, +z, -z),
// read back and converted into the buffer (6 × resolution² texels of 4
// floats). False when there is no device, the device cannot render now or no
// render texture is to be had. Main thread.
bool RenderSkyboxEnvironment(Material& skybox, const float sunDirection[3], float ambientIntensity, int32_t resolution, float* buffer);
