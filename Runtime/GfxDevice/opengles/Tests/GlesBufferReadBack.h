#pragma once

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"

// The first floats of a device vertex buffer, mapped for reading; -12345
// where the map fails, so that no comparison passes by accident.
inline std::vector<float> ReadBackGlesBufferFloats(GfxBuffer* buffer, size_t floats)
{
    std::vector<float> out(floats, -12345.0f);
    DataBufferGLES* data = static_cast<DrawBufferGLES*>(buffer)->GetDataBuffer();
    const void* mapped = data->Map(0, static_cast<uint32_t>(floats * 4), GL_MAP_READ_BIT);
    if (mapped != nullptr)
        std::memcpy(out.data(), mapped, floats * 4);
    data->Unmap();
    return out;
}
