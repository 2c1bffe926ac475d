#pragma once

#include <cstdint>

// The callback of the reference-remapping transfer: told each stored reference
// with its field's meta flags, it answers the identifier to use instead.
class GenerateIDFunctor
{
public:
    GenerateIDFunctor() = default;
    virtual ~GenerateIDFunctor() = default;
    GenerateIDFunctor(const GenerateIDFunctor&) = delete;
    GenerateIDFunctor& operator=(const GenerateIDFunctor&) = delete;

    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
};
