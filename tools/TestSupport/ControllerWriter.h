#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Vorbelt/Controller.h"
#include "tools/TestSupport/VorbeltWriter.h"

// Writes controllers for tests and fuzz seeds: states, transitions,
// conditions, junctions and blend trees, laid out through the blob writer as
// the controller builder will. Names become identifiers as their CRC-32.
namespace vorbelt_test
{
uint32_t NameID(const std::string& name);

struct ConditionDescription
{
    uint32_t mode = vorbelt::kConditionIf;
    std::string parameter;
    float threshold = 0.0f;
};

struct TransitionDescription
{
    std::vector<ConditionDescription> conditions;
    uint32_t destination = 0; // a state index, or kJunctionDestinationBase + junction index
    float duration = 0.0f;
    float offset = 0.0f;
    float exitTime = 0.0f;
    bool hasExitTime = false;
    bool fixedDuration = false;
    uint32_t interruptionSource = vorbelt::kInterruptionNone;
    bool orderedInterruption = false;
    bool canTransitionToSelf = false;
};

struct BlendNodeDescription
{
    uint32_t type = vorbelt::kBlendSimple1D;
    std::string parameter; // empty: identifier 0
    std::string parameterY;
    std::vector<uint32_t> children;
    std::vector<float> thresholds;                // 1D
    std::vector<vorbelt::BlendVector2> positions; // 2D
    std::vector<std::string> directParameters;    // direct; empty names have none
    bool normalize = false;
    int32_t clipIndex = -1; // a leaf when not -1
    float durationScale = 1.0f;
    float timeOffset = 0.0f;
    bool mirror = false;
};

struct BlendTreeDescription
{
    std::vector<BlendNodeDescription> nodes;
};

// A 1D tree of leaves for the clip indices at the thresholds.
BlendTreeDescription Blend1DTree(const std::string& parameter, const std::vector<float>& thresholds,
                                 const std::vector<int32_t>& clipIndices);

struct StateDescription
{
    std::string name;
    std::vector<TransitionDescription> transitions;
    std::vector<int32_t> blendTreeIndices; // per motion set; empty: tree 0 for every motion set when there is one
    std::vector<BlendTreeDescription> trees;
    uint32_t tag = 0;
    std::string speedParameter, mirrorParameter, cycleOffsetParameter;
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    uint8_t flags[3] = {0, 0, 0};
    bool mirror = false;
};

struct JunctionTransitionDescription
{
    uint32_t destination = 0;
    std::vector<ConditionDescription> conditions;
};

struct JunctionDescription
{
    std::vector<JunctionTransitionDescription> transitions;
    uint32_t pathID = 0;
    bool isEntry = true;
};

struct StateMachineDescription
{
    std::vector<StateDescription> states;
    std::vector<TransitionDescription> anyStateTransitions;
    std::vector<JunctionDescription> junctions;
    uint32_t defaultState = 0;
    uint32_t motionSetCount = 1;
};

struct ParameterDescription
{
    std::string name;
    uint32_t type = vorbelt::kFloatType; // float, int, bool or trigger
    float defaultValue = 0.0f;
};

struct LayerDescription
{
    uint32_t stateMachine = 0;
    uint32_t motionSet = 0;
    uint32_t blendingMode = vorbelt::kLayerOverride;
    float defaultWeight = 1.0f;
    bool affectsTiming = false;
};

struct ControllerDescription
{
    std::vector<ParameterDescription> parameters;
    std::vector<LayerDescription> layers;
    std::vector<StateMachineDescription> stateMachines;
};

VorbeltBlob WriteBlendTree(const BlendTreeDescription& tree);
VorbeltBlob WriteStateMachine(const StateMachineDescription& machine);
VorbeltBlob WriteParameters(const std::vector<ParameterDescription>& parameters);
// A controller whose state machines, parameters and default values are one blob.
VorbeltBlob WriteController(const ControllerDescription& controller);
} // namespace vorbelt_test
