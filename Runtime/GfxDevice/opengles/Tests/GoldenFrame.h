#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

// A square frame read back from the device (rows bottom first) against
// <goldenDir>/<name>.png (rows top first), which records GL_RENDERER and
// GL_VERSION. KORVA_UPDATE_GOLDEN=1 rewrites the golden after a reviewed
// change and prints how many pixels changed; a failure writes the frame into
// failureDir.
inline void ExpectGoldenFrame(const std::vector<uint8_t>& bottomUp, int32_t side, const char* goldenDir, const char* failureDir,
                              const char* name)
{
    ASSERT_EQ(bottomUp.size(), static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
    EAGL::Image image;
    image.width = side;
    image.height = side;
    image.pixels.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(side) * 4;
    for (int32_t y = 0; y < side; ++y)
        std::memcpy(image.pixels.data() + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(side - 1 - y) * row, row);
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const EAGL::PNGText text = {{"GL_RENDERER", caps.rendererString.c_str()}, {"GL_VERSION", caps.driverVersionString.c_str()}};
    const std::string goldenPath = std::string(goldenDir) + "/" + name + ".png";
    EAGL::Image golden;
    EAGL::PNGText goldenText;
    std::string error;
    const bool haveGolden = EAGL::ReadPNGFile(goldenPath, golden, goldenText, error);
    int32_t different = 0;
    if (haveGolden && golden.pixels.size() == image.pixels.size())
    {
        for (size_t i = 0; i < image.pixels.size(); i += 4)
            different += std::memcmp(&image.pixels[i], &golden.pixels[i], 4) != 0 ? 1 : 0;
    }
    else
        different = side * side;
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        ::mkdir(goldenDir, 0755);
        std::printf("%s.png: %d pixels changed\n", name, different);
        ASSERT_TRUE(EAGL::WritePNGFile(goldenPath, image, text, error)) << error;
        return;
    }
    ASSERT_TRUE(haveGolden) << error;
    if (different == 0)
        return;
    ::mkdir(failureDir, 0755);
    const std::string failurePath = std::string(failureDir) + "/" + name + ".png";
    EAGL::WritePNGFile(failurePath, image, text, error);
    std::string made;
    for (const auto& entry : goldenText)
        made += " " + entry.first + "=" + entry.second;
    ADD_FAILURE() << name << ": " << different << " pixels differ; written to " << failurePath << "\n  golden made with" << made;
}
