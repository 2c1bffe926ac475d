#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// The byte form of a batch run that the batch entry reads and its seed writer
// writes: a header, then records, all little-endian, short input read as 0.
//   header: flags (bit 0 screen space), normalized bucket (float), bucket
//           pixels (int16)
//   record: material slot (uint8: 0 none, 1-3 live, 4 gone), texture (uint8),
//           flags (bit 0 clip, 1 nested, 2 cull, 3 alpha-only, 4 second
//           submesh), quads (uint8), x, y, width, height, z (float), colour
//           alpha, inherited alpha (float), clip x, y, width, height (float)
struct CanvasRecordBytes
{
    struct Header
    {
        uint8_t flags;
        float normalizedBucket;
        int16_t bucketPixels;
    };
    struct Record
    {
        uint8_t material;
        uint8_t texture;
        uint8_t flags;
        uint8_t quads;
        float rect[5];
        float alpha;
        float inheritedAlpha;
        float clip[4];
    };
    static constexpr size_t kHeaderSize = 7;
    static constexpr size_t kRecordSize = 4 + 11 * 4;

    template <class T> static T Read(const uint8_t* data, size_t size, size_t& at)
    {
        T value{};
        if (at + sizeof(T) <= size)
            std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    template <class T> static void Write(std::vector<uint8_t>& out, T value)
    {
        // Grown and copied into, not inserted: g++ 12 at -O3 reports an
        // overflow inside the inlined insert that cannot happen.
        const size_t at = out.size();
        out.resize(at + sizeof(T));
        std::memcpy(out.data() + at, &value, sizeof(T));
    }

    static Header ReadHeader(const uint8_t* data, size_t size, size_t& at)
    {
        Header header;
        header.flags = Read<uint8_t>(data, size, at);
        header.normalizedBucket = Read<float>(data, size, at);
        header.bucketPixels = Read<int16_t>(data, size, at);
        return header;
    }
    static Record ReadRecord(const uint8_t* data, size_t size, size_t& at)
    {
        Record record;
        record.material = Read<uint8_t>(data, size, at);
        record.texture = Read<uint8_t>(data, size, at);
        record.flags = Read<uint8_t>(data, size, at);
        record.quads = Read<uint8_t>(data, size, at);
        for (float& value : record.rect)
            value = Read<float>(data, size, at);
        record.alpha = Read<float>(data, size, at);
        record.inheritedAlpha = Read<float>(data, size, at);
        for (float& value : record.clip)
            value = Read<float>(data, size, at);
        return record;
    }
    static void WriteHeader(std::vector<uint8_t>& out, const Header& header)
    {
        Write(out, header.flags);
        Write(out, header.normalizedBucket);
        Write(out, header.bucketPixels);
    }
    static void WriteRecord(std::vector<uint8_t>& out, const Record& record)
    {
        Write(out, record.material);
        Write(out, record.texture);
        Write(out, record.flags);
        Write(out, record.quads);
        for (float value : record.rect)
            Write(out, value);
        Write(out, record.alpha);
        Write(out, record.inheritedAlpha);
        for (float value : record.clip)
            Write(out, value);
    }
};
