#include "Runtime/Objects/MessageParameterPseudoTypes.h"

#include "Runtime/Objects/ClassRegistry.h"

namespace PseudoTypes
{
constinit ClassRecord Int;
constinit ClassRecord Bool;
constinit ClassRecord Float;
constinit ClassRecord MonoObject;
constinit ClassRecord Collision;
constinit ClassRecord Vector3f;
constinit ClassRecord RootMotionData;
constinit ClassRecord Collision2D;
constinit ClassRecord AudioMixerLiveUpdateFloat;
constinit ClassRecord AudioMixerLiveUpdateBool;
constinit ClassRecord Polygon2D;
constinit ClassRecord Void;
} // namespace PseudoTypes

void RegisterMessageParameterPseudoTypes(ClassRegistry& registry)
{
    using namespace PseudoTypes;
    registry.RegisterPseudoType(kInt, Int, "int", "");
    registry.RegisterPseudoType(kBool, Bool, "bool", "");
    registry.RegisterPseudoType(kFloat, Float, "float", "");
    registry.RegisterPseudoType(kMonoObject, MonoObject, "MonoObject", "");
    registry.RegisterPseudoType(kCollision, Collision, "Collision", "");
    registry.RegisterPseudoType(kVector3f, Vector3f, "Vector3f", "");
    registry.RegisterPseudoType(kRootMotionData, RootMotionData, "RootMotionData", "");
    registry.RegisterPseudoType(kCollision2D, Collision2D, "Collision2D", "");
    registry.RegisterPseudoType(kAudioMixerLiveUpdateFloat, AudioMixerLiveUpdateFloat, "AudioMixerLiveUpdateFloat", "");
    registry.RegisterPseudoType(kAudioMixerLiveUpdateBool, AudioMixerLiveUpdateBool, "AudioMixerLiveUpdateBool", "");
    registry.RegisterPseudoType(kPolygon2D, Polygon2D, "Polygon2D", "");
    registry.RegisterPseudoType(kVoid, Void, "void", "");
}
