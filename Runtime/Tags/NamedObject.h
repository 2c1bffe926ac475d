#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Strings/EngineString.h"

// The abstract base of every asset: an EditorExtension with a name, interned as
// a ConstantString (empty after construction).
class NamedObject : public EditorExtension
{
    KORVA_DECLARE_OBJECT_CLASS(NamedObject, EditorExtension)

public:
    static constexpr int32_t kClassID = ClassID::kNamedObject;

    NamedObject(MemoryLabel label, ObjectCreationMode mode);
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    // An equal name keeps the interned string; another is interned under the
    // object's own label.
    void SetName(const char* name) override;

    // Stored form: the base's (EditorExtension stores nothing), then "m_Name".
    // Reading interns the characters under the label String.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    ConstantString m_Name;
};

template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsReading)
    {
        EngineString name;
        transfer.Transfer(name, "m_Name");
        m_Name.Create(name.c_str(), MemLabel::String);
    }
    else
    {
        // Writing stores the current name; the other kinds only see the field.
        EngineString name(m_Name.c_str());
        transfer.Transfer(name, "m_Name");
    }
}
