#include "Runtime/Network/NetworkModule.h"

#include <string>

#include "Runtime/Network/StatePacker.h"
#include "Runtime/Services/Networking.h"

namespace
{
class NetworkPage final : public NetworkingServices
{
public:
    bool BitStreamIsReading(const BitStream& stream) override { return stream.IsReading(); }
    void BitStreamSerializeb(BitStream& stream, bool& value) override { ::BitStreamSerializeb(stream, value); }
    // The managed char crosses as 16 bits; the wire holds its low byte.
    void BitStreamSerializec(BitStream& stream, char16_t& value) override
    {
        auto byte = static_cast<uint8_t>(value);
        ::BitStreamSerializec(stream, byte);
        if (stream.IsReading())
            value = byte;
    }
    void BitStreamSerializes(BitStream& stream, int16_t& value) override { ::BitStreamSerializes(stream, value); }
    void BitStreamSerializei(BitStream& stream, int32_t& value) override { ::BitStreamSerializei(stream, value); }
    void BitStreamSerializef(BitStream& stream, float& value, float maximumDelta) override
    {
        ::BitStreamSerializef(stream, value, maximumDelta);
    }
    void BitStreamSerializeq(BitStream& stream, Quaternionf& value, float maximumDelta) override
    {
        ::BitStreamSerializeq(stream, value, maximumDelta);
    }
    void BitStreamSerializev(BitStream& stream, Vector3f& value, float maximumDelta) override
    {
        ::BitStreamSerializev(stream, value, maximumDelta);
    }
    void BitStreamSerializen(BitStream& stream, NetworkViewID& viewID) override { ::BitStreamSerializen(stream, viewID); }
    void BitStreamSerialize(BitStream& stream, EngineString& value) override
    {
        std::string text(value.begin(), value.end());
        ::BitStreamSerialize(stream, text);
        value.assign(text.begin(), text.end());
    }
};
} // namespace

NetworkingServices& GetNetworkPage()
{
    static NetworkPage s_Page;
    return s_Page;
}

void RegisterNetworkModule()
{
    if (IsDefaultNetworkingServices())
        SetNetworkingServices(&GetNetworkPage());
}

void RemoveNetworkModule()
{
    if (&GetNetworkingServices() == &GetNetworkPage())
        SetNetworkingServices(nullptr);
}
