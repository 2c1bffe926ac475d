/*
 * Links the Substance packages of a list of materials into one block of data and opens one engine
 * handle on it, shared by the materials that succeed. PackSubstances drives the steps: packages
 * are pushed to the linker, outputs are rebuilt with the wanted channels, selected and linked, and
 * inputs are matched to engine indices. UIDs have a package half, which stays, and a linked half,
 * which the collision callback and ShuffleOutputs rewrite. The callback finds its material through
 * s_CurrentCopy, so packs must not overlap. Failures show in the kBroken flags and the log, not in
 * the returned list.
 */
#include "Runtime/ProceduralTextures/SubstanceLinking.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/Strings/Format.h"

void SubstancePackage::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (m_References.fetch_sub(1) == 1)
        delete this;
}

const std::vector<uint8_t>* SubstancePackage::FindLinkedData(const std::string& name) const
{
    const auto it = m_LinkedData.find(name);
    return it != m_LinkedData.end() ? &it->second : nullptr;
}

bool SubstancePackage::SaveLinkedData(const std::string& name, const uint8_t* bytes, size_t size)
{
    // Stored bytes are never replaced, because a linked record may point straight at them.
    if (m_LinkedData.count(name) != 0)
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    m_LinkedData[name].assign(bytes, bytes + size);
    return true;
}

void SubstanceLinkedData::Release(SubstanceLinkedData* record)
{
    if (record == nullptr || record->references.fetch_sub(1) != 1)
        return;
    // The system is told to forget the handle and record before the handle is given up; without a
    // system the handle is released directly.
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        system->ForgetHandle(record->engineHandle);
        system->ClearBudgetHolder(record);
        system->ReleaseSubstanceHandle(record->engineHandle);
    }
    else if (record->engineHandle != nullptr)
        Substance::ReleaseEngineHandle(record->engineHandle);
    delete record;
}

bool SubstanceLinkedData::CopyData(const uint8_t* data, size_t size)
{
    ownBytes.assign(data, data + size);
    // bytes points into ownBytes, so the vector must not change while the record is in use.
    bytes = ownBytes.data();
    return true;
}

// --- Linking -------------------------------------------------------------------

namespace
{
// The copy whose pushes the collision callback follows; set on the worker
// during one PackSubstances only.
ProceduralMaterialData* s_CurrentCopy = nullptr;

bool IsConstantInput(const ProceduralMaterialData& data, const ProceduralInput& input)
{
    // These inputs are made constant in the link when the flag is set, so PackSubstances accepts
    // that the engine handle may not list them.
    return (data.flags & ProceduralMaterialData::kConstSizeAndSeed) != 0 && (input.name == "$outputsize" || input.name == "$randomseed");
}

uint32_t ShufflePixelFormat(uint32_t textureFormat)
{
    // Mirrors SubstancePixelFormatToTextureFormat: 1 comes back as DXT1, 17 as DXT5, 11 as
    // ETC_RGB4. Both 32 and 33 become 7, which returns as PVRTC_RGBA4 for either.
    switch (textureFormat)
    {
    case 10:
        return 1;
    case 12:
        return 17;
    case 32:
    case 33:
        return 7;
    case 34:
        return 11;
    default:
        return 0;
    }
}

// Reads the package UIDs of inputs that do not know theirs yet, through a link
// of the package alone.
bool ReadInputUIDs(ProceduralMaterialData& data, const std::vector<uint8_t>& assembly, const Substance::EngineContext& context)
{
    Substance::LinkerContext* linker = nullptr;
    Substance::LinkerHandle* handle = nullptr;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    // A step runs only if the one before succeeded, so pointers not yet filled stay null and the
    // cleanup below can test them.
    bool ok = Substance::CreateLinkerContext(&linker, Substance::kLinkerApiVersion, Substance::kEngineIdentifier) == 0 &&
              Substance::CreateLinkerHandle(&handle, linker) == 0 && Substance::PushAssembly(handle, assembly.data(), assembly.size()) == 0;
    if (ok)
    {
        // A link needs a selection: every output of the package.
        Substance::Package package;
        std::string error;
        Substance::ReadPackage(assembly.data(), assembly.size(), package, error);
        for (const Substance::PackageGraph& graph : package.graphs)
            for (const Substance::PackageOutput& output : graph.outputs)
                Substance::SelectOutputs(handle, Substance::kSelectSelect, output.uid);
        ok = Substance::Link(handle, &bytes, &size) == 0;
    }
    if (ok)
    {
        Substance::EngineHandle* engine = nullptr;
        if (Substance::CreateEngineHandle(&engine, &context, bytes, size, nullptr) == 0)
        {
            for (ProceduralInput& input : data.inputs)
            {
                Substance::InputDescription description;
                if (input.engineIndex >= 0 && Substance::GetInputDescription(engine, uint32_t(input.engineIndex), &description) == 0)
                    input.packageUID = description.uid;
            }
            Substance::ReleaseEngineHandle(engine);
        }
    }
    if (handle != nullptr)
        Substance::ReleaseLinkerHandle(handle);
    if (linker != nullptr)
        Substance::ReleaseLinkerContext(linker);
    return ok;
}
} // namespace

