#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Archive/Compression.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

// What the bundle load tests, the bundle fuzz entry's seed writer and the bundle
// benchmarks share: the engine classes with a component that names another
// object, and bundles written by our serialized-file writer and archive writer.

constexpr int32_t kBundleProbeClassID = 1330;

// A component naming an object, possibly of another bundle.
class BundleProbe : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(BundleProbe, Behaviour)

public:
    BundleProbe(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(m_Target, "m_Target");
    }

    PPtr<Object> m_Target;

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// Once per process: the engine classes with BundleProbe and the transfers that
// loading reads game objects, transforms and the probe through.
void StartBundleClasses();
void StopBundleClasses();

// One node of a bundle archive: its path, node flags (4: a serialized file) and bytes.
struct BundleNode
{
    std::string path;
    uint32_t flags = 4;
    std::vector<uint8_t> bytes;
};

// After a fuzz input: unloads the bundle of the identifier (0: none) and answers
// whether nothing of any bundle is left mounted or alive; false also when the
// identifier names no bundle.
bool UnloadAndCheckNothingLeft(InstanceID bundle);

// A "KorvaFS" archive of the nodes in order, their bytes one after the other in
// one block of the given compression (cut into chunks of chunkSize, 0 for one),
// with the tools' compressors (LZMA streams too).
bool WriteBundleArchive(const std::string& path, const std::vector<BundleNode>& nodes, int compression = kCompressionNone,
                        bool streamed = false, uint64_t chunkSize = 0);
// The archive's uncompressed data: the nodes' bytes one after the other.
std::vector<uint8_t> BundleData(const std::vector<BundleNode>& nodes);

// The two prefab bundles. "b0" (node "CAB-b0"): the bundle object at 1 holding
// "assets/b0.prefab", a root game object (2, transform 3) with a child (4,
// transform 5), all four its preload range. "b1" (node "CAB-b1"), depending on
// "b0": "assets/b1.prefab", a root (2, transform 3) with a probe (4) naming b0's
// root through the external reference "archive:/CAB-b0/CAB-b0"; its preload
// range is its three objects and b0's root.
struct PrefabBundles
{
    std::vector<BundleNode> b0;
    std::vector<BundleNode> b1;
};
bool MakePrefabBundles(PrefabBundles& out);

// The scene bundle of "Assets/Scenes/Level1.korva": node
// "BuildPlayer-Level1.sharedAssets" with preload data at 1 and the bundle object
// at 2, node "BuildPlayer-Level1" with the scene's root "Level1Root".
bool MakeSceneBundle(std::vector<BundleNode>& out);

// A bundle "many" (node "CAB-many") of a bundle object and `count` assets of
// game objects with transforms, each its own container entry; and the same
// serialized file alone.
bool MakeManyObjectsBundle(int count, std::vector<BundleNode>& out);
