#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Network/StatePacker.h"

// One of every value the packer carries, walked in one order by the fuzz entry
// (reading) and its seed writer (writing): the packer serves both directions.
struct PackerFuzzFields
{
    bool flag = true;
    uint8_t byte = 7;
    int16_t shortValue = -2;
    int32_t number = 1000;
    float real = 0.5f;
    Vector3f vector = Vector3f(1, 2, 3);
    Quaternionf rotation;
    NetworkViewID viewID{3, 200, 1};
    std::string text = "state";
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

inline void SerializePackerFuzzFields(StatePacker& packer, PackerFuzzFields& fields)
{
    BitStreamSerializeb(packer, fields.flag);
    BitStreamSerializec(packer, fields.byte);
    BitStreamSerializes(packer, fields.shortValue);
    BitStreamSerializei(packer, fields.number);
    BitStreamSerializef(packer, fields.real, 0.0f);
    BitStreamSerializev(packer, fields.vector, 0.5f);
    BitStreamSerializeq(packer, fields.rotation, -1.0f);
    BitStreamSerializen(packer, fields.viewID);
    BitStreamSerialize(packer, fields.text);
    BitStreamSerializeBytes(packer, fields.block, sizeof(fields.block));
}
