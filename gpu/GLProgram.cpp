/*
 * Builds a GL program in steps that depend on their order: the constructor compiles and attaches
 * the shaders, addAttribute fixes the attribute locations, link makes the program usable, and only
 * then can uniforms be looked up, use be called and quads be drawn. Failures are logged and not
 * thrown, so callers have to look at the result of link. The handles stay 0 where creation failed,
 * and the other methods test for that.
 */
#include "gpu/GLProgram.h"

#include "gpu/GPUImageOpenGLESContext.h"

#include <vector>

namespace
{
// The info log of a shader or a program, read with the matching pair of calls.
juce::String infoLog(GLuint object, void(GL_APIENTRY* getValue)(GLuint, GLenum, GLint*),
                     void(GL_APIENTRY* getLog)(GLuint, GLsizei, GLsizei*, GLchar*))
{
    GLint length = 0;
    getValue(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return {};
    // One byte more than the reported length, all zero, so the text is terminated whatever the
    // driver writes.
    std::vector<char> buffer(size_t(length) + 1, '\0');
    getLog(object, length, nullptr, buffer.data());
    return juce::String(buffer.data());
}

juce::String shaderLog(GLuint shader)
{
    return infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

// Only the first lines of a shader: enough to recognise it in a log.
juce::String sourceExcerpt(const juce::String& source)
{
    // Characters are replaced pair by pair, so both sets must have the same length: tab and
    // newline each become one space.
    return source.substring(0, 160).replaceCharacters("\t\n", "  ");
}
} // namespace

GLProgram::GLProgram(const juce::String& vertexSource, const juce::String& fragmentSource)
{
    program = glCreateProgram();
    if (program == 0)
    {
        logGPUFailure("glCreateProgram failed (is the GPU context current?)");
        // With no program the shader handles stay 0 as well, and link returns false.
        compileSucceeded = false;
        return;
    }
    // Desktop GL would need the precision words stripped; the GL ES sources are
    // compiled exactly as written.
    vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource);
    fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertexShader != 0)
        glAttachShader(program, vertexShader);
    if (fragmentShader != 0)
        glAttachShader(program, fragmentShader);
}

GLuint GLProgram::compileShader(GLenum type, const juce::String& source)
{
    GLuint shader = glCreateShader(type);
    if (shader == 0)
    {
        logGPUFailure("glCreateShader failed");
        compileSucceeded = false;
        return 0;
    }
    const char* text = source.toRawUTF8();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE)
    {
        // The handle is still returned after a failed compile, so the shader gets attached, its
        // log stays readable and the destructor deletes it.
        compileSucceeded = false;
        logGPUFailure(juce::String(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader does not compile: " +
                      shaderLog(shader).trim() + "\n    source: " + sourceExcerpt(source) + " ...");
    }
    return shader;
}

GLProgram::~GLProgram()
{
    if (vertexShader != 0)
        glDeleteShader(vertexShader);
    if (fragmentShader != 0)
        glDeleteShader(fragmentShader);
    // GL only marks a program for deletion while it is in use, so it is taken out of use first.
    // This also unbinds any other program that was current.
    glUseProgram(0);
    if (program != 0)
        glDeleteProgram(program);
}

void GLProgram::addAttribute(const juce::String& name)
{
    // A repeated name must not be appended, as locations come from list positions: the first name
    // gets 0, the second 1.
    if (attributes.contains(name))
        return;
    attributes.add(name);
    glBindAttribLocation(program, GLuint(attributes.size() - 1), name.toRawUTF8());
}

int GLProgram::attributeIndex(const juce::String& name) const
{
    return attributes.indexOf(name);
}

int GLProgram::uniformIndex(const juce::String& name) const
{
    // Asks GL at each call; the program must be linked, otherwise this is a GL error and gives -1.
    return glGetUniformLocation(program, name.toRawUTF8());
}

void GLProgram::drawQuad(const GLfloat* positions, const GLfloat* coordinates) const
{
    // Both names must have been added before linking; a missing one gives -1, which turns into a
    // huge, invalid location.
    const GLuint position = GLuint(attributeIndex("position"));
    const GLuint coordinate = GLuint(attributeIndex("inputTextureCoordinate"));
    // With a buffer bound, GL would read the two pointers below as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(position);
    glEnableVertexAttribArray(coordinate);
    // Stride 0 means tightly packed pairs, so each array needs 8 floats that stay valid until the
    // draw call returns.
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(coordinate, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

bool GLProgram::link()
{
    if (program == 0)
        return false;
    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0)
    {
        logGPUFailure("program does not link: " + programLog().trim());
        return false;
    }
    // Attached shaders are only marked here and live on until the program is deleted. Zeroing the
    // handles keeps the destructor from deleting them again, and leaves both shader logs empty
    // from now on.
    if (vertexShader != 0)
        glDeleteShader(vertexShader);
    if (fragmentShader != 0)
        glDeleteShader(fragmentShader);
    vertexShader = 0;
    fragmentShader = 0;
    initialized = true;
    return true;
}

void GLProgram::use()
{
    glUseProgram(program);
}

juce::String GLProgram::vertexShaderLog() const
{
    return vertexShader != 0 ? shaderLog(vertexShader) : juce::String();
}

juce::String GLProgram::fragmentShaderLog() const
{
    return fragmentShader != 0 ? shaderLog(fragmentShader) : juce::String();
}

juce::String GLProgram::programLog() const
{
    return program != 0 ? infoLog(program, glGetProgramiv, glGetProgramInfoLog) : juce::String();
}
