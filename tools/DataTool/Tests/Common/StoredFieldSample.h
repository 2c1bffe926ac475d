#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A stored object with a field of every kind a setting can meet (strings,
// integers of several widths, bool, float and double, an array, a nested
// record, an array of records, alignment after short fields), for the stored-field tests and the
// description fuzz entry.
struct StoredFieldSample
{
    struct Nested
    {
        static const char* GetTypeString() { return "Nested"; }
        bool flag = false;
        int16_t small = 3;
        std::string label = "n";
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(flag, "flag");
            transfer.Align();
            transfer.Transfer(small, "small");
            transfer.Transfer(label, "label");
        }
    };

    std::string title = "abc";
    std::vector<int32_t> values = {7, 8};
    int32_t count = 5;
    Nested inner;
    std::string tail = "end";
    int64_t wide = 2;
    double ratio = 0.25;
    uint8_t byte = 9;
    std::vector<Nested> records;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(title, "title");
        transfer.Transfer(values, "values");
        transfer.Transfer(count, "count");
        transfer.Transfer(inner, "inner");
        transfer.Align();
        transfer.Transfer(tail, "tail");
        transfer.Transfer(wide, "wide");
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(byte, "byte");
        transfer.Align();
        transfer.Transfer(records, "records");
    }
};
