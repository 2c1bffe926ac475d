#pragma once

// A read-back frame (rows from the bottom, RGBA) against its golden PNG
// (rows from the top), which records GL_RENDERER and GL_VERSION (and the
// caller's further lines, such as the fonts a text came from). With
// KORVA_UPDATE_GOLDEN set the golden is rewritten and the changed pixels
// printed; a difference writes the frame and a difference image (changed
// pixels red) into the failure folder and names both renderers and versions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

inline void ExpectGoldenFrame(const std::vector<uint8_t>& bottomUp, int32_t width, int32_t height, const std::string& goldenDir,
                              const std::string& failureDir, const char* name, const EAGL::PNGText& extraText = {})
{
    ASSERT_EQ(bottomUp.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    EAGL::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(image.pixels.data() + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row);
    const GraphicsCaps& caps = *GetGraphicsCaps();
    EAGL::PNGText text = {{"GL_RENDERER", caps.rendererString.c_str()}, {"GL_VERSION", caps.driverVersionString.c_str()}};
    text.insert(text.end(), extraText.begin(), extraText.end());
    const std::string goldenPath = goldenDir + "/" + name + ".png";
    EAGL::Image golden;
    EAGL::PNGText goldenText;
    std::string error;
    const bool haveGolden = EAGL::ReadPNGFile(goldenPath, golden, goldenText, error);
    const bool sameSize = haveGolden && golden.width == image.width && golden.pixels.size() == image.pixels.size();
    EAGL::Image difference = image;
    int32_t different = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4)
    {
        const bool differs = !sameSize || std::memcmp(&image.pixels[i], &golden.pixels[i], 4) != 0;
        different += differs ? 1 : 0;
        const uint8_t mark[4] = {uint8_t(differs ? 255 : 0), 0, 0, 255};
        std::memcpy(&difference.pixels[i], mark, 4);
    }
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        ::mkdir(goldenDir.c_str(), 0755);
        std::printf("%s.png: %d pixels changed\n", name, different);
        ASSERT_TRUE(EAGL::WritePNGFile(goldenPath, image, text, error)) << error;
        return;
    }
    ASSERT_TRUE(haveGolden) << error;
    if (different == 0)
        return;
    ::mkdir(failureDir.c_str(), 0755);
    const std::string failurePath = failureDir + "/" + name + ".png";
    const std::string differencePath = failureDir + "/" + name + "-difference.png";
    EAGL::WritePNGFile(failurePath, image, text, error);
    EAGL::WritePNGFile(differencePath, difference, text, error);
    std::string made;
    for (const auto& entry : goldenText)
        made += " " + entry.first + "=" + entry.second;
    ADD_FAILURE() << name << ": " << different << " pixels differ; written to " << failurePath << " and " << differencePath
                  << "\n  golden made with" << made << "\n  this frame with GL_RENDERER=" << caps.rendererString
                  << " GL_VERSION=" << caps.driverVersionString;
}

inline void ExpectGoldenFrame(const std::vector<uint8_t>& bottomUp, int32_t side, const std::string& goldenDir,
                              const std::string& failureDir, const char* name, const EAGL::PNGText& extraText = {})
{
    ExpectGoldenFrame(bottomUp, side, side, goldenDir, failureDir, name, extraText);
}
