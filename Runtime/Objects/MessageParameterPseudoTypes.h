#pragma once

#include <cstdint>

#include "Runtime/Objects/ClassRecord.h"

class ClassRegistry;

// The twelve pseudo-types: registry entries without base or factory that name the
// parameter types of engine messages which are not engine classes.
namespace PseudoTypes
{
enum ID : int32_t
{
    kInt = 100000,
    kBool = 100001,
    kFloat = 100002,
    kMonoObject = 100003,
    kCollision = 100004,
    kVector3f = 100005,
    kRootMotionData = 100006,
    kCollision2D = 100007,
    kAudioMixerLiveUpdateFloat = 100008,
    kAudioMixerLiveUpdateBool = 100009,
    kPolygon2D = 100010,
    kVoid = 100011,
};

// The static records, in placeholder state until registered.
extern ClassRecord Int;
extern ClassRecord Bool;
extern ClassRecord Float;
extern ClassRecord MonoObject;
extern ClassRecord Collision;
extern ClassRecord Vector3f;
extern ClassRecord RootMotionData;
extern ClassRecord Collision2D;
extern ClassRecord AudioMixerLiveUpdateFloat;
extern ClassRecord AudioMixerLiveUpdateBool;
extern ClassRecord Polygon2D;
extern ClassRecord Void;
} // namespace PseudoTypes

// Registers the twelve pseudo-types; the class registration list calls it before
// the classes.
void RegisterMessageParameterPseudoTypes(ClassRegistry& registry);