void MarkMaterialsBroken(std::vector<ProceduralMaterialData*>& list)
{
    for (ProceduralMaterialData* data : list)
        data->flags |= ProceduralMaterialData::kBroken;
}

void OnLinkerUIDCollision(Substance::LinkerHandle*, uint32_t kind, uint32_t previousUID, uint32_t newUID)
{
    ProceduralMaterialData* data = s_CurrentCopy;
    if (data == nullptr)
        return;
    if (kind == Substance::kCollisionOutput)
    {
        // There is no early exit, since several textures can draw on one output. If output 100 is
        // renamed 205, infos whose package half is 100 get 205 in the linked half and keep 100.
        for (ProceduralTextureInfo& info : data->textureInfos)
        {
            if (info.GetPackageUID() == previousUID)
                info.SetLinkedUID(newUID);
            if (info.GetPackageAlphaUID() == previousUID)
                info.SetLinkedAlphaUID(newUID);
        }
    }
    else if (kind == Substance::kCollisionInput)
    {
        for (ProceduralInput& input : data->inputs)
            if (input.packageUID == previousUID)
            {
                input.linkedUID = newUID;
                break;
            }
    }
}

uint32_t ShuffleOutputs(Substance::LinkerHandle* handle, std::vector<ProceduralTextureInfo>& infos, std::vector<ProceduralInput>& inputs)
{
    for (ProceduralTextureInfo& info : infos)
    {
        const uint32_t u = info.GetLinkedUID();
        // Remembers the output the channels are read from, because the linked UID is replaced by
        // the new output's further down.
        info.sourceOutputUID = u;
        // A descriptor names an output, a channel and two levels: 0.0 to 1.0 passes the channel
        // unchanged, 1.0 to 0.0 inverts it. Wherever an inverted one is used below, remap is set
        // to 1.
        Substance::ChannelDescriptor red{u, 0, 0.0f, 1.0f}, green{u, 1, 0.0f, 1.0f}, blue{u, 2, 0.0f, 1.0f}, alpha{u, 3, 0.0f, 1.0f};
        uint32_t remap = 0;
        if (info.usageMode == 3)
        {
            // Mode 3 puts inverted channel 1 into red, green and blue, and channel 0 into alpha.
            red = green = blue = Substance::ChannelDescriptor{u, 1, 1.0f, 0.0f};
            alpha = Substance::ChannelDescriptor{u, 0, 0.0f, 1.0f};
            remap = 1;
        }
        else if (info.usageMode == 4)
        {
            green = Substance::ChannelDescriptor{u, 1, 1.0f, 0.0f};
            remap = 1;
        }
        else
        {
            // Alpha comes from the separate source only if one is set and its linked UID is not 0;
            // otherwise from this output itself. Grayscale sources supply channel 0, others
            // channel 3.
            const uint32_t a = info.alphaSource != 0 && info.GetLinkedAlphaUID() != 0 ? info.GetLinkedAlphaUID() : u;
            alpha = Substance::ChannelDescriptor{a, info.alphaSourceIsGrayscale ? 0u : 3u, 0.0f, 1.0f};
            if (info.alphaSourceIsInverted)
            {
                remap = 1;
                alpha.levelLow = 1.0f;
                alpha.levelHigh = 0.0f;
            }
        }
        Substance::ChannelDescriptor channels[4] = {red, green, blue, alpha};
        // Format 5 takes alpha first, so the channels shift by one place: alpha, red, green, blue.
        if (info.textureFormat == 5)
        {
            channels[0] = alpha;
            channels[1] = red;
            channels[2] = green;
            channels[3] = blue;
        }
        uint32_t uid = 0;
        const uint32_t code = Substance::ShuffleOutputs(handle, &uid, ShufflePixelFormat(info.textureFormat),
                                                        static_cast<uint32_t>(info.mipmaps), 2, channels, remap);
        if (code != 0)
            return code;
        info.SetLinkedUID(uid);
        // An input that changes the alpha source now also counts as changing this texture: with
        // package UID 3 and alpha UID 7, a set {7} becomes {3, 7}.
        if (info.alphaSource != 0)
            for (ProceduralInput& input : inputs)
                if (input.alteredOutputs.count(info.GetPackageAlphaUID()) != 0)
                    input.alteredOutputs.insert(info.GetPackageUID());
    }
    return 0;
}

