#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentManagerInterface.h"

// References written as local identifiers of one file: each mapped object by
// the path identifier it is given, every other one as null.
class PathReferences : public IPersistentManager
{
public:
    void Map(const Object& object, int64_t pathID) { m_Map[object.GetInstanceID()] = pathID; }
    int64_t PathOf(const Object& object) const { return m_Map.at(object.GetInstanceID()); }
    void InstanceIDToLocalFileIdentifier(int32_t instanceID, FileIDAndPathID& out) override
    {
        const auto found = m_Map.find(instanceID);
        out.fileID = 0;
        out.pathID = found != m_Map.end() ? found->second : 0;
    }

private:
    std::map<int32_t, int64_t> m_Map;
};
