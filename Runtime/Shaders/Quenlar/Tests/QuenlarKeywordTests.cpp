/*
 * Checks how keyword and tag names become indices, how keyword sets are parsed, combined and
 * written back as text, and how pass contexts are copied. Most tests run on the fixture's newly
 * built tables, so the index of the next new name is known: 28 for keywords, 13 for tags. The last
 * test does without the fixture to see the state before and after the tables exist.
 */
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarPassBuilder.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
class QuenlarKeywordTest : public testing::Test
{
protected:
    void SetUp() override { InitializeQuenlar(); }
    void TearDown() override { CleanupQuenlar(); }
};

TEST_F(QuenlarKeywordTest, BuiltinIndicesAndFirstNewKeyword)
{
    struct Case
    {
        const char* name;
        int32_t index;
    };
    // The built-in names hold 0 to 27, so the first new name gets 28.
    const Case cases[] = {{"SPOT", 0},       {"POINT", 3}, {"FOG_LINEAR", 15}, {"_EMISSION", 18}, {"STEREO_INSTANCING_ON", 27},
                          {"MY_KEYWORD", 28}};
    for (const Case& c : cases)
        EXPECT_EQ(ShaderKeywordMap::Create(c.name), c.index) << c.name;
    EXPECT_EQ(ShaderKeywordMap::Create("MY_KEYWORD"), 28) << "an existing name keeps its index";
    EXPECT_STREQ(ShaderKeywordMap::GetName(28), "MY_KEYWORD");
    // An index with no name, whether unassigned or negative, gives an empty string rather than
    // null.
    EXPECT_STREQ(ShaderKeywordMap::GetName(200), "");
    EXPECT_STREQ(ShaderKeywordMap::GetName(-1), "");
}

