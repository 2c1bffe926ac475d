#pragma once

// A GLES test's square frame against its reviewed golden PNG, which records
// GL_RENDERER and GL_VERSION. KORVA_UPDATE_GOLDEN=1 rewrites the golden after
// a reviewed change; a failure writes the frame and a difference image into
// the failure folder.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"

namespace texture_testing
{
// bottomUp: RGBA8 rows, bottom first, of a side x side frame (rows from the
// top in the file).
inline void ExpectTextureGolden(const std::vector<uint8_t>& bottomUp, int32_t side, const char* goldenFolder, const char* failureFolder,
                                const char* name)
{
    ExpectGoldenFrame(bottomUp, side, goldenFolder, failureFolder, name);
}
} // namespace texture_testing
