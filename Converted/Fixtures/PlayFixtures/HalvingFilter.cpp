// Bodies of the halving filter, written as converted code calls its callees.

#include "libtarvic/include/vm/Array.h"
#include "tarvic-program.h"

// for (int i = 0; i < data.Length; ++i) data[i] *= 0.5f;
TV_BODY(Test_HalvingFilter_OnAudioFilterRead)
{
    TV_METHOD_INIT(Test_HalvingFilter_OnAudioFilterRead);
    (void)self;
    (void)method;
    (void)channels;
    const auto count = data != nullptr ? static_cast<size_t>(tarvic::vm::Array::GetLength(data)) : 0;
    float* samples = count > 0 ? reinterpret_cast<float*>(tarvic::vm::Array::GetFirstElementAddress(data)) : nullptr;
    for (size_t i = 0; i < count; ++i)
        samples[i] *= 0.5f;
}
