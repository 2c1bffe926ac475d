// Writes the engine-class entry's seed corpus: objects made as code makes them
// (a game object with a transform and a child, a rect transform, a behaviour,
// a trail with its line style, a curve, the audio settings, a clip, a source, a camera, the graphics settings, the tag manager,
// every manager, 2D textures of every CPU format and a few compressed ones, a
// multisampled render texture), written by their own write transfers, in each
// read the entry knows; 2D textures in the stored form's version 1, Animators
// in version 2, audio sources in versions 1 and 2; sprites packed and not in every packing
// rotation, and in the version 1 layout whose vertices keep their "uv";
// compressed meshes whose zero-bit vectors claim billions of items; render
// settings in their older versions; the quality settings of versions 1 to 4
// and lightmap settings with a terrain mapping, also with their GI settings of
// version 1.

#include <algorithm>
#include <tuple>
#include <vector>

#include "Runtime/Animation/Fuzz/AnimatorVersion2.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Fuzz/AudioSourceOlderForms.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Tests/Common/OlderStoredForms.h"
#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/LightingSettings/Fuzz/LightingSettingsOlderForms.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Meshes/Fuzz/SpriteVersion1.h"
#include "Runtime/Meshes/Tests/MeshStorageFixture.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/StoredFormBytes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Textures/Fuzz/Texture2DVersion1.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/CubemapArray.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
Object* Make(const ClassRecord& record)
{
    return MakeRegisteredObject(record);
}

