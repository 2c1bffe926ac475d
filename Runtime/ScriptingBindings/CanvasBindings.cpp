// Internal calls of KorvaEngine.Canvas, KorvaEngine.CanvasGroup and
// KorvaEngine.CanvasRenderer: the canvas UI's objects through its services,
// the walks up the canvas nesting, and the conversions between the UI
// library's vertex lists and its separate component lists.

#include <algorithm>
#include <type_traits>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Text.h"
#include "Runtime/ScriptingBindings/UIBindingsCommon.h"

// Turns managed canvas UI calls into calls on CanvasServices and keeps no state of its own between
// them. Most calls resolve the wrapper to its native object through AskCanvasUI or
// AskCanvasUIWithOptional, then hand back a number, 0 or 1, a wrapper or a value written through a
// pointer. Some canvas getters first climb the parent canvases, because their answer belongs to
// the root or to the nearest canvas that overrides sorting. The vertex stream calls touch no
// canvas object: they check the managed lists, copy what they need into temporary arrays, and fill
// the output lists last.
struct KorvaEngine_Camera;
struct KorvaEngine_Canvas;
struct KorvaEngine_CanvasGroup;
struct KorvaEngine_CanvasRenderer;
struct KorvaEngine_Color;
struct KorvaEngine_Material;
struct KorvaEngine_Mesh;
struct KorvaEngine_Rect;
struct KorvaEngine_Texture;

namespace
{
// The change flags that say a canvas renderer has moved.
constexpr uint16_t kCanvasRendererMovedFlags = 0x407;

// The canvas at the top of the nesting.
::Object& RootCanvasOf(::Object& canvas)
{
    // The climb ends at the first canvas without a parent, so a canvas that is not nested is its
    // own root. The loop relies on the nesting being a finite chain that ends in null. The result
    // is a reference because the starting canvas exists already, so there is always an answer.
    CanvasServices& services = GetCanvasServices();
    ::Object* current = &canvas;
    while (::Object* parent = services.GetParentCanvas(*current))
        current = parent;
    return *current;
}

// Resolves the canvas object behind the wrapper and asks the services of it;
// a boolean answer crosses as 0 or 1.
template <class Layout, class Result, class... Parameters, class... Arguments>
auto AskCanvasUI(Layout* self, Result (CanvasServices::*service)(::Object&, Parameters...), Arguments... arguments)
{
    ::Object& object = korva::bindings::ResolveNativeObject<::Object>(self);
    // The branch is picked at compile time from the service's declared result type, so only a true
    // bool is turned into 0 or 1. Integers, floats and colours pass through unchanged. Services
    // that return nothing take the second branch too, since returning a void expression is legal
    // in a function whose deduced type is void.
    if constexpr (std::is_same_v<Result, bool>)
        return korva::bindings::BooleanResult((GetCanvasServices().*service)(object, arguments...));
    else
        return (GetCanvasServices().*service)(object, arguments...);
}

// The same for a call with an optional object argument, none when null or
// destroyed.
template <class Layout, class ArgumentLayout, class... Arguments>
void AskCanvasUIWithOptional(Layout* self, void (CanvasServices::*service)(::Object&, ::Object*, Arguments...), ArgumentLayout* optional,
                             Arguments... arguments)
{
    ::Object& object = korva::bindings::ResolveNativeObject<::Object>(self);
    (GetCanvasServices().*service)(object, korva::bindings::ReadOptionalNativeObject<::Object>(optional), arguments...);
}

// The lists of the vertex-stream calls must all be there; nothing is filled
// before every list has been checked.
ScriptingObjectPtr CanvasStreamList(System_Object* list)
{
    // Hands back the checked list as a scripting object, so callers work with the result and do
    // not need the raw argument again.
    return korva::bindings::ui::RequireList(list, "The vertex stream lists cannot be null");
}
} // namespace

