#include "Runtime/Network/StatePacker.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/StringCompressor.h"

namespace
{
constexpr size_t kPackerTextLimit = RakNet::StringCompressor::kMaximumCharacters;

// The stream forms: numbers as the kit writes them, view IDs compact.
template <typename T> struct PackerNumberForm
{
    static void Write(RakNet::BitStream& stream, const T& value) { stream.Write(value); }
    static bool Read(RakNet::BitStream& stream, T& value) { return stream.Read(value); }
};
struct PackerViewIDForm
{
    static void Write(RakNet::BitStream& stream, const NetworkViewID& value) { WriteCompactViewID(stream, value); }
    static bool Read(RakNet::BitStream& stream, NetworkViewID& value) { return ReadCompactViewID(stream, value); }
};

// One value of a fixed-size kind through the changed-bit rules.
template <typename Form, typename T, typename Unchanged> void SerializeDelta(StatePacker& packer, T& value, Unchanged unchanged)
{
    RakNet::BitStream& stream = packer.GetStream();
    if (!packer.HasDeltaRecord())
    {
        if (packer.IsWriting())
        {
            Form::Write(stream, value);
            packer.SetChanged();
        }
        else if (!Form::Read(stream, value))
            packer.SetFailed();
        return;
    }
    T reference{};
    packer.ReadReference(&reference, sizeof(T));
    if (packer.IsWriting())
    {
        if (unchanged(value, reference))
        {
            // The reference travels on: drifts below the delta never add up.
            stream.Write0();
            packer.Collect(&reference, sizeof(T));
            return;
        }
        stream.Write1();
        Form::Write(stream, value);
        packer.Collect(&value, sizeof(T));
        packer.SetChanged();
        return;
    }
    bool changed = false;
    if (!stream.Read(changed))
    {
        packer.SetFailed();
        value = reference;
    }
    else if (changed)
    {
        if (!Form::Read(stream, value))
            packer.SetFailed();
    }
    else
        value = reference;
    packer.Collect(&value, sizeof(T));
}

template <typename T> bool PackerEqual(const T& a, const T& b)
{
    return a == b;
}
} // namespace

StatePacker::StatePacker(RakNet::BitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading)
{
}

StatePacker::StatePacker(RakNet::BitStream& stream, bool reading, const uint8_t* reference, int32_t referenceSize,
                         std::vector<uint8_t>* collected)
    : m_Stream(stream), m_ReferenceSize(reference != nullptr && referenceSize > 0 ? referenceSize : 0), m_Reference(reference),
      m_Collected(collected), m_Reading(reading)
{
}

std::vector<uint8_t> StatePacker::ReadReferenceBlock()
{
    const int64_t position = m_ReferencePosition;
    if (position < 0 || position + 4 > m_ReferenceSize)
        return {};
    uint32_t length = 0;
    std::memcpy(&length, m_Reference + position, 4);
    // A stored length past the record's end reads as empty and moves over the
    // length word only.
    if (position + 4 + int64_t{length} > m_ReferenceSize)
    {
        m_ReferencePosition = static_cast<int32_t>(position + 4);
        return {};
    }
    m_ReferencePosition = static_cast<int32_t>(position + 4 + length);
    return std::vector<uint8_t>(m_Reference + position + 4, m_Reference + position + 4 + length);
}

void StatePacker::CollectBlock(const uint8_t* bytes, size_t size)
{
    const uint32_t length = static_cast<uint32_t>(size);
    Collect(&length, 4);
    Collect(bytes, size);
}

void BitStreamSerializeb(StatePacker& packer, bool& value)
{
    RakNet::BitStream& stream = packer.GetStream();
    uint8_t reference = 0;
    if (packer.HasDeltaRecord())
        packer.ReadReference(&reference, 1);
    if (packer.IsWriting())
    {
        stream.Write(value);
        if (!packer.HasDeltaRecord() || (reference != 0) != value)
            packer.SetChanged();
    }
    else if (!stream.Read(value))
        packer.SetFailed();
    const uint8_t stored = value ? 1 : 0;
    packer.Collect(&stored, 1);
}

void BitStreamSerializec(StatePacker& packer, uint8_t& value)
{
    SerializeDelta<PackerNumberForm<uint8_t>>(packer, value, PackerEqual<uint8_t>);
}

void BitStreamSerializes(StatePacker& packer, int16_t& value)
{
    SerializeDelta<PackerNumberForm<int16_t>>(packer, value, PackerEqual<int16_t>);
}

void BitStreamSerializei(StatePacker& packer, int32_t& value)
{
    SerializeDelta<PackerNumberForm<int32_t>>(packer, value, PackerEqual<int32_t>);
}

void BitStreamSerializef(StatePacker& packer, float& value, float maximumDelta)
{
    SerializeDelta<PackerNumberForm<float>>(
        packer, value, [maximumDelta](float current, float reference) { return std::fabs(current - reference) <= maximumDelta; });
}

void BitStreamSerializev(StatePacker& packer, Vector3f& value, float maximumDelta)
{
    BitStreamSerializef(packer, value.x, maximumDelta);
    BitStreamSerializef(packer, value.y, maximumDelta);
    BitStreamSerializef(packer, value.z, maximumDelta);
}

