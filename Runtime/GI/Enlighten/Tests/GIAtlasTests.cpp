// The output atlases of the fixture scene: shared textures and their
// references, the RGBX copy, publishing, a system that does not fit, and the
// systems lighting up in their atlas under the test light.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

using namespace gi_runtime_testing;

namespace
{
// The initializer runs during static initialization, so the environment is created before main
// starts any test; the pointer itself is not read again in these tests.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

using GIAtlasTest = GIRuntimeTest;

// The RGBM texel at (x, y) of a 64-wide atlas.
const uint8_t* Texel(const std::vector<uint8_t>& bytes, int32_t x, int32_t y)
{
    // Rows are 64 texels of 4 bytes: (17, 3) gives (3 * 64 + 17) * 4 = 836. There is no bounds
    // check, so callers must keep x and y within 0 to 63.
    return bytes.data() + (static_cast<size_t>(y) * 64 + x) * 4;
}

// Black here means all four bytes are zero, alpha included, so an opaque black texel counts as
// written. A rectangle of zero width or height passes.
bool RectIsBlack(const std::vector<uint8_t>& bytes, int32_t x0, int32_t y0, int32_t w, int32_t h)
{
    for (int32_t y = y0; y < y0 + h; ++y)
        for (int32_t x = x0; x < x0 + w; ++x)
            for (int k = 0; k < 4; ++k)
                if (Texel(bytes, x, y)[k] != 0)
                    return false;
    return true;
}

// The reviewed dump of the lit fixture: the RGBM bytes of both systems'
// rectangles row by row in hex, then the probes' floats exactly (%a).
std::string FixtureDump(const std::vector<uint8_t>& atlas, const std::vector<uint8_t>& probes)
{
    std::ostringstream dump;
    struct Rect
    {
        const char* name;
        int32_t x, y, w, h;
    };
    for (const Rect& rect : {Rect{"walls", 0, 0, 8, 4}, Rect{"floor", 16, 0, 8, 8}})
    {
        dump << rect.name << "\n";
        for (int32_t y = rect.y; y < rect.y + rect.h; ++y)
        {
            for (int32_t x = rect.x; x < rect.x + rect.w; ++x)
            {
                // Eight hex digits, a space and the terminator fill the ten bytes exactly; a
                // longer format would be cut by snprintf.
                char texel[10];
                const uint8_t* t = Texel(atlas, x, y);
                std::snprintf(texel, sizeof(texel), "%02x%02x%02x%02x ", t[0], t[1], t[2], t[3]);
                dump << texel;
            }
            dump << "\n";
        }
    }
    dump << "probes\n";
    // The bound i + 4 keeps the copy inside the vector when the size is no multiple of four.
    for (size_t i = 0; i + 4 <= probes.size(); i += 4)
    {
        float value;
        std::memcpy(&value, probes.data() + i, 4);
        char text[32];
        // The hexadecimal float form loses no bits, so comparing the text compares the values
        // exactly. Each line takes nine floats: the 432 bytes of the lit test give 108 floats on
        // 12 lines.
        std::snprintf(text, sizeof(text), "%a%s", static_cast<double>(value), (i / 4) % 9 == 8 ? "\n" : " ");
        dump << text;
    }
    return dump.str();
}

void ExpectGoldenDump(const std::string& dump)
{
    ExpectGoldenText(KORVA_GI_GOLDEN_DIR, "GIFixtureLit.txt", dump);
}

TEST_F(GIAtlasTest, TwoSystemsShareThreeTexturesUntilTheReleaseStepAfterTheLastWent)
{
    LogCapture log;
    m_Manager->LoadSceneData(m_Folder.c_str());
    ASSERT_EQ(m_Manager->GetSystems().size(), 2u);
    SystemAtlasTextures* atlas = Atlas();
    ASSERT_NE(atlas, nullptr);
    // Each system takes two references, so two systems make four; the test of a system that does
    // not fit sees two for system A alone.
    EXPECT_EQ(atlas->m_ReferenceCount.load(), 4);
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        EXPECT_NE(atlas->m_Textures[slot], 0) << slot;
        EXPECT_EQ(m_Manager->GetOutputTexture(m_Scene.dataA, slot), m_Manager->GetOutputTexture(m_Scene.dataB, slot));
    }
    Texture2D* rgbm = m_Manager->GetOutputTexture(m_Scene.dataA, 0);
    ASSERT_NE(rgbm, nullptr);
    EXPECT_EQ(rgbm->GetName(), std::string("Korva GI SystemTex RGBM"));
    EXPECT_EQ(rgbm->GetDataWidth(), 64);
    EXPECT_EQ(rgbm->GetHideFlags(), 61u);
    EXPECT_EQ(m_Manager->GetOutputTexture(m_Scene.dataA, 2)->GetName(), std::string("Korva GI SystemTex Directionality"));

