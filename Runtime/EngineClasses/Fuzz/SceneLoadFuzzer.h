#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SerializedFileWriteLayout;

// The fuzz entry of scene loading: the first byte says which file of a scene
// the rest of the input is (even: the scene file "level0"; odd: its
// shared-assets file "sharedassets0.assets"); the other file is a valid one our
// writer made. The scene is loaded through the preload manager and its loading
// thread, integrated and activated; then everything is destroyed again. The
// shared-assets file's preload data lists the one asset of "preloaded.assets",
// which nothing else names.
int SceneLoadFuzzerEntry(const uint8_t* data, size_t size);

constexpr uint8_t kSceneLoadFuzzSceneFile = 0;
constexpr uint8_t kSceneLoadFuzzSharedAssets = 1;

// The entry's valid files: a scene of two game objects with transforms, the
// first with a behaviour naming the second and the shared asset; a
// shared-assets file whose object 1 is the preload data (or, without it, an
// asset of another class) and whose object 2 is the shared asset.
std::vector<uint8_t> MakeSceneLoadFuzzScene(SerializedFileWriteLayout* layout = nullptr);
std::vector<uint8_t> MakeSceneLoadFuzzSharedAssets(bool withPreloadData);
// A scene whose one game object has two transforms, the second listing a child
// that cannot be loaded (an object the shared-assets file does not have): the
// load merges the two before either has woken.
std::vector<uint8_t> MakeSceneLoadFuzzTwoTransformsScene();

// What one input's load came to.
struct SceneLoadFuzzResult
{
    bool completed = false;
    // The asset that only the preload data names was loaded.
    bool preloaded = false;
    size_t gameObjects = 0;
};
using SceneLoadFuzzObserver = void (*)(const SceneLoadFuzzResult& result, void* userData);
void SetSceneLoadFuzzObserver(SceneLoadFuzzObserver observer, void* userData);

// Undoes the start-up the entry did on its first call.
void SceneLoadFuzzerCleanup();
