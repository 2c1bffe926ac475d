#pragma once

#include <cstdint>

// A whole file held in memory beside a serialized file (extension "resG" or
// "res"); objects read from the file take their bulk data from it. Allocated
// under label File; the data under label Resource, aligned to 16.
//
// An image whose file could not be read whole is marked failed and serves no
// bytes at all (null data, size 0), so nothing ever sees uninitialised memory.
class ResourceImage
{
public:
    // The extensions of the three image kinds; kind 2 is streamed data, which
    // streaming readers open themselves and which is never loaded as an image.
    static constexpr int kKindCount = 3;
    static const char* const kExtensions[kKindCount];
    static constexpr int kStreamedDataKind = 2;

    ResourceImage();
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    // Reads the whole file at the path as given. A short or failed read logs
    // "Resource image couldn't be loaded completely" and marks the image failed.
    // True when every byte was read.
    bool Load(const char* path);

    const uint8_t* GetImageData() const { return m_Data; }
    uint32_t GetImageSize() const { return m_Size; }
    bool IsFailed() const { return m_Failed; }

private:
    void Free();

    uint8_t* m_Data;
    uint32_t m_Size;
    bool m_Failed;
};