    // The RGBX slot holds each system's albedo at its offset, alpha opaque.
    const std::vector<uint8_t> rgbx = AtlasBytes(2);
    ASSERT_EQ(rgbx.size(), 64u * 64u * 4u);
    const uint8_t wall[4] = {200, 60, 60, 255};
    const uint8_t floor[4] = {120, 120, 220, 255};
    EXPECT_EQ(std::vector<uint8_t>(Texel(rgbx, 1, 1), Texel(rgbx, 1, 1) + 4), std::vector<uint8_t>(wall, wall + 4));
    // The floor's rectangle starts at x 16, so x 17 is its second column. Texel (1, 1) above lies
    // in the walls' rectangle at the origin.
    EXPECT_EQ(std::vector<uint8_t>(Texel(rgbx, 17, 3), Texel(rgbx, 17, 3) + 4), std::vector<uint8_t>(floor, floor + 4));
    EXPECT_TRUE(RectIsBlack(rgbx, 32, 0, 32, 64));
    RunUpdates(2);
    EXPECT_EQ(AtlasBytes(2), rgbx) << "the RGBX slot is filled once";

    // The mapping goes: the systems leave the kit, the record waits for the
    // next release step.
    const int32_t textureId = atlas->m_Textures[0];
    // An empty mapping names no systems, so the next load drops the ones in place. The texture's
    // identifier was read before this, because the record is gone by the end of the test.
    m_Settings->GetEnlightenSceneMapping() = EnlightenSceneMapping();
    m_Manager->LoadSceneData("");
    EXPECT_TRUE(m_Manager->GetSystems().empty());
    // The count is compared with zero only after the workers are idle, so that no work still under
    // way can hold a reference.
    m_Manager->GetUpdateManager()->WaitForWorkersIdle();
    EXPECT_EQ(atlas->m_ReferenceCount.load(), 0);
    ASSERT_EQ(Atlas(), atlas);
    EXPECT_NE(Object::IDToPointer(textureId), nullptr);
    // Zero references alone leave the record and its textures alive; this call removes both. The
    // atlas pointer must not be followed after it, which is why the texture is looked up by
    // identifier.
    m_Manager->ReleaseUnusedAtlases();
    EXPECT_EQ(Atlas(), nullptr);
    EXPECT_EQ(Object::IDToPointer(textureId), nullptr);
    EXPECT_EQ(LogCapture::Count("Attempting to release atlas texture"), 0);
}

TEST_F(GIAtlasTest, ReleasingAReferencedRecordKeepsItsTextures)
{
    LogCapture log;
    SystemAtlasTextures record;
    // The record is made by hand, apart from the manager's own. Its count of one is what makes the
    // release refuse, return false and log its message once.
    record.m_ReferenceCount = 1;
    EXPECT_FALSE(ReleaseAtlasTextures(record));
    EXPECT_EQ(LogCapture::Count("Attempting to release atlas texture that is in use. Cannot release texture."), 1);
}

TEST_F(GIAtlasTest, AnAtlasWhoseFirstSystemHasNoOutputPublishesBlackAndWarnsOncePerPublish)
{
    // The atlas's first system is B, whose data is not in the folder.
    EnlightenSceneMapping mapping = m_Scene.Mapping();
    // Entry 1 is system B. With a hash that no file in the folder carries it cannot load, which
    // leaves system A as the only one.
    mapping.GetSystems()[1].radiositySystemHash = MakeHash(0xdead, 0xbeef);
    mapping.GetSystemAtlases()[0].firstSystemId = 1;
    m_Settings->GetEnlightenSceneMapping() = mapping;
    LogCapture log;
    m_Manager->LoadSceneData(m_Folder.c_str());
    EXPECT_EQ(m_Manager->GetSystems().size(), 1u);
    EXPECT_EQ(LogCapture::Count("GI output for inputsystem: " + std::string(Hash128ToString(m_Scene.inputB).c_str()) + " (" +
                                std::string(Hash128ToString(MakeHash(0xdead, 0xbeef)).c_str()) + ") is missing."),
              1);
    // Loading has already published once and logged the first message, so one explicit publish
    // brings the count to two.
    m_Manager->PublishOutputTextures();
    EXPECT_EQ(LogCapture::Count("GI output for inputsystem: "), 2);
}

