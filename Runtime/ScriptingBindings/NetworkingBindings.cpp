// Internal calls of legacy networking: KorvaEngine.NetworkPlayer,
// NetworkViewID, NetworkView, NetworkMessageInfo and BitStream.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/Networking.h"

// Each call unpacks its managed arguments, asks the shared networking services object and packs
// the answer for the script. View identifiers, vectors and rotations come as addresses of opaque
// managed storage, so they are copied into native values and, where the service may change them,
// copied back. The serialize calls take the script's variable by address, which lets the same
// script call serve both a sending and a receiving stream. The stream itself is resolved from its
// wrapper on each call, and a missing one raises before the networking services use it.
struct KorvaEngine_BitStream;
struct KorvaEngine_NetworkPlayer;
struct KorvaEngine_NetworkView;
struct KorvaEngine_NetworkViewID;
struct KorvaEngine_Quaternion;
struct KorvaEngine_Vector3;

namespace
{
// The result is a native copy. Changes to it do not reach the script unless they are written back,
// as INTERNAL_CALL_Serializen does.
NetworkViewID ReadNetworkViewID(const KorvaEngine_NetworkViewID* address)
{
    return korva::bindings::ReadValue<NetworkViewID>(address);
}

// The stream of a bit stream wrapper. A missing stream raises
// System.NullReferenceException "CHECK_PTR"; so does a null wrapper, which the
// static forms can be given.
BitStream& ResolveBitStream(KorvaEngine_BitStream* wrapper)
{
    BitStream* stream = korva::bindings::RecordOrNull<BitStream>(wrapper);
    if (stream == nullptr)
        RaiseNullReferenceException("CHECK_PTR");
    // Callers receive a reference and do not test it again, so they count on the raise above not
    // returning.
    return *stream;
}
} // namespace

namespace korva::icalls::KorvaEngine::NetworkPlayer
{
System_String* Internal_GetIPAddress(int32_t index)
{
    // The index goes through without a range check here, so what an unknown player gives is up to
    // the service.
    return bindings::NewManagedString(GetNetworkingServices().NetworkPlayerGetIPAddress(index));
}

int32_t Internal_GetPort(int32_t index)
{
    return GetNetworkingServices().NetworkPlayerGetPort(index);
}

System_String* Internal_GetExternalIP()
{
    return bindings::NewManagedString(GetNetworkingServices().NetworkPlayerGetExternalIP());
}

int32_t Internal_GetExternalPort()
{
    return GetNetworkingServices().NetworkPlayerGetExternalPort();
}

System_String* Internal_GetLocalIP()
{
    return bindings::NewManagedString(GetNetworkingServices().NetworkPlayerGetLocalIP());
}

int32_t Internal_GetLocalPort()
{
    return GetNetworkingServices().NetworkPlayerGetLocalPort();
}

int32_t Internal_GetPlayerIndex()
{
    return GetNetworkingServices().NetworkPlayerGetPlayerIndex();
}

System_String* Internal_GetGUID(int32_t index)
{
    return bindings::NewManagedString(GetNetworkingServices().NetworkPlayerGetGUID(index));
}

System_String* Internal_GetLocalGUID()
{
    return bindings::NewManagedString(GetNetworkingServices().NetworkPlayerGetLocalGUID());
}
} // namespace korva::icalls::KorvaEngine::NetworkPlayer

namespace korva::icalls::KorvaEngine::NetworkViewID
{
void INTERNAL_get_unassigned(KorvaEngine_NetworkViewID* value)
{
    // Unassigned is simply a default-built native identifier, so a change to the defaults of
    // NetworkViewID changes the value that scripts see here.
    bindings::WriteValue(value, ::NetworkViewID{});
}

int32_t INTERNAL_CALL_Internal_IsMine(KorvaEngine_NetworkViewID* value)
{
    return bindings::BooleanResult(GetNetworkingServices().NetworkViewIDIsMine(ReadNetworkViewID(value)));
}

void INTERNAL_CALL_Internal_GetOwner(KorvaEngine_NetworkViewID* value, KorvaEngine_NetworkPlayer* player)
{
    // The owner is a struct and goes out through the caller's address. The native result must
    // therefore have the same layout as the managed struct.
    bindings::WriteValue(player, GetNetworkingServices().NetworkViewIDGetOwner(ReadNetworkViewID(value)));
}

System_String* INTERNAL_CALL_Internal_GetString(KorvaEngine_NetworkViewID* value)
{
    return bindings::NewManagedString(GetNetworkingServices().NetworkViewIDGetString(ReadNetworkViewID(value)));
}

int32_t INTERNAL_CALL_Internal_Compare(KorvaEngine_NetworkViewID* lhs, KorvaEngine_NetworkViewID* rhs)
{
    // The service decides whether two identifiers match; no bytes are compared here. The answer is
    // 1 or 0, not an ordering.
    return bindings::BooleanResult(GetNetworkingServices().NetworkViewIDCompare(ReadNetworkViewID(lhs), ReadNetworkViewID(rhs)));
}
} // namespace korva::icalls::KorvaEngine::NetworkViewID

