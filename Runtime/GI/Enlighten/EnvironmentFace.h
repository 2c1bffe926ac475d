#pragma once

#include <cstdint>

class ImageReference;

// The kit's environment input: six square faces of faceSize × faceSize texels,
// face after face, rows of faceSize texels, each texel red, green, blue, alpha
// as floats; the intensity scales every colour. Owned by the environment update.
struct GIEnvironmentBuffer
{
    float* texels = nullptr;
    int32_t faceSize = 0;
    float intensity = 1.0f;
};

// Writes the face (0 to 5) from a read-back face image of format 5 (bytes
// alpha, red, green, blue) or 6 (floats in that order) as linear colours with
// alpha 1, the intensity applied in gamma space; gammaSpace says the image holds
// gamma-space colours. Other formats, and an image that is not faceSize wide
// and at least as high, write nothing. Main thread.
void ConvertEnvironmentFace(GIEnvironmentBuffer& buffer, const ImageReference& face, int32_t faceIndex, bool gammaSpace);

float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
