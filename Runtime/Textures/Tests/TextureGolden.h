#pragma once

// A GLES test's square frame against its reviewed golden PNG, which records
// GL_RENDERER and GL_VERSION. KORVA_UPDATE_GOLDEN=1 rewrites the golden after
// a reviewed change; a failure writes the frame into the failure folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace texture_testing
{
// bottomUp: RGBA8 rows, bottom first, of a side x side frame (rows from the
// top in the file).
inline void ExpectTextureGolden(const std::vector<uint8_t>& bottomUp, int32_t side, const char* goldenFolder, const char* failureFolder,
                                const char* name)
{
    EAGL::Image image;
    image.width = image.height = side;
    image.pixels.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(side) * 4;
    for (int32_t y = 0; y < side; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(side - 1 - y) * row], row);
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const EAGL::PNGText text = {{"GL_RENDERER", caps.rendererString.c_str()}, {"GL_VERSION", caps.driverVersionString.c_str()}};
    const std::string goldenPath = std::string(goldenFolder) + "/" + name + ".png";
    std::string error;
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        ::mkdir(goldenFolder, 0755);
        ASSERT_TRUE(EAGL::WritePNGFile(goldenPath, image, text, error)) << error;
        return;
    }
    EAGL::Image golden;
    EAGL::PNGText goldenText;
    ASSERT_TRUE(EAGL::ReadPNGFile(goldenPath, golden, goldenText, error)) << error;
    if (golden.pixels == image.pixels)
        return;
    ::mkdir(failureFolder, 0755);
    const std::string failurePath = std::string(failureFolder) + "/" + name + ".png";
    EAGL::WritePNGFile(failurePath, image, text, error);
    std::string made;
    for (const auto& entry : goldenText)
        made += " " + entry.first + "=" + entry.second;
    ADD_FAILURE() << name << " differs from its golden; written to " << failurePath << "\n  golden made with" << made;
}
} // namespace texture_testing
