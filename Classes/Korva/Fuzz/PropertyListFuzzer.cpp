// Outside property lists: the bytes as a bundle's Info.plist (read through the
// dictionary lookups the bundle getters make) and as a provisioning profile.

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/Korva/DeviceInfo.h"
#include "Platform/Foundation/PropertyList.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(PropertyListFuzzer)(const uint8_t* data, size_t size)
{
    // Bytes that do not read as a property list give null and skip to the profile step.
    if (const std::unique_ptr<PropertyList> info = PropertyList::FromBytes(data, size))
    {
        const PropertyList::Node root = info->Root();
        std::string text;
        bool flag = false;
        // The values are not checked; the lookups and conversions on arbitrary nodes are what runs
        // here.
        for (const char* key : {"CFBundleIdentifier", "CFBundleShortVersionString", "CFBundleVersion", "UILaunchStoryboardName"})
            root[key].GetString(text);
        root["UIStatusBarHidden"].GetBool(flag);
        KORVA_FUZZ_CHECK(root["UISupportedInterfaceOrientations"].IsArray() || root["UISupportedInterfaceOrientations"].ArraySize() == 0,
                         "only arrays have elements");
        // If "z" is found, its parent must be a dictionary; the chain also indexes nodes that may
        // be absent.
        KORVA_FUZZ_CHECK(!root["x"]["y"]["z"].IsPresent() || root["x"]["y"].IsDictionary(), "lookups go through dictionaries only");
    }
    // Runs on the same bytes whether or not they read as a property list above.
    const int32_t mode = InstallModeFromProfile(data, size);
    KORVA_FUZZ_CHECK(mode >= 0 && mode <= 4, "an install mode from 0 to 4");
    return 0;
}
