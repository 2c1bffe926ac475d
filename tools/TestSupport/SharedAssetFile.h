#pragma once

#include <vector>

#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/PersistenceTestClasses.h"

namespace PersistenceTests
{
// A serialized file of count equal shared assets at path identifiers 1 to
// count, with type trees: the large files of the loading benchmarks.
inline bool WriteSharedAssetFile(const char* path, int count)
{
    SerializedFileWriter writer;
    SharedAsset asset(MemLabel::BaseObject, kCreateObjectDefault);
    asset.m_Name = "benchmark asset";
    asset.m_Data = {1, 2, 3, 4, 5, 6, 7, 8};
    TypeTree tree;
    BuildObjectTypeTree(asset, "SharedAsset", tree, kTransferFileIdentifiers);
    SerializedFileWriterType type;
    type.classID = kSharedAssetClassID;
    const uint32_t typeIndex = writer.AddType(type, &tree);
    std::vector<uint8_t> bytes;
    WriteObjectBytes(asset, bytes, kTransferFileIdentifiers);
    for (int i = 1; i <= count; ++i)
        writer.AddObject(i, typeIndex, bytes);
    std::vector<uint8_t> file;
    return writer.Write(file) && WriteSerializedFileToDisk(path, file);
}
} // namespace PersistenceTests
