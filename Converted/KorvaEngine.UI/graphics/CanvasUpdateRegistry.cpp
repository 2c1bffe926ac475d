// Bodies of the canvas update registry and the clipper registry, written as
// converted code calls its callees. The queues are indexed sets of one shared
// code, reached by name on their own classes.

#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Converted/KorvaEngine.UI/graphics/ListAccess.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using ui_graphics::Call;

// Stages share one numbering that reaches each element through Rebuild: 0, 1 and 2 run over the
// layout queue, 3 and 4 over the graphic queue. PerformUpdate starts the graphic stages at this
// value plus one, so changing it moves both the end of one pass and the start of the other.
constexpr int32_t kCanvasUpdateLastLayoutStage = 2;
// Inclusive, like the layout bound, since the loops test with <=.
constexpr int32_t kCanvasUpdateLastGraphicStage = 4;

using RegistryQueue = KorvaEngine_UI_Collections_IndexedSet_KorvaEngine_UI_ICanvasElement;

// A queue's count and items straight from the set's list, as the set's count
// and indexer give them; the by-name calls cost more than the element's
// checks in a pass over many elements.
System_Collections_Generic_List_KorvaEngine_UI_ICanvasElement* RegistryQueueList(void* queue)
{
    // Both pointers go through CheckedList, first the set and then the list it holds. The list is
    // fetched anew on each call, so counts and items follow the queue even after a callback has
    // changed it.
    return ui_graphics::CheckedList(ui_graphics::CheckedList(static_cast<RegistryQueue*>(queue))->m_List);
}

int32_t RegistryQueueCount(void* queue)
{
    return RegistryQueueList(queue)->size;
}

// An index is good only until the next removal or sort, as both can put another element in its
// slot.
System_Object* RegistryQueueItem(void* queue, int32_t index)
{
    return ui_graphics::CheckedListItem<System_Object*>(RegistryQueueList(queue), index);
}

// True for a null pointer and also for an engine object whose native side is gone. The cast is
// unchecked, so the argument must be null or an engine object; ObjectValidForUpdate tests the type
// before it calls this.
bool RegistryIsNull(void* object, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// "<element>": the element's own ToString, as the error texts format it.
std::string RegistryElementText(System_Object* element, const TarvicMethodInfo* toString)
{
    // Lets an error text be built for a null element without a virtual call on it.
    if (element == nullptr)
        return "Null";
    auto* text = korva_api::CallVirtual<System_String*>(element, toString);
    // ToString may itself return null; the message is then built with nothing in the element's
    // place.
    if (text == nullptr)
        return std::string();
    return tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(text));
}
} // namespace

// Builds both queues before it subscribes, so the fields are set by the time the canvas event can
// reach PerformUpdate. Each registry constructed adds its own handler to that event, which is why
// construction belongs in get_instance alone.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_ctor);
    (void)method;
    TarvicClass* setClass = TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.ICanvasElement>);
    TarvicObject* layout = tarvic::vm::Object::New(setClass);
    Call<void>(setClass, ".ctor", 0, layout);
    TarvicObject* graphic = tarvic::vm::Object::New(setClass);
    Call<void>(setClass, ".ctor", 0, graphic);
    // Both fields are filled only once both sets are constructed, so a throw from either
    // constructor leaves neither queue stored.
    self->m_LayoutRebuildQueue = reinterpret_cast<decltype(self->m_LayoutRebuildQueue)>(layout);
    self->m_GraphicRebuildQueue = reinterpret_cast<decltype(self->m_GraphicRebuildQueue)>(graphic);
    // Canvas.willRenderCanvases += PerformUpdate; never removed.
    TarvicClass* handlerClass = TV_CLASS(KorvaEngine.Canvas + WillRenderCanvases);
    TarvicObject* handler = tarvic::vm::Object::New(handlerClass);
    // The two arguments are the delegate's target and its method: self, and the method info of
    // PerformUpdate passed as a native integer.
    Call<void>(handlerClass, ".ctor", 2, handler, static_cast<void*>(self),
               reinterpret_cast<intptr_t>(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::PerformUpdate())));
    KorvaEngine_Canvas_add_willRenderCanvases(
        reinterpret_cast<KorvaEngine_Canvas_WillRenderCanvases*>(handler),
        TV_METHOD(KorvaEngine.Canvas::add_willRenderCanvases(KorvaEngine.Canvas + WillRenderCanvases)));
}