// Objects with content, by class; every other class with its defaults.
std::vector<Object*> MakeObjects()
{
    std::vector<Object*> objects;
    GameObject* root = MakeFuzzGameObject("Root", Transform::GetClassRecordStatic());
    GameObject* child = MakeFuzzGameObject("Child", Transform::GetClassRecordStatic());
    GameObject* panel = MakeFuzzGameObject("Panel", UI::RectTransform::GetClassRecordStatic());
    if (root == nullptr || child == nullptr || panel == nullptr)
        return objects;
    child->GetTransform().SetParent(&root->GetTransform(), Transform::kLocalPositionStays);
    root->GetTransform().SetLocalPosition(Vector3f(1.0f, -2.0f, 3.5f));
    root->GetTransform().SetLocalRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    child->GetTransform().SetLocalPosition(Vector3f(0.0f, 4.0f, 0.0f));
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(panel->GetTransform());
    rect.SetAnchorMin(Vector2f(0.25f, 0.0f));
    rect.SetAnchorMax(Vector2f(0.75f, 1.0f));
    rect.SetSizeDelta(Vector2f(120.0f, 40.0f));
    rect.SetPivot(Vector2f(0.5f, 0.5f));
    Object* behaviour = Make(FuzzBehaviour::GetClassRecordStatic());
    if (behaviour != nullptr)
        root->AddComponentInternal(static_cast<Korva::Component&>(*behaviour));
    objects = {root, &root->GetTransform(), child, &child->GetTransform(), panel, &rect};
    if (behaviour != nullptr)
        objects.push_back(behaviour);
    // A curve of three keys, and audio settings away from their defaults.
    if (FuzzCurveAsset* curve = static_cast<FuzzCurveAsset*>(Make(FuzzCurveAsset::GetClassRecordStatic())))
    {
        curve->m_Curve.AddKey(Keyframe(0.0f, 1.0f, 0.5f, -0.5f));
        curve->m_Curve.AddKey(Keyframe(1.0f, 2.0f, 0.25f, 0.75f));
        curve->m_Curve.AddKey(Keyframe(2.5f, -3.0f, 1.5f, 2.5f));
        curve->m_Curve.SetRotationOrder(2);
        objects.push_back(curve);
    }
    if (const ClassRecord* audioRecord = FindClassByClassID(AudioManager::kClassID))
        if (AudioManager* audio = dynamic_cast<AudioManager*>(Make(*audioRecord)))
        {
            audio->SetRawSettings(0.5f, 2.0f, 1.5f, 5, 48000, 480, 128, 16);
            audio->SetVirtualizeEffects(false);
            objects.push_back(audio);
        }
    // A clip with every stored field set and a resource range.
    if (const ClassRecord* clipRecord = FindClassByClassID(AudioClip::kClassID))
        if (AudioClip* clip = dynamic_cast<AudioClip*>(Make(*clipRecord)))
        {
            clip->SetLoadType(1);
            clip->SetChannels(2);
            clip->SetFrequency(44100);
            clip->SetBitsPerSample(16);
            clip->SetLength(1.5f);
            clip->SetTrackerFormat(true);
            clip->SetSubsoundIndex(3);
            clip->SetPreloadAudioData(false);
            clip->SetLoadInBackground(true);
            clip->SetCompressionFormat(1);
            StreamedResource resource;
            resource.m_Source = "archive:/clips.resource";
            resource.m_Offset = 44;
            resource.m_Size = 96000;
            clip->SetResource(resource);
            objects.push_back(clip);
        }

    // A source with every stored field away from its default and curves of
    // several keys.
    if (const ClassRecord* sourceRecord = FindClassByClassID(AudioSource::kClassID))
        if (AudioSource* source = dynamic_cast<AudioSource*>(Make(*sourceRecord)))
        {
            source->SetPlayOnAwake(false);
            source->SetLoop(true);
            source->SetMute(true);
            source->SetPriority(12);
            source->SetMinDistance(2.0f);
            source->SetMaxDistance(40.0f);
            source->SetPan2D(-0.25f);
            source->SetRolloffMode(AudioSource::kRolloffCustom);
            source->SetBypassEffects(true);
            source->SetBypassReverbZones(true);
            source->BuildLegacyRolloffCurve(0.5f, 0.1f, 0.9f);
            objects.push_back(source);
        }

    // A camera canvas, a canvas group and a canvas renderer away from their
    // defaults; the components stand alone, as a file read makes them.
    if (Object* made = Make(UI::Canvas::GetClassRecordStatic()))
    {
        auto& canvas = static_cast<UI::Canvas&>(*made);
        canvas.SetRenderMode(UI::kCanvasScreenSpaceCamera);
        canvas.SetCameraID(2);
        canvas.SetPixelPerfect(true);
        canvas.SetSortingBucketNormalizedSize(0.25f);
        canvas.SetSortingOrder(-300);
        canvas.SetTargetDisplay(3);
        objects.push_back(&canvas);
    }
    if (Object* made = Make(UI::CanvasGroup::GetClassRecordStatic()))
    {
        auto& group = static_cast<UI::CanvasGroup&>(*made);
        group.SetAlpha(0.5f);
        group.SetIgnoreParentGroups(true);
        objects.push_back(&group);
    }
    if (Object* made = Make(UI::CanvasRenderer::GetClassRecordStatic()))
        objects.push_back(made);

    // A camera and graphics settings away from their defaults.
    if (Object* made = Make(Camera::GetClassRecordStatic()))
    {
        Camera& camera = static_cast<Camera&>(*made);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(3.0f);
        camera.SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f));
        camera.SetDepth(-1.0f);
        camera.SetClearFlags(2);
        camera.SetTargetDisplay(1);
        objects.push_back(&camera);
    }
    // Renderers away from their defaults: three materials, one null, a static
    // batch and sorting; a sprite renderer tinted and flipped.
    if (Object* made = Make(MeshRenderer::GetClassRecordStatic()))
    {
        MeshRenderer& mesh = static_cast<MeshRenderer&>(*made);
        mesh.SetMaterialCount(3);
        mesh.SetMaterialPPtr(0, 2);
        mesh.SetMaterialPPtr(2, 4);
        mesh.SetStaticBatchInfo(StaticBatchInfo{1, 2});
        mesh.SetCastShadows(3);
        mesh.SetSortingOrder(-7);
        objects.push_back(&mesh);
    }
    if (Object* made = Make(SpriteRenderer::GetClassRecordStatic()))
    {
        SpriteRenderer& sprite = static_cast<SpriteRenderer&>(*made);
        sprite.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 0.25f));
        sprite.SetFlipX(true);
        sprite.SetSortingLayerID(5);
        objects.push_back(&sprite);
    }
    if (Object* made = Make(TrailRenderer::GetClassRecordStatic()))
    {
        TrailRenderer& trail = static_cast<TrailRenderer&>(*made);
        trail.SetTime(2.5f);
        trail.SetMinVertexDistance(0.25f);
        trail.SetAutodestruct(true);
        LineParameters& line = trail.GetWritableParameters();
        line.numCornerVertices = 2;
        line.numCapVertices = 3;
        line.widthMultiplier = 0.5f;
        objects.push_back(&trail);
    }
    // Sprite quads, packed and not, in each packing rotation and one past them.
    for (uint32_t rotation = 0; rotation <= 5; ++rotation)
    {
        for (const bool packed : {false, true})
        {
            auto* sprite = static_cast<Sprite*>(Make(Sprite::GetClassRecordStatic()));
            if (sprite == nullptr)
                continue;
            sprite->SetName("Seed");
            sprite->SetRect(Rectf(4.0f, 8.0f, 64.0f, 32.0f));
            sprite->SetPivot(Vector2f(0.5f, 0.25f));
            sprite->SetBorder(Vector4f(2.0f, 2.0f, 2.0f, 2.0f));
            SpriteRenderData& rd = sprite->GetRenderData();
            rd.textureRect = Rectf(4.0f, 8.0f, 64.0f, 32.0f);
            rd.settingsRaw = (packed ? 3u : 0u) | (rotation << 2);
            rd.uvTransform = Vector4f(100.0f, 36.0f, 100.0f, 16.0f);
            SharedSpriteRenderData& data = rd.GetShared();
            data.vertices.resize(4);
            const float xs[] = {-0.32f, 0.32f, -0.32f, 0.32f};
            const float ys[] = {-0.08f, -0.08f, 0.24f, 0.24f};
            for (int i = 0; i < 4; ++i)
                data.vertices[i].pos = Vector3f(xs[i], ys[i], 0.0f);
            const uint16_t indices[] = {0, 2, 1, 1, 2, 3};
            data.indices.assign(indices, indices + 6);
            objects.push_back(sprite);
        }
    }
    if (Object* made = Make(GraphicsSettings::GetClassRecordStatic()))
    {
        GraphicsSettings& graphics = static_cast<GraphicsSettings&>(*made);
        graphics.GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals).m_Mode = 0;
        graphics.GetAlwaysIncludedShaders().resize(2);
        graphics.GetPreloadedShaders().resize(1);
        for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
            graphics.GetTierSettings(tier) = TierGraphicsSettings{1, tier == 2};
        objects.push_back(&graphics);
    }

    if (Object* made = Make(RenderTexture::GetClassRecordStatic()))
    {
        RenderTexture& target = static_cast<RenderTexture&>(*made);
        target.SetName("Target");
        target.SetWidth(96);
        target.SetHeight(48);
        target.SetAntiAliasing(4);
        target.SetDepthFormat(1);
        target.SetColorFormat(2);
        target.SetUseMipMap(true);
        target.SetAutoGenerateMips(false);
        target.GetSettings().m_FilterMode = 2;
        objects.push_back(&target);
    }

    // Small textures with mip levels, their bytes a counting pattern.
    for (int32_t format = 1; format < kTexFormatTableCount; ++format)
    {
        const bool compressed = format == kTexFormatDXT1 || format == kTexFormatETC2_RGBA8 || format == kTexFormatASTC_RGBA_4x4 ||
                                format == kTexFormatPVRTC_RGB4;
        if (!IsValidTextureFormat(format) || (!IsCPUImageFormat(format) && !compressed))
            continue;
        auto* texture = static_cast<Texture2D*>(Make(Texture2D::GetClassRecordStatic()));
        if (texture == nullptr || !texture->InitTexture(8, 4, format, Texture2D::kMipMaps))
            continue;
        SharedTextureData* data = texture->GetTextureData();
        for (size_t i = 0; i < data->GetDataSize(); ++i)
            data->GetData()[i] = static_cast<uint8_t>(i * 13 + format);
        texture->SetName("Seed");
        texture->SetIsReadable(format % 2 == 0);
        objects.push_back(texture);
    }

    // The other texture shapes with mip levels, and a streamed texture.
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    GraphicsCaps& caps = *GetGraphicsCaps();
    caps.has2DArrayTextures = true;
    caps.maxTextureSize = 64;
    caps.maxTextureArraySlices = 8;
    const auto fill = [](uint8_t* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    };
    if (auto* cube = static_cast<Cubemap*>(Make(Cubemap::GetClassRecordStatic())); cube != nullptr)
    {
        if (cube->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipMaps))
            fill(cube->GetTextureData()->GetData(), cube->GetTextureData()->GetDataSize());
        objects.push_back(cube);
    }
    if (auto* array = static_cast<Texture2DArray*>(Make(Texture2DArray::GetClassRecordStatic())); array != nullptr)
    {
        if (array->InitTexture(4, 4, 3, kTexFormatRGB24, true))
            fill(array->GetData(), array->GetDataSize());
        objects.push_back(array);
    }
    if (auto* volume = static_cast<Texture3D*>(Make(Texture3D::GetClassRecordStatic())); volume != nullptr)
    {
        if (volume->InitTexture(4, 2, 2, kTexFormatAlpha8, true))
            fill(volume->GetData(), volume->GetDataSize());
        objects.push_back(volume);
    }
    if (auto* streamed = static_cast<Texture2D*>(Make(Texture2D::GetClassRecordStatic())); streamed != nullptr)
    {
        streamed->SetIsReadable(false);
        streamed->InitTexture(8, 8, kTexFormatRGBA32, 0);
        StreamingInfo stream;
        stream.size = 256;
        stream.path = "sharedassets0.stream";
        streamed->SetStreamData(stream);
        objects.push_back(streamed);
    }
    // Lightmap settings with two lightmaps and a mapping of four systems, one
    // a 2 x 2 terrain's first chunk.
    if (auto* lightmaps = static_cast<LightmapSettings*>(Make(LightmapSettings::GetClassRecordStatic())); lightmaps != nullptr)
    {
        lightmaps->GetLightmaps().resize(2);
        EnlightenSceneMapping& mapping = lightmaps->GetEnlightenSceneMapping();
        for (uint32_t i = 0; i < 4; ++i)
        {
            EnlightenSystemInformation system;
            system.rendererIndex = i;
            system.rendererSize = 1;
            system.atlasIndex = static_cast<int32_t>(i / 2);
            mapping.GetSystems().push_back(system);
            EnlightenRendererInformation renderer;
            renderer.systemId = static_cast<int32_t>(i);
            mapping.GetRendererInformation().push_back(renderer);
        }
        mapping.GetSystemAtlases().resize(2);
        mapping.GetSystemAtlases()[1].firstSystemId = 2;
        mapping.GetTerrainChunks().push_back(EnlightenTerrainChunksInformation{0, 2, 2});
        objects.push_back(lightmaps);
    }
    return objects;
}

