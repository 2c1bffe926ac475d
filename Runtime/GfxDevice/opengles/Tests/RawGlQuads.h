#pragma once

// The raw GL side of the drawing benchmarks: a program linked from two
// sources, and the quads' vertex layout (position, colour, texture
// coordinate at attributes 0, 1 and 2) bound to the current array buffer.

#include <GLES3/gl3.h>

#include <cstdint>
#include <utility>

struct RawGlVertex
{
    float position[3];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(RawGlVertex) == 24);

// 0 when the program does not link.
inline GLuint LinkRawGlProgram(const char* vertexSource, const char* fragmentSource)
{
    const GLuint program = glCreateProgram();
    for (const auto& [stage, source] :
         {std::pair{GLenum(GL_VERTEX_SHADER), vertexSource}, std::pair{GLenum(GL_FRAGMENT_SHADER), fragmentSource}})
    {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Freed with the program.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != 0)
        return program;
    glDeleteProgram(program);
    return 0;
}

inline void BindRawGlVertexLayout()
{
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RawGlVertex), reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawGlVertex), reinterpret_cast<const void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RawGlVertex), reinterpret_cast<const void*>(16));
}
