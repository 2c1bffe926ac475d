#pragma once

#include <string>
#include <vector>

#include "Platform/Foundation/PropertyList.h"

// Property lists the shell reads, made with our own writer: a bundle's
// Info.plist and a provisioning profile (its property list inside a signed
// envelope, here bytes that stand for the signature on both sides).
struct ProfileFixture
{
    bool allDevices = false;
    std::vector<std::string> devices;
    bool getTaskAllow = false;
    bool withTaskAllow = false;
};

inline std::string MakeProvisioningProfile(const ProfileFixture& profile)
{
    PropertyListWriter list;
    list.SetString("Name", "Fixture Profile");
    if (profile.allDevices)
        list.SetBool("ProvisionsAllDevices", true);
    if (!profile.devices.empty())
        list.SetStringArray("ProvisionedDevices", profile.devices);
    PropertyListWriter entitlements;
    entitlements.SetString("application-identifier", "TEAM.com.tolvard.Lumora");
    if (profile.withTaskAllow)
        entitlements.SetBool("get-task-allow", profile.getTaskAllow);
    list.SetDictionary("Entitlements", entitlements);
    static const char kHead[] = "0\x82\x0b\x1e\x06\t*\x86H\x86\xf7\r\x01\x07\x02\xa0";
    static const char kTail[] = "\xa0\x82\x01\x00\x30\x82";
    return std::string(kHead, sizeof(kHead) - 1) + list.ToXML() + std::string(kTail, sizeof(kTail) - 1);
}

inline std::string MakeInfoPlist(const char* identifier, const char* shortVersion, const char* version)
{
    PropertyListWriter info;
    if (identifier != nullptr)
        info.SetString("CFBundleIdentifier", identifier);
    if (shortVersion != nullptr)
        info.SetString("CFBundleShortVersionString", shortVersion);
    if (version != nullptr)
        info.SetString("CFBundleVersion", version);
    info.SetStringArray("UISupportedInterfaceOrientations", {"UIInterfaceOrientationPortrait"});
    info.SetBool("UIStatusBarHidden", true);
    return info.ToXML();
}
