#pragma once

#include <cstdint>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Tags/NamedObject.h"

// A block of bytes loaded from a serialized file (the text need not be text)
// with the path it was imported from; also the base of the script asset, which
// answers GetScriptClassName with its class. Main thread, or the loading thread
// while it reads the object.
class TextAsset : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(TextAsset, NamedObject)

public:
    static constexpr int32_t kClassID = ClassID::kTextAsset;
    // The stored bytes may hold anything, not only characters.
    static constexpr uint32_t kMetaFlagBinaryText = 0x4000000;

    TextAsset(MemoryLabel label, ObjectCreationMode mode);
    ~TextAsset() override;

    // The class has no class callbacks: start-up registers its transfers.
    static const char* GetTypeString() { return "TextAsset"; }
    static void RegisterTransfers();
    static void UnregisterTransfers();

    // Replaces the bytes; the flag is accepted for callers that pass one and
    // has no effect. Always true.
    virtual bool SetScriptText(const EngineString& text, bool flag);
    bool SetScript(const EngineString& text) { return SetScriptText(text, false); }
    // Empty for a text asset; a script asset gives its class name.
    virtual const EngineString& GetScriptClassName() const;

    const EngineString& GetScriptText() const { return m_Script; }
    const EngineString& GetPathName() const { return m_PathName; }
    void SetPathName(const EngineString& pathName) { m_PathName = pathName; }

    // Stored form: the named object's "m_Name", then "m_Script" and "m_PathName",
    // each a length, its bytes and padding to 4. A read of data that lacks a
    // field keeps the field's current value.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    EngineString m_PathName;
    EngineString m_Script;
};

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kMetaFlagBinaryText | kMetaFlagHidden);
    transfer.Transfer(m_PathName, "m_PathName", kMetaFlagHidden);
}
