#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Mesh;

// A "vector" field whose "Array" is followed by padding to 4 (byte arrays and
// the strings' layout); stored like any vector.
template <class T> struct AlignedArray
{
    static const char* GetTypeString() { return "vector"; }
    dynamic_array<T>& array;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(array, kNoTransferMetaFlags);
        transfer.Align();
    }
};

// A run of items of m_BitSize bits each, least significant bit first, packed
// into m_Data byte by byte. The float form quantises values over
// [m_Start, m_Start + m_Range]; the int form stores values as they are.
// m_Data holds (m_NumItems x m_BitSize + 7) / 8 bytes after packing; a stored
// vector may claim anything, so every unpack checks its items against the
// bytes it has (IsConsistent).
class PackedBitVector
{
public:
    static const char* GetTypeString() { return "PackedBitVector"; }

    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    dynamic_array<uint8_t> m_Data{MemLabel::VertexData};
    uint8_t m_BitSize = 0;

    // chunkCount chunks chunkStride bytes apart, itemsPerChunk floats each.
    void PackFloats(const float* values, int32_t itemsPerChunk, size_t chunkStride, int32_t chunkCount, int32_t bitSize,
                    bool adjustBitSize);
    // From startItem on, chunkCount chunks (-1: m_NumItems / itemsPerChunk),
    // clipped to the items stored. Writes nothing when the vector is corrupt.
    void UnpackFloats(float* out, int32_t itemsPerChunk, size_t chunkStride, int32_t startItem, int32_t chunkCount) const;
    void PackInts(const uint16_t* values, size_t count);
    void PackInts(const uint32_t* values, size_t count);
    // The first min(m_NumItems, limit) values, each masked to m_BitSize bits;
    // out holds that many.
    void UnpackInts(uint16_t* out, uint32_t limit = UINT32_MAX) const;
    void UnpackInts(uint32_t* out, uint32_t limit = UINT32_MAX) const;

    // A bit size of at most 32 and enough bytes for every item.
    bool IsConsistent() const;
    void Clear();

    template <class TransferFunction> void TransferForm(TransferFunction& transfer, bool withRange);

private:
    void PackBits(const uint32_t* values, size_t count);
};

// Stored in the float form. Used as the field type of the float vectors.
struct PackedFloatVector
{
    static const char* GetTypeString() { return "PackedBitVector"; }
    PackedBitVector& vector;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { vector.TransferForm(transfer, true); }
};

struct PackedIntVector
{
    static const char* GetTypeString() { return "PackedBitVector"; }
    PackedBitVector& vector;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { vector.TransferForm(transfer, false); }
};

// Bit sizes of one compression level: positions, normals and tangents,
// texture coordinates, colours.
struct MeshCompressionBits
{
    int32_t positions;
    int32_t normals;
    int32_t uvs;
    int32_t colors;
};

// The bit sizes of "m_MeshCompression" 0 to 3 (row 0 is never encoded).
const MeshCompressionBits& GetMeshCompressionBits(uint8_t level);

// A mesh's vertices, indices and skin in bit-packed vectors.
class CompressedMesh
{
public:
    static const char* GetTypeString() { return "CompressedMesh"; }

    PackedBitVector m_Vertices;
    PackedBitVector m_UV;
    PackedBitVector m_Normals;
    PackedBitVector m_NormalSigns;
    PackedBitVector m_Tangents;
    PackedBitVector m_TangentSigns;
    PackedBitVector m_FloatColors;
    PackedBitVector m_Weights;
    PackedBitVector m_BoneIndices;
    PackedBitVector m_Triangles;
    uint32_t m_UVInfo = 0;

    void Compress(const Mesh& mesh, const MeshCompressionBits& bits);
    // Rebuilds the mesh's index buffer, vertex data and skin; a corrupt mesh
    // logs "Corrupt compressed mesh" and leaves the mesh as it is.
    void Decompress(Mesh& mesh) const;
    // The item counts agree with the vertex count, and every vector's bits fit
    // its bytes. Zero-bit items take no bytes, so a zero-bit index vector (every
    // index 0) is held to one four-index primitive per vertex: past that it
    // repeats vertex 0, and a few stored bytes could ask for gigabytes.
    bool IsValid() const;
    void Clear();

    // Stored order: the ten vectors in file order, then "m_UVInfo".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The float form stores the range and start after the count; the int form does not.
template <class TransferFunction> void PackedBitVector::TransferForm(TransferFunction& transfer, bool withRange)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    if (withRange)
    {
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
    }
    AlignedArray<uint8_t> data{m_Data};
    transfer.Transfer(data, "m_Data");
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template <class TransferFunction> void CompressedMesh::Transfer(TransferFunction& transfer)
{
    const auto asFloat = [&](PackedBitVector& vector, const char* name)
    {
        PackedFloatVector field{vector};
        transfer.Transfer(field, name);
    };
    const auto asInt = [&](PackedBitVector& vector, const char* name)
    {
        PackedIntVector field{vector};
        transfer.Transfer(field, name);
    };
    asFloat(m_Vertices, "m_Vertices");
    asFloat(m_UV, "m_UV");
    asFloat(m_Normals, "m_Normals");
    asFloat(m_Tangents, "m_Tangents");
    asInt(m_Weights, "m_Weights");
    asInt(m_NormalSigns, "m_NormalSigns");
    asInt(m_TangentSigns, "m_TangentSigns");
    asFloat(m_FloatColors, "m_FloatColors");
    asInt(m_BoneIndices, "m_BoneIndices");
    asInt(m_Triangles, "m_Triangles");
    transfer.Transfer(m_UVInfo, "m_UVInfo");
}