// s_SortLayoutFunction = SortLayoutList;
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_cctor);
    (void)method;
    TarvicClass* comparisonClass = TV_CLASS(System.Comparison<KorvaEngine.UI.ICanvasElement>);
    TarvicObject* comparison = tarvic::vm::Object::New(comparisonClass);
    // The target is null because SortLayoutList is static and works on its two arguments alone.
    Call<void>(comparisonClass, ".ctor", 2, comparison, static_cast<void*>(nullptr),
               reinterpret_cast<intptr_t>(TV_METHOD(
                   KorvaEngine.UI.CanvasUpdateRegistry::SortLayoutList(KorvaEngine.UI.ICanvasElement, KorvaEngine.UI.ICanvasElement))));
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_CanvasUpdateRegistry_StaticFields>(TV_CLASS(KorvaEngine.UI.CanvasUpdateRegistry));
    // PerformUpdate reads this field right after ClassInit and hands it to Sort, so it has to be
    // filled during class initialisation.
    statics->s_SortLayoutFunction = reinterpret_cast<decltype(statics->s_SortLayoutFunction)>(comparison);
}

// Creates the registry on the first call and returns that one afterwards. Since the constructor
// subscribes PerformUpdate, the first registration or query is also what ties the registry to
// canvas rendering.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_get_instance)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_get_instance);
    (void)method;
    TarvicClass* registryClass = TV_CLASS(KorvaEngine.UI.CanvasUpdateRegistry);
    tarvic::vm::Runtime::ClassInit(registryClass);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_CanvasUpdateRegistry_StaticFields>(registryClass);
    if (statics->s_Instance == nullptr)
    {
        auto* registry = reinterpret_cast<KorvaEngine_UI_CanvasUpdateRegistry*>(tarvic::vm::Object::New(registryClass));
        KorvaEngine_UI_CanvasUpdateRegistry_ctor(registry, TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::.ctor()));
        // Stored after the constructor has returned, so if it throws, s_Instance stays null and
        // the next call tries again.
        statics->s_Instance = registry;
    }
    return statics->s_Instance;
}

// Not an engine object: valid while not null; an engine object: while its
// native object lives.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_ObjectValidForUpdate)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_ObjectValidForUpdate);
    (void)method;
    (void)self;
    if (element == nullptr)
        return false;
    // An element of another class must not reach the equality operator, which treats its argument
    // as an engine object. For such an element, being non-null is enough.
    if (!korva_api::IsInstance(element, TV_CLASS(KorvaEngine.Object)))
        return true;
    return !RegistryIsNull(element, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)));
}

