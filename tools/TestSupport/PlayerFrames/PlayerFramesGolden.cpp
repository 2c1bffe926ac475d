/*
 * Checks the PNG frames of a run against stored goldens, or rewrites the goldens when the
 * environment asks for it. Each name is read, compared pixel by pixel and then either written as
 * the new golden or judged; the difference image is built during the comparison. The text stored
 * in the PNGs explains a failure but does not decide whether pixels match. An unreadable frame or
 * golden ends the whole call, while differing pixels are reported and the next name still gets its
 * turn.
 */
#include "tools/TestSupport/PlayerFrames/PlayerFramesGolden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
// The first entry with the key wins, and a missing key gives the same empty string as an empty
// value.
std::string PlayerFrameText(const EAGL::PNGText& text, const char* key)
{
    for (const auto& [name, value] : text)
        if (name == key)
            return value;
    return "";
}

// The lines after the renderer's, as "key: value" lines.
std::string RecordedLines(const EAGL::PNGText& text)
{
    std::string lines;
    for (const auto& [name, value] : text)
        if (name != "GL_RENDERER" && name != "GL_VERSION")
            lines += "\n  " + name + ": " + value;
    return lines;
}
} // namespace

void ExpectPlayerFramesEqualGoldens(const std::string& framesDir, const std::string& goldenDir, const std::string& failureDir,
                                    const std::vector<std::string>& names, const EAGL::PNGText& recorded)
{
    // Only the variable's presence counts, so even KORVA_UPDATE_GOLDEN=0 rewrites.
    const bool update = std::getenv("KORVA_UPDATE_GOLDEN") != nullptr;
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        EAGL::Image frame;
        EAGL::PNGText frameText;
        std::string error;
        ASSERT_TRUE(EAGL::ReadPNGFile(framesDir + "/" + name, frame, frameText, error)) << "the run wrote no " << name << ": " << error;
        EXPECT_FALSE(PlayerFrameText(frameText, "GL_RENDERER").empty()) << "the frame names its renderer";
        // Appended after the renderer check, so the caller's lines cannot stand in for a renderer
        // the frame failed to name.
        frameText.insert(frameText.end(), recorded.begin(), recorded.end());
        const std::string goldenPath = goldenDir + "/" + name;
        EAGL::Image golden;
        EAGL::PNGText goldenText;
        const bool haveGolden = EAGL::ReadPNGFile(goldenPath, golden, goldenText, error);
        // Without a golden of equal size every pixel counts as changed and the golden's pixels are
        // never indexed: a 10 by 10 frame against a 10 by 20 golden gives 100.
        const bool sameSize = haveGolden && golden.width == frame.width && golden.height == frame.height;
        size_t changed = 0;
        EAGL::Image difference = frame;
        // Four bytes make one pixel, and a difference in any of them, alpha included, counts once.
        for (size_t i = 0; i + 3 < frame.pixels.size(); i += 4)
        {
            const bool same =
                sameSize && std::equal(frame.pixels.begin() + long(i), frame.pixels.begin() + long(i) + 4, golden.pixels.begin() + long(i));
            if (!same)
            {
                ++changed;
                difference.pixels[i] = 255;
                difference.pixels[i + 1] = difference.pixels[i + 2] = 0;
                // Full alpha keeps the red mark visible where the frame itself was transparent.
                difference.pixels[i + 3] = 255;
            }
        }
        if (update)
        {
            std::filesystem::create_directories(goldenDir);
            ASSERT_TRUE(EAGL::WritePNGFile(goldenPath, frame, frameText, error)) << error;
            std::printf("%s: %zu pixels changed; golden rewritten\n", goldenPath.c_str(), haveGolden ? changed : frame.pixels.size() / 4);
            continue;
        }
        // Tested only after the update branch, since a rewrite may create a golden that did not
        // exist yet.
        ASSERT_TRUE(haveGolden) << "no golden " << goldenPath << " (KORVA_UPDATE_GOLDEN=1 writes it): " << error;
        if (changed == 0)
            continue;
        std::filesystem::create_directories(failureDir);
        EAGL::WritePNGFile(failureDir + "/" + name, frame, frameText, error);
        EAGL::WritePNGFile(failureDir + "/difference-" + name, difference, frameText, error);
        ADD_FAILURE() << changed << " pixels differ from " << goldenPath << " (frame and difference in " << failureDir << "); frame by "
                      << PlayerFrameText(frameText, "GL_RENDERER") << " " << PlayerFrameText(frameText, "GL_VERSION") << ", golden by "
                      << PlayerFrameText(goldenText, "GL_RENDERER") << " " << PlayerFrameText(goldenText, "GL_VERSION")
                      << (recorded.empty()
                              ? ""
                              : "; frame's records:" + RecordedLines(frameText) + "\ngolden's records:" + RecordedLines(goldenText));
    }
}
