#pragma once

#include "Runtime/Allocator/MemoryLabel.h"

class ICompressor;

// The compressors only our tools ship: LZMA through the LZMA SDK's encoder (type
// 1, whole blocks and streams) and LZ4HC (type 3); every other type is the
// engine's CreateCompressor. Fits ArchiveStorageWriter::SetCompressorFactory.
ICompressor* CreateToolCompressor(int type, MemoryLabel label);