// Downwards, since a removal fills its slot with the last entry.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_CleanInvalidItems)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_CleanInvalidItems);
    (void)method;
    TarvicClass* setClass = TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.ICanvasElement>);
    const TarvicMethodInfo* isDestroyed = TV_METHOD(KorvaEngine.UI.ICanvasElement::IsDestroyed());
    // The two arrays run in parallel: index 0 pairs the layout queue with LayoutComplete, index 1
    // the graphic queue with GraphicUpdateComplete. Reordering one without the other would send
    // elements the wrong completion.
    void* queues[] = {self->m_LayoutRebuildQueue, self->m_GraphicRebuildQueue};
    const TarvicMethodInfo* completions[] = {TV_METHOD(KorvaEngine.UI.ICanvasElement::LayoutComplete()),
                                             TV_METHOD(KorvaEngine.UI.ICanvasElement::GraphicUpdateComplete())};
    for (int queue = 0; queue < 2; ++queue)
    {
        // Take A, B, C, D with B destroyed: at i = 1 the removal moves D into slot 1, and D was
        // already examined at i = 3. An upward loop would go on to slot 2 and miss D.
        for (int32_t i = RegistryQueueCount(queues[queue]) - 1; i >= 0; --i)
        {
            auto* item = RegistryQueueItem(queues[queue], i);
            if (item == nullptr)
            {
                // A null entry has nothing to call a completion on, so it is just dropped.
                Call<void>(setClass, "RemoveAt", 1, queues[queue], i);
                continue;
            }
            if (korva_api::CallVirtual<bool>(item, isDestroyed))
            {
                // The element leaves the queue before its completion runs, so the completion finds
                // it already unqueued. The local item keeps the pointer for that call after the
                // slot has been refilled.
                Call<void>(setClass, "RemoveAt", 1, queues[queue], i);
                korva_api::CallVirtual<void>(item, completions[queue]);
            }
        }
    }
}

