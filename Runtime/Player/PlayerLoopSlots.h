/*
 * Keeps the frame's step slots in one macro list and turns that list into named indices and a
 * compile-time check. Each row gives an index and a name, and whoever expands the list passes four
 * row macros, one per phase, so a row can become an enumerator, an array entry or a call. The
 * index only says where a step sits in the table and need not follow row order: slots 67 and 68
 * stand before 64. Static assertions at the end stop the build when the list and the slot count
 * disagree.
 */
#pragma once

#include <cstdint>

// Every step slot of the frame, once, in the order the frame runs them. The slot
// index fixes a step's place; the row's macro fixes its phase:
//   EARLY    runs once per frame before the fixed-step block,
//   FIXED    runs once per fixed step handed out by the time manager,
//   LATE     runs once per frame after the fixed-step block,
//   UNCALLED is never run by the loop itself (slot 98's step runs slot 87).
// Slots named ReservedN are filled by nothing in this build but keep their place.
// The enum, the loop's call sequence and the test doubles all expand this list.
#define KORVA_PLAYER_LOOP_SLOTS(EARLY, FIXED, LATE, UNCALLED)                                                                              \
    EARLY(0, FrameStart)                                                                                                                   \
    EARLY(1, AsyncUploadSettings)                                                                                                          \
    EARLY(3, Reserved3)                                                                                                                    \
    EARLY(2, Reserved2)                                                                                                                    \
    EARLY(4, Reserved4)                                                                                                                    \
    EARLY(5, Reserved5)                                                                                                                    \
    EARLY(6, Reserved6)                                                                                                                    \
    EARLY(7, CoreEmpty7)                                                                                                                   \
    EARLY(8, CloudServicesUpdate)                                                                                                          \
    EARLY(9, Reserved9)                                                                                                                    \
    EARLY(10, WebRequestCompletions)                                                                                                       \
    EARLY(11, BackgroundJobCallbacks)                                                                                                      \
    EARLY(12, PointerInsideScreen)                                                                                                         \
    EARLY(13, Reserved13)                                                                                                                  \
    EARLY(14, CoreEmpty14)                                                                                                                 \
    EARLY(15, PresentWhenDeviceNotReady)                                                                                                   \
    EARLY(16, ResetFrameStatsWhenDeviceNotReady)                                                                                           \
    EARLY(17, DownloadStreamsCompletion)                                                                                                   \
    EARLY(18, PreloadIntegration)                                                                                                          \
    EARLY(19, RendererUpdateRequests)                                                                                                      \
    EARLY(20, RenderTextureCollectionAndText)                                                                                              \
    EARLY(21, Reserved21)                                                                                                                  \
    EARLY(22, CanvasEarlyUpdate)                                                                                                           \
    EARLY(23, InputFrameStart)                                                                                                             \
    EARLY(24, Reserved24)                                                                                                                  \
    EARLY(25, Reserved25)                                                                                                                  \
    EARLY(26, DelayedCallsFrameStart)                                                                                                      \
    EARLY(27, Reserved27)                                                                                                                  \
    EARLY(28, ApplicationEvents)                                                                                                           \
    EARLY(29, Reserved29)                                                                                                                  \
    EARLY(30, DirectorPrepare)                                                                                                             \
    EARLY(31, PhysicsPreStep)                                                                                                              \
    FIXED(32, CoreEmpty32)                                                                                                                 \
    FIXED(33, DirectorFixed)                                                                                                               \
    FIXED(34, AudioFixedUpdate)                                                                                                            \
    FIXED(35, ScriptFixedUpdate)                                                                                                           \
    FIXED(36, DirectorPhase0)                                                                                                              \
    FIXED(37, Reserved37)                                                                                                                  \
    FIXED(38, Reserved38)                                                                                                                  \
    FIXED(39, PhysicsSimulation)                                                                                                           \
    FIXED(40, Physics2DSimulation)                                                                                                         \
    FIXED(41, DirectorPhase1)                                                                                                              \
    FIXED(42, DelayedCallsFixedStep)                                                                                                       \
    LATE(43, PhysicsPostStep)                                                                                                              \
    LATE(44, Physics2DFrameStep)                                                                                                           \
    LATE(45, CoreEmpty45)                                                                                                                  \
    LATE(46, IMGUIInputEvents)                                                                                                             \
    LATE(47, MouseEvents)                                                                                                                  \
    LATE(48, Reserved48)                                                                                                                   \
    LATE(49, TerrainDetailWind)                                                                                                            \
    LATE(50, ScriptUpdate)                                                                                                                 \
    LATE(51, DirectorPhase2)                                                                                                               \
    LATE(52, DelayedCallsAfterUpdate)                                                                                                      \
    LATE(53, Reserved53)                                                                                                                   \
    LATE(54, DirectorPhase3)                                                                                                               \
    LATE(55, Reserved55)                                                                                                                   \
    LATE(56, DirectorPhase4)                                                                                                               \
    LATE(57, NetworkManagerUpdate)                                                                                                         \
    LATE(58, MasterServerUpdate)                                                                                                           \
    LATE(59, Reserved59)                                                                                                                   \
    LATE(60, GfxDeviceFrame)                                                                                                               \
    LATE(61, Reserved61)                                                                                                                   \
    LATE(62, ScriptLateUpdate)                                                                                                             \
    LATE(63, AfterLateUpdate)                                                                                                              \
    LATE(67, DirectorPhase5)                                                                                                               \
    LATE(68, DelayedCallsAfterLateUpdate)                                                                                                  \
    LATE(64, CanvasUpdate)                                                                                                                 \
    LATE(65, CanvasPreRenderHooks)                                                                                                         \
    LATE(66, AudioUpdate)                                                                                                                  \
    LATE(69, Reserved69)                                                                                                                   \
    LATE(70, Reserved70)                                                                                                                   \
    LATE(71, Reserved71)                                                                                                                   \
    LATE(72, ProceduralTextureUpdate)                                                                                                      \
    LATE(73, RendererListUpdate)                                                                                                           \
    LATE(74, RealtimeGIUpdate)                                                                                                             \
    LATE(75, MeshUpdate)                                                                                                                   \
    LATE(76, NativeSendMessages)                                                                                                           \
    LATE(77, AudioLateUpdate)                                                                                                              \
    LATE(78, DirectorPhase6)                                                                                                               \
    LATE(79, MainThreadJob)                                                                                                                \
    LATE(80, CanvasCameraHooks)                                                                                                            \
    LATE(81, RenderFrame)                                                                                                                  \
    LATE(82, BatchModeCameraCleanup)                                                                                                       \
    LATE(83, EndOfFrameDelayedCalls)                                                                                                       \
    LATE(84, ScreenshotCapture)                                                                                                            \
    LATE(85, EndFrameAndPresent)                                                                                                           \
    LATE(86, RendererSceneEndOfFrame)                                                                                                      \
    LATE(98, RunSlot87)                                                                                                                    \
    LATE(88, ApplyScreenChanges)                                                                                                           \
    LATE(89, InputEndOfFrame)                                                                                                              \
    LATE(90, GUIEventQueueFlush)                                                                                                           \
    LATE(91, ShaderFrameDataCleanup)                                                                                                       \
    LATE(92, CoreEmpty92)                                                                                                                  \
    LATE(93, Reserved93)                                                                                                                   \
    LATE(94, Reserved94)                                                                                                                   \
    LATE(95, MemoryMaintenance)                                                                                                            \
    LATE(96, GameCenterCallbacks)                                                                                                          \
    LATE(97, ResetFrameStatsWhenDeviceReady)                                                                                               \
    UNCALLED(87, RunBySlot98)

