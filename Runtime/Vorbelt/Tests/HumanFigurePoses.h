#pragma once

#include <vector>

#include "Runtime/Vorbelt/JointDof.h"
#include "Runtime/Vorbelt/Skeleton.h"
#include "tools/TestSupport/HumanFigureWriter.h"

namespace human_test
{
// The figure's local, global and scratch poses, from its reference pose with
// the elbows and knees a little bent (as a standing figure holds them), the
// globals up to date.
struct FigurePoses
{
    const vorbelt_test::HumanFigure& figure;
    std::vector<vorbelt::TRS> localX, globalX, scratchX;
    vorbelt::SkeletonPose local, global, scratch;

    explicit FigurePoses(const vorbelt_test::HumanFigure& f, float bend = 0.15f)
        : figure(f), localX(f.ReferencePose().m_X.Get(), f.ReferencePose().m_X.Get() + f.NodeCount()), globalX(f.NodeCount()),
          scratchX(f.NodeCount(), vorbelt::TRS::Identity())
    {
        for (vorbelt::SkeletonPose* pose : {&local, &global, &scratch})
            pose->m_Count = f.NodeCount();
        local.m_X.Set(localX.data());
        global.m_X.Set(globalX.data());
        scratch.m_X.Set(scratchX.data());
        for (int32_t bone : {vorbelt::kLeftLowerArm, vorbelt::kRightLowerArm, vorbelt::kLeftLowerLeg, vorbelt::kRightLowerLeg})
            vorbelt::WriteJointDof(f.Skeleton(), local, {0, 0, bend, 0}, f.Node(bone));
        Refresh();
    }
    FigurePoses(const FigurePoses&) = delete;

    void Refresh() { vorbelt::PoseLocalToGlobal(figure.Skeleton(), local, global); }
    const vorbelt::TRS& Global(int32_t bone) const { return globalX[static_cast<size_t>(figure.Node(bone))]; }
    const vorbelt::TRS& Local(int32_t bone) const { return localX[static_cast<size_t>(figure.Node(bone))]; }
};
} // namespace human_test
