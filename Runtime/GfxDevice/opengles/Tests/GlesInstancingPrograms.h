#pragma once

#include <string>

// The programs the instancing tests and benchmarks compare: quads placed by
// instanced arrays of the given size, indexed by gl_InstanceID +
// korva_BaseInstanceID, and the same quads placed by the per-draw world matrix.
namespace GlesInstancingPrograms
{
inline std::string InstancedSource(int arraySize)
{
    const std::string size = std::to_string(arraySize);
    return "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
           "layout(std140) uniform KorvaInstancingProps { highp mat4 korva_ObjectToWorldArray[" +
           size + "]; highp vec4 _Color[" + size +
           "]; };\n"
           "layout(std140) uniform KorvaDrawCallInfo { highp float korva_BaseInstanceID; };\nout highp vec4 v;\n"
           "void main() { int i = gl_InstanceID + int(korva_BaseInstanceID); gl_Position = korva_ObjectToWorldArray[i] * _glesVertex;"
           " v = _Color[i]; }\n"
           "#endif\n#ifdef FRAGMENT\nin highp vec4 v;\nout highp vec4 c;\nvoid main() { c = v; }\n#endif\n";
}

inline const char* const kSingleSource =
    "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nuniform highp mat4 korva_ObjectToWorld;\nuniform highp vec4 _Color;\n"
    "out highp vec4 v;\nvoid main() { gl_Position = korva_ObjectToWorld * _glesVertex; v = _Color; }\n"
    "#endif\n#ifdef FRAGMENT\nin highp vec4 v;\nout highp vec4 c;\nvoid main() { c = v; }\n#endif\n";
} // namespace GlesInstancingPrograms
