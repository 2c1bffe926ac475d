#include "libtarvic/icalls/mscorlib/System/Char.h"

#include "CharTables.inc"

namespace tarvic::icalls::mscorlib::System
{
// The tables are read-only data; the managed side only reads them.
void Char::GetDataTablePointers(uint8_t** categoryData, uint8_t** numericData, double** numericDataValues, uint16_t** toLowerDataLow,
                                uint16_t** toLowerDataHigh, uint16_t** toUpperDataLow, uint16_t** toUpperDataHigh)
{
    *categoryData = const_cast<uint8_t*>(chartables::kCategory);
    *numericData = const_cast<uint8_t*>(chartables::kNumericIndex);
    *numericDataValues = const_cast<double*>(chartables::kNumericValues);
    *toLowerDataLow = const_cast<uint16_t*>(chartables::kLowerLow);
    *toLowerDataHigh = const_cast<uint16_t*>(chartables::kLowerHigh);
    *toUpperDataLow = const_cast<uint16_t*>(chartables::kUpperLow);
    *toUpperDataHigh = const_cast<uint16_t*>(chartables::kUpperHigh);
}
} // namespace tarvic::icalls::mscorlib::System
