#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Vorbelt/HumanModel.h"
#include "Runtime/Vorbelt/JointDof.h"

// A hand-built humanoid for tests and benchmarks: the 24 bones as a human
// skeleton with joint axes, limits and bone lengths of a plausible 1.8 m
// figure standing in a T-pose, facing +Z with its left side
// toward -X (y up), hands with all phalanges. Its
// reference rotations are identities and every joint's zero DoF is its
// reference, so muscles of 0 give the reference pose.
namespace vorbelt_test
{
struct HumanFigureOptions
{
    // Without chest, neck, shoulders and eyes: the spine carries the arms and
    // the head, the head has no eyes.
    bool reduced = false;
};

class HumanFigure
{
public:
    explicit HumanFigure(const HumanFigureOptions& options);
    HumanFigure(const HumanFigure&) = delete;
    HumanFigure& operator=(const HumanFigure&) = delete;

    const vorbelt::HumanConstant& Human() const { return *m_Human; }
    const vorbelt::SkeletonConstant& Skeleton() const { return *m_Skeleton; }
    uint32_t NodeCount() const { return m_Skeleton->m_NodeCount; }
    int32_t Node(int32_t bone) const { return m_Human->m_BoneNodeIndex[bone]; }
    const vorbelt::SkeletonPose& ReferencePose() const { return *m_ReferencePose; }
    // The human with one field changed, for cases that need another figure.
    vorbelt::HumanConstant& MutableHuman() { return *m_Human; }

private:
    std::unique_ptr<vorbelt::HumanConstant> m_Human;
    std::unique_ptr<vorbelt::SkeletonConstant> m_Skeleton;
    std::unique_ptr<vorbelt::SkeletonPose> m_ReferencePose;
    std::unique_ptr<vorbelt::HandConstant> m_LeftHand;
    std::unique_ptr<vorbelt::HandConstant> m_RightHand;
    std::vector<vorbelt::SkeletonNode> m_Nodes;
    std::vector<uint32_t> m_NodeIDs;
    std::vector<vorbelt::JointAxes> m_Axes;
    std::vector<vorbelt::TRS> m_ReferenceX;
};

std::unique_ptr<HumanFigure> WriteHumanFigure(const HumanFigureOptions& options = {});
} // namespace vorbelt_test