std::vector<ProceduralMaterialData*>& PackSubstances(std::vector<ProceduralMaterialData*>& list)
{
    if (list.empty())
        return list;
    SubstanceSystem* system = GetSubstanceSystem();
    Substance::EngineContext engineContext = system != nullptr ? system->GetEngineContext() : Substance::EngineContext{};
    Substance::LinkerContext* linker = nullptr;
    Substance::LinkerHandle* handle = nullptr;
    if (Substance::CreateLinkerContext(&linker, Substance::kLinkerApiVersion, Substance::kEngineIdentifier) != 0 ||
        Substance::SetLinkerCallback(linker, Substance::kCallbackUIDCollision, reinterpret_cast<void*>(&OnLinkerUIDCollision)) != 0 ||
        Substance::CreateLinkerHandle(&handle, linker) != 0)
    {
        ErrorString("Failed to initialize substance linker");
        MarkMaterialsBroken(list);
        // The linker handle is created last, so on a failure here there is at most a context to
        // release.
        if (linker != nullptr)
            Substance::ReleaseLinkerContext(linker);
        return list;
    }
    auto releaseLinker = [&]
    {
        Substance::ReleaseLinkerHandle(handle);
        Substance::ReleaseLinkerContext(linker);
        handle = nullptr;
        linker = nullptr;
    };
    std::vector<ProceduralMaterialData*> linked;
    for (ProceduralMaterialData* data : list)
    {
        if (data->IsBroken() || data->loadingMode == kSubstanceLoadBakeAndDiscard)
            continue;
        if (data->package == nullptr)
        {
            data->flags |= ProceduralMaterialData::kBroken;
            continue;
        }
        s_CurrentCopy = data;
        // The linked halves are reset before the push, because the push can trigger the collision
        // callback, whose new UIDs a later reset would wipe out.
        for (ProceduralTextureInfo& info : data->textureInfos)
            info.SetLinkedUID(info.GetPackageUID());
        // The callback matches inputs by package UID, so unknown ones are read before the push;
        // the first input stands for them all.
        if (!data->inputs.empty() && data->inputs[0].packageUID == 0 && !ReadInputUIDs(*data, data->package->GetAssembly(), engineContext))
        {
            ErrorStringObject("Failed to initialize substance linker", data->materialID);
            data->flags |= ProceduralMaterialData::kBroken;
            continue;
        }
        for (ProceduralInput& input : data->inputs)
            input.linkedUID = input.packageUID;
        for (ProceduralTextureInfo& info : data->textureInfos)
            info.SetLinkedAlphaUID(info.GetPackageAlphaUID());
        SubstancePackage& package = *data->package;
        // A package pushed once serves materials of different names. A name seen before needs
        // another push, whose colliding UIDs are renamed for the current material: names A, B, A
        // push twice.
        if (!package.m_Pushed || package.m_PushedNames.count(data->name) != 0)
        {
            const std::vector<uint8_t>& assembly = package.GetAssembly();
            if (Substance::PushAssembly(handle, assembly.data(), assembly.size()) != 0)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", data->materialID);
                data->flags |= ProceduralMaterialData::kBroken;
                continue;
            }
        }
        package.m_Pushed = true;
        package.m_PushedNames.insert(data->name);
        if (const uint32_t code = ShuffleOutputs(handle, data->textureInfos, data->inputs); code != 0)
        {
            ErrorStringObject(Format("Failed to pack substance (ShuffleOutputs, %d)", static_cast<int>(code)), data->materialID);
            data->flags |= ProceduralMaterialData::kBroken;
            continue;
        }
        if ((data->flags & ProceduralMaterialData::kConstSizeAndSeed) != 0)
            for (const ProceduralInput& input : data->inputs)
                if (IsConstantInput(*data, input))
                {
                    const int32_t value[4] = {int32_t(input.value[0]), int32_t(input.value[1]), int32_t(input.value[2]),
                                              int32_t(input.value[3])};
                    if (Substance::MakeInputConstant(handle, input.linkedUID, value) != 0)
                        break;
                }
        linked.push_back(data);
    }
    s_CurrentCopy = nullptr;
    // Clears the selection so that the link covers the shuffled outputs chosen below and not
    // others the packages brought along.
    if (!linked.empty() && Substance::SelectOutputs(handle, Substance::kSelectUnselectAll, 0) != 0)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        MarkMaterialsBroken(linked);
        releaseLinker();
        return list;
    }
    // Walking backwards lets a failed material be erased without skipping a neighbour. The break
    // must follow the erase, since linked[i] may then be another material or past the end.
    for (size_t i = linked.size(); i-- > 0;)
        for (const ProceduralTextureInfo& info : linked[i]->textureInfos)
            if (const uint32_t code = Substance::SelectOutputs(handle, Substance::kSelectSelect, info.GetLinkedUID()); code != 0)
            {
                ErrorStringObject(Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", static_cast<int>(code)),
                                  linked[i]->materialID);
                linked[i]->flags |= ProceduralMaterialData::kBroken;
                linked.erase(linked.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    // The marks describe what this linker handle has received. A later pack starts with an empty
    // handle and would skip a needed push if they stayed set.
    auto clearPushed = [&]
    {
        for (ProceduralMaterialData* data : list)
            if (data->package != nullptr)
            {
                data->package->m_Pushed = false;
                data->package->m_PushedNames.clear();
            }
    };
    if (linked.empty())
    {
        clearPushed();
        releaseLinker();
        return list;
    }
    SubstanceLinkedData* record = new SubstanceLinkedData();
    // Only a pack that comes down to one material may use bytes kept in the package, because those
    // are stored under a single material's name.
    const bool single = linked.size() == 1 && (linked[0]->flags & ProceduralMaterialData::kLinkedInPackage) != 0;
    const std::vector<uint8_t>* stored = single ? linked[0]->package->FindLinkedData(linked[0]->name) : nullptr;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (stored == nullptr && Substance::Link(handle, &bytes, &size) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", linked[0]->materialID);
        MarkMaterialsBroken(linked);
        delete record;
        clearPushed();
        releaseLinker();
        return list;
    }
    if (single)
    {
        if (stored == nullptr)
        {
            if (linked[0]->package->SaveLinkedData(linked[0]->name, bytes, size))
                stored = linked[0]->package->FindLinkedData(linked[0]->name);
            else
                WarningString(Format("Failed to save SBSBIN data for material %s", linked[0]->name.c_str()));
        }
        if (stored != nullptr)
        {
            // The record borrows the package's bytes instead of copying them, so they must stay in
            // place while the record is used.
            record->bytes = stored->data();
            size = stored->size();
            record->packageOwned = true;
        }
        else
            record->CopyData(bytes, size);
    }
    else
        record->CopyData(bytes, size);
    clearPushed();
    // By now the record points at bytes outside the linker, so the linker can be released before
    // the engine handle is opened on them.
    releaseLinker();
    if (Substance::CreateEngineHandle(&record->engineHandle, &engineContext, record->bytes, size, nullptr) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", linked[0]->materialID);
        MarkMaterialsBroken(linked);
        record->engineHandle = nullptr;
        SubstanceLinkedData::Release(record);
        return list;
    }
    for (ProceduralMaterialData* data : linked)
    {
        std::vector<Substance::InputDescription> descriptions;
        Substance::InputDescription description;
        // A nonzero result past the last input ends the loop, so a position in the list equals the
        // engine's index.
        for (uint32_t i = 0; Substance::GetInputDescription(record->engineHandle, i, &description) == 0; ++i)
            descriptions.push_back(description);
        bool missing = false;
        for (ProceduralInput& input : data->inputs)
        {
            const auto found = std::find_if(descriptions.begin(), descriptions.end(),
                                            [&](const Substance::InputDescription& d) { return d.uid == input.linkedUID; });
            // With described UIDs 40, 41 and 52, linked UID 52 gives index 2 and an absent one
            // gives -1.
            input.engineIndex = found != descriptions.end() ? static_cast<int32_t>(found - descriptions.begin()) : -1;
            if (input.engineIndex < 0 && !IsConstantInput(*data, input))
                missing = true;
        }
        if (missing)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", data->materialID);
            data->flags |= ProceduralMaterialData::kBroken;
            continue;
        }
        // The material gets a reference of its own, taken before its earlier record is released,
        // and is counted in users.
        record->AddRef();
        record->users.fetch_add(1);
        data->flags |= ProceduralMaterialData::kLinked;
        SubstanceLinkedData::Release(data->linkedData);
        data->linkedData = record;
    }
    // Drops the reference this function held while building. If no material took the record, this
    // frees it along with its engine handle.
    SubstanceLinkedData::Release(record);
    return list;
}
