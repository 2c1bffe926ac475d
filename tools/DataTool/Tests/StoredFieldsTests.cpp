// Stored fields given new values through the type tree: later fields move and
// keep their alignment, nested fields are reached by dotted paths, array
// elements by their index, and values that do not fit their field are refused.

#include "tools/DataTool/Internal/StoredFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"
#include "tools/DataTool/Tests/Common/StoredFieldSample.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
using Sample = StoredFieldSample;

// The tree describes the layout of the bytes, so the two belong together and have to come from the
// same object.
struct Stored
{
    TypeTree tree;
    std::vector<uint8_t> bytes;
};

// Writes a sample the normal way. The tests use it both for the bytes to be edited and for the
// bytes to expect. The parameter is a non-const reference, so callers need a named sample and
// cannot pass a temporary.
Stored Store(Sample& sample)
{
    Stored stored;
    BuildObjectTypeTree(sample, "Sample", stored.tree);
    EXPECT_TRUE(WriteObjectBytes(sample, stored.bytes));
    return stored;
}
} // namespace

TEST(StoredFields, ANewValueMovesTheLaterFieldsAndKeepsTheirAlignment)
{
    struct Case
    {
        const char* path;
        const char* value;
    };
    // The two title rows change the length of a string, one with a long text and one with an empty
    // one, so what follows has to move. The number and bool rows replace a value of fixed width.
    const Case cases[] = {{"title", "a much longer title"}, {"title", ""}, {"count", "-12"},  {"inner.flag", "true"},
                          {"inner.small", "-300"},          {"tail", "x"}, {"ratio", "1e-3"}, {"byte", "255"}};
    for (const Case& c : cases)
    {
        Sample sample;
        Stored stored = Store(sample);
        std::string expectation;
        ASSERT_EQ(SetStoredField(stored.tree, stored.bytes, c.path, c.value, expectation), StoredFieldResult::kSet) << c.path;

        // What the field would be written as with the value set directly.
        Sample expected;
        // A std::string makes the comparisons below look at the characters and not at pointers.
        // The last else stands for "byte", so a new row in the table needs its own branch or it
        // will be checked against a changed byte.
        const std::string path = c.path;
        if (path == "title")
            expected.title = c.value;
        else if (path == "count")
            expected.count = -12;
        else if (path == "inner.flag")
            expected.inner.flag = true;
        else if (path == "inner.small")
            expected.inner.small = -300;
        else if (path == "tail")
            expected.tail = c.value;
        else if (path == "ratio")
            expected.ratio = 1e-3;
        else
            expected.byte = 255;
        // Comparing all the bytes with a freshly written object catches a wrong shift or wrong
        // padding anywhere, not just in the field that was set.
        EXPECT_EQ(stored.bytes, Store(expected).bytes) << c.path;
    }
}

TEST(StoredFields, AnArrayTakesEveryValueAsAnElement)
{
    // A sample starts with the two values 7 and 8, so these lists grow the array to three
    // elements, shrink it to one and empty it.
    for (const std::vector<std::string>& values :
         {std::vector<std::string>{"4", "5", "6"}, std::vector<std::string>{"1"}, std::vector<std::string>{}})
    {
        Sample sample;
        Stored stored = Store(sample);
        std::string expectation;
        ASSERT_EQ(SetStoredField(stored.tree, stored.bytes, "values", values, expectation), StoredFieldResult::kSet);
        Sample expected;
        // The starting values have to go first, because the list given replaces the array and does
        // not extend it.
        expected.values.clear();
        for (const std::string& value : values)
            expected.values.push_back(std::stoi(value));
        EXPECT_EQ(stored.bytes, Store(expected).bytes) << values.size();
    }

    Sample sample;
    Stored stored = Store(sample);
    const std::vector<uint8_t> before = stored.bytes;
    std::string expectation;
    // The first value is good and only the second is not, so this shows that the edit is all or
    // nothing: the 1 must not be stored before the x is refused.
    EXPECT_EQ(SetStoredField(stored.tree, stored.bytes, "values", std::vector<std::string>{"1", "x"}, expectation),
              StoredFieldResult::kBadValue);
    EXPECT_EQ(stored.bytes, before);
    // Each text would fit the field on its own; it is their number that is wrong, so the result is
    // kNotAValue and not kBadValue.
    EXPECT_EQ(SetStoredField(stored.tree, stored.bytes, "count", std::vector<std::string>{"1", "2"}, expectation),
              StoredFieldResult::kNotAValue);
    EXPECT_EQ(expectation, "one value for a field that is no array");
}

