#pragma once

// What the tests of the module bodies (animator, audio, playables, physics,
// networking) share: the log entries the bodies write, seen on their way out
// of the module through --wrap=_Z10LogMessagePKciS0_ijijm, what a call raised,
// managed strings, and objects of the modules' engine classes, still stand-ins.
// The wrap is inline and kept: every source that includes this defines it, and
// an executable that holds several of the module's test programs keeps one.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/Tests/RaiseCases.h"
#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

namespace module_bindings_testing
{
struct LogEntry
{
    std::string message;
    std::string file;
    int32_t line;
    uint32_t mode;
    int32_t instanceID;
};

// Recorded only while a test runs, never during the program's exit.
inline bool s_Recording = false;
inline std::vector<LogEntry> s_Log;
} // namespace module_bindings_testing

extern "C" void __real__Z10LogMessagePKciS0_ijijm(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                                                  int32_t instanceID, uint32_t identifier, uint64_t extra);
extern "C" [[gnu::used]] inline void __wrap__Z10LogMessagePKciS0_ijijm(const char* message, int32_t errorNumber, const char* file,
                                                                       int32_t line, uint32_t mode, int32_t instanceID, uint32_t identifier,
                                                                       uint64_t extra)
{
    if (module_bindings_testing::s_Recording)
        module_bindings_testing::s_Log.push_back({message != nullptr ? message : "", file != nullptr ? file : "", line, mode, instanceID});
    __real__Z10LogMessagePKciS0_ijijm(message, errorNumber, file, line, mode, instanceID, identifier, extra);
}

namespace module_bindings_testing
{
using Raised = behaviour_testing::RaisedException;
using behaviour_testing::RaisedBy;

inline System_String* ManagedString(const char* text)
{
    return reinterpret_cast<System_String*>(behaviour_testing::ManagedText(text));
}

inline std::string Utf8(System_String* text)
{
    return behaviour_testing::TextOf(reinterpret_cast<ScriptingStringPtr>(text));
}

template <class Layout> Layout* WrapperAs(Object& object)
{
    return reinterpret_cast<Layout*>(ScriptingWrapperFor(&object));
}

// Records the log and owns the engine objects a test makes; they go when it
// ends.
class ModuleBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Log.clear();
        s_Recording = true;
    }

    void TearDown() override
    {
        for (InstanceID instanceID : m_Owned)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                DestroySingleObject(object);
        }
        s_Recording = false;
    }

    // A new object of an engine class that is still a stand-in.
    template <class StandIn> StandIn& NewStandIn()
    {
        Object* object = Object::AllocateAndAssignInstanceID(ProduceObject<StandIn>(MemLabel::BaseObject, kCreateObjectDefault));
        m_Owned.push_back(object->GetInstanceID());
        return *static_cast<StandIn*>(object);
    }

    // The wrapper of such an object, destroyed again.
    template <class StandIn, class Layout> Layout* DestroyedWrapper()
    {
        Object* object = Object::AllocateAndAssignInstanceID(ProduceObject<StandIn>(MemLabel::BaseObject, kCreateObjectDefault));
        auto* wrapper = WrapperAs<Layout>(*object);
        EXPECT_NE(nullptr, wrapper);
        DestroySingleObject(object);
        EXPECT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper)));
        return wrapper;
    }

private:
    std::vector<InstanceID> m_Owned;
};
} // namespace module_bindings_testing