TEST_F(GIAtlasTest, ASystemOutsideItsAtlasGetsNoneWithTheError)
{
    struct Case
    {
        int32_t offsetX, offsetY;
    };
    // The floor is 8 by 8 in an atlas of 64, so offsets from 0 to 56 fit. 60 + 8 = 68, 61 + 8 = 69
    // and 57 + 8 = 65 pass the edge, and -1 starts before it. The last case has a valid x, so y
    // must be checked by itself.
    for (const Case& c : {Case{60, 0}, Case{-1, 0}, Case{0, 61}, Case{16, 57}})
    {
        EnlightenSceneMapping mapping = m_Scene.Mapping();
        mapping.GetSystems()[1].atlasOffsetX = c.offsetX;
        mapping.GetSystems()[1].atlasOffsetY = c.offsetY;
        m_Settings->GetEnlightenSceneMapping() = mapping;
        // A new manager for each case keeps the systems and atlas of the previous case out of the
        // counts below.
        MakeManager();
        LogCapture log;
        m_Manager->LoadSceneData(m_Folder.c_str());
        EXPECT_EQ(
            LogCapture::Count("GI system " + std::string(Hash128ToString(m_Scene.inputB).c_str()) + " does not fit in its output atlas."),
            1)
            << c.offsetX << "," << c.offsetY;
        ASSERT_NE(Atlas(), nullptr);
        EXPECT_EQ(Atlas()->m_ReferenceCount.load(), 2) << "only system A holds the atlas";
        EXPECT_EQ(m_Manager->GetOutputTexture(m_Scene.dataB, 0), nullptr);
        RunUpdates(3);
        EXPECT_TRUE(RectIsBlack(AtlasBytes(0), 32, 0, 32, 64));
    }
}

TEST_F(GIAtlasTest, TheSystemsLightUpUnderTheTestLightAlikeOnOneAndFourWorkers)
{
    std::vector<uint8_t> atlas[2];
    std::vector<uint8_t> probes[2];
    for (int run = 0; run < 2; ++run)
    {
        // The usage is set before the manager is made. With the 4 passed to MakeManager, 25
        // percent gives one worker and 100 percent gives four, as the assertion below confirms.
        m_Settings->SetRuntimeCPUUsage(run == 0 ? 25 : 100);
        MakeManager(4);
        m_Manager->LoadSceneData(m_Folder.c_str());
        ASSERT_EQ(m_Manager->GetWorkerThreadCount(), run == 0 ? 1 : 4);
        RunUpdates(8);
        atlas[run] = AtlasBytes(0);
        probes[run] = ProbeBytes();
    }
    // The bytes must be equal, not merely close: the result may not depend on how the work is
    // split over threads. The golden comparison of run 0 then holds for both runs.
    EXPECT_EQ(atlas[0], atlas[1]);
    EXPECT_EQ(probes[0], probes[1]);
    ASSERT_EQ(probes[0].size(), 4u * 108u);
    ExpectGoldenDump(FixtureDump(atlas[0], probes[0]));

    // Lit inside both systems' rectangles, black elsewhere; the walls face the
    // light alike, so their halves match.
    const std::vector<uint8_t>& bytes = atlas[0];
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_GT(Texel(bytes, x, y)[3], 0) << x << "," << y;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 16; x < 24; ++x)
            EXPECT_GT(Texel(bytes, x, y)[3], 0) << x << "," << y;
    // This rectangle and the next cover x 0 to 15 outside the walls' 8 by 4 texels; the third
    // covers everything from x 24 on.
    EXPECT_TRUE(RectIsBlack(bytes, 0, 4, 16, 60));
    EXPECT_TRUE(RectIsBlack(bytes, 8, 0, 8, 4));
    EXPECT_TRUE(RectIsBlack(bytes, 24, 0, 40, 64));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Texel(bytes, 0, 0)[k], Texel(bytes, 4, 0)[k]) << k;

    // Moving the light changes the atlas; the systems settle within a bound.
    m_Lights[0].position[0] = 0.4f;
    // The light stores its x twice, in the position and in the translation of its matrix, and the
    // two must agree.
    m_Lights[0].localToWorld[12] = 0.4f;
    RunUpdates(1);
    EXPECT_NE(AtlasBytes(0), bytes);
    HLRTManager& kit = *m_Manager->GetUpdateManager();
    int32_t updates = 1;
    auto converged = [&]
    {
        for (const auto& entry : m_Manager->GetSystems())
            if (!kit.IsSystemConverged(entry.second))
                return false;
        return true;
    };
    // The cap of 40 ends the loop even if the systems never settle; the check after it then fails.
    // The count starts at one for the update already run, and the tighter bound of 20 is tested
    // separately.
    while (!converged() && updates < 40)
    {
        RunUpdates(1);
        ++updates;
    }
    EXPECT_TRUE(converged());
    EXPECT_LT(updates, 20);
}
} // namespace
