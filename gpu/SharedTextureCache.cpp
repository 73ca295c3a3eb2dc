/*
 * Lends out GL textures and counts their users in one list of entries, where an empty key marks a
 * scratch texture. acquire, keep and acquireScratch each leave the texture with a user that
 * giveBack must later remove. trim does the deleting and passes over entries with users, so a
 * borrowed texture stays valid. The methods that touch the list hold the lock, and trim relies on
 * its caller for it.
 */
#include "gpu/SharedTextureCache.h"

#include "gpu/GPUImageOpenGLESContext.h"

#include <algorithm>

SharedTextureCache& SharedTextureCache::shared()
{
    static SharedTextureCache* cache = new SharedTextureCache();
    return *cache;
}

GLuint SharedTextureCache::acquire(const juce::String& key, int width, int height)
{
    if (key.isEmpty())
        return 0; // the scratch textures' key
    const juce::ScopedLock scope(lock);
    // A name GL no longer knows as a texture is passed over, so the caller gets 0 and can make the
    // image again.
    for (Entry& e : entries)
        if (!e.forgotten && e.key == key && e.width == width && e.height == height && glIsTexture(e.texture))
        {
            ++e.users;
            e.lastUse = ++clock;
            return e.texture;
        }
    return 0;
}

void SharedTextureCache::keep(const juce::String& key, GLuint texture, int width, int height)
{
    // Rejected arguments leave the texture outside the cache, so it still belongs to the caller.
    if (texture == 0 || width <= 0 || height <= 0 || key.isEmpty())
        return;
    const juce::ScopedLock scope(lock);
    for (Entry& e : entries)
        if (!e.forgotten && e.key == key)
            e.forgotten = true;
    Entry entry;
    entry.key = key;
    entry.texture = texture;
    entry.width = width;
    entry.height = height;
    // The maker counts as the first user, which keeps the trim below from deleting the texture
    // just added.
    entry.users = 1;
    entry.lastUse = ++clock;
    entries.push_back(entry);
    trim();
}

GLuint SharedTextureCache::acquireScratch(int width, int height, int filter)
{
    if (width <= 0 || height <= 0)
        return 0;
    const juce::ScopedLock scope(lock);
    GLuint texture = 0;
    // Only an entry without users will do, since two borrowers would draw over each other. Named
    // textures, by contrast, can be shared.
    for (Entry& e : entries)
        if (e.key.isEmpty() && !e.forgotten && e.users == 0 && e.width == width && e.height == height &&
            glIsTexture(e.texture))
        {
            e.users = 1;
            e.lastUse = ++clock;
            texture = e.texture;
            break;
        }
    if (texture != 0)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        // The previous borrower may have chosen another filter, so sampling is set again on reuse.
        setClampedTextureSampling(filter);
        return texture;
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    setClampedTextureSampling(filter);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (texture == 0 || !checkGLError("scratch texture"))
    {
        logGPUFailure("no scratch texture of " + juce::String(width) + " x " + juce::String(height));
        if (texture != 0)
            glDeleteTextures(1, &texture);
        return 0;
    }
    Entry entry;
    entry.texture = texture;
    entry.width = width;
    entry.height = height;
    entry.users = 1;
    // 4096 x 2048 takes exactly 32 MiB and stays reusable; 4096 x 4096 takes 64 MiB and is marked
    // now, so the trim in giveBack deletes it.
    entry.forgotten = bytesOf(entry) > kScratchKeepLimit;
    entry.lastUse = ++clock;
    entries.push_back(entry);
    trim();
    glBindTexture(GL_TEXTURE_2D, texture);
    return texture;
}

bool SharedTextureCache::giveBack(GLuint texture)
{
    if (texture == 0)
        return false;
    const juce::ScopedLock scope(lock);
    // Forgotten entries are matched too, otherwise a texture replaced or cleared while in use
    // could not be returned.
    for (Entry& e : entries)
        if (e.texture == texture && e.users > 0)
        {
            --e.users;
            trim();
            return true;
        }
    return false;
}

void SharedTextureCache::clear()
{
    const juce::ScopedLock scope(lock);
    for (Entry& e : entries)
        e.forgotten = true;
    trim();
}

void SharedTextureCache::setByteLimit(int64_t bytes)
{
    const juce::ScopedLock scope(lock);
    // A negative limit becomes 0, with which every trim deletes all unused textures.
    byteLimit = std::max<int64_t>(0, bytes);
    trim();
}

int64_t SharedTextureCache::keptBytes() const
{
    const juce::ScopedLock scope(lock);
    int64_t total = 0;
    for (const Entry& e : entries)
        total += bytesOf(e);
    return total;
}

int SharedTextureCache::count() const
{
    const juce::ScopedLock scope(lock);
    return int(entries.size());
}

void SharedTextureCache::trim()
{
    // Forgotten textures go as soon as nobody uses them.
    for (size_t i = entries.size(); i-- > 0;)
        if (entries[i].forgotten && entries[i].users == 0)
        {
            glDeleteTextures(1, &entries[i].texture);
            entries.erase(entries.begin() + std::ptrdiff_t(i));
        }
    int64_t total = 0;
    for (const Entry& e : entries)
        total += bytesOf(e);
    // The total includes textures in use, though only unused ones can go. With the default limit,
    // a fifth 4096 x 4096 texture raises it from 256 to 320 MiB, so the least recently used idle
    // one is deleted.
    while (total > byteLimit)
    {
        auto oldest = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->users == 0 && (oldest == entries.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        if (oldest == entries.end())
            return; // everything left is in use
        total -= bytesOf(*oldest);
        glDeleteTextures(1, &oldest->texture);
        entries.erase(oldest);
    }
}
