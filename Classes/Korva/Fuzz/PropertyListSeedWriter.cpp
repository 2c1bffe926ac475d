// The property-list entry's seeds: Info.plist files and provisioning profiles
// of every install mode, made by our writer.

#include <string>

#include "Classes/Korva/Tests/PropertyListFixtures.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakePropertyListSeeds()
{
    SeedCorpus seeds;
    auto add = [&seeds](const std::string& bytes) { seeds.emplace_back(bytes.begin(), bytes.end()); };
    add(MakeInfoPlist("com.tolvard.Lumora", "1.0", "1.0"));
    // The null leaves the short version out, so one seed has no such value to look up.
    add(MakeInfoPlist("com.example.app", nullptr, "7"));
    // The untouched fixture: no device list, task flag or all-devices flag is set here.
    ProfileFixture store;
    add(MakeProvisioningProfile(store));
    ProfileFixture development;
    development.devices = {"00008020-0001", "00008020-0002"};
    // Set together with the value below: one flag says that the entry is present, the other what
    // it holds.
    development.withTaskAllow = true;
    development.getTaskAllow = true;
    add(MakeProvisioningProfile(development));
    ProfileFixture adhoc;
    adhoc.devices = {"00008020-0003"};
    add(MakeProvisioningProfile(adhoc));
    ProfileFixture enterprise;
    enterprise.allDevices = true;
    // Both a device list and the all-devices flag, so the mode reader meets the two signs in one
    // profile.
    enterprise.devices = {"00008020-0004"};
    add(MakeProvisioningProfile(enterprise));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(PropertyListSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakePropertyListSeeds(); });
}
