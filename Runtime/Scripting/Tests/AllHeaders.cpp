// Every public header of the module in one translation unit, so that each is
// compiled with the tests and the headers agree with one another.
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Scripting/ScriptingTypes.h"
