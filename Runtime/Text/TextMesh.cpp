/*
 * Turns a component's text and style fields into a mesh that a MeshRenderer on the same game
 * object can show. Loading and SetText lead to ApplyToMesh, which asks the shared layout cache for
 * a laid-out mesh and copies it, moved and scaled, into the component's own mesh.
 * SetupMeshRenderer is the only step that touches the material; both steps assign the mesh. The
 * two meet in GetMesh and GetFont, which supply a replacement when the stored reference does not
 * resolve.
 */
#include "Runtime/Text/TextMesh.h"

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

namespace TextRenderingPrivate
{
KORVA_IMPLEMENT_OBJECT_CLASS(TextMesh)

namespace
{
void OnTextMeshDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    // The cast is unchecked: the callback is registered against this class's own record. No layout
    // happens here, only the hand-over to the renderer.
    static_cast<TextMesh*>(receiver)->SetupMeshRenderer();
}
} // namespace

TextMesh::TextMesh(MemoryLabel label, ObjectCreationMode mode)
    : Korva::Component(label, mode), m_FontSize(0), m_FontStyle(0), m_Color(255, 255, 255, 255), m_RichText(true)
{
    TextMesh::ResetToDefaults();
}

TextMesh::~TextMesh() = default;

void TextMesh::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<TextMesh>::Get());
    GetMessageHandler().RegisterMessageCallback(GetClassRecordStatic(), kOnDidAddComponent, &OnTextMeshDidAddComponent,
                                                kOnDidAddComponent.parameterClass);
}

void TextMesh::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

// Font size, style, colour and rich text are not touched here; the constructor's initialiser list
// sets them, so a later reset keeps their current values.
void TextMesh::ResetToDefaults()
{
    Korva::Component::ResetToDefaults();
    m_OffsetZ = 0.0f;
    m_Alignment = 0;
    m_Anchor = 0;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

void TextMesh::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        // Goes first because ApplyToMesh never fills the material slot.
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

void TextMesh::CleanupBeforeDestroy()
{
    if (Object* mesh = Object::IDToPointer(m_Mesh))
        DestroySingleObject(mesh);
    m_Mesh = 0;
    Super::CleanupBeforeDestroy();
}

// Callers should not keep the pointer: if the identifier no longer resolves to a mesh, a new one
// replaces it, and the renderer must then be given the new identifier.
Mesh* TextMesh::GetMesh()
{
    if (Mesh* mesh = dynamic_cast<Mesh*>(Object::IDToPointer(m_Mesh)))
        return mesh;
    Mesh* mesh = TextRendering::CreateHiddenTextMesh();
    m_Mesh = mesh->GetInstanceID();
    return mesh;
}

TextRendering::Font* TextMesh::GetFont() const
{
    // The reference is typed as a plain Object, so the cast also turns away an object of another
    // class, which falls back like an unset font.
    if (auto* font = dynamic_cast<TextRendering::Font*>(static_cast<Object*>(m_Font)))
        return font;
    return TextRendering::GetBuiltinTextFont();
}

void TextMesh::SetText(const EngineString& text)
{
    // The other setters only store their value, so passing the same text again does not bring
    // their changes into the mesh; call ApplyToMesh for that.
    if (text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetupMeshRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    MeshServices& meshes = GetMeshServices();
    Object* renderer = meshes.FindMeshRenderer(*gameObject);
    if (renderer == nullptr)
        return;
    meshes.MeshRendererSetSharedMesh(*renderer, GetMesh()->GetInstanceID());
    // An occupied first slot is left alone, including one filled earlier from a different font.
    if (meshes.RendererGetMaterialCount(*renderer) < 1 || meshes.RendererGetMaterial(*renderer, 0) != 0)
        return;
    if (TextRendering::Font* font = GetFont())
        meshes.RendererSetMaterial(*renderer, 0, font->GetMaterial());
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    TextRendering::Font* font = GetFont();
    const UTF16String text(m_Text.c_str());
    TextRendering::TextMeshSettings settings;
    settings.anchor = m_Anchor;
    settings.alignment = m_Alignment;
    settings.richText = m_RichText;
    settings.snapToPixels = false;
    settings.color = m_Color;
    settings.fontSize = m_FontSize;
    settings.fontStyle = m_FontStyle;
    settings.wrapWidth = 0.0f;
    settings.tabSize = m_TabSize;
    settings.lineSpacing = m_LineSpacing;
    settings.glyphScale = 1.0f;
    TextRendering::TextMeshGeneratorCacheEntry& entry = TextRendering::GetTextMeshGenerator(text, font, settings);
    Mesh* laidOut = entry.GetMesh();
    // The mesh keeps its former contents here, and the renderer is not touched.
    if (laidOut == nullptr)
        return;

    // The anchor's corner of the text block goes to the origin; the layout
    // already placed each line relative to x = 0 by its alignment.
    const float w = entry.GetTextRect().width, h = entry.GetTextRect().height;
    Vector2f offset = entry.GetAnchorOffset(Rectf(0.0f, 0.0f, -w, 2.0f * h));
    // Brings the block back to start at x = 0. With w = 10, centred lines span -5 to 5 and need
    // +5; right-aligned ones span -10 to 0 and need +10.
    if (m_Alignment == 1)
        offset.x += w / 2.0f;
    else if (m_Alignment == 2)
        offset.x += w;
    const float k = (font != nullptr ? font->GetContent().m_PixelScale : 1.0f) * m_CharacterSize;
    // Layout y grows downward, the scene's upward.
    Matrix4x4f matrix;
    // Scaling applies before the translation, so the offset is multiplied by k too. With k = 0.1
    // and offset (-5, 0), layout point (10, 20) lands at (0.5, -2).
    matrix.SetTRS(Vector3f(offset.x * k, offset.y * k, m_OffsetZ), Quaternionf::identity(), Vector3f(k, -k, k));
    mesh->CopyTransformed(*laidOut, matrix);
    AABB bounds;
    TransformAABB(laidOut->GetLocalAABB(), matrix, bounds);
    mesh->SetLocalAABB(bounds);

    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    MeshServices& meshes = GetMeshServices();
    if (Object* renderer = meshes.FindMeshRenderer(*gameObject))
        meshes.MeshRendererSetSharedMesh(*renderer, mesh->GetInstanceID());
}
} // namespace TextRenderingPrivate
