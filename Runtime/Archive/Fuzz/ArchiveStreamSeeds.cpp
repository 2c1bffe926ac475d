#include <algorithm>
#include <string>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Archive/Compression.h"
#include "Runtime/Archive/Fuzz/ArchiveStreamFuzzer.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "Runtime/Files/FileSystem.h"

std::vector<std::vector<uint8_t>> MakeArchiveStreamSeedCorpus()
{
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    const std::vector<std::pair<std::string, Bytes>> nodes = {
        {"folder", {}}, {"folder/text", MakeTextBytes(40000, 1)}, {"noise", MakeNoiseBytes(9000, 2)}, {"one", {7}}};
    std::vector<Bytes> archives;
    archives.push_back(WriteArchiveWithWriter(false, kCompressionLz4, 16384, nodes));
    archives.push_back(WriteArchiveWithWriter(false, kCompressionNone, 16384, nodes));
    archives.push_back(WriteArchiveWithWriter(true, kCompressionNone, 0, nodes));
    archives.push_back(WriteArchiveWithWriter(false, kCompressionLzma, 16384, nodes));
    archives.push_back(WriteArchiveWithWriter(true, kCompressionLzma, 0, nodes));
    archives.push_back(WriteArchiveWithWriter(false, kCompressionLz4HC, 16384, nodes));
    if (ownFileSystem)
        DestroyFileSystem();

    // Blocks info at the front, so conversion starts before the stream ends.
    KorvaFSBuilder front;
    const Bytes text = MakeTextBytes(50000, 3);
    front.blocks.push_back({uint32_t(text.size()), kCompressionLz4, CompressLz4(text)});
    front.blocks.push_back({uint32_t(text.size()), uint16_t(kCompressionLzma | uint16_t(kArchiveBlockFlagStreamed)), CompressLzma(text)});
    front.nodes = {{"a", 0, 50000, 4}, {"b", 50000, 50000, 0}};
    front.blocksInfoAtEnd = false;
    archives.push_back(front.Build());

    const std::vector<LegacyFile> legacy = {{"level0", MakeTextBytes(4000, 4)}, {"sharedassets0.assets", MakeNoiseBytes(3000, 5)}};
    archives.push_back(BuildKorvaRaw(legacy, 1));
    archives.push_back(BuildKorvaRaw(legacy));
    // Found by fuzzing: a directory that runs past the stated end, cut from a copy.
    archives.push_back(BuildKorvaRaw(legacy, 3, 1, true, 4));
    // Found by fuzzing: a long directory, read again from the start as it grew.
    std::vector<LegacyFile> many;
    for (int i = 0; i < 400; ++i)
        many.push_back({"a folder with a long name/and a file with a long name " + std::to_string(i), {uint8_t(i)}});
    archives.push_back(BuildKorvaRaw(many));
    archives.push_back(BuildKorvaWeb(legacy));
    archives.push_back(BuildKorvaArchive(legacy));
    archives.push_back(BuildKorvaArchive(legacy, 5, 0));

    std::vector<Bytes> corpus;
    for (const Bytes& archive : archives)
    {
        if (archive.empty())
            continue;
        for (const uint8_t threaded : {0, 1})
        {
            // Sized once and copied into: inserting after a four-byte start
            // draws a false -Warray-bounds from g++ 12 in optimised builds.
            Bytes seed(4 + archive.size());
            seed[0] = threaded;
            seed[1] = uint8_t(archive.size());
            seed[2] = uint8_t(archive.size() >> 8);
            seed[3] = 0x5A;
            std::copy(archive.begin(), archive.end(), seed.begin() + 4);
            corpus.push_back(seed);
        }
    }
    return corpus;
}
