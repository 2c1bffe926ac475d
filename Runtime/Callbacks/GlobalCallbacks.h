/*
 * Builds one struct of callback arrays from a single macro list and gives each array two
 * addresses, its member name and its position. The header expands the list three times: to declare
 * the members, to specialise the lookup by position, and to collect the positions for a
 * compile-time check. As the three expansions read the same rows, a name, its type and its
 * position cannot drift apart. Code that registers and code that fires meet in the object that
 * GetGlobalCallbacks returns, which is the state they share.
 */
#pragma once

#include <cstdint>

#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Logging/LogType.h"

// The callback signatures mention these classes only by reference or pointer, so a declaration is
// enough and this header stays free of the camera, matrix and loading headers. A callback that
// uses the members of such an argument has to include the class's own header. LogType is passed by
// value, and its header is included above.
class BaseRenderer;
class Camera;
class GenericSlowGarbageCollector;
class LoadedObjectQueue;
class Matrix4x4f;

// A scene as the hooks name it; 0 for none.
using SceneHandle = int32_t;

// The engine-wide hook points, fired by the core at fixed moments and filled by
// modules when they start. Positions are part of the contract: code addresses an
// array by its position (GlobalCallbackAt<N>) or by its name. Positions that no
// subsystem names are kept as plain arrays so the later ones stay in place.
//
// The argument lists that the firing subsystems own (connect state, culling,
// will-render, light culling, device events) are fixed here as those subsystems
// describe them.
#define KORVA_GLOBAL_CALLBACK_LIST(X)                                                                                                      \
    X(0, levelLoaded, CallbackArray<>)                                                                                                     \
    X(1, worldUnloading, CallbackArray<>)                                                                                                  \
    X(2, sceneUnloaded, CallbackArray<SceneHandle>)                                                                                        \
    X(3, worldDestroyed, CallbackArray<>)                                                                                                  \
    X(4, loadingThreadWake, CallbackArray<>)                                                                                               \
    X(5, beforeSceneAwake, SceneLoadCallbackArray)                                                                                         \
    X(6, sceneLoaded, SceneLoadCallbackArray)                                                                                              \
    X(7, collectGarbageRoots, CallbackArray<GenericSlowGarbageCollector&>)                                                                 \
    X(8, afterLoadCleanup, CallbackArray<>)                                                                                                \
    X(9, unused9, CallbackArray<>)                                                                                                         \
    X(10, globalManagersLoaded, CallbackArray<>)                                                                                           \
    X(11, graphicsDeviceCreation, CallbackArray<>)                                                                                         \
    X(12, engineGraphicsInitialized, CallbackArray<>)                                                                                      \
    X(13, playerGraphicsInitialized, CallbackArray<>)                                                                                      \
    X(14, graphicsCapsChanged, CallbackArray<>)                                                                                            \
    X(15, beforeObjectsDestroyed, CallbackArray<>)                                                                                         \
    X(16, sceneObjectsDestroyed, CallbackArray<>)                                                                                          \
    X(17, unused17, CallbackArray<>)                                                                                                       \
    X(18, unused18, CallbackArray<>)                                                                                                       \
    X(19, unused19, CallbackArray<>)                                                                                                       \
    X(20, unused20, CallbackArray<>)                                                                                                       \
    X(21, unused21, CallbackArray<>)                                                                                                       \
    X(22, audioConfigurationChanged, CallbackArray<>)                                                                                      \
    X(23, connectStateChanged, ConnectStateCallbackArray)                                                                                  \
    X(24, playerPaused, CallbackArray<bool>)                                                                                               \
    X(25, unused25, CallbackArray<>)                                                                                                       \
    X(26, beforePlayerQuit, CallbackArray<>)                                                                                               \
    X(27, unused27, CallbackArray<>)                                                                                                       \
    X(28, unused28, CallbackArray<>)                                                                                                       \
    X(29, unused29, CallbackArray<>)                                                                                                       \
    X(30, unused30, CallbackArray<>)                                                                                                       \
    X(31, exitPlayMode, CallbackArray<>)                                                                                                   \
    X(32, beforeFirstScene, CallbackArray<>)                                                                                               \
    X(33, cameraRenderStart, CallbackArray<Camera&>)                                                                                       \
    X(34, standaloneCameraRenderStart, CallbackArray<Camera&>)                                                                             \
    X(35, renderersBecameVisible, CullingCallbackArray)                                                                                    \
    X(36, willRenderType0, WillRenderCallbackArray)                                                                                        \
    X(37, willRenderType1, WillRenderCallbackArray)                                                                                        \
    X(38, willRenderType2, WillRenderCallbackArray)                                                                                        \
    X(39, willRenderType3, WillRenderCallbackArray)                                                                                        \
    X(40, willRenderType4, WillRenderCallbackArray)                                                                                        \
    X(41, willRenderType5, WillRenderCallbackArray)                                                                                        \
    X(42, willRenderType6, WillRenderCallbackArray)                                                                                        \
    X(43, willRenderType7, WillRenderCallbackArray)                                                                                        \
    X(44, willRenderType8, WillRenderCallbackArray)                                                                                        \
    X(45, willRenderType9, WillRenderCallbackArray)                                                                                        \
    X(46, logMessage, LogMessageCallbackArray)                                                                                             \
    X(47, activeSceneChanged, ActiveSceneChangedCallbackArray)                                                                             \
    X(48, localLightCulling, LightCullingCallbackArray)                                                                                    \
    X(49, lightProbesChanged, CallbackArray<>)                                                                                             \
    X(50, graphicsDeviceEvent, CallbackArray<int32_t>)

