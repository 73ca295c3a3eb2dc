#pragma once

#include "gpu/GLProgram.h"
#include "gpu/GPUImageOutput.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// Uniform values kept by name until the next draw sends them to a program:
// ints, then floats, then pairs, each list in order. Setting a name again
// moves it to the end of its list.
struct GPUUniformLists
{
    void setInt(int value, const juce::String& name);
    void setFloat(float value, const juce::String& name);
    void setVec2(GPUVec2 value, const juce::String& name);
    bool storedFloat(const juce::String& name, float& value) const;
    // Each location looked up by name in the program, which must be current.
    void upload(const GLProgram& program) const;

    std::vector<int> ints;
    juce::StringArray intNames;
    std::vector<float> floats;
    juce::StringArray floatNames;
    std::vector<GPUVec2> vec2s;
    juce::StringArray vec2Names;
};

// A node that is both target and source: it renders its input texture through
// one shader program into a framebuffer whose colour attachment is its own
// output texture. Used as it stands it needs a fragment text
// (initWithFragmentShader); concrete filters set themselves up in initialize.
//
// Order of use: construct; setUsesProgramCache if wanted; initialize; set
// parameters; attach to a source; the source delivers size and frame; read
// back; teardown; delete.
class GPUImageFilter : public GPUImageOutput
{
public:
    // The six ways the input is mapped onto the frame.
    enum RotationMode
    {
        noRotation = 0,
        rotateLeft = 1,
        rotateRight = 2,
        flipVertical = 3,
        flipHorizontal = 4,
        rotateRightFlipVertical = 5
    };

    GPUImageFilter() = default;
    ~GPUImageFilter() override = default;

    // The class's own name; the default program-cache key. Every filter class
    // with its own shader texts states its own name.
    virtual juce::String className() const { return "GPUImageFilter"; }

    // ---- GPUImageInput
    void newFrameReady() override;
    void setInputTexture(GLuint texture, int index) override;
    int nextAvailableTextureIndex() override { return 0; }
    void setInputSize(GPUImageSize size, int index) override;
    void setInputRotation(int mode, int index) override;
    GPUImageSize maximumOutputSize() override { return {}; }
    void endProcessing() override;
    bool ignoresUpdates() override { return false; }

    // ---- GPUImageOutput
    void teardown() override;
    const uint8_t* readOutputPixels(int& rowPitch) override;
    void releaseOutputPixels() override;
    bool readOutputIntoImage(SxImageRgbaBytes& image) override;

    // ---- Set-up
    // With kGPUImageDefaultVertexShaderString.
    virtual bool initWithFragmentShader(const juce::String& fragmentSource);
    // Creates the output texture and the program; false (logged) when the
    // program does not compile or link.
    virtual bool initWithShaders(const juce::String& vertexSource, const juce::String& fragmentSource);
    // A program of its own, or the cached one when the use-cache flag is set.
    virtual std::shared_ptr<GLProgram> createProgram(const juce::String& vertexSource,
                                                     const juce::String& fragmentSource);
    // What the check-source flag compares with the cached text: the fragment
    // text, or more for filters whose vertex text varies too.
    virtual juce::String cachedSourceText(const juce::String& vertexSource, const juce::String& fragmentSource) const;
    virtual bool linkProgramIfNeeded();
    // Deletes a program of its own; a cached program stays alive and the
    // filter keeps pointing at it.
    virtual void releaseProgram();
    // "position", then "inputTextureCoordinate"; subclasses add theirs after.
    virtual void addAttributes();
    // Size-dependent uniforms; called when the framebuffer is created.
    virtual void setupForInputSize(GPUImageSize size);

    virtual GPUImageSize rotatedSize(GPUImageSize size) const;
    virtual GPUVec2 rotatedPoint(GPUVec2 point, int mode) const;

    // ---- Framebuffer
    virtual void recreateFramebuffer();
    virtual GPUImageSize framebufferSize() const { return frameSizeValue; }
    virtual void createFramebuffer(GPUImageSize size);
    virtual void destroyFramebuffer();
    virtual void bindFramebufferWithViewport();
    virtual void bindFramebuffer();
    // Takes over a framebuffer and texture made elsewhere as its own.
    virtual void adoptFramebuffer(GLuint framebuffer, GLuint texture, GPUImageSize size);