namespace korva::icalls::KorvaEngine::Canvas
{
int32_t get_renderMode(KorvaEngine_Canvas* self)
{
    return AskCanvasUI(self, &CanvasServices::GetRenderMode);
}

int32_t get_isRootCanvas(KorvaEngine_Canvas* self)
{
    ::Object& canvas = bindings::ResolveNativeObject<::Object>(self);
    // A canvas counts as root exactly when it has no parent canvas, the same condition that ends
    // the climb in RootCanvasOf. The two must stay in step, or a canvas could deny being root
    // while get_rootCanvas returns it.
    return bindings::BooleanResult(GetCanvasServices().GetParentCanvas(canvas) == nullptr);
}

KorvaEngine_Canvas* get_rootCanvas(KorvaEngine_Canvas* self)
{
    return bindings::WrapperAs<KorvaEngine_Canvas>(&RootCanvasOf(bindings::ResolveNativeObject<::Object>(self)));
}

KorvaEngine_Camera* get_worldCamera(KorvaEngine_Canvas* self)
{
    const InstanceID camera = AskCanvasUI(self, &CanvasServices::GetWorldCamera);
    // The service answers with an instance identifier, not an object pointer, so the wrapper is
    // looked up by identifier. What comes back is already a managed object and only needs its
    // layout type, which is why WrapperAs is not used here.
    return bindings::AsLayout<KorvaEngine_Camera>(GetScriptingWrapperForInstanceID(camera));
}

float get_scaleFactor(KorvaEngine_Canvas* self)
{
    // Reads the root's factor, whereas set_scaleFactor stores on the canvas it is given. With a
    // root at 2 and a nested canvas set to 3, reading the nested canvas still gives 2. The pair
    // for referencePixelsPerUnit works the same way.
    return GetCanvasServices().GetScaleFactor(RootCanvasOf(bindings::ResolveNativeObject<::Object>(self)));
}

void set_scaleFactor(KorvaEngine_Canvas* self, float value)
{
    AskCanvasUI(self, &CanvasServices::SetScaleFactor, value);
}

float get_referencePixelsPerUnit(KorvaEngine_Canvas* self)
{
    return GetCanvasServices().GetReferencePixelsPerUnit(RootCanvasOf(bindings::ResolveNativeObject<::Object>(self)));
}

void set_referencePixelsPerUnit(KorvaEngine_Canvas* self, float value)
{
    AskCanvasUI(self, &CanvasServices::SetReferencePixelsPerUnit, value);
}

int32_t get_pixelPerfect(KorvaEngine_Canvas* self)
{
    return AskCanvasUI(self, &CanvasServices::GetPixelPerfect);
}

int32_t get_renderOrder(KorvaEngine_Canvas* self)
{
    return AskCanvasUI(self, &CanvasServices::GetRenderOrder);
}

int32_t get_overrideSorting(KorvaEngine_Canvas* self)
{
    return AskCanvasUI(self, &CanvasServices::GetOverrideSorting);
}

void set_overrideSorting(KorvaEngine_Canvas* self, int32_t value)
{
    // Managed booleans arrive as 32-bit integers, so any non-zero value counts as true. A plain
    // cast to a narrower type could lose the set bits.
    AskCanvasUI(self, &CanvasServices::SetOverrideSorting, value != 0);
}

// The order of the nearest canvas up the nesting that overrides sorting, or of
// the root.
int32_t get_sortingOrder(KorvaEngine_Canvas* self)
{
    // The canvas itself is tested first, so its own override wins over its parents. Take C inside
    // B inside root A, where only B overrides sorting, with order 5, and A has order 2: asking C
    // gives 5. If B did not override, the climb would end at A and give 2.
    CanvasServices& services = GetCanvasServices();
    ::Object* current = &bindings::ResolveNativeObject<::Object>(self);
    while (!services.GetOverrideSorting(*current))
    {
        ::Object* parent = services.GetParentCanvas(*current);
        // Leaving before current is replaced keeps it on the root, which is never null, so the
        // read after the loop always has a canvas to ask.
        if (parent == nullptr)
            break;
        current = parent;
    }
    return services.GetSortingOrder(*current);
}

void set_sortingOrder(KorvaEngine_Canvas* self, int32_t value)
{
    // The order is narrowed to 16 bits before it is stored, so only -32768 to 32767 survive
    // unchanged. For example, 40000 becomes 40000 - 65536 = -25536.
    AskCanvasUI(self, &CanvasServices::SetSortingOrder, static_cast<int16_t>(value));
}

int32_t get_targetDisplay(KorvaEngine_Canvas* self)
{
    return AskCanvasUI(self, &CanvasServices::GetTargetDisplay);
}

int32_t get_sortingLayerID(KorvaEngine_Canvas* self)
{
    return AskCanvasUI(self, &CanvasServices::GetSortingLayerID);
}

void set_sortingLayerID(KorvaEngine_Canvas* self, int32_t value)
{
    AskCanvasUI(self, &CanvasServices::SetSortingLayerID, value);
}

KorvaEngine_Material* GetDefaultCanvasMaterial()
{
    return bindings::WrapperAs<KorvaEngine_Material>(GetCanvasServices().GetDefaultCanvasMaterial());
}

KorvaEngine_Material* GetETC1SupportedCanvasMaterial()
{
    return bindings::WrapperAs<KorvaEngine_Material>(GetCanvasServices().GetETC1SupportedCanvasMaterial());
}
} // namespace korva::icalls::KorvaEngine::Canvas

