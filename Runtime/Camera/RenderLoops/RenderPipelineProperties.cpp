/*
 * Builds the one shared property table by expanding the header's list into an Init call for each
 * member.
 */
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"

namespace
{
struct RenderPipelinePropertiesHolder
{
    RenderPipelineProperties properties;
    RenderPipelinePropertiesHolder()
    {
#define KORVA_RENDER_PIPELINE_PROPERTY_INIT(member, name) properties.member.Init(name);
        KORVA_RENDER_PIPELINE_PROPERTIES(KORVA_RENDER_PIPELINE_PROPERTY_INIT)
#undef KORVA_RENDER_PIPELINE_PROPERTY_INIT
    }
};

RenderPipelinePropertiesHolder& RenderPipelinePropertiesStorage()
{
    static RenderPipelinePropertiesHolder holder;
    return holder;
}

// Binding this reference forces the holder's construction during static initialisation; the
// function-local static covers callers that come earlier.
[[maybe_unused]] const RenderPipelinePropertiesHolder& s_MakeRenderPipelineProperties = RenderPipelinePropertiesStorage();
} // namespace

const RenderPipelineProperties& GetRenderPipelineProperties()
{
    return RenderPipelinePropertiesStorage().properties;
}
