// The stored text of the connect values: the key order, the hash's signed
// form and the reads of older or odd texts.

#include <gtest/gtest.h>

#include "Runtime/Analytics/PersistentValues.h"

namespace
{
using KorvaEngine::Connect::PersistentValues;

// Supplies a record in which every field differs from its cleared state, so the tests can tell a
// value that was kept from one that was reset. The tests save such a record, load texts over it
// and reset it. Loading merges: a key missing from the text leaves its field alone. The hash has
// its top bit set on purpose of the check, because it is stored as a signed number and must come
// back unchanged.
PersistentValues Filled()
{
    PersistentValues values;
    values.config_etag = "\"v2\"";
    values.engine_ver = "5.5.1p1";
    values.app_ver = "1.2";
    values.app_info_hash = 0x80000001u;
    values.app_installed = true;
    values.custom_event_time = 1700000000123ull;
    values.custom_event_count = 7;
    return values;
}

TEST(PersistentValues, SavesTheSevenKeysInOrderAndLoadsThemBack)
{
    PersistentValues values = Filled();
    EngineString text;
    values.SaveToJson(text);
    // The whole text is compared, so key order and spacing count. The hash 0x80000001 is
    // 2147483649, and less 2^32 that is -2147483647. The time doesn't fit in 32 bits.
    EXPECT_STREQ(text.c_str(), R"({"config_etag":"\"v2\"","app_info_hash":-2147483647,"app_installed":true,"engine_ver":"5.5.1p1",)"
                               R"("app_ver":"1.2","custom_event_time":1700000000123,"custom_event_count":7})");
    // Starts from defaults, so the filled values seen below can only come from the text.
    PersistentValues loaded;
    ASSERT_TRUE(loaded.LoadFromJson(text));
    EXPECT_EQ(loaded.config_etag, values.config_etag);
    EXPECT_EQ(loaded.engine_ver, values.engine_ver);
    EXPECT_EQ(loaded.app_ver, values.app_ver);
    EXPECT_EQ(loaded.app_info_hash, 0x80000001u);
    EXPECT_TRUE(loaded.app_installed);
    EXPECT_EQ(loaded.custom_event_time, 1700000000123ull);
    EXPECT_EQ(loaded.custom_event_count, 7u);
}

TEST(PersistentValues, ReadRows)
{
    // In these rows only the empty text makes the load return false; broken JSON and a non-object
    // return true and change nothing. A hash of the wrong kind becomes 0, whereas a missing one is
    // kept. A count given as a string is converted.
    struct Row
    {
        const char* name;
        const char* text;
        bool loaded;
        uint32_t hash;
        bool installed;
        uint32_t count;
    };
    // Each row starts from the filled values.
    const Row rows[] = {
        {"empty text", "", false, 0x80000001u, true, 7},
        {"no app_installed keeps it", R"({"app_info_hash":5})", true, 5, true, 7},
        {"count as a string", R"({"custom_event_count":"9"})", true, 0x80000001u, true, 9},
        {"hash as unsigned", R"({"app_info_hash":4294967295})", true, 0xFFFFFFFFu, true, 7},
        {"hash of another kind", R"({"app_info_hash":[1]})", true, 0, true, 7},
        {"not JSON", "{\"app_installed\":", true, 0x80000001u, true, 7},
        {"not an object", "[1,2]", true, 0x80000001u, true, 7},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Filled anew for each row, so one row's changes don't reach the next.
        PersistentValues values = Filled();
        EXPECT_EQ(values.LoadFromJson(row.text), row.loaded);
        EXPECT_EQ(values.app_info_hash, row.hash);
        EXPECT_EQ(values.app_installed, row.installed);
        EXPECT_EQ(values.custom_event_count, row.count);
        // None of the rows carries this key, so it must survive each of them.
        EXPECT_EQ(values.config_etag, "\"v2\"");
    }
}

TEST(PersistentValues, FreshValuesWithoutAppInstalledStayNotInstalled)
{
    PersistentValues values;
    ASSERT_TRUE(values.LoadFromJson(R"({"config_etag":"e","custom_event_count":"7"})"));
    // The missing key leaves the default false here, just as it leaves true in the filled record
    // above.
    EXPECT_FALSE(values.app_installed);
    EXPECT_EQ(values.custom_event_count, 7u);
    EXPECT_EQ(values.config_etag, "e");
}

TEST(PersistentValues, ResetKeepsTheVersions)
{
    PersistentValues values = Filled();
    // Clears the five fields that describe configuration, installation and event counting, but not
    // the two version strings.
    values.Reset();
    EXPECT_TRUE(values.config_etag.empty());
    EXPECT_EQ(values.app_info_hash, 0u);
    EXPECT_FALSE(values.app_installed);
    EXPECT_EQ(values.custom_event_time, 0u);
    EXPECT_EQ(values.custom_event_count, 0u);
    EXPECT_EQ(values.engine_ver, "5.5.1p1");
    EXPECT_EQ(values.app_ver, "1.2");
}
} // namespace
