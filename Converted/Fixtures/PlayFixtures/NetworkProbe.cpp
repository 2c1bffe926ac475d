// Bodies of the network probe, written as converted code calls its callees.

#include <cmath>
#include <cstdio>
#include <string>

#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Turns a string argument of Hit or TakeDouble into UTF-8 text for joining with std::string. A
// null string becomes the word null, so an unset label gives "null Hit 1 ..." and ToUtf8 is not
// called for it.
std::string RpcProbeText(const System_String* text)
{
    return text != nullptr ? tarvic::vm::String::ToUtf8(reinterpret_cast<const TarvicString*>(text)) : std::string("null");
}
} // namespace

TV_BODY(Test_NetworkProbe_OnServerInitialized)
{
    TV_METHOD_INIT(Test_NetworkProbe_OnServerInitialized);
    (void)method;
    (void)self;
    // Only the player's index is reported, as an integer beside the callback's name.
    Test_Probe_SayInt(TV_STR("OnServerInitialized"), player.index, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}

TV_BODY(Test_NetworkProbe_OnPlayerConnected)
{
    TV_METHOD_INIT(Test_NetworkProbe_OnPlayerConnected);
    (void)method;
    (void)self;
    Test_Probe_SayInt(TV_STR("OnPlayerConnected"), player.index, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}

// Probe.Say("OnConnectedToServer"); the own index, then the server's (player
// 0) address and port.
TV_BODY(Test_NetworkProbe_OnConnectedToServer)
{
    TV_METHOD_INIT(Test_NetworkProbe_OnConnectedToServer);
    (void)method;
    (void)self;
    // The callback's own line comes first, so the three values after it can be read as belonging
    // to this connection.
    Test_Probe_Say(TV_STR("OnConnectedToServer"), TV_METHOD(Test.Probe::Say(System.String)));
    Test_Probe_SayInt(TV_STR("player index"),
                      KorvaEngine_NetworkPlayer_Internal_GetPlayerIndex(TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetPlayerIndex())),
                      TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
    // A player value is built on the spot and given index 0. The two getters take its address, so
    // the same local must stay alive for both calls.
    KorvaEngine_NetworkPlayer server{};
    server.index = 0;
    Test_Probe_SayText(TV_STR("server address"),
                       KorvaEngine_NetworkPlayer_get_ipAddress(&server, TV_METHOD(KorvaEngine.NetworkPlayer::get_ipAddress())),
                       TV_METHOD(Test.Probe::SayText(System.String, System.String)));
    Test_Probe_SayInt(TV_STR("server port"), KorvaEngine_NetworkPlayer_get_port(&server, TV_METHOD(KorvaEngine.NetworkPlayer::get_port())),
                      TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}

TV_BODY(Test_NetworkProbe_OnPlayerDisconnected)
{
    TV_METHOD_INIT(Test_NetworkProbe_OnPlayerDisconnected);
    (void)method;
    (void)self;
    Test_Probe_SayInt(TV_STR("OnPlayerDisconnected"), player.index, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}

TV_BODY(Test_NetworkProbe_OnDisconnectedFromServer)
{
    TV_METHOD_INIT(Test_NetworkProbe_OnDisconnectedFromServer);
    (void)method;
    (void)self;
    // The reason goes out as its plain number, not as a name, so a change in the numbering shows
    // up in the probe's output.
    Test_Probe_SayInt(TV_STR("OnDisconnectedFromServer"), reason, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}

TV_BODY(Test_NetworkProbe_OnFailedToConnect)
{
    TV_METHOD_INIT(Test_NetworkProbe_OnFailedToConnect);
    (void)method;
    (void)self;
    Test_Probe_SayInt(TV_STR("OnFailedToConnect"), error, TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}

// Probe.SayInt("OnNetworkInstantiate sender", info.sender.index); then
// Probe.SayLong("OnNetworkInstantiate milliseconds", (long)(info.timestamp * 1000)).
TV_BODY(Test_NetworkInstanceProbe_OnNetworkInstantiate)
{
    TV_METHOD_INIT(Test_NetworkInstanceProbe_OnNetworkInstantiate);
    (void)method;
    (void)self;
    Test_Probe_SayInt(TV_STR("OnNetworkInstantiate sender"), info.m_Sender.index,
                      TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
    // The cast drops the fraction instead of rounding: a timestamp of 0.0625 gives 62.5 and is
    // reported as 62. Hit rounds, so the same timestamp can differ by one between the two probes.
    Test_Probe_SayLong(TV_STR("OnNetworkInstantiate milliseconds"), static_cast<int64_t>(info.m_TimeStamp * 1000.0),
                       TV_METHOD(Test.Probe::SayLong(System.String, System.Int64)));
}

// Probe.Say("<label> Hit <step> <text> <x>,<y>,<z> sender <index> ms <timestamp * 1000>").
TV_BODY(Test_RpcProbe_Hit)
{
    TV_METHOD_INIT(Test_RpcProbe_Hit);
    (void)method;
    // Holds the numeric tail of the line. Three %g values, a 32-bit index, a 64-bit count and the
    // fixed words come to fewer than 100 characters, and snprintf would cut a longer tail instead
    // of writing past the end.
    char numbers[160];
    // %g keeps six significant digits and drops trailing zeros, so 1.5 prints as 1.5 and 1234567
    // as 1.23457e+06. llround takes halves away from zero: 0.0625 seconds is 62.5 and prints as
    // 63. The cast to long long matches %lld.
    std::snprintf(numbers, sizeof(numbers), " %g,%g,%g sender %d ms %lld", position.x, position.y, position.z, info.m_Sender.index,
                  static_cast<long long>(std::llround(info.m_TimeStamp * 1000.0)));
    // The tail starts with its own space, so none is added before it. With label A, step 2, text
    // hi and position (1, 0, 0.5) the line begins "A Hit 2 hi 1,0,0.5 sender".
    const std::string line = RpcProbeText(self->label) + " Hit " + std::to_string(step) + " " + RpcProbeText(text) + numbers;
    Test_Probe_Say(reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str())), TV_METHOD(Test.Probe::Say(System.String)));
}

TV_BODY(Test_RpcProbe_TakeDouble)
{
    TV_METHOD_INIT(Test_RpcProbe_TakeDouble);
    (void)method;
    (void)value;
    // The line shows that the call arrived and on which label. The value is left out, so the
    // output cannot tell one argument from another.
    const std::string line = RpcProbeText(self->label) + " TakeDouble";
    Test_Probe_Say(reinterpret_cast<System_String*>(tarvic::vm::String::New(line.c_str())), TV_METHOD(Test.Probe::Say(System.String)));
}
