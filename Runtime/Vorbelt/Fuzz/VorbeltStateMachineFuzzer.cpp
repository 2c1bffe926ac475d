// Stored bytes as a state machine (states, blend trees, transitions,
// conditions and junctions, indices in or out of range), written into a blob
// of exactly its size and evaluated for 120 frames on the fake graph, with the
// frame bytes setting parameters, go-to requests and a behaviour that
// invalidates the graph.

#include <cstring>

#include "Runtime/Vorbelt/Fuzz/StateMachineFuzzInput.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/TestSupport/StateMachineFakeGraph.h"

KORVA_FUZZ_ENTRY(VorbeltStateMachineFuzzer)(const uint8_t* data, size_t size)
{
    vorbelt_fuzz::ByteReader in(data, size);
    vorbelt_test::StateMachineDescription machine = vorbelt_fuzz::DecodeStateMachineFuzzInput(in);
    const uint32_t stateCount = static_cast<uint32_t>(machine.states.size());
    vorbelt_test::ControllerRig rig(vorbelt_fuzz::FuzzController(std::move(machine)), 5, 0.5f);
    const uint32_t junctionCount = rig.StateMachine(0).m_JunctionConstantArray.m_Count;
    for (int frame = 0; frame < vorbelt_fuzz::kFrames; ++frame)
    {
        const uint8_t b = in.Next();
        rig.Set("P0", static_cast<float>(b & 15) / 8.0f);
        rig.Set("P4", static_cast<float>((b >> 2) & 7) / 4.0f - 1.0f);
        rig.Set("P1", static_cast<float>(b >> 6));
        rig.Set("P2", (b >> 4) & 1);
        if ((b >> 5) & 1)
            rig.Set("P3", 1.0f);
        if (b == 0xFF)
        {
            vorbelt::GotoStateRequest& request = rig.Request(0);
            request = {vorbelt_test::NameID("S" + std::to_string(in.Next() % (stateCount + 2))), 0.25f, 0.1f, 0.0f, 0.0f, 1};
            rig.Memory(0).m_ActiveGotoState = true;
        }
        rig.sender.valid = true;
        rig.Graph(0).onMessage = nullptr;
        if (b == 0xEE)
            rig.Graph(0).onMessage = [&rig] { rig.sender.valid = false; };
        const size_t messagesBefore = rig.Graph(0).messages.size();
        rig.Step(1.0f / 60.0f);
        const vorbelt::StateMachineMemory& memory = rig.Memory(0);
        KORVA_FUZZ_CHECK(rig.Graph(0).messages.size() - messagesBefore <= size_t{2} * (junctionCount + 1),
                         "junction messages are bounded by the junctions");
        if (stateCount > 0)
        {
            KORVA_FUZZ_CHECK(memory.m_CurrentStateIndex < stateCount, "the current state is a state");
            KORVA_FUZZ_CHECK(!memory.m_InTransition || memory.m_NextStateIndex < stateCount, "the next state is a state");
        }
    }
    return 0;
}
