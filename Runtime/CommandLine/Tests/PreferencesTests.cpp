/*
 * Checks the preference helpers against an in-memory store, then the copy buffer. The fixture
 * installs its own store member before each test and removes it afterwards, so the global pointer
 * does not outlast the object. The bool tests use the store's map directly on one side and the
 * helpers on the other, which checks reading and writing separately.
 */
#include "Runtime/CommandLine/CopyBuffer.h"
#include "Runtime/CommandLine/Preferences.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
class FakePreferenceStore : public IPreferenceStore
{
public:
    EngineString GetString(const char* key, const EngineString& defaultValue) override
    {
        // Uses find because operator[] would insert an empty entry on a read and the caller's
        // default would never be returned.
        auto found = m_Values.find(key);
        return found == m_Values.end() ? defaultValue : EngineString(found->second.c_str());
    }

    bool SetString(const char* key, const EngineString& value) override
    {
        m_Values[key] = value.c_str();
        return true;
    }

    std::map<std::string, std::string> m_Values;
};

class Preferences : public ::testing::Test
{
protected:
    void SetUp() override { SetPreferenceStore(&m_Store); }
    void TearDown() override { SetPreferenceStore(nullptr); }

    FakePreferenceStore m_Store;
};
} // namespace

TEST_F(Preferences, BoolsAreExactlyYesOrNo)
{
    const struct
    {
        const char* stored; // null: no value under the key
        // Asking with both defaults shows where the answer came from: "yes" and "no" give the same
        // result twice, while any other text, such as "yes " with its trailing space, follows the
        // default.
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    } kCases[] = {
        {"yes", true, true},   {"no", false, false}, {"YES", false, true}, {"No", false, true},
        {"yes ", false, true}, {"", false, true},    {"1", false, true},   {nullptr, false, true},
    };
    for (const auto& c : kCases)
    {
        // Without this the null case would still find the "1" stored by the case before it.
        m_Store.m_Values.clear();
        if (c.stored != nullptr)
            m_Store.m_Values["key"] = c.stored;
        EXPECT_EQ(GetPreferenceBool("key", false), c.whenDefaultFalse) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(GetPreferenceBool("key", true), c.whenDefaultTrue) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(Preferences, WritesGoToTheStore)
{
    SetPreferenceBool("on", true);
    SetPreferenceBool("off", false);
    EXPECT_EQ(m_Store.m_Values["on"], "yes");
    EXPECT_EQ(m_Store.m_Values["off"], "no");

    EXPECT_EQ(GetPreferenceString("missing"), "");
    SetPreferenceString("name", "a value longer than the inline string area");
    EXPECT_EQ(GetPreferenceString("name"), "a value longer than the inline string area");
}

// Uses no fixture, since that would install a store.
TEST(PreferencesWithoutStore, ReadDefaultsAndDropWrites)
{
    SetPreferenceStore(nullptr);
    SetPreferenceBool("on", true);
    EXPECT_EQ(GetPreferenceString("on"), "");
    // Had the write above been kept, this would read true.
    EXPECT_FALSE(GetPreferenceBool("on", false));
    EXPECT_TRUE(GetPreferenceBool("on", true));
}

TEST(CopyBuffer, HoldsTheLastTextSet)
{
    // The buffer belongs to the whole process, so this holds only while no earlier test has left
    // text in it. The last set below empties it again, which lets the test be repeated in one
    // process.
    EXPECT_EQ(GetSystemCopyBuffer(), "");
    SetSystemCopyBuffer("first");
    SetSystemCopyBuffer("a second text, longer than the inline area");
    EXPECT_EQ(GetSystemCopyBuffer(), "a second text, longer than the inline area");
    SetSystemCopyBuffer("");
    EXPECT_EQ(GetSystemCopyBuffer(), "");
}
