/*
 * Fakes the camera services for tests: the address of an Entry passes for a Camera, so finding
 * returns casts that CameraSetTargetBuffers casts back, retargets and logs by index.
 */
#pragma once

#include <cstddef>
#include <vector>

#include "Runtime/Services/Cameras.h"

// Cameras as numbers drawing into surfaces; records which were reset.
class RecordingCameras final : public CameraServices
{
public:
    struct Entry
    {
        RenderSurfaceBase* color;
        RenderSurfaceBase* depth;
    };
    std::vector<Entry> cameras;
    std::vector<size_t> reset;

    void FindCamerasDrawingInto(RenderSurfaceBase* color, RenderSurfaceBase* depth, std::vector<Camera*>& out) override
    {
        for (size_t i = 0; i < cameras.size(); ++i)
            if ((color != nullptr && cameras[i].color == color) || (depth != nullptr && cameras[i].depth == depth))
                out.push_back(reinterpret_cast<Camera*>(&cameras[i]));
    }
    void CameraSetTargetBuffers(Camera& camera, RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        Entry& entry = reinterpret_cast<Entry&>(camera);
        entry.color = color;
        entry.depth = depth;
        // The index comes from the entry's address, so cameras must not grow between finding and
        // setting.
        reset.push_back(static_cast<size_t>(&entry - cameras.data()));
    }
};
