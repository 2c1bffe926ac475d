#pragma once

#include <cstdint>

#include <cstddef>

#include "Runtime/Serialize/TypeTree.h"

class Mesh;

// An input of the mesh read entry: one selector byte, then a mesh's stored
// bytes. Bit 0 of the selector picks the stored tree of the converting read
// (the running one, or version 5's separate arrays); bit 1 reads the bytes as
// big-endian there. The stream and swapped readers ignore it.
constexpr uint8_t kMeshReadLegacyTree = 1;
constexpr uint8_t kMeshReadBigEndian = 2;

// The running class's tree and the version 5 tree, made once.
const TypeTree& MeshReadRunningTree();
const TypeTree& MeshReadLegacyTree();

// Reads the stored bytes into the mesh: reader 0 the stream reader, 1 the
// swapped reader, 2 the converting reader as the selector asks.
void ReadStoredMesh(Mesh& mesh, const uint8_t* bytes, size_t size, int32_t reader, uint8_t selector);
