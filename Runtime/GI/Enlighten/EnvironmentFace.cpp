/*
 * Fills one of the six face blocks of a GIEnvironmentBuffer from a read-back image, as linear
 * colours scaled by the buffer's intensity. ConvertEnvironmentFace first refuses input whose
 * format, size or stride does not fit, then walks the image row by row. Colours pass through the
 * two curve functions, which forward to the shader property sheet.
 */
#include "Runtime/GI/Enlighten/EnvironmentFace.h"

#include <cstring>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
constexpr int32_t kFaceFormatARGB32 = 5;
constexpr int32_t kFaceFormatARGBFloat = 6;
} // namespace

// The shader property sheet's curves: one definition of each for the engine.
float GammaToLinearSpace(float value)
{
    return ShaderGammaToLinear(value);
}

float LinearToGammaSpace(float value)
{
    return ShaderLinearToGamma(value);
}

void ConvertEnvironmentFace(GIEnvironmentBuffer& buffer, const ImageReference& face, int32_t faceIndex, bool gammaSpace)
{
    if (face.format != kFaceFormatARGB32 && face.format != kFaceFormatARGBFloat)
        return;
    const int32_t n = face.width;
    const int32_t texelBytes = face.format == kFaceFormatARGB32 ? 4 : 16;
    if (buffer.texels == nullptr || face.data == nullptr || n <= 0 || n != buffer.faceSize || face.height < n || faceIndex < 0 ||
        faceIndex > 5 || face.rowBytes < n * texelBytes)
        return;
    const float s = buffer.intensity;
    // Faces lie end to end at four floats a texel: with n = 16, face 2 starts at float 2 × 256 × 4
    // = 2048.
    float* out = buffer.texels + (size_t(faceIndex) * size_t(n) * size_t(n)) * 4;
    for (int32_t y = 0; y < n; ++y)
    {
        const uint8_t* row = face.data + size_t(y) * size_t(face.rowBytes);
        for (int32_t x = 0; x < n; ++x, out += 4)
        {
            float rgb[3];
            if (face.format == kFaceFormatARGB32)
            {
                for (int c = 0; c < 3; ++c)
                    rgb[c] = row[x * 4 + 1 + c] / 255.0f;
            }
            else
            {
                float argb[4];
                std::memcpy(argb, row + size_t(x) * 16, sizeof(argb));
                rgb[0] = argb[1];
                rgb[1] = argb[2];
                rgb[2] = argb[3];
            }
            // The intensity scales the gamma value, so a linear image goes to gamma first; both
            // kinds end in linear.
            for (int c = 0; c < 3; ++c)
                out[c] = gammaSpace ? GammaToLinearSpace(s * rgb[c]) : GammaToLinearSpace(s * LinearToGammaSpace(rgb[c]));
            out[3] = 1.0f;
        }
    }
}
