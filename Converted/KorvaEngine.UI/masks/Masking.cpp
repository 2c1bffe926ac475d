// Bodies of the stencil-material cache, the rectangle intersection and the
// destroy helpers, written as converted code calls its callees.

#include <algorithm>
#include <iterator>
#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using ui_graphics::Call;

// The UI shaders' names: the same literals are in the built-in shader list.
constexpr const char* kStencilProperties[] = {"_Stencil",         "_StencilOp",        "_StencilComp",
                                              "_StencilReadMask", "_StencilWriteMask", "_ColorMask"};
// Not among the six properties that Add demands of the base material, so a material without it is
// still accepted and the toggle is simply not set.
constexpr const char* kAlphaClipToggle = "_UseUIAlphaClip";
constexpr const char* kAlphaClipKeyword = "KORVA_UI_ALPHACLIP";
// Given to set_hideFlags for each derived material, since the cache and not a scene owns it and
// decides when it goes.
constexpr int32_t kHideAndDontSave = 61;
// Compared with the requested colour mask: a request with this mask and no positive stencil id
// changes nothing, so Add hands the base material back.
constexpr int32_t kColorWriteAll = 15;
// The stencil operation that never turns alpha clipping on, whatever the write mask.
constexpr int32_t kStencilKeep = 0;

using EntryList = System_Collections_Generic_List_KorvaEngine_UI_StencilMaterial_MatEntry;
using Entry = KorvaEngine_UI_StencilMaterial_MatEntry;

// The engine methods the cache calls, filled by the calling body.
struct MaterialCalls
{
    // The four fields share one type and Add fills them by position, so reordering them without
    // reordering that initialiser still compiles but passes the wrong method to each call.
    const TarvicMethodInfo* equality;
    const TarvicMethodInfo* getName;
    const TarvicMethodInfo* hasProperty;
    const TarvicMethodInfo* setInt;
};

// With null as one argument this also answers true for a reference whose native object is gone,
// which a plain pointer test would miss. The bodies below use it that way as their guard on entry.
bool SameObject(void* a, void* b, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(a), reinterpret_cast<KorvaEngine_Object*>(b), equality);
}

// Engine equality of two entries' references, answered at once unless one is
// null: only then does it ask whether the other's native object is gone.
bool EngineEqual(void* a, void* b, const TarvicMethodInfo* equality)
{
    if (a == b)
        return true;
    // Two different non-null references count as different without a call into the engine, which
    // keeps the cache search cheap: most comparisons in it end here.
    return (a == nullptr || b == nullptr) && SameObject(a, b, equality);
}

// Makes a managed string from UTF-8 text on each call, so callers on the path that runs on each
// rebuild should avoid it; the cached property ids exist for that reason.
System_String* Managed(const std::string& text)
{
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(text.c_str()));
}

std::string MaterialName(KorvaEngine_Material* material, const MaterialCalls& calls)
{
    auto* name = KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(material), calls.getName);
    // A null managed name becomes an empty string, so the texts built from it in Add need no check
    // of their own.
    return name == nullptr ? std::string() : tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(name));
}

// Asks by name, which is affordable because Add reaches it only when it builds a new material. The
// check that runs on each Add uses the ids instead.
bool HasProperty(KorvaEngine_Material* material, const char* name, const MaterialCalls& calls)
{
    return KorvaEngine_Material_HasProperty_String(material, Managed(name), calls.hasProperty);
}

// The stencil properties' ids, each asked by name once it can be answered:
// a mask asks for its material on every rebuild, and the names' conversions
// and lookups cost more than the cache search itself.
const int32_t* StencilPropertyIds(TarvicArray* array, const TarvicMethodInfo* propertyToID)
{
    auto* ids = reinterpret_cast<int32_t*>(tarvic::vm::Array::GetFirstElementAddress(array));
    // Asked in order: once the last is answered, all are.
    if (ids[std::size(kStencilProperties) - 1] >= 0) [[likely]]
        return ids;
    // Ids that are already answered are kept. If a lookup is cut short after the third name, the
    // last id is still -1, so the next call comes back here and asks only for the remaining three.
    for (size_t i = 0; i < std::size(kStencilProperties); ++i)
        if (ids[i] < 0)
            ids[i] = KorvaEngine_Shader_PropertyToID(Managed(kStencilProperties[i]), propertyToID);
    return ids;
}

void SetInt(KorvaEngine_Material* material, const char* name, int32_t value, const MaterialCalls& calls)
{
    KorvaEngine_Material_SetInt(material, Managed(name), value, calls.setInt);
}

