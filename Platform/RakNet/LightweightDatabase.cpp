/*
 * Writes and reads the three database requests (update, query and remove) as bit streams, and
 * sends them through the peer that the client plug-in is attached to. Each client call builds its
 * request in a local stream, which SendRequest passes to the peer. The writer and reader of a
 * request go through the fields in the same order with no tags between them, so a field added or
 * moved on one side has to follow on the other. Replies are not handled by the plug-in.
 */
#include "Platform/RakNet/LightweightDatabase.h"

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/StringCompressor.h"

namespace RakNet
{
namespace
{
void WriteText(BitStream& out, const std::string& text)
{
    // The character limit is the same one ReadText passes, so both ends work with equal bounds.
    StringCompressor::Instance()->EncodeString(text, StringCompressor::kMaximumCharacters, out);
}

bool ReadText(BitStream& in, std::string& text)
{
    return StringCompressor::Instance()->DecodeString(text, StringCompressor::kMaximumCharacters, in);
}

void WriteVersion(BitStream& out, const uint8_t (&version)[3])
{
    for (uint8_t byte : version)
        out.Write(byte);
}

bool ReadVersion(BitStream& in, uint8_t (&version)[3])
{
    for (uint8_t& byte : version)
        if (!in.Read(byte))
            return false;
    return true;
}

// Consumes the first byte of a request, so the stream has to stand at its start; a different
// request type fails here before its fields are misread.
bool ReadIdentifier(BitStream& in, uint8_t expected)
{
    uint8_t identifier = 0;
    return in.Read(identifier) && identifier == expected;
}
} // namespace

void WriteDatabaseUpdate(BitStream& out, const DatabaseUpdate& update)
{
    out.Write(static_cast<uint8_t>(ID_DATABASE_UPDATE_ROW));
    WriteVersion(out, update.version);
    WriteText(out, update.table);
    WriteText(out, update.password);
    out.Write(update.updateMode);
    out.Write(update.hasRowId);
    // Written even when hasRowId is false, so the fields after it keep their place.
    out.Write(update.rowId);
    out.Write(static_cast<uint8_t>(update.cells.size()));
    for (const DatabaseCellUpdate& cell : update.cells)
    {
        WriteText(out, cell.columnName);
        // The type goes ahead of the value because the reader needs it to know how the value is
        // laid out.
        out.Write(static_cast<uint8_t>(cell.columnType));
        TableSerializer::SerializeCell(cell.cell, cell.columnType, out);
    }
}

void WriteDatabaseQuery(BitStream& out, const DatabaseQuery& query)
{
    out.Write(static_cast<uint8_t>(ID_DATABASE_QUERY_REQUEST));
    WriteVersion(out, query.version);
    WriteText(out, query.table);
    WriteText(out, query.password);
    // Zero columns asks for all of them; with no filters and no row identifiers, nothing follows
    // the three counts.
    out.Write(uint8_t{0});
    out.Write(uint8_t{0});
    out.Write(uint8_t{0});
}

void WriteDatabaseRemove(BitStream& out, const DatabaseRemove& remove)
{
    out.Write(static_cast<uint8_t>(ID_DATABASE_REMOVE_ROW));
    WriteText(out, remove.table);
    WriteText(out, remove.password);
    out.Write(remove.rowId);
}

std::optional<DatabaseUpdate> ReadDatabaseUpdate(BitStream& in)
{
    DatabaseUpdate update;
    uint8_t count = 0;
    if (!ReadIdentifier(in, ID_DATABASE_UPDATE_ROW) || !ReadVersion(in, update.version) || !ReadText(in, update.table) ||
        !ReadText(in, update.password) || !in.Read(update.updateMode) || !in.Read(update.hasRowId) || !in.Read(update.rowId) ||
        !in.Read(count))
        return std::nullopt;
    for (uint8_t i = 0; i < count; ++i)
    {
        DatabaseCellUpdate cell;
        uint8_t type = 0;
        // The type is checked before the cast, so DeserializeCell gets just the column types up to
        // BINARY. One bad cell discards the whole update.
        if (!ReadText(in, cell.columnName) || !in.Read(type) || type > Table::BINARY)
            return std::nullopt;
        cell.columnType = static_cast<Table::ColumnType>(type);
        if (!TableSerializer::DeserializeCell(in, cell.columnType, cell.cell))
            return std::nullopt;
        update.cells.push_back(std::move(cell));
    }
    return update;
}

std::optional<DatabaseQuery> ReadDatabaseQuery(BitStream& in)
{
    DatabaseQuery query;
    if (!ReadIdentifier(in, ID_DATABASE_QUERY_REQUEST) || !ReadVersion(in, query.version) || !ReadText(in, query.table) ||
        !ReadText(in, query.password))
        return std::nullopt;
    // Reading ends after the password; the three count bytes stay in the stream.
    return query;
}

std::optional<DatabaseRemove> ReadDatabaseRemove(BitStream& in)
{
    DatabaseRemove remove;
    if (!ReadIdentifier(in, ID_DATABASE_REMOVE_ROW) || !ReadText(in, remove.table) || !ReadText(in, remove.password) ||
        !in.Read(remove.rowId))
        return std::nullopt;
    return remove;
}

bool LightweightDatabaseClient::SendRequest(const BitStream& request, const SystemAddress& target, bool broadcast)
{
    // Fails when no peer is attached. With broadcast set, the peer sends to its connected systems
    // except the target. True means the peer took the message, not that the database carried it
    // out.
    return m_Peer != nullptr && m_Peer->Send(&request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, broadcast);
}

bool LightweightDatabaseClient::UpdateRow(const DatabaseUpdate& update, const SystemAddress& target, bool broadcast)
{
    BitStream request;
    WriteDatabaseUpdate(request, update);
    return SendRequest(request, target, broadcast);
}

bool LightweightDatabaseClient::QueryTable(const DatabaseQuery& query, const SystemAddress& target, bool broadcast)
{
    BitStream request;
    WriteDatabaseQuery(request, query);
    return SendRequest(request, target, broadcast);
}

bool LightweightDatabaseClient::RemoveRow(const DatabaseRemove& remove, const SystemAddress& target, bool broadcast)
{
    BitStream request;
    WriteDatabaseRemove(request, remove);
    return SendRequest(request, target, broadcast);
}
} // namespace RakNet