namespace korva::icalls::KorvaEngine::NetworkView
{
KorvaEngine_NetworkView* INTERNAL_CALL_Find(KorvaEngine_NetworkViewID* viewID)
{
    return bindings::WrapperAs<KorvaEngine_NetworkView>(GetNetworkingServices().FindNetworkView(ReadNetworkViewID(viewID)));
}
} // namespace korva::icalls::KorvaEngine::NetworkView

namespace korva::icalls::KorvaEngine::NetworkMessageInfo
{
KorvaEngine_NetworkView* NullNetworkView()
{
    // The class is looked up by name on each call, so renaming the managed class or its namespace
    // means changing these strings too.
    return bindings::AsLayout<KorvaEngine_NetworkView>(
        ScriptingNullObjectOfClass(GetScriptingClassByName(kEngineAssemblyName, "KorvaEngine", "NetworkView")));
}
} // namespace korva::icalls::KorvaEngine::NetworkMessageInfo

namespace korva::icalls::KorvaEngine::BitStream
{
// A boolean travels in an integer; any non-zero value is true and comes back
// as 1.
void Serializeb(KorvaEngine_BitStream* self, int32_t* value)
{
    ::BitStream& stream = ResolveBitStream(self);
    // The service works on a bool, while the script's slot is a four-byte integer, so a local
    // stands between them. A slot holding 5 becomes true, and if the service leaves it true, the
    // slot ends as 1.
    bool flag = *value != 0;
    GetNetworkingServices().BitStreamSerializeb(stream, flag);
    *value = bindings::BooleanResult(flag);
}

void Serializec(KorvaEngine_BitStream* self, char16_t* value)
{
    // The managed and native types have the same size here, so the service works on the script's
    // variable directly and no write-back follows.
    GetNetworkingServices().BitStreamSerializec(ResolveBitStream(self), *value);
}

void Serializes(KorvaEngine_BitStream* self, int16_t* value)
{
    GetNetworkingServices().BitStreamSerializes(ResolveBitStream(self), *value);
}

void Serializei(KorvaEngine_BitStream* self, int32_t* value)
{
    GetNetworkingServices().BitStreamSerializei(ResolveBitStream(self), *value);
}

void Serializef(KorvaEngine_BitStream* self, float* value, float maximumDelta)
{
    // The tolerance is handed on unchanged, with no check for a negative value or NaN here.
    GetNetworkingServices().BitStreamSerializef(ResolveBitStream(self), *value, maximumDelta);
}

void INTERNAL_CALL_Serializeq(KorvaEngine_BitStream* self_, KorvaEngine_Quaternion* value, float maximumDelta)
{
    ::BitStream& stream = ResolveBitStream(self_);
    Quaternionf rotation = bindings::ReadValue<Quaternionf>(value);
    GetNetworkingServices().BitStreamSerializeq(stream, rotation, maximumDelta);
    // The service changed only the local copy, so without this write a received rotation would
    // never reach the script. The write happens whatever the stream's direction.
    bindings::WriteValue(value, rotation);
}

void INTERNAL_CALL_Serializev(KorvaEngine_BitStream* self_, KorvaEngine_Vector3* value, float maximumDelta)
{
    ::BitStream& stream = ResolveBitStream(self_);
    Vector3f vector = bindings::ReadValue<Vector3f>(value);
    GetNetworkingServices().BitStreamSerializev(stream, vector, maximumDelta);
    // As with rotations, the local vector has to be copied back for a received value to arrive.
    bindings::WriteValue(value, vector);
}

void INTERNAL_CALL_Serializen(KorvaEngine_BitStream* self_, KorvaEngine_NetworkViewID* viewID)
{
    ::BitStream& stream = ResolveBitStream(self_);
    ::NetworkViewID identifier = ReadNetworkViewID(viewID);
    GetNetworkingServices().BitStreamSerializen(stream, identifier);
    // The identifier was read into a local as well, so a received one reaches the script through
    // this write.
    bindings::WriteValue(viewID, identifier);
}

int32_t get_isReading(KorvaEngine_BitStream* self)
{
    return bindings::BooleanResult(GetNetworkingServices().BitStreamIsReading(ResolveBitStream(self)));
}

int32_t get_isWriting(KorvaEngine_BitStream* self)
{
    // Writing is the negation of the reading query, so for a given stream state exactly one of the
    // two properties is 1.
    return bindings::BooleanResult(!GetNetworkingServices().BitStreamIsReading(ResolveBitStream(self)));
}

// Writing sends the script's string (null as ""); reading replaces it, and a
// writing stream leaves it alone.
void Serialize(KorvaEngine_BitStream* self, System_String** value)
{
    ::BitStream& stream = ResolveBitStream(self);
    NetworkingServices& networking = GetNetworkingServices();
    // Stays empty on a reading stream, where the service fills it. The script's old string is not
    // converted in that case, since it is about to be replaced.
    EngineString text;
    if (!networking.BitStreamIsReading(stream))
        text = bindings::ToEngineString(*value);
    networking.BitStreamSerialize(stream, text);
    // A new managed string is made only after reading. When a script writes "abc", text carries
    // "abc" to the service and the script's variable still refers to its original string object.
    if (networking.BitStreamIsReading(stream))
        *value = bindings::NewManagedString(text);
}
} // namespace korva::icalls::KorvaEngine::BitStream
