/*
 * Turns a table into a bit stream and back. Columns go first because a cell carries no type of its
 * own: the reader picks each cell's form from the column types it has already read. The writer
 * cuts what exceeds the column and binary limits, while the reader refuses counts above them.
 * Whole tables and single cells share the same cell code, so a lone cell must be read with the
 * type it was written with.
 */
#include "Platform/RakNet/TableSerializer.h"

#include <algorithm>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/StringCompressor.h"

namespace RakNet
{
void TableSerializer::SerializeTable(const Table& table, BitStream& out)
{
    // Columns past the limit are dropped here, and the row loop uses the same reduced count, so
    // their cells are dropped too and the rows still match the header.
    StringCompressor& coder = *StringCompressor::Instance();
    const size_t columnCount = std::min(table.columns.size(), kMaximumColumns);
    out.Write(static_cast<uint16_t>(columnCount));
    for (size_t column = 0; column < columnCount; ++column)
    {
        coder.EncodeString(table.columns[column].name, StringCompressor::kMaximumCharacters, out);
        out.Write(static_cast<uint8_t>(table.columns[column].type));
    }
    out.Write(static_cast<uint32_t>(table.rows.size()));
    for (const Table::Row& row : table.rows)
    {
        out.Write(row.rowId);
        for (size_t column = 0; column < columnCount; ++column)
        {
            // A row shorter than the column list is filled up with empty cells, since the reader
            // expects a presence bit for every column.
            const Table::Cell empty;
            SerializeCell(column < row.cells.size() ? row.cells[column] : empty, table.columns[column].type, out);
        }
    }
}

void TableSerializer::SerializeCell(const Table::Cell& cell, Table::ColumnType type, BitStream& out)
{
    // The bit says present, the inverse of isEmpty. Being a single bit, it usually leaves the
    // fields after it off a byte boundary.
    out.Write(!cell.isEmpty);
    if (cell.isEmpty)
        return;
    switch (type)
    {
    case Table::NUMERIC:
        out.Write(cell.i);
        break;
    case Table::STRING:
        StringCompressor::Instance()->EncodeString(cell.c, StringCompressor::kMaximumCharacters, out);
        break;
    case Table::BINARY:
    {
        const size_t size = std::min(cell.c.size(), kMaximumBinaryCell);
        out.Write(static_cast<uint32_t>(size));
        out.WriteBytes(cell.c.data(), size);
        break;
    }
    }
}

namespace
{
// An absent cell only sets isEmpty; the number and text keep their old contents, so a reused cell
// may still hold earlier values.
bool ReadTableCell(BitStream& in, Table::ColumnType type, Table::Cell& cell)
{
    bool present = false;
    if (!in.Read(present))
        return false;
    cell.isEmpty = !present;
    if (!present)
        return true;
    switch (type)
    {
    case Table::NUMERIC:
        return in.Read(cell.i);
    case Table::STRING:
        return StringCompressor::Instance()->DecodeString(cell.c, StringCompressor::kMaximumCharacters, in);
    case Table::BINARY:
    {
        uint32_t size = 0;
        // The size is checked against the limit and the unread bits before the resize, so a
        // damaged length cannot cause a large allocation.
        if (!in.Read(size) || size > TableSerializer::kMaximumBinaryCell || size_t{size} * 8 > in.GetNumberOfUnreadBits())
            return false;
        cell.c.resize(size);
        return in.ReadBytes(cell.c.data(), size);
    }
    }
    return false;
}

bool ReadTable(BitStream& in, Table& table)
{
    uint16_t columnCount = 0;
    if (!in.Read(columnCount) || columnCount > TableSerializer::kMaximumColumns)
        return false;
    table.columns.resize(columnCount);
    for (Table::Column& column : table.columns)
    {
        uint8_t type = 0;
        if (!StringCompressor::Instance()->DecodeString(column.name, StringCompressor::kMaximumCharacters, in) || !in.Read(type) ||
            type > Table::BINARY)
            return false;
        column.type = static_cast<Table::ColumnType>(type);
    }
    // With 3 columns a row needs at least 32 + 3 = 35 bits, so a count of 100 is refused unless
    // 3500 bits remain. This bounds the resize below.
    uint32_t rowCount = 0;
    // A row takes its identifier and a bit per column at least.
    if (!in.Read(rowCount) || size_t{rowCount} * (32 + columnCount) > in.GetNumberOfUnreadBits())
        return false;
    table.rows.resize(rowCount);
    for (Table::Row& row : table.rows)
    {
        if (!in.Read(row.rowId))
            return false;
        row.cells.resize(columnCount);
        for (size_t column = 0; column < columnCount; ++column)
            if (!ReadTableCell(in, table.columns[column].type, row.cells[column]))
                return false;
    }
    return true;
}
} // namespace

// ReadTable fills the table as it goes, so a failure midway leaves part of it behind; the second
// reset discards that. The stream's read position is not put back.
bool TableSerializer::DeserializeTable(BitStream& in, Table& table)
{
    table = Table{};
    if (ReadTable(in, table))
        return true;
    table = Table{};
    return false;
}
} // namespace RakNet

namespace RakNet
{
bool TableSerializer::DeserializeCell(BitStream& in, Table::ColumnType type, Table::Cell& cell)
{
    return ReadTableCell(in, type, cell);
}
} // namespace RakNet
