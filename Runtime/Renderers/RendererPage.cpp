#include "Runtime/Renderers/RendererPage.h"

#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"

namespace
{
// The record's range test, not a cast: the object may be any Object a script holds.
template <class T> T* AsDataRenderer(Object& object)
{
    return object.IsDerivedFrom(T::GetClassRecordStatic()) ? static_cast<T*>(&object) : nullptr;
}
} // namespace

ColorRGBAf DataRendererPage::SpriteRendererGetColor(Object& renderer)
{
    SpriteRenderer* sprite = AsDataRenderer<SpriteRenderer>(renderer);
    return sprite != nullptr ? sprite->GetColor() : MeshServices::SpriteRendererGetColor(renderer);
}

void DataRendererPage::SpriteRendererSetColor(Object& renderer, const ColorRGBAf& color)
{
    if (SpriteRenderer* sprite = AsDataRenderer<SpriteRenderer>(renderer))
        sprite->SetColor(color);
}

int32_t DataRendererPage::RendererGetSortingLayerID(Object& renderer)
{
    Renderer* data = AsDataRenderer<Renderer>(renderer);
    return data != nullptr ? data->GetSortingLayerID() : MeshServices::RendererGetSortingLayerID(renderer);
}

int16_t DataRendererPage::RendererGetSortingOrder(Object& renderer)
{
    Renderer* data = AsDataRenderer<Renderer>(renderer);
    return data != nullptr ? data->GetSortingOrder() : MeshServices::RendererGetSortingOrder(renderer);
}

DataRendererPage& GetDataRendererPage()
{
    static DataRendererPage s_Page;
    return s_Page;
}
