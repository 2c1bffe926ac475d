#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Services/Networking.h"

namespace RakNet
{
class BitStream;
}

// The one object through which a networked value is written to or read from a
// kit stream. In reading mode it fills the caller's variable, in writing mode it
// writes it. With a collected record it delta-codes against the reference
// record: a changed bit before each value, and the new state collected for the
// next comparison.
//
// Records hold the values one after the other in the machine's byte order and
// never travel: int32 and float 4 bytes, int16 2, byte and bool 1, a view ID 12
// (level prefix, ID, kind), a text or byte block a uint32 length and its bytes.
// A value beyond the reference's end counts as 0, a text as empty.
class StatePacker
{
public:
    // Without records: plain values.
    StatePacker(RakNet::BitStream& stream, bool reading);
    // With records: the reference (borrowed, may be empty) and the collected
    // record (borrowed), which switches delta coding on.
    StatePacker(RakNet::BitStream& stream, bool reading, const uint8_t* reference, int32_t referenceSize, std::vector<uint8_t>* collected);

    bool IsReading() const { return m_Reading; }
    bool IsWriting() const { return !m_Reading; }
    // Set when a value went into the stream in writing mode.
    bool HasChanged() const { return m_Changed; }
    // Cleared when a read from the stream failed.
    bool IsOk() const { return m_Ok; }
    RakNet::BitStream& GetStream() { return m_Stream; }
    bool HasDeltaRecord() const { return m_Collected != nullptr; }

    // The record operations the serialize calls share.
    // Inline: one of each per delta-coded value, with a size known at the call.
    void ReadReference(void* value, size_t size)
    {
        const int64_t position = m_ReferencePosition;
        if (position >= 0 && position + static_cast<int64_t>(size) <= m_ReferenceSize)
            std::memcpy(value, m_Reference + position, size);
        else
            std::memset(value, 0, size);
        // Saturate: a long walk past the end must not wrap the position.
        m_ReferencePosition = static_cast<int32_t>(std::min<int64_t>(position + static_cast<int64_t>(size), INT32_MAX));
    }
    void Collect(const void* value, size_t size)
    {
        if (m_Collected == nullptr)
            return;
        const auto* bytes = static_cast<const uint8_t*>(value);
        for (size_t i = 0; i < size; ++i)
            m_Collected->push_back(bytes[i]);
    }
    std::vector<uint8_t> ReadReferenceBlock();
    void CollectBlock(const uint8_t* bytes, size_t size);
    void SetChanged() { m_Changed = true; }
    void SetFailed() { m_Ok = false; }

private:
    RakNet::BitStream& m_Stream;
    int32_t m_ReferencePosition = 0;
    int32_t m_ReferenceSize = 0;
    const uint8_t* m_Reference = nullptr;
    std::vector<uint8_t>* m_Collected = nullptr;
    bool m_Changed = false;
    bool m_Reading = false;
    bool m_Ok = true;
};

// The managed KorvaEngine.BitStream's record: the packer itself.
class BitStream final : public StatePacker
{
public:
    using StatePacker::StatePacker;
};

void BitStreamSerializeb(StatePacker& packer, bool& value);
void BitStreamSerializec(StatePacker& packer, uint8_t& value);
void BitStreamSerializes(StatePacker& packer, int16_t& value);
void BitStreamSerializei(StatePacker& packer, int32_t& value);
// Unchanged while within the maximum delta of the reference; -1 always sends.
void BitStreamSerializef(StatePacker& packer, float& value, float maximumDelta);
void BitStreamSerializev(StatePacker& packer, Vector3f& value, float maximumDelta);
void BitStreamSerializeq(StatePacker& packer, Quaternionf& value, float maximumDelta);
void BitStreamSerializen(StatePacker& packer, NetworkViewID& viewID);
void BitStreamSerialize(StatePacker& packer, std::string& value);
// The bytes as they are: their count is the caller's (read fills the count
// given). With records the block is collected like a text, so that the records
// stay in step; the stream form has no changed bit.
void BitStreamSerializeBytes(StatePacker& packer, uint8_t* bytes, size_t count);

// The compact view-ID forms: 0 0 scene (prefix 4 bits, ID 10 bits); 0 1
// allocated (ID 14 bits); 1 0 0 scene (prefix 15, ID 14); 1 0 1 allocated (ID
// 29). An ID outside every form writes nothing (false).
bool WriteCompactViewID(RakNet::BitStream& stream, const NetworkViewID& viewID);
// False, with the zero view ID, when fewer than 16 bits remain or a long form
// lacks its 30 bits; the position is then left as it was. A second bit of 1 takes
// 62 more bits and gives the zero view ID of the third bit's kind.
bool ReadCompactViewID(RakNet::BitStream& stream, NetworkViewID& viewID);
