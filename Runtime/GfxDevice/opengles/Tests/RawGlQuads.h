#pragma once

// The raw GL side of the drawing benchmarks: a program linked from two
// sources, the quads' vertex layout (position, colour, texture coordinate at
// attributes 0, 1 and 2) bound to the current array buffer, and the buffers
// that hold them.

#include <GLES3/gl3.h>

#include <cstdint>
#include <utility>
#include <vector>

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

// A vertex array over an array buffer, bound with the layout above, and an
// index buffer holding the indices; both left bound. The destructor frees them.
struct RawGlQuadBuffers
{
    explicit RawGlQuadBuffers(const std::vector<uint16_t>& indices)
    {
        glGenBuffers(2, buffers);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        BindRawGlVertexLayout();
    }
    ~RawGlQuadBuffers()
    {
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteBuffers(2, buffers);
    }
    RawGlQuadBuffers(const RawGlQuadBuffers&) = delete;
    RawGlQuadBuffers& operator=(const RawGlQuadBuffers&) = delete;

    GLuint buffers[2] = {};
    GLuint vertexArray = 0;
};
