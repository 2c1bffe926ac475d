/*
 * Turns plain test descriptions into binary blobs of the animation runtime's skeleton and clip
 * records. Each writer fills a record whose pointers refer to local vectors, then passes it to
 * WriteRoot, which serializes it and whatever it points to. Those vectors must therefore stay
 * alive and unresized until WriteRoot returns. Counts and samples are taken from the description
 * without cross-checking, so a test can also write inconsistent data.
 */
#include "tools/TestSupport/VorbeltWriter.h"

#include <cstring>
#include <limits>
#include <memory>

#include "Runtime/BlobWrite/BlobWriteTransfer.h"

namespace vorbelt_test
{
namespace
{
// The skeleton's record as the writer sees it: the joint axes stay null here,
// since their record belongs to the joint code.
struct SkeletonSource
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<vorbelt::SkeletonNode> m_Nodes;
    OffsetPtr<uint32_t> m_NodeIDs;
    uint32_t m_AxesCount = 0;
    OffsetPtr<uint8_t> m_Axes;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NodeCount, "m_NodeCount");
        transfer.TransferBlobArray(m_Nodes, m_NodeCount, "m_Nodes");
        transfer.TransferBlobArray(m_NodeIDs, m_NodeCount, "m_NodeIDs");
        transfer.Transfer(m_AxesCount, "m_AxesCount");
        transfer.TransferBlobArray(m_Axes, 0, "m_Axes");
    }
};
// Only the size is compared; the order and types of the fields have to be kept in step with the
// runtime's record by hand.
static_assert(sizeof(SkeletonSource) == sizeof(vorbelt::SkeletonConstant), "the writer's skeleton is the runtime's");

template <class Root> VorbeltBlob WriteRoot(Root& root)
{
    VorbeltBlob blob;
    BlobWriteTransfer transfer(blob.bytes, 0, BlobWriteTransfer::kRunningPlatform);
    transfer.Transfer(root, "Base");
    // The bytes are returned even after a failure, so callers need to look at failed before using
    // Root.
    blob.failed = transfer.HasFailed();
    return blob;
}

// Borrows the vector's storage without copying. Growing or destroying the vector before the write
// leaves the array dangling; an empty vector gives count 0 and a null pointer.
template <class T> void Point(vorbelt::BlobArray<T>& array, std::vector<T>& values)
{
    array.m_Count = static_cast<uint32_t>(values.size());
    array.m_Data.Set(values.empty() ? nullptr : values.data());
}

// Copies the bit pattern, not the value: 1.0f becomes 0x3F800000.
uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

// Owns the storage that the curve arrays point into, so it has to outlive the write of those
// curves.
struct CurveSources
{
    std::vector<uint32_t> stream;
    std::vector<float> dense;
    std::vector<float> constants;
};

void FillCurves(const ClipDescription& clip, vorbelt::ClipCurves& curves, CurveSources& sources)
{
    sources.stream = StreamWords(clip);
    sources.dense = clip.denseSamples;
    sources.constants = clip.constants;
    Point(curves.m_StreamedClip.m_Data, sources.stream);
    // Given by the caller, not derived from the keys in the stream.
    curves.m_StreamedClip.m_CurveCount = clip.streamedCurveCount;
    curves.m_DenseClip.m_FrameCount = clip.denseFrameCount;
    curves.m_DenseClip.m_CurveCount = clip.denseCurveCount;
    curves.m_DenseClip.m_SampleRate = clip.denseSampleRate;
    curves.m_DenseClip.m_BeginTime = clip.denseBeginTime;
    Point(curves.m_DenseClip.m_SampleArray, sources.dense);
    Point(curves.m_ConstantClip.m_Data, sources.constants);
}
} // namespace

VorbeltBlob WriteSkeleton(const std::vector<int32_t>& parents, const std::vector<uint32_t>& ids)
{
    std::vector<vorbelt::SkeletonNode> nodes;
    for (int32_t parent : parents)
        nodes.push_back({parent, -1});
    std::vector<uint32_t> nodeIDs = ids;
    // Makes one identifier per node, since both arrays are written with m_NodeCount. Three parents
    // with ids {7} give {7, 0, 0}; surplus ids are dropped.
    nodeIDs.resize(parents.size());
    SkeletonSource source;
    source.m_NodeCount = static_cast<uint32_t>(nodes.size());
    source.m_Nodes.Set(nodes.empty() ? nullptr : nodes.data());
    source.m_NodeIDs.Set(nodes.empty() ? nullptr : nodeIDs.data());
    return WriteRoot(source);
}

std::vector<uint32_t> StreamWords(const ClipDescription& clip)
{
    // Raw words are returned untouched, so terminatingFrame has no effect on them either.
    if (!clip.rawStream.empty())
        return clip.rawStream;
    std::vector<uint32_t> words;
    // Appends the time, the key count, then five words per key: its curve and four coefficients. A
    // frame with two keys takes 2 + 2 * 5 = 12 words.
    const auto frame = [&](float time, const std::vector<StreamKey>& keys)
    {
        words.push_back(FloatWord(time));
        words.push_back(static_cast<uint32_t>(keys.size()));
        for (const StreamKey& key : keys)
        {
            words.push_back(key.curve);
            for (float c : key.c)
                words.push_back(FloatWord(c));
        }
    };
    for (const StreamFrame& f : clip.frames)
        frame(f.time, f.keys);
    // An infinite time sorts after any finite one. With no keys the frame is two words, 0x7F800000
    // and 0.
    if (clip.terminatingFrame)
        frame(std::numeric_limits<float>::infinity(), {});
    return words;
}

// The root here is ClipCurves, not ClipConstant, so the blob must be read with that type.
VorbeltBlob WriteClipCurves(const ClipDescription& clip)
{
    auto curves = std::make_unique<vorbelt::ClipCurves>();
    CurveSources sources;
    FillCurves(clip, *curves, sources);
    return WriteRoot(*curves);
}

VorbeltBlob WriteClip(const ClipDescription& clip)
{
    auto constant = std::make_unique<vorbelt::ClipConstant>();
    auto curves = std::make_unique<vorbelt::ClipCurves>();
    CurveSources sources;
    FillCurves(clip, *curves, sources);
    constant->m_RootRefX = constant->m_RootRefX2 = constant->m_LeftFootRefX = constant->m_RightFootRefX = vorbelt::TRS::Identity();
    constant->m_MotionAux = {0, 0, 0, 0};
    constant->m_Curves.Set(curves.get());
    constant->m_StartTime = clip.startTime;
    constant->m_StopTime = clip.stopTime;
    constant->m_HeadingOffset = constant->m_HeightOffset = 0.0f;
    constant->m_CycleOffset = clip.cycleOffset;
    for (int32_t& index : constant->m_HumanCurveIndex)
        index = -1;
    // Point needs mutable vectors and the description is const, hence the copies, which live until
    // the write below is done.
    std::vector<vorbelt::ValueDelta> deltas = clip.valueDeltas;
    std::vector<float> references = clip.referenceValues;
    Point(constant->m_ValueDeltas, deltas);
    Point(constant->m_ReferenceValues, references);
    constant->m_Looping = clip.looping;
    return WriteRoot(*constant);
}
} // namespace vorbelt_test
