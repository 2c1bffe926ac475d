/*
 * Holds the out-of-line parts of the binary stream transfers: object references, raw byte blobs
 * and the check on stored counts. Each write here has a read that consumes the same bytes in the
 * same order, so a change to one side must be made on the other.
 */
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentManagerInterface.h"

void StreamWriteTransfer::TransferPPtr(int32_t& instanceID)
{
    FileIDAndPathID stored;
    if ((m_Flags & kTransferFileIdentifiers) != 0)
        InstanceIDToFileIDAndPathID(instanceID, stored);
    else
        stored.fileID = instanceID;
    m_Cache.Write4(&stored.fileID);
    m_Cache.Write8(&stored.pathID);
}

void StreamWriteTransfer::TransferTypeless(int32_t* size, const char*, uint32_t)
{
    m_Cache.Write4(size);
}

void StreamWriteTransfer::TransferTypelessData(uint32_t byteCount, const void* data, uint32_t)
{
    m_Cache.Write(data, byteCount);
    m_Cache.Align4();
}

template <class Derived, bool Swap> int32_t StreamReadTransferBase<Derived, Swap>::ReadCount(uint64_t minimumElementSize)
{
    int32_t count = 0;
    TransferBasicData(count);
    if (count < 0)
    {
        // No object can have this many bytes left, so the request must fail and mark the stream as
        // corrupt.
        m_Cache.CheckAvailable(UINT64_MAX);
        return 0;
    }
    // Widened to 64 bits before multiplying. A count of 5 with a minimum size of 4 needs 20 bytes
    // left.
    if (!m_Cache.CheckAvailable(static_cast<uint64_t>(count) * minimumElementSize))
        return 0;
    return count;
}

template <class Derived, bool Swap> void StreamReadTransferBase<Derived, Swap>::TransferPPtr(int32_t& instanceID)
{
    FileIDAndPathID stored;
    TransferBasicData(stored.fileID);
    // Read even when the flag is off and the value goes unused, because the writer stores both
    // fields either way.
    TransferBasicData(stored.pathID);
    if ((m_Flags & kTransferFileIdentifiers) != 0)
        FileIDAndPathIDToInstanceID(stored, instanceID);
    else
        instanceID = stored.fileID;
}

template <class Derived, bool Swap> void StreamReadTransferBase<Derived, Swap>::TransferTypeless(int32_t* size, const char*, uint32_t)
{
    *size = ReadCount(1);
}

template <class Derived, bool Swap>
void StreamReadTransferBase<Derived, Swap>::TransferTypelessData(uint32_t byteCount, void* data, uint32_t)
{
    if (byteCount == 0)
        return;
    if (data != nullptr)
        m_Cache.Read(data, byteCount);
    else
        m_Cache.Skip(byteCount);
    // Steps over the writer's padding, whether the bytes were copied or skipped.
    m_Cache.Align4();
}

// The out-of-line members of both reads are compiled here once.
template class StreamReadTransferBase<StreamReadTransfer, false>;
template class StreamReadTransferBase<StreamReadSwappedTransfer, true>;