// Handles the willRenderCanvases event in a fixed order: clean both queues, sort the layout queue,
// run its stages and completions, clip, then run the graphic stages and completions. A stage
// passes over the whole queue before the next one starts, so an element at stage 1 can count on
// the valid elements queued at stage 0 having had their turn.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_PerformUpdate)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_PerformUpdate);
    (void)method;
    TarvicClass* registryClass = TV_CLASS(KorvaEngine.UI.CanvasUpdateRegistry);
    TarvicClass* setClass = TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.ICanvasElement>);
    // These handles are looked up once because the lambdas below use them for each element at each
    // stage.
    const TarvicMethodInfo* rebuild = TV_METHOD(KorvaEngine.UI.ICanvasElement::Rebuild(KorvaEngine.UI.CanvasUpdate));
    const TarvicMethodInfo* transformOf = TV_METHOD(KorvaEngine.UI.ICanvasElement::get_transform());
    const TarvicMethodInfo* valid = TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::ObjectValidForUpdate(KorvaEngine.UI.ICanvasElement));
    const TarvicMethodInfo* logException = TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception, KorvaEngine.Object));
    // Has to come before the sort, since SortLayoutList calls get_transform on the elements and
    // null entries must be gone by then. No performing flag has been raised yet, so completions
    // called from here can still unregister elements.
    KorvaEngine_UI_CanvasUpdateRegistry_CleanInvalidItems(self, TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::CleanInvalidItems()));

    // One guarded stage over a queue whose count is read again before every
    // element: what registers during the stage still gets it.
    auto runStage = [&](void* queue, int32_t stage)
    {
        // Only the layout queue can grow during its stages, as graphic registrations are refused
        // while theirs run. An element that joins during stage 1 gets stages 1 and 2 but not 0,
        // and it joins after the sort, so its place does not follow its depth.
        for (int32_t j = 0; j < RegistryQueueCount(queue); ++j)
        {
            auto* element = RegistryQueueItem(queue, j);
            // Tested again at each stage although the queue was cleaned, because an earlier
            // Rebuild may have destroyed this element. A skipped element stays in the queue, which
            // keeps the indexes steady.
            if (!KorvaEngine_UI_CanvasUpdateRegistry_ObjectValidForUpdate(self, element, valid))
                continue;
            // A managed exception from one Rebuild is logged and the loop moves on to the next
            // element. The one that threw stays queued and is called again at the next stage.
            try
            {
                korva_api::CallVirtual<void>(element, rebuild, stage);
            }
            catch (const TarvicExceptionWrapper& thrown)
            {
                // The log wants an engine object as its context, and the element itself need not
                // be one, so its transform is passed.
                auto* context = korva_api::CallVirtual<KorvaEngine_Object*>(element, transformOf);
                KorvaEngine_DebugLog_LogException_Exception_Object(reinterpret_cast<System_Exception*>(thrown.exception), context,
                                                                   logException);
            }
        }
    };
    auto completeAll = [&](void* queue, const TarvicMethodInfo* completion)
    {
        // Elements whose Rebuild threw or was skipped still get their completion.
        for (int32_t i = 0; i < RegistryQueueCount(queue); ++i)
            korva_api::CallVirtual<void>(RegistryQueueItem(queue, i), completion);
        // Emptying the set in one go after the loop, not entry by entry inside it, keeps the
        // indexes valid while completions run.
        Call<void>(setClass, "Clear", 0, queue);
    };

    // While this is set, RegistryUnregisterSide refuses to take elements out of the layout queue;
    // additions are still accepted.
    self->m_PerformingLayoutUpdate = true;
    tarvic::vm::Runtime::ClassInit(registryClass);
    // Puts elements with fewer ancestors first, so a parent rebuilds before its children within a
    // stage. One sort serves all three layout stages.
    Call<void>(setClass, "Sort", 1, self->m_LayoutRebuildQueue,
               static_cast<void*>(
                   tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_CanvasUpdateRegistry_StaticFields>(registryClass)->s_SortLayoutFunction));
    for (int32_t stage = 0; stage <= kCanvasUpdateLastLayoutStage; ++stage)
        runStage(self->m_LayoutRebuildQueue, stage);
    completeAll(self->m_LayoutRebuildQueue, TV_METHOD(KorvaEngine.UI.ICanvasElement::LayoutComplete()));
    // Lowered only after the completions, so an element cannot leave the layout queue from within
    // its own LayoutComplete.
    self->m_PerformingLayoutUpdate = false;

    // Clipping sits between the passes so that it sees finished layout and comes before graphics
    // are rebuilt. A graphic registration made by a clipper is served by the stages below, while a
    // layout registration waits for the next PerformUpdate.
    KorvaEngine_UI_ClipperRegistry_Cull(
        KorvaEngine_UI_ClipperRegistry_get_instance(TV_METHOD(KorvaEngine.UI.ClipperRegistry::get_instance())),
        TV_METHOD(KorvaEngine.UI.ClipperRegistry::Cull()));

    // Stricter than the layout flag: while it is set, the graphic queue refuses additions as well
    // as removals.
    self->m_PerformingGraphicUpdate = true;
    // Runs stages 3 and 4, from 2 + 1 up to and including the last. The graphic queue is not
    // sorted, so elements rebuild in the order the set holds them.
    for (int32_t stage = kCanvasUpdateLastLayoutStage + 1; stage <= kCanvasUpdateLastGraphicStage; ++stage)
        runStage(self->m_GraphicRebuildQueue, stage);
    completeAll(self->m_GraphicRebuildQueue, TV_METHOD(KorvaEngine.UI.ICanvasElement::GraphicUpdateComplete()));
    self->m_PerformingGraphicUpdate = false;
}

// Measures depth as the number of ancestors: 0 for a root, 1 for its child, 2 for a grandchild. A
// null or destroyed transform also gives 0 and so sorts level with the roots.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_ParentCount)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_ParentCount);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (RegistryIsNull(child, equality))
        return 0;
    const TarvicMethodInfo* parentOf = TV_METHOD(KorvaEngine.Transform::get_parent());
    int32_t count = 0;
    // The walk ends through the engine's equality, so a destroyed parent stops it just as a
    // missing one does.
    for (KorvaEngine_Transform* parent = KorvaEngine_Transform_get_parent(child, parentOf); !RegistryIsNull(parent, equality);
         parent = KorvaEngine_Transform_get_parent(parent, parentOf))
        ++count;
    return count;
}