// The array types whose signatures take several arguments.
// (scene, its loaded objects, load mode)
using SceneLoadCallbackArray = CallbackArray<SceneHandle, LoadedObjectQueue&, int32_t>;
// (new session state, session id, elapsed milliseconds)
using ConnectStateCallbackArray = CallbackArray<int32_t, uint64_t, uint64_t>;
// (visible index lists, scene nodes), owned by culling
using CullingCallbackArray = CallbackArray<const void*, const void*>;
// Renderers of one type about to be drawn: (renderers, count, camera, world-to-camera matrix).
using WillRenderCallbackArray = CallbackArray<BaseRenderer* const*, int32_t, Camera&, const Matrix4x4f&>;
// (message, stripped stack trace, log type, whether on the main thread)
using LogMessageCallbackArray = CallbackArray<const char*, const char*, LogType, bool>;
// (previous active scene or 0, new active scene)
using ActiveSceneChangedCallbackArray = CallbackArray<SceneHandle, SceneHandle>;
// (camera plane, cull results, light set, visible counter, light type), owned by light culling
using LightCullingCallbackArray = CallbackArray<const void*, void*, void*, int32_t*, int32_t>;

// Static storage, all counts 0 before any constructor runs, so static
// initialisers of any module may register or log.
struct GlobalCallbacks
{
// Turns a row into one member and ignores the position: X(24, playerPaused, CallbackArray<bool>)
// becomes "CallbackArray<bool> playerPaused;". The preprocessor splits macro arguments at commas,
// even between angle brackets, so a signature with two or more arguments must enter the list
// through an alias; written out in the row it would count as extra macro arguments and fail to
// compile.
#define KORVA_DECLARE_GLOBAL_CALLBACK(position, name, type) type name;
    // The list is plain text until this expansion, which is why it can name aliases that are
    // declared after it but before this struct. The members have constant initialisers only. A
    // member that needed code to run at start-up would be rejected by the constinit on the global
    // object.
    KORVA_GLOBAL_CALLBACK_LIST(KORVA_DECLARE_GLOBAL_CALLBACK)
#undef KORVA_DECLARE_GLOBAL_CALLBACK
};

// Bind the result to a reference. The struct can be copied, and an entry registered on a copy
// would not be seen by code that invokes the arrays through this function.
GlobalCallbacks& GetGlobalCallbacks();

// The array at a position, with its own type.
template <int Position> struct GlobalCallbackAt;

// Writes a full specialisation for each row, so GlobalCallbackAt<24>::Get(callbacks) returns
// callbacks.playerPaused as a CallbackArray<bool>&, without a cast. The primary template is
// declared but has no body, so a position outside the list, such as 51, fails to compile instead
// of reaching some other array. Two rows with the same position would define one specialisation
// twice, which is also a compile error.
#define KORVA_DEFINE_GLOBAL_CALLBACK_AT(position, name, type)                                                                              \
    template <> struct GlobalCallbackAt<position>                                                                                          \
    {                                                                                                                                      \
        using Type = type;                                                                                                                 \
        static Type& Get(GlobalCallbacks& callbacks) { return callbacks.name; }                                                            \
    };
// Has to follow the complete GlobalCallbacks struct, because the body of each Get names a member
// of it and is compiled at this point, not at first use. The macro's text ends with its own
// semicolon, so none is needed here.
KORVA_GLOBAL_CALLBACK_LIST(KORVA_DEFINE_GLOBAL_CALLBACK_AT)
#undef KORVA_DEFINE_GLOBAL_CALLBACK_AT

namespace GlobalCallbacksDetail
{
// Keeps the number of a row and adds a comma. The comma left after the last row is allowed in an
// initialiser list.
#define KORVA_GLOBAL_CALLBACK_POSITION(position, name, type) position,
// Becomes {0, 1, 2, ... 50,}. The array takes its length from the rows, so the checks below
// measure the list itself and not a number kept beside it.
constexpr int kPositions[] = {KORVA_GLOBAL_CALLBACK_LIST(KORVA_GLOBAL_CALLBACK_POSITION)};
#undef KORVA_GLOBAL_CALLBACK_POSITION

// Runs at compile time inside the static_assert below. It holds when row i carries position i for
// every row, which rules out gaps, duplicates and swapped rows together. A swap is the case that
// nothing else here would catch: the specialisations would still compile and the count would still
// match.
constexpr bool PositionsAreInOrder()
{
    for (int i = 0; i < static_cast<int>(sizeof(kPositions) / sizeof(kPositions[0])); ++i)
    {
        // With the rows for 3 and 4 swapped, i = 3 reads 4 and the check fails there.
        if (kPositions[i] != i)
            return false;
    }
    return true;
}
} // namespace GlobalCallbacksDetail

// Derived from the number of rows. The elements are int, so dividing the byte size by sizeof(int)
// gives the row count.
constexpr int kGlobalCallbackCount = static_cast<int>(sizeof(GlobalCallbacksDetail::kPositions) / sizeof(int));
// The order check alone accepts a row appended at the end or the last row dropped, since 0 to 51
// or 0 to 49 is still in order. Fixing the count makes such a change deliberate: this number and
// the one in the tests have to change with the list.
static_assert(kGlobalCallbackCount == 51, "GlobalCallbacks holds 51 arrays");
// Together with the count, this proves that the positions are exactly 0 to 50. Members are
// declared in row order, so it also proves that the array at position N is the struct's member
// number N, counted from 0.
static_assert(GlobalCallbacksDetail::PositionsAreInOrder(), "the list gives every position once, in order");
