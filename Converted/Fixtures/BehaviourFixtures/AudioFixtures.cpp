// Bodies of the audio fixtures.

#include "libtarvic/include/vm/Array.h"
#include "tarvic-program.h"

TV_BODY(Fixtures_Audio_Filter_OnAudioFilterRead)
{
    TV_METHOD_INIT(Fixtures_Audio_Filter_OnAudioFilterRead);
    (void)self;
    (void)method;
    if (data != nullptr && tarvic::vm::Array::GetLength(data) > 0)
        *reinterpret_cast<float*>(tarvic::vm::Array::GetFirstElementAddress(data)) = static_cast<float>(channels);
}