// Orders by depth, shallow first: depths 1 and 3 give -2, which places x before y. Equal depths
// give 0 and leave the order to the sort. Each comparison walks both parent chains afresh.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_SortLayoutList)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_SortLayoutList);
    (void)method;
    const TarvicMethodInfo* transformOf = TV_METHOD(KorvaEngine.UI.ICanvasElement::get_transform());
    const TarvicMethodInfo* parentCount = TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::ParentCount(KorvaEngine.Transform));
    const int32_t depthX =
        KorvaEngine_UI_CanvasUpdateRegistry_ParentCount(korva_api::CallVirtual<KorvaEngine_Transform*>(x, transformOf), parentCount);
    const int32_t depthY =
        KorvaEngine_UI_CanvasUpdateRegistry_ParentCount(korva_api::CallVirtual<KorvaEngine_Transform*>(y, transformOf), parentCount);
    // Both depths are counts from 0 upwards, so the difference cannot overflow.
    return depthX - depthY;
}

// Takes the same path as the Try variant but drops the result, for callers that don't need to know
// whether the element was added.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForLayoutRebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForLayoutRebuild);
    (void)method;
    KorvaEngine_UI_CanvasUpdateRegistry_InternalRegisterCanvasElementForLayoutRebuild(
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::get_instance())), element,
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::InternalRegisterCanvasElementForLayoutRebuild(KorvaEngine.UI.ICanvasElement)));
}

// Passes back what AddUnique reports for the layout queue.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_TryRegisterCanvasElementForLayoutRebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_TryRegisterCanvasElementForLayoutRebuild);
    (void)method;
    return KorvaEngine_UI_CanvasUpdateRegistry_InternalRegisterCanvasElementForLayoutRebuild(
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::get_instance())), element,
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::InternalRegisterCanvasElementForLayoutRebuild(KorvaEngine.UI.ICanvasElement)));
}

// Does not look at m_PerformingLayoutUpdate, unlike the graphic counterpart: one element's layout
// may call for another's, and runStage picks up the newcomer by reading the count again. An
// element added as late as the completion loop gets LayoutComplete and is cleared with the rest,
// without a Rebuild.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_InternalRegisterCanvasElementForLayoutRebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_InternalRegisterCanvasElementForLayoutRebuild);
    (void)method;
    return Call<bool>(TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.ICanvasElement>), "AddUnique", 1,
                      self->m_LayoutRebuildQueue, static_cast<void*>(element));
}

// The result is dropped, so a refusal during the graphic stages shows up only as the logged error.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForGraphicRebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForGraphicRebuild);
    (void)method;
    KorvaEngine_UI_CanvasUpdateRegistry_InternalRegisterCanvasElementForGraphicRebuild(
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::get_instance())), element,
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(KorvaEngine.UI.ICanvasElement)));
}

// Here a false result also covers the refusal made while graphic elements are being rebuilt.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_TryRegisterCanvasElementForGraphicRebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_TryRegisterCanvasElementForGraphicRebuild);
    (void)method;
    return KorvaEngine_UI_CanvasUpdateRegistry_InternalRegisterCanvasElementForGraphicRebuild(
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::get_instance())), element,
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(KorvaEngine.UI.ICanvasElement)));
}

// if (m_PerformingGraphicUpdate) { Debug.LogError(element + " cannot be added for graphic rebuild while a graphic rebuild loop runs.");
// return false; }
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_InternalRegisterCanvasElementForGraphicRebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_InternalRegisterCanvasElementForGraphicRebuild);
    (void)method;
    // The flag spans the graphic stages and their completions. An element that asks for another
    // graphic rebuild from its own Rebuild or GraphicUpdateComplete is therefore turned down and
    // has to ask again after the pass.
    if (self->m_PerformingGraphicUpdate)
    {
        const std::string text = RegistryElementText(reinterpret_cast<System_Object*>(element), TV_METHOD(System.Object::ToString())) +
                                 " cannot be added for graphic rebuild while a graphic rebuild loop runs.";
        KorvaEngine_DebugLog_LogError_Object(reinterpret_cast<System_Object*>(tarvic::vm::String::New(text.c_str())),
                                             TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
        return false;
    }
    return Call<bool>(TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.ICanvasElement>), "AddUnique", 1,
                      self->m_GraphicRebuildQueue, static_cast<void*>(element));
}

