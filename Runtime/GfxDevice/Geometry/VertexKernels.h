#pragma once

#include <cstddef>
#include <cstdint>

class Matrix4x4f;

// The CPU vertex kernels: packed streams transformed by one matrix (dynamic
// batching), sprite vertices, and skinning by one, two or four bones. Every
// kernel processes at least one vertex (callers never pass an empty range),
// runs until the input reaches the end pointer, and writes exactly its output
// size per vertex. Written once over four-float lanes: SSE2 registers (plain
// floats where SSE2 is missing); no allocation, no per-vertex branches on the
// layout. Packed position and position-normal streams take eight lanes where
// the processor has them, with the same results bit for bit.

// A stream transform: source vertices (position, then the normal 12 bytes
// later), their end, the extra bytes of the first vertex, the matrix, the
// packed output, the source stride and (tangent kinds) the first tangent.
using TransformVerticesKernel = void (*)(const uint8_t* source, const uint8_t* end, const uint8_t* extra, const Matrix4x4f& matrix,
                                         uint8_t* destination, size_t stride, const uint8_t* tangent);

// kind x 6 + extra bytes / 4; kinds: 0 position, 1 position and normal,
// 2 position, normal and tangent; extra bytes 0 to 20.
constexpr int32_t kTransformKernelExtraSteps = 6;
TransformVerticesKernel GetTransformVerticesKernel(int32_t kind, uint32_t extraBytes);
extern const TransformVerticesKernel kTransformVerticesKernels[3 * kTransformKernelExtraSteps];

// Sprite vertices: position (3 floats) and texture coordinate (2 floats), 20
// bytes each, written as position, [normal], colour, uv, [tangent]: 24, 36 or
// 52 bytes. The normal is the matrix's third column negated, the tangent its
// first column with w -1.
void TransformSpriteVerticesNEON(const uint8_t* source, const uint8_t* end, const Matrix4x4f& matrix, uint8_t* destination, uint32_t color);
void TransformSpriteVerticesWithNormalNEON(const uint8_t* source, const uint8_t* end, const Matrix4x4f& matrix, uint8_t* destination,
                                           uint32_t color);
void TransformSpriteVerticesWithNormalAndTangentNEON(const uint8_t* source, const uint8_t* end, const Matrix4x4f& matrix,
                                                     uint8_t* destination, uint32_t color);

// Skinning: bone matrices, packed source vertices (12, 24 or 40 bytes), their
// end, the influences (a 32-bit index; two weights and two indices; four
// weights and four indices) and the output of the source's layout. Weights
// are used as stored; the tangent's w is copied.
using SkinVerticesKernel = void (*)(const Matrix4x4f* bones, const uint8_t* source, const uint8_t* end, const void* influences,
                                    uint8_t* destination);
// bones 1, 2 or 4; channels 0 position, 1 and normal, 2 and tangent.
SkinVerticesKernel GetSkinVerticesKernel(int32_t bonesPerVertex, int32_t channels);

// TransformVertices flags: a white colour word after the normal, two zero
// floats after that, and normals by the inverse transpose of the 3x3 part.
constexpr uint32_t kTransformAddWhiteColor = 1u << 1;
constexpr uint32_t kTransformAddZeroTexCoord = 1u << 2;
constexpr uint32_t kTransformInverseTransposeNormals = 1u << 4;

// Writes count vertices (at least one) packed as position, normal (when
// normalOffset >= 0), the flags' words, the extra bytes (extraBytes from
// extraSource at extraStride, 32-bit words), tangent (when tangentOffset >= 0).
// Positions are points, normals and tangents directions, not renormalised.
// The table's kernels run when flags are 0, the normal follows the position,
// the extra bytes are at most 20 at the source stride, and a tangent comes
// with a normal; the generic loops otherwise.
void TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, uint32_t count, const uint8_t* source, int32_t normalOffset,
                       int32_t tangentOffset, size_t stride, const uint8_t* extraSource, uint32_t extraBytes, size_t extraStride,
                       uint32_t flags);
// The sprite kernel for 24-, 36- or 52-byte vertices; nothing for an empty range.
void TransformSpriteVertices(uint8_t* destination, const uint8_t* source, const uint8_t* end, const Matrix4x4f& matrix, uint32_t color,
                             bool withNormal, bool withTangent);
