#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RakNet
{
class BitStream;

// The rows of a lightweight-database reply: named, typed columns and rows of
// cells, each cell present or empty.
struct Table
{
    enum ColumnType : uint8_t
    {
        NUMERIC,
        STRING,
        BINARY,
    };
    struct Column
    {
        std::string name;
        ColumnType type = NUMERIC;
    };
    struct Cell
    {
        bool isEmpty = true;
        double i = 0;  // numeric
        std::string c; // a string's bytes or a binary cell's bytes
    };
    struct Row
    {
        uint32_t rowId = 0;
        std::vector<Cell> cells; // one per column
    };

    std::vector<Column> columns;
    std::vector<Row> rows;
};

// The kit's table form: uint16 column count, each column's name (the string
// coder) and type byte; uint32 row count, each row's uint32 identifier and per
// column a presence bit and, when present, the cell: numeric a 64-bit float,
// string by the string coder, binary a uint32 length and its bytes.
class TableSerializer
{
public:
    static constexpr size_t kMaximumColumns = 256;
    static constexpr size_t kMaximumBinaryCell = 1u << 16;

    static void SerializeTable(const Table& table, BitStream& out);
    // False, with the table emptied, when a count runs past the stream, a type is
    // unknown or a cell is cut.
    static bool DeserializeTable(BitStream& in, Table& table);
    // One cell: a presence bit and, when present, the value by the type.
    static void SerializeCell(const Table::Cell& cell, Table::ColumnType type, BitStream& out);
    static bool DeserializeCell(BitStream& in, Table::ColumnType type, Table::Cell& cell);
};
} // namespace RakNet