TEST_F(QuenlarKeywordTest, The257thNameSharesBit255AndLogsOnce)
{
    LogCapture capture;
    // Adds 228 names, 28 to 255, which fills the map exactly.
    for (int32_t i = ShaderKeywordMap::kBuiltinKeywordCount; i < 256; ++i)
        ASSERT_EQ(ShaderKeywordMap::Create(("KW_" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(ShaderKeywordMap::GetCount(), 256);
    // The extra name gets the index KW_255 already holds and is not stored, so the count stays
    // 256. The second call shows that the message is not repeated.
    EXPECT_EQ(ShaderKeywordMap::Create("ONE_TOO_MANY"), 255);
    EXPECT_EQ(ShaderKeywordMap::Create("ONE_TOO_MANY"), 255);
    EXPECT_EQ(ShaderKeywordMap::GetCount(), 256);
    const std::vector<std::string> messages = LogCapture::Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& message = messages[0];
    // Searching backwards from position 0 can match only there, which makes this a prefix check.
    EXPECT_EQ(message.rfind("Maximum number (256) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\nYou will have to "
                            "delete some shaders or make them use less keywords.\nKeywords used in project now:",
                            0),
              0u);
    size_t names = 0;
    for (size_t at = message.find("now:"); (at = message.find(' ', at + 1)) != std::string::npos;)
        ++names;
    EXPECT_EQ(names, 256u) << "one space before each listed name";
    EXPECT_NE(message.find("now: DIRECTIONAL DIRECTIONAL_COOKIE DIRLIGHTMAP_COMBINED"), std::string::npos) << "in byte-wise order";
    // Names compare as text, not as numbers, so KW_99 comes after KW_255 and is the last of the
    // KW_ names.
    EXPECT_NE(message.find(" KW_99 LIGHTMAP_ON"), std::string::npos);
}

TEST_F(QuenlarKeywordTest, ParseAndBuildKeywordStrings)
{
    struct Case
    {
        const char* text;
        const char* rebuilt;
        int32_t count;
    };
    // Rebuilt text follows name order, not index order: SPOT is 0 and POINT is 3, yet POINT comes
    // first. Only spaces separate names, and extra ones add no empty keyword; a tab stays part of
    // the name.
    const Case cases[] = {
        {"", "", 0},
        {"SPOT  POINT", "POINT SPOT", 2},
        {"_EMISSION FOG_LINEAR", "FOG_LINEAR _EMISSION", 2},
        {" FOG_LINEAR _EMISSION ", "FOG_LINEAR _EMISSION", 2},
        {"A\tB", "A\tB", 1},
        {"SPOT SPOT", "SPOT", 1},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet set;
        // Starting from a full set, and below from a stale string, shows that both calls replace
        // what was there instead of adding to it.
        set.SetAll();
        ParseKeywordString(EngineString(c.text), set);
        EXPECT_EQ(set.Count(), c.count) << c.text;
        EngineString text = "stale";
        BuildKeywordString(set, text);
        EXPECT_EQ(std::string(text.c_str()), c.rebuilt) << c.text;
    }
    ShaderKeywordSet twoSpaces;
    ParseKeywordString(EngineString("SPOT  POINT"), twoSpaces);
    EXPECT_TRUE(twoSpaces.IsEnabled(0) && twoSpaces.IsEnabled(3));
}

TEST_F(QuenlarKeywordTest, LongTextsParseThroughATemporaryScratch)
{
    // 1998 bytes and a terminator fit the stack scratch; one more does not.
    for (size_t length : {size_t(1998), size_t(1999), size_t(4000)})
    {
        // The leading space is skipped, so 1998 bytes yield a name of 1997. Each length makes a
        // different name, and the three take indices 28, 29 and 30 in turn.
        std::string text(length, 'K');
        text[0] = ' ';
        ShaderKeywordSet set;
        ParseKeywordString(text.c_str(), text.size(), set);
        EXPECT_EQ(set.Count(), 1) << length;
        EXPECT_EQ(std::strlen(ShaderKeywordMap::GetName(28 + (length == 1998 ? 0 : length == 1999 ? 1 : 2))), length - 1);
    }
}

TEST_F(QuenlarKeywordTest, KeywordSetWordOperations)
{
    // SPOT is bit 0 and FOG_EXP bit 16, so the two sets share only bit 16. AndNot(b, a) keeps what
    // b has and a lacks, which is bit 200.
    const ShaderKeywordSet a = QuenlarTesting::Keywords({"SPOT", "FOG_EXP"});
    ShaderKeywordSet b;
    b.Enable(16);
    b.Enable(200);
    EXPECT_EQ((a & b).Count(), 1);
    EXPECT_EQ(AndNot(b, a).Count(), 1);
    EXPECT_TRUE(AndNot(b, a).IsEnabled(200));
    EXPECT_EQ((a | b).Count(), 3);
    b.Disable(200);
    // Here b holds only 16; enabling 0 makes the sets equal, so a disabled bit leaves no trace in
    // the comparison.
    EXPECT_NE(a, b);
    b.Enable(0);
    EXPECT_EQ(a, b);
}

TEST_F(QuenlarKeywordTest, PassContextCopiesEveryField)
{
    // The fixture does not set up property names, which the float below needs. The inner scope
    // ends both contexts before the registry is cleaned up.
    FastPropertyName::InitializeRegistry();
    {
        ShaderPassContext source;
        source.word = 7;
        source.keywords.Enable(5);
        source.properties.SetFloat(QuenlarTesting::PropertyID("_Glossiness"), 0, 0.5f);
        // Stencil and jobified get the opposite of their defaults, 1 and 0, so a field left out of
        // the copy would show.
        source.stencil = 0;
        source.jobified = 1;
        ShaderPassContext copy;
        EXPECT_EQ(copy.stencil, 1);
        EXPECT_EQ(copy.jobified, 0);
        copy.CopyFrom(source);
        EXPECT_EQ(copy.word, 7u);
        EXPECT_EQ(copy.keywords, source.keywords);
        EXPECT_EQ(copy.properties.FindInType(QuenlarTesting::PropertyID("_Glossiness"), kShaderPropertyFloat), 0);
        EXPECT_EQ(copy.stencil, 0);
        EXPECT_EQ(copy.jobified, 1);
    }
    CreateDefaultPassContext();
    ShaderPassContext* context = GetDefaultPassContextPtr();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->keywords.IsEmpty());
    EXPECT_EQ(context->properties.GetPropertyCount(), 0);
    DestroyDefaultPassContext();
    EXPECT_EQ(GetDefaultPassContextPtr(), nullptr);
    FastPropertyName::CleanupRegistry();
}

TEST_F(QuenlarKeywordTest, TagsIgnoreCaseAndKeepTheFirstText)
{
    EXPECT_EQ(ShaderTagNameToID("lightmode"), 0);
    EXPECT_EQ(ShaderTagNameToID("LightMode"), 0);
    EXPECT_EQ(std::string(ShaderTagIDToName(0).c_str()), "LIGHTMODE");
    EXPECT_EQ(ShaderTagNameToID("PassFlags"), 12);
    EXPECT_EQ(ShaderTagNameToID("True"), 6);
    // Rebuilding the tables lets each spelling be the first one in turn. Either way it takes id
    // 13, and the later lowercase lookup adds nothing: 13 predefined texts and one new make 14.
    for (const char* first : {"RenderType", "RENDERTYPE"})
    {
        CleanupQuenlar();
        InitializeQuenlar();
        EXPECT_EQ(ShaderTagNameToID(first), 13) << first;
        EXPECT_EQ(ShaderTagNameToID("rendertype"), 13);
        EXPECT_EQ(std::string(ShaderTagIDToName(13).c_str()), first);
        EXPECT_EQ(GetShaderTagCount(), 14);
    }
    EXPECT_EQ(std::string(ShaderTagIDToName(99).c_str()), "<unknown tag>");
    EXPECT_EQ(std::string(ShaderTagIDToName(-1).c_str()), "<unknown tag>");
}

// A plain TEST, because the fixture would have built the tables before the first check.
TEST(QuenlarStartupTest, TablesExistBetweenInitializeAndCleanup)
{
    EXPECT_EQ(ShaderKeywordMap::Create("SPOT"), -1) << "no map yet";
    EXPECT_EQ(ShaderTagNameToID("LIGHTMODE"), -1);
    InitializeQuenlar();
    EXPECT_EQ(ShaderKeywordMap::GetCount(), 28);
    EXPECT_EQ(GetShaderTagCount(), 13);
    EXPECT_EQ(ShaderTagNameToID("QUEUE"), 7);
    CleanupQuenlar();
    EXPECT_FALSE(ShaderKeywordMap::IsInitialized());
    // Even a predefined id has no text once the table is gone.
    EXPECT_EQ(std::string(ShaderTagIDToName(0).c_str()), "<unknown tag>");
}
} // namespace
