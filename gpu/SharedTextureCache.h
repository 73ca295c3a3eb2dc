#pragma once

#include <GLES2/gl2.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Textures kept in the shared GL context between renders, so that a preview
// neither uploads tens of megabytes again nor has the driver allocate and
// clear fresh storage for every step:
// - named textures of images that stay the same for the whole process (brush
//   atlases, canvases);
// - scratch textures of a size (framebuffer targets, uploads of a render's
//   pictures), whose contents are undefined when handed out.
// A texture handed out is in use until it is given back; only unused ones are
// deleted to stay under the byte limit. Every call needs the shared context
// current.
class SharedTextureCache
{
public:
    static constexpr int64_t kDefaultByteLimit = 256 * 1024 * 1024;
    // Larger scratch textures (full-resolution tiles) are deleted when given
    // back: a preview's are a few megabytes.
    static constexpr int64_t kScratchKeepLimit = 32 * 1024 * 1024;

    // The process-wide cache. Never destroyed: GL must not be called at exit.
    static SharedTextureCache& shared();

    // The texture kept under the key, marked in use, when it was made with
    // this size; 0 (nothing marked) otherwise.
    GLuint acquire(const juce::String& key, int width, int height);
    // Keeps a texture the caller made under the key, marked in use; an unused
    // texture of the same key is deleted (one in use is forgotten and deleted
    // when given back). Unused textures are deleted, least recently used
    // first, while the kept ones exceed the limit.
    void keep(const juce::String& key, GLuint texture, int width, int height);
    // An RGBA texture of the size, in use, bound to the active unit with
    // clamped sampling of the filter (GL_NEAREST or GL_LINEAR); its pixels are
    // undefined. 0 when GL cannot make one (logged).
    GLuint acquireScratch(int width, int height, int filter);
    // Gives back a texture from acquire, keep or acquireScratch; true when the cache holds it
    // (the caller must not delete it), false for a texture it never held.
    bool giveBack(GLuint texture);

    // Deletes every texture not in use and forgets the rest.
    void clear();
    void setByteLimit(int64_t bytes);
    int64_t keptBytes() const;
    int count() const;

private:
    struct Entry
    {
        juce::String key;
        GLuint texture = 0;
        int width = 0;
        int height = 0;
        int users = 0;
        bool forgotten = false; // replaced or cleared while in use: deleted when given back
        uint64_t lastUse = 0;
    };

    int64_t bytesOf(const Entry& e) const { return int64_t(e.width) * int64_t(e.height) * 4; }
    void trim();

    mutable juce::CriticalSection lock;
    std::vector<Entry> entries;
    int64_t byteLimit = kDefaultByteLimit;
    uint64_t clock = 0;
};
