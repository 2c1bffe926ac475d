#pragma once

#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Vorbelt/Clip.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace animation_test
{
// A clip of dense curves followed by constant ones, with its bindings in curve order.
struct TestClip
{
    vorbelt_test::VorbeltBlob blob;
    AnimationClip clip{MemLabel::BaseObject, kCreateObjectDefault};

    TestClip(uint32_t denseCurves, std::vector<float> constants, std::vector<GenericBinding> bindings)
    {
        vorbelt_test::ClipDescription description;
        description.denseCurveCount = denseCurves;
        description.denseFrameCount = 1;
        description.denseSamples.assign(denseCurves, 0.0f);
        description.constants = std::move(constants);
        blob = vorbelt_test::WriteClip(description);
        dynamic_array<GenericBinding> list(MemLabel::Animation);
        for (const GenericBinding& binding : bindings)
            list.push_back(binding);
        clip.SetRuntimeClip(&blob.Root<vorbelt::ClipConstant>(), blob.bytes.size(), std::move(list));
    }
};
} // namespace animation_test