    // ---- Rendering
    virtual void renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture);
    virtual void informTargetsAboutNewFrame();
    virtual GPUImageSize outputFrameSize() const { return frameSizeValue; }
    virtual void setBackgroundColour(float r, float g, float b, float a);

    // ---- Uniforms, stored by name and sent at the next upload; setting one
    // again moves it to the end of its list.
    virtual void setIntUniform(int value, const juce::String& name);
    virtual void setFloatUniform(float value, const juce::String& name);
    virtual void setVec2Uniform(GPUVec2 value, const juce::String& name);
    // Ints, then floats, then pairs, each list in order.
    virtual void uploadUniforms();
    // Stores the value like setFloatUniform and also sends it to the program
    // at once. Stored, it reaches the program again at every draw, which
    // matters when a cached program serves several filters.
    void setFloatUniformNow(float value, const juce::String& name);
    // The stored value of a float uniform; false when none was set.
    bool storedFloatUniform(const juce::String& name, float& value) const;

    // The quad drawn for every frame, and the texture coordinates of a mode.
    static const GLfloat* imageVertices();
    static const GLfloat* textureCoordinatesForRotation(int mode);

    // ---- Settings and state
    void setUsesProgramCache(bool uses) { useCache = uses; }
    bool usesProgramCache() const { return useCache; }
    void setChecksCachedSource(bool checks) { checkSource = checks; }
    void setProgramKey(const juce::String& key) { programKey = key; }
    const juce::String& getProgramKey() const { return programKey; }
    GLProgram* getProgram() const { return program.get(); }
    GLuint inputTexture() const { return inputTextureHandle; }
    GLuint framebuffer() const { return framebufferHandle; }
    int rotationMode() const { return rotation; }
    bool isReadingOutput() const { return readingOutput; }

protected:
    // The steps of every draw, shared by filters that bind more textures:
    // beginRender binds the framebuffer, program, uniforms, the input texture on
    // the given unit and the quad's vertex tables (false, and the filter marked
    // failed where that is a fault, when there is nothing to draw);
    // uploadExtraTexture fills a second texture of the filter; drawQuad draws.
    bool beginRender(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture, int textureUnit);
    bool uploadExtraTexture(GLuint& handle, int textureUnit, int samplerUniform, int width, int height,
                            const void* bytes);
    void drawQuad();
    // The program under the key from the cache (made current when
    // makeCurrent), or a new one cached under it; with the check-source flag
    // a cached program is taken only when built from the same texts.
    std::shared_ptr<GLProgram> cachedProgram(const juce::String& key, const juce::String& vertexSource,
                                             const juce::String& fragmentSource, bool makeCurrent);
    // Makes the program current and sets the float at once; nothing without
    // a linked program.
    static void sendFloatNow(GLProgram* target, float value, const juce::String& name);
    // Delete the object when there is one and zero the handle. Context in use.
    static void deleteTexture(GLuint& texture);
    static void deleteFramebuffer(GLuint& framebufferToDelete);
    // A framebuffer with the texture given RGBA storage of the size as its
    // colour attachment; the filter is marked failed (logged) when it is not
    // complete.
    bool attachNewFramebuffer(GLuint& framebufferToMake, GLuint texture, GPUImageSize size);
    // A new texture with the filter (GL_NEAREST or GL_LINEAR), clamped to its
    // edges; 0 (logged, filter failed) when GL refuses. Context in use.
    GLuint makeClampedTexture(int filter);

    GLuint inputTextureHandle = 0;
    GLuint framebufferHandle = 0;
    std::shared_ptr<GLProgram> program;
    int positionAttribute = -1;
    int textureCoordinateAttribute = -1;
    int inputTextureUniform = -1;
    float backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int rotation = noRotation;
    bool readingOutput = false;
    bool useCache = false;
    juce::String programKey;
    bool checkSource = false;

    GPUUniformLists uniforms;

    // The frame read back by readOutputPixels; one per filter, so that two
    // filters may hold their frames at once.
    std::vector<uint8_t> readBackBuffer;
};