// Highest slot index plus one: the indices run from 0 to 98, and reserved and uncalled slots count
// too. It also sizes PlayerLoopCallbacks::steps, so every slot named below is a valid index into
// that table. A new slot needs a row with index 99 and a count of 100 together; changing only one
// of them fails the static assertions below.
constexpr int32_t kPlayerLoopSlotCount = 99;

// Slot indices by name: PlayerLoopCallbacks::steps[PlayerLoopSlot::ScriptUpdate].
namespace PlayerLoopSlot
{
// Takes no account of the phase, because slots of every phase need a name, the uncalled one
// included. The value is written out instead of left to count up from the row before, since the
// rows are not in index order: by counting, Reserved3, the third row, would become 2.
#define KORVA_PLAYER_LOOP_SLOT_ENUMERATOR(index, name) name = index,
// Unscoped, so an enumerator converts to int32_t by itself and can index the step table without a
// cast, while the surrounding namespace keeps the names out of the including file's scope. The
// fixed underlying type matches that of the slot count and of the index list checked below.
enum : int32_t
{
    // The same macro stands in for all four phases, so the expansion is one flat run of
    // enumerators: FrameStart = 0, AsyncUploadSettings = 1, Reserved3 = 3, Reserved2 = 2 and so
    // on. Two rows with the same name stop the compiler here, but two rows with the same index
    // would pass, as enumerators may share a value; that case is left to EverySlotListedOnce.
    KORVA_PLAYER_LOOP_SLOTS(KORVA_PLAYER_LOOP_SLOT_ENUMERATOR, KORVA_PLAYER_LOOP_SLOT_ENUMERATOR, KORVA_PLAYER_LOOP_SLOT_ENUMERATOR,
                            KORVA_PLAYER_LOOP_SLOT_ENUMERATOR)
};
#undef KORVA_PLAYER_LOOP_SLOT_ENUMERATOR
} // namespace PlayerLoopSlot