// The entry list read through the list's shared code directly: each Add and
// Remove walks it, and a lookup of the callee by name per call cost as much
// as the walk.
struct EntryReads
{
    const TarvicMethodInfo* count;
    const TarvicMethodInfo* item;
};

// The cast relies on the entries being references: a list of MatEntry then has the same layout as
// a list of objects, and one shared body can read both. The method passed along still names the
// real list type.
System_Collections_Generic_List_System_Object* Shared(EntryList* list)
{
    return reinterpret_cast<System_Collections_Generic_List_System_Object*>(list);
}

int32_t EntryCount(EntryList* list, const EntryReads& reads)
{
    return System_Collections_Generic_List_Shared_get_Count(Shared(list), reads.count);
}

Entry* EntryAt(EntryList* list, int32_t index, const EntryReads& reads)
{
    return reinterpret_cast<Entry*>(System_Collections_Generic_List_Shared_get_Item(Shared(list), index, reads.item));
}

// A released entry's derived material goes; its base material is forgotten.
void DropEntry(Entry* entry, const TarvicMethodInfo* destroyImmediate)
{
    // The material is destroyed before the caller takes the entry off the list. A null or already
    // destroyed material is let through, because the callee returns early for it.
    KorvaEngine_UI_Misc_DestroyImmediate(reinterpret_cast<KorvaEngine_Object*>(entry->customMat), destroyImmediate);
    entry->baseMat = nullptr;
}
} // namespace

TV_BODY(KorvaEngine_UI_StencilMaterial_MatEntry_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_StencilMaterial_MatEntry_ctor);
    (void)method;
    // A default only: Add overwrites it with the requested function before the entry reaches the
    // list.
    self->compareFunction = 8;
}

TV_BODY(KorvaEngine_UI_StencilMaterial_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_StencilMaterial_cctor);
    (void)method;
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.StencilMaterial + MatEntry>);
    auto* list = reinterpret_cast<EntryList*>(tarvic::vm::Object::New(listClass));
    // New only allocates, so the constructor has to run before the list is stored where Add,
    // Remove and ClearAll find it.
    Call<void>(listClass, ".ctor", 0, list);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_StencilMaterial_StaticFields>(TV_CLASS(KorvaEngine.UI.StencilMaterial));
    statics->m_List = list;
    statics->s_StencilPropertyIds = tarvic::vm::Array::New(TV_CLASS(System.Int32), int32_t(std::size(kStencilProperties)));
    auto* ids = reinterpret_cast<int32_t*>(tarvic::vm::Array::GetFirstElementAddress(statics->s_StencilPropertyIds));
    // A negative value marks an id not yet asked for. Zero would pass as an answered id, so the
    // elements can't be left at zero.
    std::fill(ids, ids + std::size(kStencilProperties), -1);
}

TV_BODY(KorvaEngine_UI_StencilMaterial_Add_Material_Int32)
{
    TV_METHOD_INIT(KorvaEngine_UI_StencilMaterial_Add_Material_Int32);
    (void)method;
    (void)baseMat;
    (void)stencilID;
    return nullptr;
}

TV_BODY(KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask)
{
    TV_METHOD_INIT(KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask);
    (void)method;
    // Full read and write masks, 255 each, stand in for the two arguments this overload lacks.
    // Both overloads therefore share the same cache entries.
    return KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask_Int32_Int32(
        baseMat, stencilID, operation, compareFunction, colorWriteMask, 255, 255,
        TV_METHOD(KorvaEngine.UI.StencilMaterial::Add(KorvaEngine.Material, System.Int32, KorvaEngine.Rendering.StencilOp,
                                                      KorvaEngine.Rendering.CompareFunction, KorvaEngine.Rendering.ColorWriteMask,
                                                      System.Int32, System.Int32)));
}

