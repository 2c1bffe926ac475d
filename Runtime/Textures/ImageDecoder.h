#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"

class ImageReference;
class Texture2D;

// Reads PNG (libpng) and JPEG (libjpeg-turbo, API 62) pictures from a byte
// source. Library errors jump back into the decoder, which then reports
// itself failed with size 0 and frees the library's state; once failed every
// call does nothing. Lives on the caller's stack, one thread.
class ImageDecoder
{
public:
    // Delivers up to count bytes into buffer; fewer means the end.
    using ReadFunction = size_t (*)(void* context, void* buffer, size_t count);

    ImageDecoder() = default;
    virtual ~ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Stores the source and reads the header.
    void Open(void* context, ReadFunction read);
    // Reads from memory; a null pointer fails at once.
    void OpenMemory(const uint8_t* bytes, size_t length);

    // Writes the picture as rows of the format rowBytes apart, the top row
    // last with flip. False, failed, for a format the decoder cannot produce.
    virtual bool Decode(uint8_t* destination, int32_t rowBytes, bool flip, int32_t format) = 0;

    bool HasFailed() const { return m_Failed; }
    uint32_t GetWidth() const { return m_Failed ? 0 : m_Width; }
    uint32_t GetHeight() const { return m_Failed ? 0 : m_Height; }

    // The source's next bytes, for the libraries' read callbacks.
    size_t ReadSource(void* buffer, size_t count) { return m_Read(m_ReadContext, buffer, count); }

protected:
    virtual void ReadHeader() = 0;
    void MarkFailed()
    {
        m_Failed = true;
        m_Width = 0;
        m_Height = 0;
    }

    bool m_Failed = false;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;

private:
    struct MemorySource
    {
        const uint8_t* data = nullptr;
        size_t remaining = 0;
    };
    static size_t ReadMemory(void* context, void* buffer, size_t count);

    void* m_ReadContext = nullptr;
    ReadFunction m_Read = nullptr;
    MemorySource m_Memory;
};

class PngDecoder : public ImageDecoder
{
public:
    ~PngDecoder() override;
    // BGRA32, ARGB32 or RGBA32.
    bool Decode(uint8_t* destination, int32_t rowBytes, bool flip, int32_t format) override;

protected:
    void ReadHeader() override;

private:
    void Destroy();
    static void ReadCallback(void* png, uint8_t* data, size_t length);

    void* m_Png = nullptr;
    void* m_Info = nullptr;
    uint8_t** m_Rows = nullptr;
};

class JpegDecoder : public ImageDecoder
{
public:
    // The source manager's buffer, and room for the end-of-image marker
    // appended after a short read.
    static constexpr size_t kInputBufferSize = 65536;

    ~JpegDecoder() override;
    // RGB24, RGBA32, ARGB32, BGR24 or BGRA32.
    bool Decode(uint8_t* destination, int32_t rowBytes, bool flip, int32_t format) override;

protected:
    void ReadHeader() override;

    struct State;

private:
    void Destroy();

    State* m_State = nullptr;
};

// Texture2D::LoadImage, then the mip maps rebuilt and the texture uploaded.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress, bool markNonReadable);

// The 8 x 8 RGB24 placeholder, a red question mark on white, bottom row first.
extern const uint8_t kImagePlaceholderPixels[8 * 8 * 3];

// A PNG of the image, RGBA when its format has alpha, else RGB, compression
// level 1, its last row first (the picture's top). True when bytes came out.
bool EncodeImageToPNGBytes(const ImageReference& image, dynamic_array<uint8_t>& output);
// The same written to a file; false when encoding or writing failed.
bool EncodeImageToPNG(const ImageReference& image, const char* path);