namespace PlayerLoopSlotDetail
{
// Drops the name and keeps the index with a trailing comma, which an array initializer accepts
// after its last element as well. It is undefined again right after its one use, like the
// enumerator macro above, so neither helper leaks into files that include this header; the list
// macro itself stays defined for them.
#define KORVA_PLAYER_LOOP_SLOT_INDEX(index, name) index,
// The indices in row order, beginning 0, 1, 3, 2, 4 and ending 97, 87. The array has no written
// size, so its length is the number of rows and can be compared with the slot count. With
// kPlayerLoopSlotCount as its size, a missing row would be hidden from that comparison, because
// the array would be filled up with a zero.
constexpr int32_t kListedIndices[] = {KORVA_PLAYER_LOOP_SLOTS(KORVA_PLAYER_LOOP_SLOT_INDEX, KORVA_PLAYER_LOOP_SLOT_INDEX,
                                                              KORVA_PLAYER_LOOP_SLOT_INDEX, KORVA_PLAYER_LOOP_SLOT_INDEX)};
#undef KORVA_PLAYER_LOOP_SLOT_INDEX

// Walks the index list once and marks each index in a table of flags, giving up at the first one
// that is out of range or already marked. Alone it proves only that the listed indices are valid
// and distinct: with the row of slot 87 deleted it would still return true. Together with the
// length check it proves full coverage, since 99 distinct values between 0 and 98 must include
// every one of them. It is constexpr so that the static assertion below can evaluate it in the
// compiler.
constexpr bool EverySlotListedOnce()
{
    // One flag per slot, all false to begin with. The initializer is needed: without it the loop
    // would read indeterminate values, which constant evaluation rejects.
    bool seen[kPlayerLoopSlotCount] = {};
    // Order plays no part in the result, so moving a row to another place in the frame cannot make
    // this check fail.
    for (int32_t index : kListedIndices)
    {
        // The range tests must come before the lookup: || stops at the first true operand, so seen
        // is never read outside its bounds. An index of 99 fails the second test, as valid ones
        // end at 98; a second row with index 64 passes both range tests and then finds seen[64]
        // already true.
        if (index < 0 || index >= kPlayerLoopSlotCount || seen[index])
            return false;
        // Marked only after the test, or each index would find its own mark and be taken for a
        // duplicate.
        seen[index] = true;
    }
    // Reached when no listed index was out of range or repeated. Flags that are still false are
    // not looked at, so an absent slot does not show here.
    return true;
}
} // namespace PlayerLoopSlotDetail

// The array's size in bytes divided by the size of one int32_t element gives its length, 396 / 4 =
// 99. This catches a row that was dropped, or added without raising the count. It cannot catch a
// mistyped index, because the number of rows stays right then; such an index either repeats
// another or leaves the range, and the next assertion reports it.
static_assert(sizeof(PlayerLoopSlotDetail::kListedIndices) / sizeof(int32_t) == kPlayerLoopSlotCount,
              "the slot list must name every step slot");
// A repeated index would put two names on one table entry, so the step of one module would
// overwrite that of another, and some other index would have no row at all. Giving MeshUpdate 74
// instead of 75, for instance, keeps 99 rows and passes the length check, but the second 74 finds
// its flag already set.
static_assert(PlayerLoopSlotDetail::EverySlotListedOnce(), "each step slot is listed exactly once");