// CubemapArray is not in the class list: its transfers are read directly.
std::vector<uint8_t> WriteCubemapArraySeed()
{
    auto* array = static_cast<CubemapArray*>(ProduceObject<CubemapArray>(MemLabel::BaseObject, kCreateObjectFromNonMainThread));
    GetGraphicsCaps()->hasCubeArrayTextures = true;
    std::vector<uint8_t> bytes;
    if (array->InitTexture(4, 4, 1, kTexFormatRGBA32, true))
    {
        for (uint32_t i = 0; i < array->GetDataSize(); ++i)
            array->GetData()[i] = static_cast<uint8_t>(i * 7);
        StreamWriteTransfer transfer;
        BlockMemoryCacheWriter memory(MemLabel::TempAlloc);
        transfer.GetCachedWriter().InitWrite(memory);
        CubemapArray::GetTransferFunctions().streamWrite(*array, transfer);
        transfer.GetCachedWriter().CompleteWriting();
        bytes.resize(memory.GetFileLength());
        MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
        ReadFileCache(source, bytes.data(), 0, bytes.size());
    }
    DestructAndFreeObject(array);
    return bytes;
}

// An older layout's bytes read converting through its own tree, also
// byte-swapped where the tree allows; formBits pick the form in the selector.
void AddOlderLayoutSeeds(SeedCorpus& seeds, size_t classIndex, const TypeTree& older, const std::vector<uint8_t>& bytes, uint8_t formBits)
{
    std::vector<uint8_t> swapped = bytes;
    const bool canSwap = SwapObjectBytes(older, swapped, true);
    for (EngineClassFuzzRead read : {kEngineClassFuzzConverting, kEngineClassFuzzConvertingSwapped})
    {
        if (read == kEngineClassFuzzConvertingSwapped && !canSwap)
            continue;
        SeedInput input = EngineClassFuzzSelector(classIndex, read);
        input[0] |= kEngineClassFuzzOlderLayout | formBits;
        const std::vector<uint8_t>& payload = read == kEngineClassFuzzConvertingSwapped ? swapped : bytes;
        input.insert(input.end(), payload.begin(), payload.end());
        seeds.push_back(input);
    }
}