void BitStreamSerializeq(StatePacker& packer, Quaternionf& value, float maximumDelta)
{
    BitStreamSerializef(packer, value.x, maximumDelta);
    BitStreamSerializef(packer, value.y, maximumDelta);
    BitStreamSerializef(packer, value.z, maximumDelta);
    BitStreamSerializef(packer, value.w, maximumDelta);
}

void BitStreamSerializen(StatePacker& packer, NetworkViewID& viewID)
{
    SerializeDelta<PackerViewIDForm>(packer, viewID, PackerEqual<NetworkViewID>);
}

void BitStreamSerialize(StatePacker& packer, std::string& value)
{
    RakNet::BitStream& stream = packer.GetStream();
    RakNet::StringCompressor& coder = *RakNet::StringCompressor::Instance();
    std::string reference;
    if (packer.HasDeltaRecord())
    {
        const std::vector<uint8_t> block = packer.ReadReferenceBlock();
        reference.assign(block.begin(), block.end());
    }
    if (packer.IsWriting())
    {
        if (packer.HasDeltaRecord())
        {
            if (value == reference)
            {
                stream.Write0();
                packer.CollectBlock(reinterpret_cast<const uint8_t*>(reference.data()), reference.size());
                return;
            }
            stream.Write1();
        }
        coder.EncodeString(value, kPackerTextLimit, stream);
        packer.CollectBlock(reinterpret_cast<const uint8_t*>(value.data()), value.size());
        packer.SetChanged();
        return;
    }
    // A missing changed bit counts as 0 and leaves ok alone.
    bool changed = true;
    if (packer.HasDeltaRecord() && !stream.Read(changed))
        changed = false;
    if (!changed)
        value = reference;
    else if (!coder.DecodeString(value, kPackerTextLimit, stream))
    {
        value = reference;
        packer.SetFailed();
    }
    packer.CollectBlock(reinterpret_cast<const uint8_t*>(value.data()), value.size());
}

void BitStreamSerializeBytes(StatePacker& packer, uint8_t* bytes, size_t count)
{
    if (packer.HasDeltaRecord())
        packer.ReadReferenceBlock();
    if (packer.IsWriting())
    {
        packer.GetStream().WriteBytes(bytes, count);
        packer.SetChanged();
    }
    else if (!packer.GetStream().ReadBytes(bytes, count))
        packer.SetFailed();
    packer.CollectBlock(bytes, count);
}

namespace
{
void WriteField(RakNet::BitStream& stream, uint32_t value, size_t bits)
{
    // The right-aligned rule works on the value's little-endian memory bytes.
    stream.WriteBits(reinterpret_cast<const uint8_t*>(&value), bits, true);
}

uint32_t ReadField(RakNet::BitStream& stream, size_t bits)
{
    uint32_t value = 0;
    stream.ReadBits(reinterpret_cast<uint8_t*>(&value), bits, true);
    return value;
}
} // namespace

bool WriteCompactViewID(RakNet::BitStream& stream, const NetworkViewID& viewID)
{
    const auto prefix = static_cast<uint32_t>(viewID.levelPrefix);
    const auto identifier = static_cast<uint32_t>(viewID.identifier);
    if (viewID.kind != 0)
    {
        if (identifier < 1024 && prefix <= 15)
        {
            WriteField(stream, 0, 2);
            WriteField(stream, prefix, 4);
            WriteField(stream, identifier, 10);
            return true;
        }
        if (identifier <= 16383 && prefix <= 32767)
        {
            WriteField(stream, 0b100, 3);
            WriteField(stream, prefix, 15);
            WriteField(stream, identifier, 14);
            return true;
        }
        return false;
    }
    if (identifier <= 16383)
    {
        WriteField(stream, 0b01, 2);
        WriteField(stream, identifier, 14);
        return true;
    }
    if (identifier <= 536870911)
    {
        WriteField(stream, 0b101, 3);
        WriteField(stream, identifier, 29);
        return true;
    }
    return false;
}

bool ReadCompactViewID(RakNet::BitStream& stream, NetworkViewID& viewID)
{
    const size_t start = stream.GetReadOffset();
    viewID = NetworkViewID{};
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    const uint32_t first = ReadField(stream, 1);
    const uint32_t second = ReadField(stream, 1);
    if (first == 0)
    {
        if (second == 0)
        {
            viewID.levelPrefix = static_cast<int32_t>(ReadField(stream, 4));
            viewID.identifier = static_cast<int32_t>(ReadField(stream, 10));
            viewID.kind = 1;
        }
        else
            viewID.identifier = static_cast<int32_t>(ReadField(stream, 14));
        return true;
    }
    if (second == 1)
    {
        // A 64-bit form no writer makes: its fields are passed over.
        if (stream.GetNumberOfUnreadBits() < 62)
        {
            stream.SetReadOffset(start);
            return false;
        }
        viewID.kind = ReadField(stream, 1) == 0 ? 1 : 0;
        stream.IgnoreBits(61);
        return true;
    }
    if (stream.GetNumberOfUnreadBits() < 30)
    {
        stream.SetReadOffset(start);
        return false;
    }
    if (ReadField(stream, 1) == 0)
    {
        viewID.levelPrefix = static_cast<int32_t>(ReadField(stream, 15));
        viewID.identifier = static_cast<int32_t>(ReadField(stream, 14));
        viewID.kind = 1;
    }
    else
        viewID.identifier = static_cast<int32_t>(ReadField(stream, 29));
    return true;
}