// Finds or builds the material derived from baseMat for this exact set of stencil settings. A hit
// raises the entry's count and a miss adds an entry with count 1, so each successful Add needs one
// Remove. The returned material is shared by all callers with the same settings and belongs to the
// cache.
TV_BODY(KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask_Int32_Int32)
{
    TV_METHOD_INIT(KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask_Int32_Int32);
    (void)method;
    const MaterialCalls calls{TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
                              TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.Material::HasProperty(System.String)),
                              TV_METHOD(KorvaEngine.Material::SetInt(System.String, System.Int32))};
    // With stencilID 0 and colour mask 15 the base material comes back as it is, and no entry is
    // made or counted. With stencilID 0 and colour mask 0 the search goes on, because the colour
    // mask still has to be applied. A null or destroyed base also comes straight back.
    if ((stencilID <= 0 && static_cast<int32_t>(colorWriteMask) == kColorWriteAll) || SameObject(baseMat, nullptr, calls.equality))
        return baseMat;
    // The class's statics are asked once: each ask runs its initialisation check.
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_StencilMaterial_StaticFields>(TV_CLASS(KorvaEngine.UI.StencilMaterial));
    const int32_t* ids = StencilPropertyIds(statics->s_StencilPropertyIds, TV_METHOD(KorvaEngine.Shader::PropertyToID(System.String)));
    // Checked before the search, so a base material lacking a property never gets an entry. The
    // first one missing ends the call, and only that one is named in the warning.
    for (size_t i = 0; i < std::size(kStencilProperties); ++i)
    {
        const char* property = kStencilProperties[i];
        if (!KorvaEngine_Material_HasProperty_Int32(baseMat, ids[i], TV_METHOD(KorvaEngine.Material::HasProperty(System.Int32))))
        {
            KorvaEngine_DebugLog_LogWarning_Object_Object(
                reinterpret_cast<System_Object*>(
                    Managed("Material " + MaterialName(baseMat, calls) + " doesn't have " + property + " property")),
                reinterpret_cast<KorvaEngine_Object*>(baseMat),
                TV_METHOD(KorvaEngine.DebugLog::LogWarning(System.Object, KorvaEngine.Object)));
            // The caller gets the unmasked base material rather than null, and the list stays as
            // it was.
            return baseMat;
        }
    }
    EntryList* list = statics->m_List;
    const EntryReads reads{TV_METHOD(System.Collections.Generic.List<KorvaEngine.UI.StencilMaterial + MatEntry>::get_Count()),
                           TV_METHOD(System.Collections.Generic.List<KorvaEngine.UI.StencilMaterial + MatEntry>::get_Item(System.Int32))};
    // The count can be read once because nothing in the loop adds or removes entries.
    const int32_t count = EntryCount(list, reads);
    for (int32_t i = 0; i < count; ++i)
    {
        Entry* entry = EntryAt(list, i, reads);
        // All seven inputs must match, since each one ends up in the derived material.
        // useAlphaClip isn't compared because it follows from the operation and the write mask. A
        // setting added to the derived material must be added here too, or callers with different
        // values would share one material.
        if (EngineEqual(entry->baseMat, baseMat, calls.equality) && entry->stencilId == stencilID && entry->operation == operation &&
            entry->compareFunction == compareFunction && entry->readMask == readMask && entry->writeMask == writeMask &&
            entry->colorMask == colorWriteMask)
        {
            ++entry->count;
            return entry->customMat;
        }
    }
    TarvicClass* entryClass = TV_CLASS(KorvaEngine.UI.StencilMaterial + MatEntry);
    auto* entry = reinterpret_cast<Entry*>(tarvic::vm::Object::New(entryClass));
    KorvaEngine_UI_StencilMaterial_MatEntry_ctor(entry, TV_METHOD(KorvaEngine.UI.StencilMaterial + MatEntry::.ctor()));
    // Stands for the caller being served now; later hits add to it and Remove takes from it.
    entry->count = 1;
    entry->baseMat = baseMat;
    auto* custom = reinterpret_cast<KorvaEngine_Material*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Material)));
    // The derived material is constructed from the base, and the stencil values are then set on
    // this new object, so the base keeps its own.
    KorvaEngine_Material_ctor(custom, baseMat, TV_METHOD(KorvaEngine.Material::.ctor(KorvaEngine.Material)));
    KorvaEngine_Object_set_hideFlags(reinterpret_cast<KorvaEngine_Object*>(custom), kHideAndDontSave,
                                     TV_METHOD(KorvaEngine.Object::set_hideFlags(KorvaEngine.HideFlags)));
    entry->customMat = custom;
    entry->stencilId = stencilID;
    entry->operation = operation;
    entry->compareFunction = compareFunction;
    entry->readMask = readMask;
    entry->writeMask = writeMask;
    entry->colorMask = colorWriteMask;
    // Clipping is wanted only when the material can really write to the stencil. Operation 2 with
    // write mask 255 gives true; operation 0 with 255, or operation 2 with write mask 0, gives
    // false.
    entry->useAlphaClip = static_cast<int32_t>(operation) != kStencilKeep && writeMask > 0;
    // For id 1, operation 2, comparison 8, masks of 255, colour mask 15 and a base named Base this
    // gives "Stencil Id:1, Op:2, Comp:8, WriteMask:255, ReadMask:255, ColorMask:15, AlphaClip:True
    // (Base)". The write mask comes before the read mask here, the reverse of the parameter order.
    const std::string name = "Stencil Id:" + std::to_string(stencilID) + ", Op:" + std::to_string(operation) +
                             ", Comp:" + std::to_string(compareFunction) + ", WriteMask:" + std::to_string(writeMask) +
                             ", ReadMask:" + std::to_string(readMask) + ", ColorMask:" + std::to_string(colorWriteMask) +
                             ", AlphaClip:" + (entry->useAlphaClip ? "True" : "False") + " (" + MaterialName(baseMat, calls) + ")";
    KorvaEngine_Object_set_name(reinterpret_cast<KorvaEngine_Object*>(custom), Managed(name),
                                TV_METHOD(KorvaEngine.Object::set_name(System.String)));
    // These six names were checked on the base material above, so they are set without asking
    // again.
    SetInt(custom, "_Stencil", stencilID, calls);
    SetInt(custom, "_StencilOp", operation, calls);
    SetInt(custom, "_StencilComp", compareFunction, calls);
    SetInt(custom, "_StencilReadMask", readMask, calls);
    SetInt(custom, "_StencilWriteMask", writeMask, calls);
    SetInt(custom, "_ColorMask", colorWriteMask, calls);
    if (HasProperty(custom, kAlphaClipToggle, calls))
        SetInt(custom, kAlphaClipToggle, entry->useAlphaClip ? 1 : 0, calls);
    // The keyword is switched explicitly both ways, so the result doesn't depend on its state in
    // the base material.
    if (entry->useAlphaClip)
        KorvaEngine_Material_EnableKeyword(custom, Managed(kAlphaClipKeyword),
                                           TV_METHOD(KorvaEngine.Material::EnableKeyword(System.String)));
    else
        KorvaEngine_Material_DisableKeyword(custom, Managed(kAlphaClipKeyword),
                                            TV_METHOD(KorvaEngine.Material::DisableKeyword(System.String)));
    // Added last, when entry and material are complete, so a search can't find a half-filled
    // entry.
    Call<void>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.StencilMaterial + MatEntry>), "Add", 1, list, entry);
    return custom;
}

