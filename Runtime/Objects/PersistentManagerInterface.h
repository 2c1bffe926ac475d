#pragma once

#include <cstdint>

class Object;

// A stored reference as a serialized file holds it: the file's index among the
// files it refers to, and the object's local identifier in that file.
struct FileIDAndPathID
{
    int32_t fileID = 0;
    int64_t pathID = 0;
};

// What the object model asks of the persistent manager, which maps instance
// identifiers to objects in serialized files and loads them on demand. Until the
// persistent manager installs itself, the null form below answers: nothing is
// on disk, nothing loads, references translate to 0.
class IPersistentManager
{
public:
    virtual ~IPersistentManager() = default;

    // Main thread: follows a reference to an object that is not in memory.
    virtual Object* ReadObjectForPPtr(int32_t instanceID);
    // Any thread, under the persistent manager's own locks: the live or awaiting
    // object, or a shell produced to be read at the end of the current batch.
    virtual Object* LoadObjectFromInstanceID(int32_t instanceID);
    // Any thread, under the same locks: reads now a shell produced but not yet
    // read, so that what its stored data makes (a script component's managed
    // instance) exists before the end of the batch. The awaiting object, read
    // or being read; null for an object that is not awaiting.
    virtual Object* ReadAwaitingObjectNow(int32_t instanceID);
    // An object already read by the loading thread but not yet integrated.
    virtual Object* FindObjectAwaitingIntegration(int32_t instanceID);
    virtual bool IsObjectAvailableOnDisk(int32_t instanceID);
    // Main thread: reads a live object's stored fields again from its file;
    // false when it has none or the read failed.
    virtual bool ReloadFromDisk(Object* object);
    // Mode 1: the file no longer delivers the object; mode 0: the mapping is
    // forgotten and the object can be read again under a new identifier.
    virtual void DetachObjectFromFile(int32_t instanceID, int32_t mode);
    // Translation for the file being written; (0, 0) without one.
    virtual void InstanceIDToLocalFileIdentifier(int32_t instanceID, FileIDAndPathID& out);
    // Translation of a reference read from the file being loaded; 0 without one.
    virtual void ResolveLocalIDInLoadingFile(const FileIDAndPathID& reference, int32_t& outInstanceID);
};

// The installed persistent manager, or the null form. Installed and removed on
// the main thread while no other thread loads.
IPersistentManager& GetIPersistentManager();
void SetIPersistentManager(IPersistentManager* manager);
