#pragma once

#include "Runtime/Vorbelt/ValueArray.h"

namespace vorbelt
{
// One weighted input of a mixer: values reached for the first time (touched
// byte clear) start from 0 weight and a zero value.
void AccumulateValues(ValueArray& output, ValueArrayWeight& outputWeights, ValueArrayMask& touched, const ValueArray& input,
                      const ValueArrayMask& readMask, float weight);
// Ends a mixer: missing weight comes from the defaults when given, then every
// masked quaternion is normalised.
void CompleteValues(ValueArray& output, const ValueArrayMask& mask, const ValueArrayWeight& weights, const ValueArray* defaults);
// One layer over the output, override or additive; a value whose untouched
// byte is set blends from the base instead of the output.
void BlendLayerValues(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, ValueArray& output,
                      ValueArrayMask& untouched, float layerWeight);
void SubtractReferenceValues(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
void ApplyValueDifference(const ValueArray& a, const ValueArray& b, ValueArray& output, const ValueArrayMask& mask, float weight);
} // namespace vorbelt
