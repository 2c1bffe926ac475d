#include "tools/TarvicGen/Layout.h"

#include <algorithm>

#include "tools/TarvicGen/Resolver.h"

namespace tvgen
{
namespace
{
uint32_t RoundUp(uint32_t value, uint32_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

struct Sequential
{
    uint32_t running;
    uint32_t alignment;
    std::vector<int32_t> offsets;

    void Add(uint32_t size, uint32_t align)
    {
        const uint32_t offset = RoundUp(running, align);
        offsets.push_back(int32_t(offset));
        running = offset + size;
        alignment = std::max(alignment, align);
    }
    uint32_t Size() const { return RoundUp(running, alignment); }
};

bool HasReferences(ProgramModel& model, const TypeSig* type)
{
    if (IsReferenceSig(type))
        return true;
    if (type->kind == TypeSig::Kind::Var || type->kind == TypeSig::Kind::MVar)
        return true;
    if (IsValueTypeSig(type) && !type->IsOpen() && !(type->kind == TypeSig::Kind::Def && type->def->IsPrimitive()) &&
        type->def->kind != TypeDef::Kind::Enum)
        return LayoutOf(model, type).hasReferences;
    return false;
}
// Numbers, pointers, enums and the structs the test accepts; booleans and
// chars are not (their native forms differ).
template <typename StructTest> bool BlittableSig(const TypeSig* type, StructTest structIsBlittable)
{
    switch (ElementTypeOf(type))
    {
    case TarvicTypeEnum::I1:
    case TarvicTypeEnum::U1:
    case TarvicTypeEnum::I2:
    case TarvicTypeEnum::U2:
    case TarvicTypeEnum::I4:
    case TarvicTypeEnum::U4:
    case TarvicTypeEnum::I8:
    case TarvicTypeEnum::U8:
    case TarvicTypeEnum::R4:
    case TarvicTypeEnum::R8:
    case TarvicTypeEnum::I:
    case TarvicTypeEnum::U:
    case TarvicTypeEnum::Ptr:
        return true;
    case TarvicTypeEnum::ValueType:
        return type->kind == TypeSig::Kind::Def && (type->def->kind == TypeDef::Kind::Enum || structIsBlittable(type->def));
    default:
        return false;
    }
}

// A struct, or a class below System.Object, whose instance fields (its
// parents' included) are all blittable.
bool IsBlittable(ProgramModel& model, TypeDef* def)
{
    const auto nested = [&model](TypeDef* inner) { return IsBlittable(model, inner); };
    if (def->IsGenericDefinition() || def->IsInterface() || def->kind == TypeDef::Kind::Delegate || def == model.object)
        return false;
    if (def->kind == TypeDef::Kind::Enum)
        return true;
    if (def->IsPrimitive())
        return BlittableSig(def->self, nested);
    if (!def->IsValueType())
    {
        if (def->parent == nullptr || def->parent->kind != TypeSig::Kind::Def)
            return false;
        if (def->parent->def != model.object && !IsBlittable(model, def->parent->def))
            return false;
    }
    for (const auto& field : def->fields)
        if (!field->IsLiteral() && !field->IsStatic() && !BlittableSig(field->type, nested))
            return false;
    return true;
}
} // namespace

bool IsBlittableSig(const TypeSig* sig)
{
    return BlittableSig(sig, [](const TypeDef* def) { return def->blittable; });
}

const TypeSig* FieldTypeOf(ProgramModel& model, const TypeSig* owner, const Field& field)
{
    if (owner->kind == TypeSig::Kind::GenericInst)
        return model.sigs.Substitute(field.type, owner->def, owner->args);
    return field.type;
}

void SizeAndAlignment(ProgramModel& model, const TypeSig* type, uint32_t& size, uint32_t& alignment)
{
    size = 8;
    alignment = 8;
    switch (ElementTypeOf(type))
    {
    case TarvicTypeEnum::Boolean:
    case TarvicTypeEnum::I1:
    case TarvicTypeEnum::U1:
        size = alignment = 1;
        return;
    case TarvicTypeEnum::Char:
    case TarvicTypeEnum::I2:
    case TarvicTypeEnum::U2:
        size = alignment = 2;
        return;
    case TarvicTypeEnum::I4:
    case TarvicTypeEnum::U4:
    case TarvicTypeEnum::R4:
        size = alignment = 4;
        return;
    case TarvicTypeEnum::Void:
    case TarvicTypeEnum::TypedByRef:
        size = alignment = 0;
        return;
    case TarvicTypeEnum::ValueType:
        if (type->def->kind == TypeDef::Kind::Enum)
        {
            SizeAndAlignment(model, type->def->enumUnderlying, size, alignment);
            return;
        }
        [[fallthrough]];
    case TarvicTypeEnum::GenericInst:
        if (IsValueTypeSig(type) && !type->IsOpen())
        {
            const Layout& layout = LayoutOf(model, type);
            size = layout.instanceSize - 16;
            alignment = layout.minimumAlignment;
        }
        return;
    default:
        return;
    }
}

const Layout& LayoutOf(ProgramModel& model, const TypeSig* sig)
{
    TypeDef* def = sig->def;
    const bool definition = sig->kind == TypeSig::Kind::Def || (def->IsGenericDefinition() && sig == OwnSig(model, def));
    Layout& layout = definition ? def->layout : InstanceOf(model, sig, def->location)->layout;
    if (layout.computed)
        return layout;
    if (layout.computing)
        Fail(def->location, "the layout of '" + DisplayName(sig) + "' depends on itself");
    layout.computing = true;

    uint32_t baseSize = 16, baseActual = 16, alignment = 8;
    bool hasReferences = false;
    if (def->parent != nullptr)
    {
        const TypeSig* parentSig =
            sig->kind == TypeSig::Kind::GenericInst ? model.sigs.Substitute(def->parent, def, sig->args) : def->parent;
        const Layout& parent = LayoutOf(model, parentSig);
        baseSize = parent.instanceSize;
        baseActual = parent.actualSize;
        alignment = def->IsValueType() ? 1 : parent.minimumAlignment;
        hasReferences = parent.hasReferences;
    }
    else if (def->IsValueType())
        alignment = 1;
    (void)baseSize;

    Sequential instance{baseActual, alignment, {}};
    Sequential statics{0, 1, {}};
    Sequential threadStatics{0, 1, {}};
    layout.fields.assign(def->fields.size(), FieldLayout{});
    bool anyInstance = false;
    for (const auto& field : def->fields)
    {
        FieldLayout& out = layout.fields[size_t(field->position)];
        if (field->IsLiteral())
            continue;
        const TypeSig* type = FieldTypeOf(model, sig, *field);
        uint32_t size, align;
        SizeAndAlignment(model, type, size, align);
        if (!field->IsStatic())
        {
            anyInstance = true;
            instance.Add(size, align);
            out.offset = instance.offsets.back();
            hasReferences |= HasReferences(model, type);
        }
        else if (field->threadStatic)
        {
            threadStatics.Add(size, align);
            out.offset = -1;
            out.threadStaticOffset = threadStatics.offsets.back();
        }
        else
        {
            statics.Add(size, align);
            out.offset = statics.offsets.back();
        }
    }
    layout.actualSize = instance.running;
    layout.minimumAlignment = instance.alignment;
    layout.instanceSize = instance.Size();
    if (def->IsValueType() && !anyInstance)
        layout.instanceSize = 17; // the header and one byte
    layout.staticSize = statics.offsets.empty() ? 0 : statics.Size();
    layout.staticAlignment = statics.alignment;
    layout.threadStaticSize = threadStatics.offsets.empty() ? 0 : threadStatics.Size();
    layout.threadStaticAlignment = threadStatics.alignment;
    layout.hasReferences = hasReferences;
    layout.computing = false;
    layout.computed = true;
    return layout;
}

void ComputeLayouts(ProgramModel& model)
{
    for (TypeDef* type : model.types)
    {
        LayoutOf(model, type->IsGenericDefinition() ? OwnSig(model, type) : type->self);
        type->blittable = IsBlittable(model, type);
    }
    // Every closed instance the program mentions; laying one out may intern
    // more, so walk by index.
    for (size_t i = 0; i < model.sigs.All().size(); ++i)
    {
        const TypeSig* sig = model.sigs.All()[i];
        if (sig->kind == TypeSig::Kind::GenericInst && !sig->IsOpen() && !sig->def->IsInterface())
            LayoutOf(model, sig);
    }
}
} // namespace tvgen
