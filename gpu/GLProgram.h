#pragma once

#include <juce_core/juce_core.h>

#include <GLES2/gl2.h>

// One linked OpenGL ES 2.0 program of a vertex and a fragment shader, with the
// vertex attributes bound before linking (an attribute's location is its
// position in the list). Needs the GPU context current; never takes or
// releases it itself.
class GLProgram
{
public:
    // Compiles both shaders and attaches them. A compile error is logged with
    // its text; the following link then fails.
    GLProgram(const juce::String& vertexSource, const juce::String& fragmentSource);
    virtual ~GLProgram();

    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    // Appends a name not yet present and binds it to its position. Effective
    // only before link().
    void addAttribute(const juce::String& name);
    // The bound location of the name, -1 when absent.
    int attributeIndex(const juce::String& name) const;
    // glGetUniformLocation; -1 when the program has no such active uniform.
    int uniformIndex(const juce::String& name) const;

    // Links; on failure the program log is written to the log and the shaders
    // are kept so that a later call can try again.
    bool link();
    void use();

    // Draws one four-corner triangle strip, reading two floats a corner for
    // the "position" and "inputTextureCoordinate" attributes from client
    // memory (no buffer bound). The program must be in use.
    void drawQuad(const GLfloat* positions, const GLfloat* coordinates) const;

    juce::String vertexShaderLog() const;
    juce::String fragmentShaderLog() const;
    juce::String programLog() const;

    bool isInitialized() const { return initialized; }
    bool compiledCleanly() const { return compileSucceeded; }
    GLuint programHandle() const { return program; }

private:
    GLuint compileShader(GLenum type, const juce::String& source);

    juce::StringArray attributes;
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    bool initialized = false;
    bool compileSucceeded = true;
};
