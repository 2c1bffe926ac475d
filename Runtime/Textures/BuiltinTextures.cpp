/*
 * Creates the built-in textures once, keeps them in one static set and hands out pointers, IDs and
 * shader records for them. CreateBuiltinTextures drives it: 2D pixels come from a generator
 * function or from arrays prepared at build time, the cubes and other default shapes are filled
 * with one byte value, and the results land in s_Builtin. The default tables take their IDs from
 * that set, and BindBuiltinTextureParams copies its members' IDs into the device's slots, so it
 * has to follow creation. Before creation the texture getters return null. The decode functions at
 * the end are separate and use none of this state.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/CubemapArray.h"
#include "Runtime/Textures/BuiltinPixelBytes.h"
#include "Runtime/Textures/RoughnessTable.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
constexpr uint32_t kBuiltinTexture2DHideFlags = 125;
constexpr uint32_t kBuiltinShapeHideFlags = 61;
constexpr int32_t kDimensionCount = 7;

// A member stays null when its object could not be created or the device lacks the shape, so
// readers go through IDOf or test the pointer first.
struct BuiltinTextureSet
{
    Texture2D* normalMap = nullptr;
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* randomRotation = nullptr;
    Texture2D* red = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* grayscaleRamp = nullptr;
    Texture2D* halo = nullptr;
    Texture2D* attenuation = nullptr;
    Cubemap* blackCube = nullptr;
    Texture2D* default2D = nullptr;
    Texture3D* default3D = nullptr;
    Texture2DArray* default2DArray = nullptr;
    CubemapArray* defaultCubeArray = nullptr;
    Cubemap* defaultCube = nullptr;
    Texture2D* ditherMask2D = nullptr;
    Texture3D* ditherMask3D = nullptr;
    Texture2D* nhxRoughness = nullptr;
};

BuiltinTextureSet s_Builtin;
// Indexed by texture dimension: 2 is 2D, 3 is 3D, 4 is cube, 5 is 2D array and 6 is cube array.
// Entry 1 repeats the 2D default, and entry 0 stays 0.
TextureID s_DefaultTextureIDs[kDimensionCount] = {};
ShaderTextureProperty s_DefaultTexEnvs[kDimensionCount];
bool s_BuiltinTexturesCreated = false;
// Starts with the same four words the build-time generator starts from, and takes that generator's
// end state once the rotation texture holds its pixels.
uint32_t s_RotationState[4] = {0u, 1u, 0x6C078966u, 0x714ACB3Fu};

// The colour is in the template arguments, so each colour is a plain function that can be passed
// as a BuiltinPixelGenerator without extra data.
template <uint8_t R, uint8_t G, uint8_t B, uint8_t A> void SolidPixel(Texture2D&, uint8_t* pixel, int32_t, int32_t, int32_t, int32_t)
{
    pixel[0] = R;
    pixel[1] = G;
    pixel[2] = B;
    pixel[3] = A;
}

void RampPixel(Texture2D&, uint8_t* pixel, int32_t x, int32_t, int32_t, int32_t)
{
    // memset keeps the low byte of x, so a 256 pixel wide texture gets each value once per row: x
    // = 200 stores 200 in all four channels.
    std::memset(pixel, x, 4);
}

} // namespace

// Makes an empty texture object: size, format and pixels are left to the caller's InitTexture.
// Null means that no object was made or that it was not a Texture2D.
Texture2D* CreateTexture2DFromCode(uint32_t hideFlags)
{
    Object* object = CreateObjectFromClassRecord(&Texture2D::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    auto* texture = dynamic_cast<Texture2D*>(object);
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    texture->SetHideFlags(hideFlags);
    return texture;
}

namespace
{
// Pixels come from bytes, from generator, or from neither if both are null. step is the size of
// one pixel in bytes and has to agree with format, since it sets both the length of the copy and
// the stride of the loop.
Texture2D* CreateBuiltin(const char* name, int32_t width, int32_t height, int32_t format, BuiltinPixelGenerator generator,
                         int32_t colorSpace, bool withMipMaps, int32_t step, const uint8_t* bytes = nullptr)
{
    Texture2D* texture = CreateTexture2DFromCode(kBuiltinTexture2DHideFlags);
    if (texture == nullptr)
        return nullptr;
    // On failure the object is still returned, without name, colour space or pixels. A non-null
    // result therefore does not prove that there is pixel data.
    if (!texture->InitTexture(width, height, format, withMipMaps ? Texture2D::kMipMaps : 0u))
        return texture;
    texture->InitColorSpace(colorSpace);
    if (name != nullptr)
        texture->SetName(name);
    texture->GetSettings().m_Aniso = 0;
    uint8_t* pixel = texture->GetTextureData()->GetData();
    // The array must hold at least width * height * step bytes; a 64 x 64 texture with step 1
    // reads 4096.
    if (bytes != nullptr)
        std::memcpy(pixel, bytes, static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(step));
    // Runs row by row from y = 0, with pixel moving on by step and no padding between rows. A null
    // generator ends the loop before its first pass and keeps the copied bytes.
    for (int32_t y = 0; generator != nullptr && y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x, pixel += step)
            generator(*texture, pixel, x, y, width, height);
    }
    if (withMipMaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataKeepMips();
    return texture;
}

// Shared by the shapes that have a class record. As with CreateTexture2DFromCode, the caller still
// has to call InitTexture, whose arguments differ between shapes.
template <class T> T* CreateShape(const char* name)
{
    Object* object = CreateObjectFromClassRecord(&T::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    auto* texture = dynamic_cast<T*>(object);
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    texture->SetHideFlags(kBuiltinShapeHideFlags);
    texture->SetName(name);
    return texture;
}

} // namespace

Texture3D* CreateTexture3DFromCode(const char* name)
{
    return CreateShape<Texture3D>(name);
}

namespace
{
// A CubemapArray is not in the class list: made directly.
CubemapArray* CreateCubemapArray(const char* name)
{
    // The object is produced as a CubemapArray, so a static_cast is enough here, where the class
    // record path needs a dynamic_cast.
    Object* object = Object::AllocateAndAssignInstanceID(ProduceObject<CubemapArray>(MemLabel::BaseObject, kCreateObjectDefault));
    auto* texture = static_cast<CubemapArray*>(object);
    texture->ResetToDefaults();
    texture->SetHideFlags(kBuiltinShapeHideFlags);
    texture->SetName(name);
    return texture;
}

// Returns the cube even when InitTexture fails, in which case it has no pixels and keeps its
// default settings.
Cubemap* CreateSolidCube(const char* name, uint8_t value, int32_t colorSpace)
{
    Cubemap* cube = CreateShape<Cubemap>(name);
    if (cube == nullptr || !cube->InitTexture(1, 1, kTexFormatRGBA32, 0))
        return cube;
    cube->InitColorSpace(colorSpace);
    // Six faces of one pixel with four channels, 24 bytes. Alpha gets the same value, so 0 gives a
    // transparent black and 128 a half-transparent grey.
    std::memset(cube->GetTextureData()->GetData(), value, 6 * 4);
    cube->UpdateImageDataKeepMips();
    cube->GetSettings().m_WrapMode = 1;
    cube->ApplySettings();
    return cube;
}

// Accepts null, so the result of a create call can be passed on unchecked. The setting is written
// first because ApplySettings comes after the change it has to apply.
void ClampAndApply(Texture2D* texture)
{
    if (texture == nullptr)
        return;
    texture->GetSettings().m_WrapMode = 1;
    texture->ApplySettings();
}

// ID 0 stands for "no texture" throughout this code.
TextureID IDOf(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : 0;
}

// Picks the format of the attenuation and specular tables. Alpha8 is also the answer when there
// are no caps to ask. The caller has to pick the byte array and step that match the result.
int32_t TableFormat()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr && caps->supportsTextureFormat[kTexFormatR16] ? kTexFormatR16 : kTexFormatAlpha8;
}

// The 16 layers of the 4 x 4 dither cell, layer L in bytes 16 L to 16 L + 15.
void FillDitherLayers(uint8_t* bytes)
{
    // The values 0 to 7 occur once each and 9 eight times, which fixes how many pixels each layer
    // sets.
    static const int32_t kThresholds[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int32_t layer = 0; layer < 16; ++layer)
    {
        for (int32_t i = 0; i < 16; ++i)
        {
            // Layers 0 to 7 set as many pixels as their number; layers 8 to 15 set one more than
            // their number, because each is the exact inverse of layer 15 - L. Layer 3 sets the
            // thresholds 0, 1 and 2, at i = 0, 10 and 8; layer 12 sets the other 13 pixels. No
            // layer sets exactly 8.
            const bool set = layer <= 7 ? kThresholds[i] < layer : kThresholds[i] >= 15 - layer;
            bytes[layer * 16 + i] = set ? 255 : 0;
        }
    }
}
} // namespace

// Copies the state out, so a caller can continue the sequence in its own copy without changing the
// one kept here.
void GetRandomRotationState(uint32_t state[4])
{
    std::copy(s_RotationState, s_RotationState + 4, state);
}

Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format, BuiltinPixelGenerator generator,
                                  int32_t colorSpace, bool withMipMaps)
{
    return CreateBuiltin(name, width, height, format, generator, colorSpace, withMipMaps, GetBytesPerPixel(format));
}

// Fixes the step at two bytes instead of asking GetBytesPerPixel, so format has to be one with 16
// bits per pixel.
Texture2D* CreateBuiltinTexture2D16(const char* name, int32_t width, int32_t height, int32_t format, BuiltinPixelGenerator generator,
                                    int32_t colorSpace, bool withMipMaps)
{
    return CreateBuiltin(name, width, height, format, generator, colorSpace, withMipMaps, 2);
}

// Both masks share one block of 256 bytes, as 4 x 64 x 1 and 4 x 4 x 16 are the same size. Layer 5
// starts at byte 80, which is row 20 of the 2D mask and slice 5 of the volume.
void CreateDitherMaskTextures()
{
    uint8_t layers[256];
    FillDitherLayers(layers);
    if (Texture2D* mask = CreateTexture2DFromCode(kBuiltinShapeHideFlags))
    {
        mask->SetName("KorvaDitherMask2D");
        if (mask->InitTexture(4, 64, kTexFormatAlpha8, 0))
        {
            std::memcpy(mask->GetTextureData()->GetData(), layers, sizeof(layers));
            mask->GetSettings().m_FilterMode = 0;
            mask->GetSettings().m_Aniso = 0;
            mask->UpdateImageDataKeepMips();
        }
        s_Builtin.ditherMask2D = mask;
    }
    // Without 3D textures the volume pointer stays null, and its device slot is later bound with
    // ID 0.
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->has3DTextures)
        return;
    Texture3D* volume = CreateShape<Texture3D>("KorvaDitherMask3D");
    if (volume != nullptr && volume->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
    {
        std::memcpy(volume->GetData(), layers, sizeof(layers));
        volume->GetSettings().m_FilterMode = 0;
        volume->GetSettings().m_Aniso = 0;
        volume->Apply(false);
    }
    s_Builtin.ditherMask3D = volume;
}

// Writes the current IDs into the device's slots and creates nothing, so it can be called again to
// fill them anew. Without a device it does nothing.
void BindBuiltinTextureParams()
{
    if (!IsGfxDevice())
        return;
    // The position in this array is the slot index, so the order must not change. Several slots
    // share a texture: 3 and 4 are both grey, and 9 to 14 are all black.
    const Texture* bound[20] = {
        s_Builtin.white,        s_Builtin.black,          s_Builtin.red,           s_Builtin.grey,
        s_Builtin.grey,         s_Builtin.grayscaleRamp,  s_Builtin.grayscaleRamp, s_Builtin.normalMap,
        s_Builtin.blackCube,    s_Builtin.black,          s_Builtin.black,         s_Builtin.black,
        s_Builtin.black,        s_Builtin.black,          s_Builtin.black,         s_Builtin.ditherMask3D,
        s_Builtin.ditherMask2D, s_Builtin.randomRotation, s_Builtin.nhxRoughness,  s_Builtin.blackCube,
    };
    GfxDevice& device = GetGfxDevice();
    for (int32_t index = 0; index < 20; ++index)
    {
        GfxDevice::BuiltinTexture& builtin = device.GetBuiltinTexture(index);
        ShaderTextureProperty record = GetBuiltinTextureRecord(device, index);
        const Texture* texture = bound[index];
        // A missing texture is written as ID 0 with dimension 0. The last argument joins the slot
        // index to fixed high bits, so slot 18 gives 0xC0000012.
        BuiltinTextureParam::Set(record, static_cast<int32_t>(IDOf(texture)), texture != nullptr ? texture->GetDimension() : 0, 0,
                                 static_cast<int32_t>(0xC0000000u + static_cast<uint32_t>(index)));
        // record is a local copy, so the changed fields have to be written back to the device's
        // entry by hand.
        builtin.textureID = static_cast<TextureID>(record.textureID);
        builtin.dimension = record.dimension;
        builtin.bindingFlags = record.bindingFlags;
    }
}

// Later steps read what earlier ones stored: the ID table needs the default textures, and binding
// needs the whole set, the dither masks and specular table included.
void CreateBuiltinTextures()
{
    // The flag is set before any texture is made, so a later call returns at once and does not
    // retry a texture that failed.
    if (s_BuiltinTexturesCreated)
        return;
    s_BuiltinTexturesCreated = true;
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t tableFormat = TableFormat();
    BuiltinTextureSet& b = s_Builtin;
    // Read as v / 255 * 2 - 1, 127 is about -0.004 and 255 is 1, so the pixel is close to the flat
    // normal (0, 0, 1).
    b.normalMap = CreateBuiltinTexture2D("KorvaNormalMap", 4, 4, kTexFormatRGBA32, &SolidPixel<127, 127, 255, 127>, 0, false);
    b.white = CreateBuiltinTexture2D("KorvaWhite", 4, 4, kTexFormatRGBA32, &SolidPixel<255, 255, 255, 255>, 1, false);
    b.black = CreateBuiltinTexture2D("KorvaBlack", 4, 4, kTexFormatRGBA32, &SolidPixel<0, 0, 0, 0>, 1, false);
    // The rotation's and the halo's bytes were made at build time, the
    // rotation's from the generator's state, which is left as its last pixel left it.
    b.randomRotation = CreateBuiltin("KorvaRandomRotation", kRandomRotationSide, kRandomRotationSide, kTexFormatRGBA32, nullptr, 0, false,
                                     4, kRandomRotationBytes);
    // CreateBuiltin can return a texture whose InitTexture failed; the test for pixel data keeps
    // the starting state in that case.
    if (b.randomRotation != nullptr && b.randomRotation->GetTextureData() != nullptr)
        std::copy(kRandomRotationEndState, kRandomRotationEndState + 4, s_RotationState);
    b.red = CreateBuiltinTexture2D("KorvaRed", 4, 4, kTexFormatRGBA32, &SolidPixel<255, 0, 0, 0>, 1, true);
    b.grey = CreateBuiltinTexture2D("KorvaGrey", 4, 4, kTexFormatRGBA32, &SolidPixel<127, 127, 127, 127>, 1, false);
    b.grayscaleRamp = CreateBuiltinTexture2D("KorvaGrayscaleRamp", 256, 2, kTexFormatRGBA32, &RampPixel, 0, false);
    ClampAndApply(b.grayscaleRamp);
    b.halo = CreateBuiltin("KorvaHalo", kHaloSide, kHaloSide, kTexFormatAlpha8, nullptr, 0, false, 1, kHaloBytes);
    ClampAndApply(b.halo);
    // Format, step and array are chosen together: two bytes per pixel for R16, one for Alpha8.
    // Mixing the branches would copy the wrong number of bytes.
    b.attenuation =
        tableFormat == kTexFormatR16
            ? CreateBuiltin("KorvaAttenuation", kAttenuationWidth, 1, tableFormat, nullptr, 0, false, 2, kAttenuationR16Bytes)
            : CreateBuiltin("KorvaAttenuation", kAttenuationWidth, 1, tableFormat, nullptr, 0, false, 1, kAttenuationAlpha8Bytes);
    ClampAndApply(b.attenuation);
    b.blackCube = CreateSolidCube("KorvaBlackCube", 0, 1);
    b.default2D = CreateBuiltinTexture2D("KorvaDefault2D", 16, 16, kTexFormatRGBA32, &SolidPixel<128, 128, 128, 128>, 1, false);
    // The 1 x 1 neutral defaults of the plain-block shapes, where the device has them.
    const auto fillDefault = [](PlainTexture* texture, bool made)
    {
        // made is false when InitTexture failed. The object then stays in the set unfilled, and
        // its ID is still read below.
        if (texture == nullptr || !made)
            return;
        texture->InitColorSpace(1);
        std::memset(texture->GetData(), 128, texture->GetDataSize());
        texture->Apply(false);
    };
    if (caps != nullptr && caps->has3DTextures)
    {
        b.default3D = CreateShape<Texture3D>("KorvaDefault3D");
        fillDefault(b.default3D, b.default3D != nullptr && b.default3D->InitTexture(1, 1, 1, kTexFormatRGBA32, false));
    }
    if (caps != nullptr && caps->has2DArrayTextures)
    {
        b.default2DArray = CreateShape<Texture2DArray>("KorvaDefault2DArray");
        fillDefault(b.default2DArray, b.default2DArray != nullptr && b.default2DArray->InitTexture(1, 1, 1, kTexFormatRGBA32, false));
    }
    if (caps != nullptr && caps->hasCubeArrayTextures)
    {
        b.defaultCubeArray = CreateCubemapArray("KorvaDefaultCubeArray");
        fillDefault(b.defaultCubeArray, b.defaultCubeArray->InitTexture(1, 1, 1, kTexFormatRGBA32, false));
    }
    b.defaultCube = CreateSolidCube("KorvaDefaultCube", 128, 1);

    // IDs are read here once, so the textures must exist by now. A shape the device lacks leaves
    // its entry at 0.
    s_DefaultTextureIDs[2] = IDOf(b.default2D);
    s_DefaultTextureIDs[3] = IDOf(b.default3D);
    s_DefaultTextureIDs[4] = IDOf(b.defaultCube);
    s_DefaultTextureIDs[5] = IDOf(b.default2DArray);
    s_DefaultTextureIDs[6] = IDOf(b.defaultCubeArray);
    FastPropertyName defaultName;
    defaultName.Init("default TexEnvs");
    for (int32_t dimension = 0; dimension < kDimensionCount; ++dimension)
        BuiltinTextureParam::Set(s_DefaultTexEnvs[dimension], static_cast<int32_t>(s_DefaultTextureIDs[dimension]), dimension, 0,
                                 defaultName.index);
    CreateDitherMaskTextures();
    // The specular table's bytes were made at build time.
    b.nhxRoughness = tableFormat == kTexFormatR16 ? CreateBuiltin("KorvaNHxRoughness", kSpecularTableWidth, kSpecularTableHeight,
                                                                  tableFormat, nullptr, 0, false, 2, kSpecularTableR16Bytes)
                                                  : CreateBuiltin("KorvaNHxRoughness", kSpecularTableWidth, kSpecularTableHeight,
                                                                  tableFormat, nullptr, 0, false, 1, kSpecularTableAlpha8Bytes);
    ClampAndApply(b.nhxRoughness);
    s_DefaultTextureIDs[1] = s_DefaultTextureIDs[2];
    // Comes last because it reads the set as it stands; a texture stored after this point would
    // not reach its slot.
    BindBuiltinTextureParams();
}

Texture2D* GetWhiteTexture()
{
    return s_Builtin.white;
}

Texture2D* GetBlackTexture()
{
    return s_Builtin.black;
}

Texture2D* GetAttenuationTexture()
{
    return s_Builtin.attenuation;
}

Texture2D* GetHaloTexture()
{
    return s_Builtin.halo;
}

Texture* GetBlackCubeTexture()
{
    return s_Builtin.blackCube;
}

TextureID GetBlackTextureID()
{
    return IDOf(s_Builtin.black);
}

// Null falls back to the black texture's ID, which is itself 0 as long as that texture does not
// exist.
TextureID GetTextureIDOrBlack(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}

TextureID GetBlackCubeTextureID()
{
    return IDOf(s_Builtin.blackCube);
}

TextureID GetDefaultTextureID(int32_t dimension)
{
    return dimension >= 0 && dimension < kDimensionCount ? s_DefaultTextureIDs[dimension] : 0;
}

// A reference needs an object to refer to, so a dimension outside 0 to 6 gets record 0, where
// GetDefaultTextureID returns 0.
const ShaderTextureProperty& GetDefaultTexEnvRecord(int32_t dimension)
{
    return s_DefaultTexEnvs[dimension >= 0 && dimension < kDimensionCount ? dimension : 0];
}

namespace
{
// The sRGB curve up to 1, then a plain 2.2 power for brighter values: 0.5 gives about 0.214 and 2
// gives about 4.595. Negative input takes the linear branch and so never reaches pow.
float GammaToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}
} // namespace

// Fills all four values for any usageMode. out[1] to out[3] start at 1, 0, 0 and the cases change
// only what differs. Mode 4 and the default case ignore intensity.
void ComputeTextureDecodeValuesWithIntensity(int32_t usageMode, bool linear, int32_t activeColorSpace, float intensity, float out[4])
{
    // Follows the active colour space, while the cases below choose by the linear argument; the
    // two can differ.
    const float scaled = activeColorSpace == kLinearColorSpace ? GammaToLinear(intensity) : intensity;
    out[1] = 1.0f;
    out[2] = 0.0f;
    out[3] = 0.0f;
    switch (usageMode)
    {
    case 0:
        out[0] = scaled;
        break;
    case 1:
    case 7:
        // The doubling comes before the conversion, so intensity 2 gives GammaToLinear(4), about
        // 21.1, when linear and 4 otherwise.
        out[0] = linear ? GammaToLinear(2.0f * intensity) : 2.0f * intensity;
        break;
    case 2:
    case 5:
        // Here the factor stays outside the conversion: intensity 2 gives 34.493244 * 4.5947938,
        // about 158.5, when linear and, in gamma space, 10 otherwise.
        out[0] = linear ? 34.493244f * GammaToLinear(intensity) : 5.0f * scaled;
        out[1] = linear ? 2.2f : 1.0f;
        out[3] = 1.0f;
        break;
    case 4:
        out[0] = 2.0f;
        out[2] = -1.0f;
        break;
    default:
        out[0] = 1.0f;
        break;
    }
}

void ComputeTextureDecodeValues(int32_t usageMode, bool linear, float out[4])
{
    // The intensity form at intensity 1 in gamma space is the plain table
    // (2^2.2 = 4.5947938, 5^2.2 = 34.493244).
    ComputeTextureDecodeValuesWithIntensity(usageMode, linear, kGammaColorSpace, 1.0f, out);
}