namespace korva::icalls::KorvaEngine::CanvasGroup
{
float get_alpha(KorvaEngine_CanvasGroup* self)
{
    return AskCanvasUI(self, &CanvasServices::GetAlpha);
}

void set_alpha(KorvaEngine_CanvasGroup* self, float value)
{
    AskCanvasUI(self, &CanvasServices::SetAlpha, value);
}

int32_t get_interactable(KorvaEngine_CanvasGroup* self)
{
    return AskCanvasUI(self, &CanvasServices::GetInteractable);
}

int32_t get_blocksRaycasts(KorvaEngine_CanvasGroup* self)
{
    return AskCanvasUI(self, &CanvasServices::GetBlocksRaycasts);
}

int32_t get_ignoreParentGroups(KorvaEngine_CanvasGroup* self)
{
    return AskCanvasUI(self, &CanvasServices::GetIgnoreParentGroups);
}
} // namespace korva::icalls::KorvaEngine::CanvasGroup

namespace korva::icalls::KorvaEngine::CanvasRenderer
{
void INTERNAL_CALL_SetColor(KorvaEngine_CanvasRenderer* self_, KorvaEngine_Color* color)
{
    // Structures cross by address in the INTERNAL_CALL functions: an input is read through the
    // pointer into the engine's type before the service is called.
    AskCanvasUI(self_, &CanvasServices::SetColor, bindings::ReadValue<ColorRGBAf>(color));
}

void INTERNAL_CALL_GetColor(KorvaEngine_CanvasRenderer* self_, KorvaEngine_Color* value)
{
    // The function returns nothing to the managed side; the colour goes out through the caller's
    // pointer. The service is asked before WriteValue runs, as its answer is an argument of that
    // call.
    bindings::WriteValue(value, AskCanvasUI(self_, &CanvasServices::GetColor));
}

void INTERNAL_CALL_EnableRectClipping(KorvaEngine_CanvasRenderer* self_, KorvaEngine_Rect* rect)
{
    AskCanvasUI(self_, &CanvasServices::EnableRectClipping, bindings::ReadValue<::Rectf>(rect));
}

void DisableRectClipping(KorvaEngine_CanvasRenderer* self)
{
    AskCanvasUI(self, &CanvasServices::DisableRectClipping);
}

void set_hasPopInstruction(KorvaEngine_CanvasRenderer* self, int32_t value)
{
    AskCanvasUI(self, &CanvasServices::SetHasPopInstruction, value != 0);
}

int32_t get_materialCount(KorvaEngine_CanvasRenderer* self)
{
    return AskCanvasUI(self, &CanvasServices::GetMaterialCount);
}

void set_materialCount(KorvaEngine_CanvasRenderer* self, int32_t value)
{
    AskCanvasUI(self, &CanvasServices::SetMaterialCount, value);
}

void SetMaterial(KorvaEngine_CanvasRenderer* self, KorvaEngine_Material* material, int32_t index)
{
    AskCanvasUIWithOptional(self, &CanvasServices::SetMaterial, material, index);
}

void set_popMaterialCount(KorvaEngine_CanvasRenderer* self, int32_t value)
{
    AskCanvasUI(self, &CanvasServices::SetPopMaterialCount, value);
}

void SetPopMaterial(KorvaEngine_CanvasRenderer* self, KorvaEngine_Material* material, int32_t index)
{
    AskCanvasUIWithOptional(self, &CanvasServices::SetPopMaterial, material, index);
}

void SetTexture(KorvaEngine_CanvasRenderer* self, KorvaEngine_Texture* texture)
{
    AskCanvasUIWithOptional(self, &CanvasServices::SetTexture, texture);
}

void SetAlphaTexture(KorvaEngine_CanvasRenderer* self, KorvaEngine_Texture* texture)
{
    AskCanvasUIWithOptional(self, &CanvasServices::SetAlphaTexture, texture);
}

void SetMesh(KorvaEngine_CanvasRenderer* self, KorvaEngine_Mesh* mesh)
{
    AskCanvasUIWithOptional(self, &CanvasServices::SetMesh, mesh);
}

void Clear(KorvaEngine_CanvasRenderer* self)
{
    AskCanvasUI(self, &CanvasServices::Clear);
}

int32_t get_cull(KorvaEngine_CanvasRenderer* self)
{
    return AskCanvasUI(self, &CanvasServices::GetCull);
}

void set_cull(KorvaEngine_CanvasRenderer* self, int32_t value)
{
    AskCanvasUI(self, &CanvasServices::SetCull, value != 0);
}

int32_t get_absoluteDepth(KorvaEngine_CanvasRenderer* self)
{
    CanvasServices& services = GetCanvasServices();
    ::Object& renderer = bindings::ResolveNativeObject<::Object>(self);
    // The depth is asked for only when the renderer has a canvas. Without one the answer is -1, so
    // callers must be ready for a negative depth.
    return services.GetCanvas(renderer) != nullptr ? services.GetAbsoluteDepth(renderer) : -1;
}

int32_t get_hasMoved(KorvaEngine_CanvasRenderer* self)
{
    const uint16_t flags = AskCanvasUI(self, &CanvasServices::GetChangeFlags);
    // One shared bit is enough. The mask 0x407 covers bits 0, 1, 2 and 10: flags of 0x408 leave
    // 0x400 and give 1, while 0x008 leaves nothing and gives 0. The flags are only read here, so
    // asking does not reset them.
    return bindings::BooleanResult((flags & kCanvasRendererMovedFlags) != 0);
}

// ---- Vertex streams ----------------------------------------------------------------

void SplitUIVertexStreamsInternal(System_Object* verts, System_Object* positions, System_Object* colors, System_Object* uv0S,
                                  System_Object* uv1S, System_Object* normals, System_Object* tangents)
{
    // All seven lists are checked before the first one is read, so a null among the later
    // arguments raises while the output lists are still as the caller left them.
    const ScriptingObjectPtr vertexList = CanvasStreamList(verts);
    const ScriptingObjectPtr positionList = CanvasStreamList(positions);
    const ScriptingObjectPtr colorList = CanvasStreamList(colors);
    const ScriptingObjectPtr uv0List = CanvasStreamList(uv0S);
    const ScriptingObjectPtr uv1List = CanvasStreamList(uv1S);
    const ScriptingObjectPtr normalList = CanvasStreamList(normals);
    const ScriptingObjectPtr tangentList = CanvasStreamList(tangents);

    // The vertex list alone sets the length of the six outputs; what the component lists held
    // before is not consulted. An empty vertex list skips the loop and passes empty arrays to the
    // fills.
    const size_t count = static_cast<size_t>(bindings::ui::ListCount<UIVertex>(vertexList));
    dynamic_array<Vector3f> positionValues(count, MemLabel::TempAlloc);
    dynamic_array<ColorRGBA32> colorValues(count, MemLabel::TempAlloc);
    dynamic_array<Vector2f> uv0Values(count, MemLabel::TempAlloc);
    dynamic_array<Vector2f> uv1Values(count, MemLabel::TempAlloc);
    dynamic_array<Vector3f> normalValues(count, MemLabel::TempAlloc);
    dynamic_array<UIVector4> tangentValues(count, MemLabel::TempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        // The vertex is taken out of the list once and then spread over the arrays at the same
        // position, so entry i of each array describes vertex i.
        const auto vertex = bindings::ui::ListElement<UIVertex>(vertexList, static_cast<int32_t>(i));
        positionValues[i] = vertex.position;
        colorValues[i] = vertex.color;
        uv0Values[i] = vertex.uv0;
        uv1Values[i] = vertex.uv1;
        normalValues[i] = vertex.normal;
        tangentValues[i] = vertex.tangent;
    }

    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    // Each fill names the managed element class that matches the native type of its array:
    // Vector3f with vector3, ColorRGBA32 with color32, UIVector4 with vector4. A change to one
    // side needs the same change to the other.
    bindings::ui::FillList(positionList, classes.vector3, positionValues);
    bindings::ui::FillList(colorList, classes.color32, colorValues);
    bindings::ui::FillList(uv0List, classes.vector2, uv0Values);
    bindings::ui::FillList(uv1List, classes.vector2, uv1Values);
    bindings::ui::FillList(normalList, classes.vector3, normalValues);
    bindings::ui::FillList(tangentList, classes.vector4, tangentValues);
}

void SplitIndiciesStreamsInternal(System_Object* verts, System_Object* indicies)
{
    const ScriptingObjectPtr vertexList = CanvasStreamList(verts);
    const ScriptingObjectPtr indexList = CanvasStreamList(indicies);
    const int32_t count = bindings::ui::ListCount<UIVertex>(vertexList);
    dynamic_array<int32_t> indexValues(static_cast<size_t>(count), MemLabel::TempAlloc);
    // Splitting merges no equal vertices, so each vertex simply gets its own position as index:
    // four vertices give 0, 1, 2, 3. Passed to CreateUIVertexStreamInternal with the lists from
    // SplitUIVertexStreamsInternal, these indices rebuild the vertices in their first order.
    for (int32_t i = 0; i < count; ++i)
        indexValues[static_cast<size_t>(i)] = i;
    bindings::ui::FillList(indexList, GetScriptingManager()->GetCoreLibraryClasses().int32, indexValues);
}

void CreateUIVertexStreamInternal(System_Object* verts, System_Object* positions, System_Object* colors, System_Object* uv0S,
                                  System_Object* uv1S, System_Object* normals, System_Object* tangents, System_Object* indicies)
{
    // Here the vertex list is the output and the other seven are inputs, the reverse of the split
    // calls. It is still checked first, along with the rest.
    const ScriptingObjectPtr vertexList = CanvasStreamList(verts);
    const ScriptingObjectPtr positionList = CanvasStreamList(positions);
    const ScriptingObjectPtr colorList = CanvasStreamList(colors);
    const ScriptingObjectPtr uv0List = CanvasStreamList(uv0S);
    const ScriptingObjectPtr uv1List = CanvasStreamList(uv1S);
    const ScriptingObjectPtr normalList = CanvasStreamList(normals);
    const ScriptingObjectPtr tangentList = CanvasStreamList(tangents);
    const ScriptingObjectPtr indexList = CanvasStreamList(indicies);

    // Every index must name an element of every component list.
    const int32_t componentCount =
        std::min({bindings::ui::ListCount<Vector3f>(positionList), bindings::ui::ListCount<ColorRGBA32>(colorList),
                  bindings::ui::ListCount<Vector2f>(uv0List), bindings::ui::ListCount<Vector2f>(uv1List),
                  bindings::ui::ListCount<Vector3f>(normalList), bindings::ui::ListCount<UIVector4>(tangentList)});
    // The number of vertices produced follows the index list, not the component lists. Indices 0,
    // 1, 2, 2, 3, 0 over four components produce six vertices, with components 0 and 2 used twice.
    const size_t count = static_cast<size_t>(bindings::ui::ListCount<int32_t>(indexList));
    dynamic_array<int32_t> indexValues(count, MemLabel::TempAlloc);
    for (size_t j = 0; j < count; ++j)
    {
        const auto index = bindings::ui::ListElement<int32_t>(indexList, static_cast<int32_t>(j));
        // The shortest component list sets the limit. With five lists of 4 elements and one of 3,
        // componentCount is 3, so index 2 passes while 3 and -1 raise. With an empty component
        // list, any index at all raises.
        if (index < 0 || index >= componentCount)
            RaiseArgumentException("Vertex stream index %d is outside the component lists of %d elements", index, componentCount);
        indexValues[j] = index;
    }

    // Building starts only after the whole index list has passed, and uses the checked copies in
    // indexValues, so the element reads below need no range tests of their own.
    dynamic_array<UIVertex> vertices(count, MemLabel::TempAlloc);
    for (size_t j = 0; j < count; ++j)
    {
        const int32_t index = indexValues[j];
        UIVertex& vertex = vertices[j];
        vertex.position = bindings::ui::ListElement<Vector3f>(positionList, index);
        vertex.normal = bindings::ui::ListElement<Vector3f>(normalList, index);
        vertex.color = bindings::ui::ListElement<ColorRGBA32>(colorList, index);
        vertex.uv0 = bindings::ui::ListElement<Vector2f>(uv0List, index);
        vertex.uv1 = bindings::ui::ListElement<Vector2f>(uv1List, index);
        vertex.tangent = bindings::ui::ListElement<UIVector4>(tangentList, index);
    }
    // The output list is written only here, after the last point where a bad index can raise, so a
    // rejected call leaves the caller's vertices untouched.
    bindings::ui::FillList(vertexList, GetTextRenderingScriptingClasses().uiVertex, vertices);
}
} // namespace korva::icalls::KorvaEngine::CanvasRenderer
