// The data-only texture page: 2D textures made, initialised or refused, and
// their sizes and texel sizes answered.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new ObjectModelEnvironment());

class TexturePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        texture = page.ConstructTexture2D(MemLabel::BaseObject, kCreateObjectDefault);
        ASSERT_NE(texture, nullptr);
        Object::AllocateAndAssignInstanceID(texture);
    }
    void TearDown() override
    {
        if (texture != nullptr)
            DestroySingleObject(texture);
    }

    DataTexturePage page;
    Object* texture = nullptr;
};

TEST_F(TexturePageTest, MakesAnUninitialisedTextureOfTheTexture2DClass)
{
    EXPECT_STREQ(texture->GetClassName(), "Texture2D");
    EXPECT_NE(dynamic_cast<ObjectStandIns::Texture2D*>(texture), nullptr) << "holders of the class still cast to it";
    EXPECT_EQ(page.TextureGetDataWidth(*texture), 0);
    EXPECT_EQ(page.TextureGetDataHeight(*texture), 0);
    EXPECT_EQ(page.TextureGetTexelSize(*texture), Vector2f());
}

TEST_F(TexturePageTest, InitialisedTextureAnswersItsSizeFormatAndTexelSize)
{
    ASSERT_TRUE(page.TextureInitTexture(*texture, 32, 64, 4, true, 1, -1, 0));
    EXPECT_EQ(page.TextureGetDataWidth(*texture), 32);
    EXPECT_EQ(page.TextureGetDataHeight(*texture), 64);
    EXPECT_EQ(page.TextureGetTexelSize(*texture), Vector2f(1.0f / 32.0f, 1.0f / 64.0f));
    const auto& data = static_cast<Texture2D&>(*texture);
    EXPECT_EQ(data.GetTextureFormat(), 4);
    EXPECT_TRUE(data.HasMipMap());

    // Initialising again replaces everything.
    ASSERT_TRUE(page.TextureInitTexture(*texture, Texture2D::kMaxSize, 1, 5, false, 1, -1, 0)) << "the largest size is accepted";
    EXPECT_EQ(page.TextureGetDataWidth(*texture), Texture2D::kMaxSize);
    EXPECT_EQ(page.TextureGetDataHeight(*texture), 1);
    EXPECT_EQ(data.GetTextureFormat(), 5);
    EXPECT_FALSE(data.HasMipMap());
}

TEST_F(TexturePageTest, RefusesInvalidParametersAndKeepsTheEarlierValues)
{
    ASSERT_TRUE(page.TextureInitTexture(*texture, 8, 4, 4, false, 1, -1, 0));
    struct Case
    {
        const char* what;
        int32_t width, height, format, imageCount;
        intptr_t nativeTexture;
        const char* message; // empty: refused without a message
    };
    const Case cases[] = {
        {"width above the largest", Texture2D::kMaxSize + 1, 4, 4, 1, 0, "Texture has out of range width / height"},
        {"height above the largest", 4, Texture2D::kMaxSize + 1, 4, 1, 0, "Texture has out of range width / height"},
        {"zero width", 0, 4, 4, 1, 0, "Texture has out of range width / height"},
        {"negative height", 4, -2, 4, 1, 0, "Texture has out of range width / height"},
        {"zero format", 4, 4, 0, 1, 0, "TextureFormat is invalid!"},
        {"negative format", 4, 4, -3, 1, 0, "TextureFormat is invalid!"},
        {"two images", 4, 4, 4, 2, 0, ""},
        {"a native texture", 4, 4, 4, 1, 7, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        EXPECT_FALSE(page.TextureInitTexture(*texture, c.width, c.height, c.format, true, c.imageCount, -1, c.nativeTexture));
        if (c.message[0] != '\0')
            EXPECT_EQ(LogCapture::Count(c.message), 1);
        else
            EXPECT_TRUE(LogCapture::Messages().empty());
        EXPECT_EQ(page.TextureGetDataWidth(*texture), 8);
        EXPECT_EQ(page.TextureGetDataHeight(*texture), 4);
        EXPECT_EQ(page.TextureGetTexelSize(*texture), Vector2f(0.125f, 0.25f));
    }
}

TEST(TexturePageOtherObjects, AnswersAsTheDefaultForObjectsItDidNotMake)
{
    DataTexturePage page;
    Object* standIn = ProduceObject<ObjectStandIns::Texture2D>(MemLabel::BaseObject, kCreateObjectDefault);
    ASSERT_NE(standIn, nullptr);
    Object::AllocateAndAssignInstanceID(standIn);
    EXPECT_FALSE(page.TextureInitTexture(*standIn, 4, 4, 4, false, 1, -1, 0));
    EXPECT_EQ(page.TextureGetDataWidth(*standIn), 0);
    EXPECT_EQ(page.TextureGetDataHeight(*standIn), 0);
    EXPECT_EQ(page.TextureGetTexelSize(*standIn), Vector2f());
    DestroySingleObject(standIn);
}
} // namespace
