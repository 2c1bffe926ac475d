/*
 * Sets up the trail renderer class: its registration with the object system, its construction and
 * its default values.
 */
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/TrailRenderer.h"

#include <algorithm>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(TrailRenderer)

TrailRenderer::TrailRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, kTrailRendererType), m_Time(0.0f)
{
    // Runs after the base constructor, so these zeros replace whatever it left.
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<TrailRenderer>::Get());
}

void TrailRenderer::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void TrailRenderer::ResetToDefaults()
{
    // The base goes first so that the trail's own default is laid over it; m_Time is 0 from
    // construction until this sets 5.
    Renderer::ResetToDefaults();
    m_Time = 5.0f;
}