// Goes through both sides, because an element may wait in either queue or in both. Each side is
// refused on its own flag: during the layout stages the layout removal is turned down while the
// graphic one still goes through.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_UnRegisterCanvasElementForRebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_UnRegisterCanvasElementForRebuild);
    (void)method;
    auto* registry = KorvaEngine_UI_CanvasUpdateRegistry_get_instance(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::get_instance()));
    KorvaEngine_UI_CanvasUpdateRegistry_InternalUnRegisterCanvasElementForLayoutRebuild(
        registry, element,
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::InternalUnRegisterCanvasElementForLayoutRebuild(KorvaEngine.UI.ICanvasElement)));
    KorvaEngine_UI_CanvasUpdateRegistry_InternalUnRegisterCanvasElementForGraphicRebuild(
        registry, element,
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::InternalUnRegisterCanvasElementForGraphicRebuild(KorvaEngine.UI.ICanvasElement)));
}

namespace
{
// One side of the unregistration: refused with an error while that side's
// stages run; otherwise the completion (registered or not) and the removal.
void RegistryUnregisterSide(bool performing, void* queue, System_Object* element, const TarvicMethodInfo* completion, TarvicClass* setClass,
                            const TarvicMethodInfo* toString, const TarvicMethodInfo* logError)
{
    // A removal refills its slot with the last entry, which would upset a loop walking by index.
    // With A, B, C and the loop at B, removing A moves C to slot 0, and C would miss the stage.
    if (performing)
    {
        const std::string text =
            "Trying to remove " + RegistryElementText(element, toString) + " from rebuild list while we are already inside a rebuild loop.";
        KorvaEngine_DebugLog_LogError_Object(reinterpret_cast<System_Object*>(tarvic::vm::String::New(text.c_str())), logError);
        return;
    }
    // Here the completion comes before the removal, the reverse of CleanInvalidItems, so a queued
    // element is still in the set while its completion runs.
    korva_api::CallVirtual<void>(element, completion);
    // The result is dropped: an element that was not queued is no error.
    Call<bool>(setClass, "Remove", 1, queue, static_cast<void*>(element));
}
} // namespace

TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_InternalUnRegisterCanvasElementForLayoutRebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_InternalUnRegisterCanvasElementForLayoutRebuild);
    (void)method;
    // Flag, queue and completion must all belong to the layout side. With the graphic flag, a
    // removal could get through while the layout queue is being walked.
    RegistryUnregisterSide(self->m_PerformingLayoutUpdate, self->m_LayoutRebuildQueue, reinterpret_cast<System_Object*>(element),
                           TV_METHOD(KorvaEngine.UI.ICanvasElement::LayoutComplete()),
                           TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.ICanvasElement>),
                           TV_METHOD(System.Object::ToString()), TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
}

TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_InternalUnRegisterCanvasElementForGraphicRebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_InternalUnRegisterCanvasElementForGraphicRebuild);
    (void)method;
    // Tests only the graphic flag, so this removal still works during the layout stages and during
    // clipping.
    RegistryUnregisterSide(self->m_PerformingGraphicUpdate, self->m_GraphicRebuildQueue, reinterpret_cast<System_Object*>(element),
                           TV_METHOD(KorvaEngine.UI.ICanvasElement::GraphicUpdateComplete()),
                           TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.ICanvasElement>),
                           TV_METHOD(System.Object::ToString()), TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
}

// True from just before the sort until the layout completions are done, and false again by the
// time clipping starts. The query goes through get_instance, so asking can itself create the
// registry.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingLayout)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingLayout);
    (void)method;
    return KorvaEngine_UI_CanvasUpdateRegistry_get_instance(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::get_instance()))
        ->m_PerformingLayoutUpdate;
}

