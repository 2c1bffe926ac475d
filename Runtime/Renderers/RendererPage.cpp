#include "Runtime/Renderers/RendererPage.h"

#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"

namespace
{
// The record's range test, not a cast: the object may be any Object a script holds.
template <class T> T* AsRenderer(Object& object)
{
    return object.IsDerivedFrom(T::GetClassRecordStatic()) ? static_cast<T*>(&object) : nullptr;
}
} // namespace

ColorRGBAf RendererPage::SpriteRendererGetColor(Object& renderer)
{
    SpriteRenderer* sprite = AsRenderer<SpriteRenderer>(renderer);
    return sprite != nullptr ? sprite->GetColor() : MeshServices::SpriteRendererGetColor(renderer);
}

void RendererPage::SpriteRendererSetColor(Object& renderer, const ColorRGBAf& color)
{
    if (SpriteRenderer* sprite = AsRenderer<SpriteRenderer>(renderer))
        sprite->SetColor(color);
}

int32_t RendererPage::RendererGetSortingLayerID(Object& renderer)
{
    Renderer* data = AsRenderer<Renderer>(renderer);
    return data != nullptr ? data->GetSortingLayerID() : MeshServices::RendererGetSortingLayerID(renderer);
}

int16_t RendererPage::RendererGetSortingOrder(Object& renderer)
{
    Renderer* data = AsRenderer<Renderer>(renderer);
    return data != nullptr ? data->GetSortingOrder() : MeshServices::RendererGetSortingOrder(renderer);
}

RendererPage& GetRendererPage()
{
    static RendererPage s_Page;
    return s_Page;
}
