#pragma once

// What the tests of the GUI, canvas and text bodies share: the fake GUI, canvas
// and text modules (tools/TestSupport/ServiceFakes/FakeUIServices.h), a fixture
// that installs them over the module tests' fixture, and managed lists. It brings the log wrapper of
// ModuleBindingsTestSupport.h: include it in one source of a test program.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/UI/RectTransform.h"
#include "tools/TestSupport/ServiceFakes/FakeUIServices.h"
#include "tarvic-program.h"

namespace ui_bindings_testing
{
using service_fakes::FakeUIServices;
using service_fakes::Number;
using service_fakes::RectText;
using service_fakes::Utf8Of;

// Installs the fake for each test, records the log and owns the engine objects
// a test makes; they go when it ends.
class UIBindingsTest : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        service_fakes::InstallUIServices(services);
    }

    void TearDown() override
    {
        service_fakes::RemoveUIServices();
        for (InstanceID instanceID : m_GameObjects)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object);
        }
        ModuleBindingsTest::TearDown();
    }

    // A new object of a stand-in engine class, labelled for the fake's log.
    template <class StandIn> StandIn& NewLabelled(const char* label)
    {
        StandIn& object = NewStandIn<StandIn>();
        services.labels[&object] = label;
        return object;
    }

    // A game object with a rect transform, as code makes one.
    UI::RectTransform& NewRectTransform(const char* label)
    {
        auto& gameObject = static_cast<GameObject&>(
            *CreateObjectFromClassRecord(&GameObject::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_GameObjects.push_back(gameObject.GetInstanceID());
        gameObject.ResetToDefaults();
        gameObject.SetName(label);
        gameObject.AwakeAfterLoad(kInstantiateOrCreateFromCode);
        auto& rectTransform = static_cast<UI::RectTransform&>(
            *CreateObjectFromClassRecord(&UI::RectTransform::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        gameObject.AddComponentInternal(rectTransform);
        rectTransform.ResetToDefaults();
        rectTransform.ResetAndNotify();
        rectTransform.AwakeAfterLoad(kInstantiateOrCreateFromCode);
        gameObject.Activate();
        services.labels[&rectTransform] = label;
        return rectTransform;
    }

    // A new instance of a record-backed engine class; its record field is null.
    template <class Layout> static Layout* NewManaged(const char* className)
    {
        return reinterpret_cast<Layout*>(scripting_object_new(behaviour_testing::EngineClass(className)));
    }

    FakeUIServices services;

private:
    std::vector<InstanceID> m_GameObjects;
};

// ---- Raises for either wrapper ------------------------------------------------------

// A call given which wrapper to pass: true for the one under test (gone, or
// without a record), false for null.
struct EitherWrapperCase
{
    const char* name;
    std::function<void(bool)> call;
};

// Each call raises the same with the wrapper under test and with null.
template <size_t Count>
void ExpectRaisesForEitherWrapper(const EitherWrapperCase (&cases)[Count], const char* className, const char* message)
{
    for (const EitherWrapperCase& c : cases)
    {
        for (bool wrapper : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (wrapper ? " (wrapper)" : " (null)"));
            const auto raised = module_bindings_testing::RaisedBy([&] { c.call(wrapper); });
            EXPECT_EQ(className, raised.className);
            EXPECT_EQ(message, raised.message);
        }
    }
}

// ---- Managed lists -----------------------------------------------------------------

// A managed list (of integers, which the bodies do not look at) whose items
// array holds capacity elements.
inline System_Object* NewList(int32_t capacity)
{
    return reinterpret_cast<System_Object*>(Fixtures_Bindings_Lists_NewIntList(capacity, nullptr));
}

inline int32_t ListField(System_Object* list, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const char*>(list) + offset, sizeof(value));
    return value;
}

inline int32_t ListSizeOf(System_Object* list)
{
    return ListField(list, korva::bindings::kListSizeOffset);
}

inline int32_t ListVersionOf(System_Object* list)
{
    return ListField(list, korva::bindings::kListVersionOffset);
}

inline ScriptingArrayPtr ListItemsOf(System_Object* list)
{
    ScriptingArrayPtr items = nullptr;
    std::memcpy(&items, reinterpret_cast<const char*>(list) + korva::bindings::kListItemsOffset, sizeof(items));
    return items;
}

template <class T> std::vector<T> ListValues(System_Object* list)
{
    std::vector<T> values(static_cast<size_t>(ListSizeOf(list)));
    if (!values.empty())
        std::memcpy(values.data(), GetScriptingArrayElementPtr(ListItemsOf(list), 0, sizeof(T)), values.size() * sizeof(T));
    return values;
}

template <class T> void SetListValues(System_Object* list, ScriptingClassPtr elementClass, const std::vector<T>& values)
{
    korva::bindings::FillManagedList(reinterpret_cast<ScriptingObjectPtr>(list), elementClass, values.data(),
                                     static_cast<int32_t>(values.size()));
}

inline const char* ElementClassOf(System_Object* list)
{
    ScriptingArrayPtr items = ListItemsOf(list);
    ScriptingClassPtr arrayClass = scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(items));
    return scripting_class_get_name(scripting_type_get_class_or_element_class(scripting_class_get_type(arrayClass)));
}
} // namespace ui_bindings_testing
