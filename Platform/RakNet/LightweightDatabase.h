#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/RakNet/RakPeerInterface.h"
#include "Platform/RakNet/TableSerializer.h"

namespace RakNet
{
// The lightweight-database requests and answers on the kit's connections.
enum LightweightDatabaseMessage : uint8_t
{
    ID_DATABASE_QUERY_REQUEST = 75,
    ID_DATABASE_UPDATE_ROW = 76,
    ID_DATABASE_REMOVE_ROW = 77,
    ID_DATABASE_QUERY_REPLY = 78,
    ID_DATABASE_UNKNOWN_TABLE = 79,
    ID_DATABASE_INCORRECT_PASSWORD = 80,
};

// One cell of an update: its column, type and value.
struct DatabaseCellUpdate
{
    std::string columnName;
    Table::ColumnType columnType = Table::NUMERIC;
    Table::Cell cell;
};

// An update request: [76] [3 version bytes] [table] [password] [uint8 mode]
// [bit: row identifier given] [uint32 row identifier] [uint8 cell count] and
// per cell the column name, the type byte and the value as in a table cell.
struct DatabaseUpdate
{
    uint8_t version[3] = {};
    std::string table;
    std::string password;
    uint8_t updateMode = 0;
    bool hasRowId = false;
    uint32_t rowId = 0;
    std::vector<DatabaseCellUpdate> cells;
};
// A query request: [75] [3 version bytes] [table] [password] [uint8 column
// count, 0 for all] [uint8 filter count] [uint8 row-identifier count].
struct DatabaseQuery
{
    uint8_t version[3] = {};
    std::string table;
    std::string password;
};
// A remove request: [77] [table] [password] [uint32 row identifier].
struct DatabaseRemove
{
    std::string table;
    std::string password;
    uint32_t rowId = 0;
};

void WriteDatabaseUpdate(BitStream& out, const DatabaseUpdate& update);
void WriteDatabaseQuery(BitStream& out, const DatabaseQuery& query);
void WriteDatabaseRemove(BitStream& out, const DatabaseRemove& remove);
// The readers a database service uses; nothing for a cut or damaged request.
std::optional<DatabaseUpdate> ReadDatabaseUpdate(BitStream& in);
std::optional<DatabaseQuery> ReadDatabaseQuery(BitStream& in);
std::optional<DatabaseRemove> ReadDatabaseRemove(BitStream& in);

// The client plug-in: sends its requests on the peer it is attached to.
class LightweightDatabaseClient : public PluginInterface
{
public:
    void OnAttach(RakPeerInterface* peer) override { m_Peer = peer; }
    void OnDetach(RakPeerInterface* peer) override
    {
        if (m_Peer == peer)
            m_Peer = nullptr;
    }
    bool IsAttached() const { return m_Peer != nullptr; }

    bool UpdateRow(const DatabaseUpdate& update, const SystemAddress& target, bool broadcast);
    bool QueryTable(const DatabaseQuery& query, const SystemAddress& target, bool broadcast);
    bool RemoveRow(const DatabaseRemove& remove, const SystemAddress& target, bool broadcast);

private:
    bool SendRequest(const BitStream& request, const SystemAddress& target, bool broadcast);

    RakPeerInterface* m_Peer = nullptr;
};
} // namespace RakNet