// An element by its index, and "<array>.size" keeping the first elements or
// appending empty ones.
TEST(StoredFields, AnArrayElementIsReachedByItsIndexAndItsSizeKeepsOrGrowsTheElements)
{
    struct Case
    {
        const char* path;
        const char* value;
        std::vector<int32_t> values;
    };
    // Each row starts from {7, 8}. Setting values.1 to 9 gives {7, 9}, a size of 1 keeps {7}, and
    // a size of 4 gives {7, 8, 0, 0}. A size of 2 changes nothing and still counts as set.
    const Case cases[] = {{"values.1", "9", {7, 9}}, {"values.0", "-1", {-1, 8}},  {"values.size", "1", {7}},
                          {"values.size", "0", {}},  {"values.size", "2", {7, 8}}, {"values.size", "4", {7, 8, 0, 0}}};
    for (const Case& c : cases)
    {
        Sample sample;
        Stored stored = Store(sample);
        std::string expectation;
        ASSERT_EQ(SetStoredField(stored.tree, stored.bytes, c.path, c.value, expectation), StoredFieldResult::kSet) << c.path << c.value;
        Sample expected;
        expected.values = c.values;
        EXPECT_EQ(stored.bytes, Store(expected).bytes) << c.path << " " << c.value;
    }
}

// Grown records are empty throughout (their strings and the alignment after
// their bools included) and take values by index afterwards.
TEST(StoredFields, GrownRecordsAreEmptyAndTakeValuesByIndex)
{
    Sample sample;
    Stored stored = Store(sample);
    std::string expectation;
    ASSERT_EQ(SetStoredField(stored.tree, stored.bytes, "records.size", "3", expectation), StoredFieldResult::kSet) << expectation;
    // The label gets longer, which moves record 2 behind it. The next call must still find that
    // record by its index.
    ASSERT_EQ(SetStoredField(stored.tree, stored.bytes, "records.1.label", "second", expectation), StoredFieldResult::kSet);
    ASSERT_EQ(SetStoredField(stored.tree, stored.bytes, "records.2.small", "-4", expectation), StoredFieldResult::kSet);
    // Shrinking drops record 2 together with the -4 just stored in it, so only an empty record and
    // the one labelled "second" are left.
    ASSERT_EQ(SetStoredField(stored.tree, stored.bytes, "records.size", "2", expectation), StoredFieldResult::kSet);
    Sample expected;
    StoredFieldSample::Nested empty;
    // A grown record is all zero and empty, so these two members are cleared by hand and not left
    // at what a new Nested starts with.
    empty.small = 0;
    empty.label.clear();
    expected.records = {empty, empty};
    expected.records[1].label = "second";
    EXPECT_EQ(stored.bytes, Store(expected).bytes);
}

TEST(StoredFields, FieldsThatCannotTakeTheValueAreRefused)
{
    struct Case
    {
        const char* path;
        const char* value;
        StoredFieldResult result;
        const char* expectation;
    };
    // Several rows sit just past a limit: values.2 with elements 0 and 1, 1048577 with a limit of
    // 1048576, and 2147483648, one more than a signed 32-bit integer holds. "flag" is found only
    // under "inner", and the tree's own Array.data nodes cannot be named in a path. An unknown
    // path leaves the expectation empty.
    const Case cases[] = {
        {"titel", "x", StoredFieldResult::kNoSuchField, ""},
        {"flag", "true", StoredFieldResult::kNoSuchField, ""},
        {"values.Array.data", "1", StoredFieldResult::kNoSuchField, ""},
        {"values.2", "1", StoredFieldResult::kNoSuchField, ""},
        {"values.size", "1048577", StoredFieldResult::kBadValue, "a count of elements up to 1048576"},
        {"values.size", "-1", StoredFieldResult::kBadValue, "a count of elements up to 1048576"},
        {"inner", "1", StoredFieldResult::kNotAValue, "a field holding a number, a bool or a string"},
        {"count", "2147483648", StoredFieldResult::kBadValue, "an integer that fits the 32-bit field"},
        {"count", "12abc", StoredFieldResult::kBadValue, "an integer that fits the 32-bit field"},
        {"byte", "-1", StoredFieldResult::kBadValue, "an integer that fits the unsigned 8-bit field"},
        {"inner.flag", "yes", StoredFieldResult::kBadValue, "true or false for the bool field"},
        {"ratio", "nan", StoredFieldResult::kBadValue, "a finite number for the double field"},
    };
    for (const Case& c : cases)
    {
        Sample sample;
        Stored stored = Store(sample);
        const std::vector<uint8_t> before = stored.bytes;
        std::string expectation;
        EXPECT_EQ(SetStoredField(stored.tree, stored.bytes, c.path, c.value, expectation), c.result) << c.path;
        EXPECT_EQ(expectation, c.expectation) << c.path;
        EXPECT_EQ(stored.bytes, before) << "a refused value changes nothing";
    }

    Sample sample;
    Stored stored = Store(sample);
    // With the last three bytes gone the data no longer holds everything the tree describes. The
    // value itself would be accepted, so the kCorrupt result comes from the bytes alone.
    stored.bytes.resize(stored.bytes.size() - 3);
    std::string expectation;
    EXPECT_EQ(SetStoredField(stored.tree, stored.bytes, "count", "1", expectation), StoredFieldResult::kCorrupt);
}
