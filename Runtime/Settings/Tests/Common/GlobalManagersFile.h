/*
 * Builds a managers file for tests: Add places chosen objects, and Write fills in the required
 * managers still missing before saving. Both routes go through Add, which reads the class from the
 * game manager table and records the index, so that table must be filled beforehand. Call Add for
 * the test's own managers first, then Write.
 */
#pragma once

#include <set>
#include <string>

#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "tools/TestSupport/TypeTreeFileBuilder.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"

// A "globalgamemanagers" written by our writer: manager i at local identifier
// i + 1. Managers a test does not add are written by default: the settings
// classes reset to their defaults (build settings of a current engine), the
// others without fields.
class GlobalManagersFile
{
public:
    explicit GlobalManagersFile(bool bigEndian = false) : m_Builder(bigEndian) {}

    template <class T> void Add(int index, T& value)
    {
        // The class ID and name come from the table entry, not from T, which is how NoFields can
        // stand for several managers.
        const ClassRecord* record = GetGameManagerTable().m_ManagerClasses[index];
        m_Builder.AddObject(index + 1, record->classID, record->className, value, m_References);
        m_Added.insert(index);
    }

    bool Write(const std::string& path)
    {
        if (m_Added.count(ManagerContext::kPlayerSettings) == 0)
            AddDefault<PlayerSettings>(ManagerContext::kPlayerSettings);
        if (m_Added.count(ManagerContext::kInputManager) == 0)
            AddDefault<InputManager>(ManagerContext::kInputManager);
        if (m_Added.count(ManagerContext::kBuildSettings) == 0)
        {
            // Made here rather than through AddDefault because the version must be set before Add
            // takes the values.
            BuildSettings* settings = MakeUnregistered<BuildSettings>();
            settings->m_Version = "5.5.1p1";
            Add(ManagerContext::kBuildSettings, *settings);
            Release(settings);
        }
        for (int index :
             {ManagerContext::kGraphicsSettings, ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager})
        {
            // Add marks the index, so a second Write finds nothing missing and adds no default
            // twice.
            if (m_Added.count(index) == 0)
            {
                NoFields fields;
                Add(index, fields);
            }
        }
        return m_Builder.Write(path);
    }

private:
    struct NoFields
    {
        template <class TransferFunction> void Transfer(TransferFunction&) {}
    };

    template <class T> void AddDefault(int index)
    {
        T* manager = MakeUnregistered<T>();
        manager->ResetToDefaults();
        Add(index, *manager);
        // The object is given up right after Add, so the builder must have taken its values by
        // then.
        Release(manager);
    }

    TypeTreeFileBuilder m_Builder;
    IPersistentManager m_References;
    std::set<int> m_Added;
};
