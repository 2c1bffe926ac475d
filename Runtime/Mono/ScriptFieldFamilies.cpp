#include "Runtime/Mono/ScriptFieldFamilies.h"

#include "Runtime/Mono/ScriptingFieldAccess.h"

ScriptingObjectPtr NewConstructedScriptFieldObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = klass != nullptr ? scripting_object_new(klass) : nullptr;
    RunDefaultConstructorLogged(object);
    return object;
}

uint32_t ScriptFieldArrayElementSize(ScriptingClassPtr elementClass)
{
    ScriptingClassPtr arrayClass = scripting_array_class_get(elementClass, 1);
    return arrayClass != nullptr ? scripting_array_element_size(arrayClass) : 0;
}

void EnsureScriptFieldArray(ScriptingArrayWithCount& value, ScriptingClassPtr elementClass, uint32_t elementSize, int32_t count)
{
    if (value.array != nullptr && value.count == count)
        return;
    value.array = scripting_array_new(elementClass, elementSize, count);
    value.count = value.array != nullptr ? count : 0;
}

ScriptFieldCommand MakeScriptFieldCommand(const ScriptFieldInfo& info)
{
    ScriptFieldCommand command;
    command.field = info.field;
    command.fieldName = info.name;
    command.typeClass = info.typeClass;
    command.typeClassName = info.typeClass != nullptr ? scripting_class_get_name(info.typeClass) : nullptr;
    command.typeCode = info.typeCode;
    command.fieldOffset = scripting_field_get_offset(info.field);
    command.metaFlags = info.metaFlags;
    command.valueClass = info.typeClass;
    command.valueTypeCode = info.typeCode;
    return command;
}

bool IsScriptFieldInstanceOf(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    return object != nullptr && klass != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(object), klass);
}

bool ResolveScriptFieldNestedTarget(const ScriptFieldCommand& command, const ScriptFieldTarget& target, ScriptFieldTarget& nested)
{
    nested.klass = command.valueClass;
    nested.arrayValue = nullptr;
    const bool isValue = command.typeCode == kScriptTypeValueType;
    if (target.base == nullptr)
    {
        nested.isObject = !isValue;
        nested.base = isValue ? nullptr : scripting_object_new(command.valueClass);
        nested.adjust = -1;
        return true;
    }
    if (isValue)
    {
        nested.isObject = false;
        nested.base = target.base;
        nested.adjust = command.fieldOffset + (target.isObject ? 0 : target.adjust - 16);
        return true;
    }
    const ScriptFieldOwner owner = GetOrCreateFieldObject(command.field, target.AsOwner(), true);
    nested.isObject = true;
    nested.base = owner.data;
    nested.adjust = -1;
    return nested.base != nullptr;
}