SeedCorpus MakeSeeds()
{
    StartEngineClassFuzzing();
    const std::vector<const ClassRecord*>& classes = FuzzedEngineClasses();
    std::vector<Object*> objects = MakeObjects();
    // One object of every class without content of its own.
    for (const ClassRecord* record : classes)
    {
        bool covered = false;
        for (Object* object : objects)
            covered = covered || &object->GetClassRecord() == record;
        if (!covered)
        {
            if (Object* object = Make(*record))
                objects.push_back(object);
        }
    }

    SeedCorpus seeds;
    for (Object* object : objects)
    {
        size_t index = 0;
        while (index < classes.size() && classes[index] != &object->GetClassRecord())
            ++index;
        const ObjectTransferFunctions* functions = FindObjectTransferFunctions(object->GetClassRecord().classID);
        // A class that stores no fields (the managers) has no write: its seeds are empty.
        std::vector<uint8_t> bytes;
        if (index == classes.size() || functions == nullptr ||
            (functions->streamWrite != nullptr && !WriteObjectStreamBytes(*object, 0, bytes)))
            continue;
        std::vector<uint8_t> swapped = bytes;
        bool canSwap = functions->generateTypeTree != nullptr;
        if (canSwap)
        {
            TypeTree tree(MemLabel::TypeTree);
            functions->generateTypeTree(*object, tree, 0);
            canSwap = SwapObjectBytes(tree, swapped, true);
        }
        for (EngineClassFuzzRead read :
             {kEngineClassFuzzPlain, kEngineClassFuzzSwapped, kEngineClassFuzzConverting, kEngineClassFuzzConvertingSwapped})
        {
            const bool swappedRead = read == kEngineClassFuzzSwapped || read == kEngineClassFuzzConvertingSwapped;
            if (swappedRead && !canSwap)
                continue;
            SeedInput input = EngineClassFuzzSelector(index, read);
            const std::vector<uint8_t>& payload = swappedRead ? swapped : bytes;
            input.insert(input.end(), payload.begin(), payload.end());
            seeds.push_back(input);
        }
    }
    // Texture2D's version 1 layout, read through its own tree.
    size_t textureIndex = 0;
    while (textureIndex < classes.size() && classes[textureIndex] != &Texture2D::GetClassRecordStatic())
        ++textureIndex;
    if (textureIndex < classes.size())
    {
        TypeTree older(MemLabel::TypeTree);
        MakeTexture2DVersion1Tree(older);
        for (const auto& [width, height, format, mipMap] :
             {std::tuple{100, 60, int32_t(kTexFormatRGBA32), true}, std::tuple{8, 8, int32_t(kTexFormatRGB24), false}})
        {
            const std::vector<uint8_t> bytes = WriteTexture2DVersion1(width, height, format, mipMap);
            AddOlderLayoutSeeds(seeds, textureIndex, older, bytes, 0);
        }
    }
    const std::vector<uint8_t> cubemapArray = WriteCubemapArraySeed();
    for (EngineClassFuzzRead read : {kEngineClassFuzzPlain, kEngineClassFuzzConverting})
    {
        SeedInput input = EngineClassFuzzSelector(kEngineClassFuzzCubemapArray, read);
        input.insert(input.end(), cubemapArray.begin(), cubemapArray.end());
        seeds.push_back(input);
    }
    // A sprite of version 1 vertices, packed and not, read through its own tree.
    size_t spriteIndex = 0;
    while (spriteIndex < classes.size() && classes[spriteIndex] != &Sprite::GetClassRecordStatic())
        ++spriteIndex;
    if (spriteIndex < classes.size())
    {
        TypeTree older(MemLabel::TypeTree);
        MakeSpriteVersion1Tree(older);
        for (const auto& [rotation, packed] : {std::tuple{0u, false}, std::tuple{4u, true}})
        {
            const std::vector<uint8_t> bytes = WriteSpriteVersion1(rotation, packed);
            AddOlderLayoutSeeds(seeds, spriteIndex, older, bytes, 0);
        }
    }
    // The Animator's version 2, with the physics flag set and clear, read
    // through its own tree.
    size_t animatorIndex = 0;
    while (animatorIndex < classes.size() && classes[animatorIndex]->classID != ClassID::kAnimator)
        ++animatorIndex;
    for (const bool animatePhysics : {true, false})
    {
        if (animatorIndex == classes.size())
            break;
        TypeTree older(MemLabel::TypeTree);
        AnimatorVersion2Form form;
        form.animatePhysics = animatePhysics;
        MakeAnimatorVersion2Tree(form, older);
        const std::vector<uint8_t> bytes = WriteAnimatorVersion2(form);
        AddOlderLayoutSeeds(seeds, animatorIndex, older, bytes, 0);
    }
    // AudioSource's versions 1 (the legacy rolloff) and 2 (curves in world
    // units), read through their own trees; bit 0 selects version 2.
    size_t sourceIndex = 0;
    while (sourceIndex < classes.size() && classes[sourceIndex] != &AudioSource::GetClassRecordStatic())
        ++sourceIndex;
    for (int32_t version = 1; version <= 2 && sourceIndex < classes.size(); ++version)
    {
        TypeTree older(MemLabel::TypeTree);
        MakeAudioSourceOlderTree(version, older);
        const std::vector<uint8_t> bytes = WriteAudioSourceOlder(version);
        AddOlderLayoutSeeds(seeds, sourceIndex, older, bytes, version == 2 ? 1 : 0);
    }
    // RenderSettings' versions 1, 4, 5 and 6 and a version 7 missing half its
    // fields, read through their own trees; bits 0-2 select the form.
    size_t settingsIndex = 0;
    while (settingsIndex < classes.size() && classes[settingsIndex]->classID != ClassID::kRenderSettings)
        ++settingsIndex;
    for (int32_t form = 0; form < 5 && settingsIndex < classes.size(); ++form)
    {
        OlderRenderSettings stored = OlderRenderSettingsForm(form);
        TypeTree older(MemLabel::TypeTree);
        BuildStoredFormTree(stored, "RenderSettings", older);
        const std::vector<uint8_t> bytes = WriteStoredFormBytes(stored);
        AddOlderLayoutSeeds(seeds, settingsIndex, older, bytes, uint8_t(form));
    }
    // QualitySettings' versions 1 to 4 (bits 0 and 1 give the version less
    // one) and LightmapSettings with GISettings version 1, through their own trees.
    for (const ClassRecord* record : classes)
    {
        const bool quality = record->classID == ClassID::kQualitySettings;
        if (!quality && record->classID != ClassID::kLightmapSettings)
            continue;
        const size_t index = static_cast<size_t>(std::find(classes.begin(), classes.end(), record) - classes.begin());
        for (int32_t variant = 0; variant < (quality ? 4 : 2); ++variant)
        {
            TypeTree older(MemLabel::TypeTree);
            std::vector<uint8_t> bytes;
            if (quality)
            {
                MakeQualitySettingsOlderTree(variant + 1, older);
                bytes = WriteQualitySettingsOlder(variant + 1);
            }
            else
            {
                MakeLightmapSettingsOlderTree(older);
                bytes = WriteLightmapSettingsOlder(variant == 1);
            }
            SeedInput input = EngineClassFuzzSelector(index, kEngineClassFuzzConverting);
            input[0] |= kEngineClassFuzzOlderLayout | static_cast<uint8_t>(quality ? variant : 0);
            input.insert(input.end(), bytes.begin(), bytes.end());
            seeds.push_back(input);
        }
    }
    // The fuzzer's finds in a mesh: compressed payloads whose zero-bit
    // vectors claim two billion indices, or weights and bone indices.
    size_t meshIndex = 0;
    while (meshIndex < classes.size() && classes[meshIndex] != &Mesh::GetClassRecordStatic())
        ++meshIndex;
    for (void (*edit)(CompressedMesh&) : {ClaimTwoBillionZeroBitIndices, ClaimTwoBillionZeroBitInfluences})
    {
        if (meshIndex == classes.size())
            break;
        auto* mesh = static_cast<Mesh*>(Make(Mesh::GetClassRecordStatic()));
        FillFixture(*mesh);
        mesh->SetMeshCompression(1);
        const std::string bytes = StoredWithEditedPayload(*mesh, edit);
        SeedInput input = EngineClassFuzzSelector(meshIndex, kEngineClassFuzzPlain);
        input.insert(input.end(), bytes.begin(), bytes.end());
        seeds.push_back(input);
    }
    // The objects stay alive until the process ends: the writer stops here.
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(EngineClassSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
