/*
 * Looks up a controller parameter by ID and reads its current value from the array of its kind.
 * The typed readers both go through FindParameter, so an entry they get back already has its index
 * checked against the count of that array.
 */
#include "Runtime/Vorbelt/StateMachineParameters.h"

#include "Runtime/Vorbelt/ValueArray.h"

namespace vorbelt
{
const ValueConstant* FindParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id)
{
    if (values == nullptr)
        return nullptr;
    const int32_t index = FindValueIndex(constant, id);
    // Negative means not found; the cast to unsigned below would turn it into a huge index.
    if (index < 0)
        return nullptr;
    const ValueConstant& entry = constant->m_Values[static_cast<uint32_t>(index)];
    switch (entry.m_Type)
    {
    case kFloatType:
        return entry.m_Index < values->m_FloatCount ? &entry : nullptr;
    case kIntType:
        return entry.m_Index < values->m_IntCount ? &entry : nullptr;
    // Triggers live in the bool array, so they share its bound.
    case kBoolType:
    case kTriggerType:
        return entry.m_Index < values->m_BoolCount ? &entry : nullptr;
    default:
        return nullptr;
    }
}

bool FindFloatParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, float& out)
{
    const ValueConstant* entry = FindParameter(constant, values, id);
    if (entry == nullptr || entry->m_Type != kFloatType)
        return false;
    out = values->m_FloatValues[entry->m_Index];
    return true;
}

bool FindBoolParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, bool& out)
{
    const ValueConstant* entry = FindParameter(constant, values, id);
    if (entry == nullptr || (entry->m_Type != kBoolType && entry->m_Type != kTriggerType))
        return false;
    out = values->m_BoolValues[entry->m_Index] != 0;
    return true;
}
} // namespace vorbelt