// Gives back one use of a material obtained from Add, found by the derived material and not by its
// settings. A material that is in no entry, such as a base material Add returned unchanged,
// normally matches nothing and is left alone.
TV_BODY(KorvaEngine_UI_StencilMaterial_Remove)
{
    TV_METHOD_INIT(KorvaEngine_UI_StencilMaterial_Remove);
    (void)method;
    if (SameObject(customMat, nullptr, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    EntryList* list =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_StencilMaterial_StaticFields>(TV_CLASS(KorvaEngine.UI.StencilMaterial))->m_List;
    const EntryReads reads{TV_METHOD(System.Collections.Generic.List<KorvaEngine.UI.StencilMaterial + MatEntry>::get_Count()),
                           TV_METHOD(System.Collections.Generic.List<KorvaEngine.UI.StencilMaterial + MatEntry>::get_Item(System.Int32))};
    const int32_t count = EntryCount(list, reads);
    for (int32_t i = 0; i < count; ++i)
    {
        Entry* entry = EntryAt(list, i, reads);
        if (!EngineEqual(entry->customMat, customMat, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
            continue;
        // With two users the count goes from 2 to 1 and the material stays; the next Remove takes
        // it to 0, and both material and entry go.
        if (--entry->count == 0)
        {
            DropEntry(entry, TV_METHOD(KorvaEngine.UI.Misc::DestroyImmediate(KorvaEngine.Object)));
            Call<void>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.StencilMaterial + MatEntry>), "RemoveAt", 1, list, i);
        }
        // Leaves after the first match. After RemoveAt the later entries have moved down by one
        // and the count read above is out of date, so the loop must not go on.
        return;
    }
}

// Empties the cache whatever the entries' counts are, so materials still held by callers are
// destroyed too.
TV_BODY(KorvaEngine_UI_StencilMaterial_ClearAll)
{
    TV_METHOD_INIT(KorvaEngine_UI_StencilMaterial_ClearAll);
    (void)method;
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.StencilMaterial + MatEntry>);
    EntryList* list =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_StencilMaterial_StaticFields>(TV_CLASS(KorvaEngine.UI.StencilMaterial))->m_List;
    const EntryReads reads{TV_METHOD(System.Collections.Generic.List<KorvaEngine.UI.StencilMaterial + MatEntry>::get_Count()),
                           TV_METHOD(System.Collections.Generic.List<KorvaEngine.UI.StencilMaterial + MatEntry>::get_Item(System.Int32))};
    // The materials go first, because clearing the list drops the references needed to reach them.
    for (int32_t i = 0, count = EntryCount(list, reads); i < count; ++i)
        DropEntry(EntryAt(list, i, reads), TV_METHOD(KorvaEngine.UI.Misc::DestroyImmediate(KorvaEngine.Object)));
    Call<void>(listClass, "Clear", 0, list);
}

// The overlap runs from the larger of the two minimums to the smaller of the two maximums on each
// axis. For (0, 0) sized 10 by 10 and (6, 4) sized 10 by 10, x runs from 6 to 10 and y from 4 to
// 10, giving (6, 4) sized 4 by 6.
TV_BODY(KorvaEngine_UI_Clipping_RectIntersect)
{
    TV_METHOD_INIT(KorvaEngine_UI_Clipping_RectIntersect);
    (void)method;
    const float xMin = std::max(a.m_XMin, b.m_XMin);
    const float xMax = std::min(a.m_XMin + a.m_Width, b.m_XMin + b.m_Width);
    const float yMin = std::max(a.m_YMin, b.m_YMin);
    const float yMax = std::min(a.m_YMin + a.m_Height, b.m_YMin + b.m_Height);
    // Stays all zero when the rectangles are apart, so position and size are both zero then.
    KorvaEngine_Rect result{};
    // Equality is let through: rectangles that only touch give a result with zero width or height
    // at the shared edge, not the zero rectangle. The test also keeps the sizes below from being
    // negative.
    if (xMax >= xMin && yMax >= yMin)
    {
        result.m_XMin = xMin;
        result.m_YMin = yMin;
        result.m_Width = xMax - xMin;
        result.m_Height = yMax - yMin;
    }
    return result;
}

TV_BODY(KorvaEngine_UI_Misc_Destroy)
{
    TV_METHOD_INIT(KorvaEngine_UI_Misc_Destroy);
    (void)method;
    if (SameObject(obj, nullptr, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // Playing or not decides between the engine's Destroy and its DestroyImmediate; only the first
    // needs the detaching, as the object may outlive this call.
    if (KorvaEngine_Application_get_isPlaying(TV_METHOD(KorvaEngine.Application::get_isPlaying())))
    {
        // Detached first, so that it leaves its parent's children this frame.
        if (korva_api::IsInstance(obj, TV_CLASS(KorvaEngine.GameObject)))
            KorvaEngine_Transform_set_parent(KorvaEngine_GameObject_get_transform(reinterpret_cast<KorvaEngine_GameObject*>(obj),
                                                                                  TV_METHOD(KorvaEngine.GameObject::get_transform())),
                                             nullptr, TV_METHOD(KorvaEngine.Transform::set_parent(KorvaEngine.Transform)));
        KorvaEngine_Object_Destroy_Object(obj, TV_METHOD(KorvaEngine.Object::Destroy(KorvaEngine.Object)));
    }
    else
        KorvaEngine_Object_DestroyImmediate_Object(obj, TV_METHOD(KorvaEngine.Object::DestroyImmediate(KorvaEngine.Object)));
}

// Used by DropEntry for derived materials. Unlike Destroy above it asks whether this is the
// editor, not whether the application is playing, and it detaches nothing. Outside the editor it
// falls back to the engine's ordinary Destroy, so callers can't count on the object being gone on
// return.
TV_BODY(KorvaEngine_UI_Misc_DestroyImmediate)
{
    TV_METHOD_INIT(KorvaEngine_UI_Misc_DestroyImmediate);
    (void)method;
    if (SameObject(obj, nullptr, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    if (KorvaEngine_Application_get_isEditor(TV_METHOD(KorvaEngine.Application::get_isEditor())))
        KorvaEngine_Object_DestroyImmediate_Object(obj, TV_METHOD(KorvaEngine.Object::DestroyImmediate(KorvaEngine.Object)));
    else
        KorvaEngine_Object_Destroy_Object(obj, TV_METHOD(KorvaEngine.Object::Destroy(KorvaEngine.Object)));
}