// True for the span in which graphic registrations are refused, so a caller can test it first and
// avoid the logged error.
TV_BODY(KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingGraphics)
{
    TV_METHOD_INIT(KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingGraphics);
    (void)method;
    return KorvaEngine_UI_CanvasUpdateRegistry_get_instance(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::get_instance()))
        ->m_PerformingGraphicUpdate;
}

// Only creates the set. Unlike the canvas registry it subscribes to no event, since PerformUpdate
// calls Cull directly.
TV_BODY(KorvaEngine_UI_ClipperRegistry_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_ClipperRegistry_ctor);
    (void)method;
    TarvicClass* setClass = TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.IClipper>);
    TarvicObject* clippers = tarvic::vm::Object::New(setClass);
    Call<void>(setClass, ".ctor", 0, clippers);
    self->m_Clippers = reinterpret_cast<decltype(self->m_Clippers)>(clippers);
}

TV_BODY(KorvaEngine_UI_ClipperRegistry_get_instance)
{
    TV_METHOD_INIT(KorvaEngine_UI_ClipperRegistry_get_instance);
    (void)method;
    TarvicClass* registryClass = TV_CLASS(KorvaEngine.UI.ClipperRegistry);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_ClipperRegistry_StaticFields>(registryClass);
    if (statics->s_Instance == nullptr)
    {
        auto* registry = reinterpret_cast<KorvaEngine_UI_ClipperRegistry*>(tarvic::vm::Object::New(registryClass));
        KorvaEngine_UI_ClipperRegistry_ctor(registry, TV_METHOD(KorvaEngine.UI.ClipperRegistry::.ctor()));
        // The registry becomes reachable only after its constructor has set m_Clippers, which
        // Register, Unregister and Cull all use.
        statics->s_Instance = registry;
    }
    return statics->s_Instance;
}

TV_BODY(KorvaEngine_UI_ClipperRegistry_Cull)
{
    TV_METHOD_INIT(KorvaEngine_UI_ClipperRegistry_Cull);
    (void)method;
    TarvicClass* setClass = TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.IClipper>);
    // The count is read again before each clipper, so the loop follows changes that
    // PerformClipping makes to the set. Entries are called without a null test, which relies on
    // Register keeping null out.
    for (int32_t i = 0; i < Call<int32_t>(setClass, "get_Count", 0, self->m_Clippers); ++i)
        korva_api::CallVirtual<void>(Call<System_Object*>(setClass, "get_Item", 1, self->m_Clippers, i),
                                     TV_METHOD(KorvaEngine.UI.IClipper::PerformClipping()));
}

TV_BODY(KorvaEngine_UI_ClipperRegistry_Register)
{
    TV_METHOD_INIT(KorvaEngine_UI_ClipperRegistry_Register);
    (void)method;
    // A null is ignored without an error, and returning this early also avoids creating the
    // registry for nothing.
    if (c == nullptr)
        return;
    auto* registry = KorvaEngine_UI_ClipperRegistry_get_instance(TV_METHOD(KorvaEngine.UI.ClipperRegistry::get_instance()));
    Call<bool>(TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.IClipper>), "AddUnique", 1, registry->m_Clippers,
               static_cast<void*>(c));
}

TV_BODY(KorvaEngine_UI_ClipperRegistry_Unregister)
{
    TV_METHOD_INIT(KorvaEngine_UI_ClipperRegistry_Unregister);
    (void)method;
    auto* registry = KorvaEngine_UI_ClipperRegistry_get_instance(TV_METHOD(KorvaEngine.UI.ClipperRegistry::get_instance()));
    // The result is dropped, so the caller is not told whether the clipper was registered.
    Call<bool>(TV_CLASS(KorvaEngine.UI.Collections.IndexedSet<KorvaEngine.UI.IClipper>), "Remove", 1, registry->m_Clippers,
               static_cast<void*>(c));
}
