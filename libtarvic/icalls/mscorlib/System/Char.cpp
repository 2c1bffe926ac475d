#include "libtarvic/icalls/mscorlib/System/Char.h"

#include "CharTables.inc"

namespace tarvic::icalls::mscorlib::System
{
void Char::GetDataTablePointers(const uint8_t** categoryData, const uint8_t** numericData, const double** numericDataValues,
                                const uint16_t** toLowerDataLow, const uint16_t** toLowerDataHigh, const uint16_t** toUpperDataLow,
                                const uint16_t** toUpperDataHigh)
{
    *categoryData = chartables::kCategory;
    *numericData = chartables::kNumericIndex;
    *numericDataValues = chartables::kNumericValues;
    *toLowerDataLow = chartables::kLowerLow;
    *toLowerDataHigh = chartables::kLowerHigh;
    *toUpperDataLow = chartables::kUpperLow;
    *toUpperDataHigh = chartables::kUpperHigh;
}
} // namespace tarvic::icalls::mscorlib::System
