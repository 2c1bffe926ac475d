#pragma once

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/opengles/GLESApi.h"

// A tiny built-in GL program that copies a texture onto the current render
// target with one triangle covering the screen; the resolve and present paths
// and the shell's final blit use it. Until the device provides its state
// objects, a blit sets the fixed state it needs through the API's shadow.
class GLESBlitter
{
public:
    // The vertex and fragment sources for a level, alpha mode (0 opaque, 1 keep
    // alpha) and linear-to-sRGB conversion.
    static void MakeSources(GLDeviceLevel level, int alphaMode, bool linearToSRGB, std::string& vertex, std::string& fragment);

    // Builds the program and buffers once; true when a program exists. A failed
    // build makes no buffers, and a later call tries again.
    bool Create(GLESApi& api, int alphaMode, bool linearToSRGB);
    void Release(GLESApi& api);
    // Draws the GL 2D texture over the current target.
    void Blit(GLESApi& api, uint32_t texture);
    // uvOffsetAndScale: offset x, offset y, scale x, scale y.
    void BlitWithTransform(GLESApi& api, uint32_t texture, const float uvOffsetAndScale[4]);
    // The source rectangle of a source of the size into the destination
    // rectangle (x, y, width, height) of the current target.
    void BlitRect(GLESApi& api, uint32_t texture, int sourceWidth, int sourceHeight, const int source[4], const int destination[4]);

    uint32_t GetProgram() const { return m_Program; }
    uint32_t GetVertexBuffer() const { return m_VertexBuffer; }
    uint32_t GetIndexBuffer() const { return m_IndexBuffer; }

private:
    uint32_t m_Program = 0;
    uint32_t m_VertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    int32_t m_TexLocation = -1;
    int32_t m_UVLocation = -1;
};
