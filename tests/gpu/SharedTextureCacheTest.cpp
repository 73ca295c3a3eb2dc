#include "GpuTestSupport.h"

#include "gpu/SharedTextureCache.h"

#include <vector>

namespace
{
class SharedTextureCacheTest : public GpuTest
{
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        ASSERT_TRUE(useSharedGLContext());
    }
    void TearDown() override
    {
        cache.clear();
        releaseSharedGLContext();
        GpuTest::TearDown();
    }

    // A texture of the size holding one colour, as a caller uploads it.
    static GLuint makeTexture(int width, int height, uint32_t word)
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const std::vector<uint32_t> pixels(size_t(width) * size_t(height), word);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return texture;
    }

    SharedTextureCache cache;
};

TEST_F(SharedTextureCacheTest, NamedTexturesAreFoundByKeyAndSizeOnly)
{
    const GLuint t = makeTexture(4, 3, 0xff0000ffu);
    cache.keep("Brushes/A", t, 4, 3);
    EXPECT_TRUE(cache.giveBack(t));

    EXPECT_EQ(cache.acquire("Brushes/A", 4, 3), t);
    EXPECT_EQ(cache.acquire("Brushes/A", 4, 3), t); // two renderers may hold it at once
    EXPECT_EQ(cache.acquire("Brushes/A", 3, 4), 0u);
    EXPECT_EQ(cache.acquire("Brushes/B", 4, 3), 0u);
    EXPECT_EQ(cache.acquire("", 4, 3), 0u);
    EXPECT_TRUE(cache.giveBack(t));
    EXPECT_TRUE(cache.giveBack(t));
    EXPECT_FALSE(cache.giveBack(t)) << "given back more often than handed out";

    // A texture the cache never held is the caller's to delete.
    GLuint foreign = makeTexture(2, 2, 0);
    EXPECT_FALSE(cache.giveBack(foreign));
    glDeleteTextures(1, &foreign);
    EXPECT_TRUE(checkGLError("named textures"));
}

TEST_F(SharedTextureCacheTest, TexturesInUseSurviveTheLimitAndReplacement)
{
    // Each 8 x 8 texture is 256 bytes; the limit holds two.
    cache.setByteLimit(512);
    const GLuint a = makeTexture(8, 8, 1), b = makeTexture(8, 8, 2), c = makeTexture(8, 8, 3);
    cache.keep("a", a, 8, 8);
    cache.giveBack(a);
    cache.keep("b", b, 8, 8); // b stays in use
    cache.keep("c", c, 8, 8);
    cache.giveBack(c);
    // Three kept, over the limit: the least recently used unused one went.
    EXPECT_FALSE(glIsTexture(a));
    EXPECT_TRUE(glIsTexture(b));
    EXPECT_TRUE(glIsTexture(c));
    EXPECT_EQ(cache.keptBytes(), 512);

    // Nothing in use is deleted, however low the limit.
    cache.setByteLimit(0);
    EXPECT_TRUE(glIsTexture(b));
    EXPECT_FALSE(glIsTexture(c));

    // A new upload under b's key replaces it for later renders; the renderer
    // still drawing with the old one keeps it until it gives it back.
    cache.setByteLimit(SharedTextureCache::kDefaultByteLimit);
    const GLuint b2 = makeTexture(8, 8, 4);
    cache.keep("b", b2, 8, 8);
    cache.giveBack(b2);
    EXPECT_TRUE(glIsTexture(b));
    EXPECT_EQ(cache.acquire("b", 8, 8), b2);
    cache.giveBack(b2);
    EXPECT_TRUE(cache.giveBack(b));
    EXPECT_FALSE(glIsTexture(b));
    EXPECT_EQ(cache.count(), 1);
}

TEST_F(SharedTextureCacheTest, ScratchTexturesAreReusedBySizeAndLargeOnesAreNotKept)
{
    const GLuint first = cache.acquireScratch(16, 8, GL_NEAREST);
    ASSERT_NE(first, 0u);
    const GLuint second = cache.acquireScratch(16, 8, GL_LINEAR);
    EXPECT_NE(second, first) << "a scratch texture in use is not handed out twice";
    EXPECT_TRUE(cache.giveBack(first));
    EXPECT_EQ(cache.acquireScratch(16, 8, GL_LINEAR), first);
    EXPECT_EQ(cache.acquire("", 16, 8), 0u) << "scratch textures are not found by name";
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR) << "handed out bound, with the filter asked for";
    const GLuint other = cache.acquireScratch(8, 16, GL_NEAREST);
    EXPECT_NE(other, first);
    EXPECT_NE(other, second);

    // A scratch texture is a framebuffer target of its size.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, other, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);

    // Above the keep limit a scratch texture goes as soon as it is given back.
    const int side = 2048; // 16 MB
    cache.setByteLimit(SharedTextureCache::kDefaultByteLimit);
    const GLuint big = cache.acquireScratch(side, side * 2 + 8, GL_NEAREST);
    ASSERT_NE(big, 0u);
    EXPECT_TRUE(cache.giveBack(big));
    EXPECT_FALSE(glIsTexture(big));
    for (GLuint t : {first, second, other})
        cache.giveBack(t);
    EXPECT_TRUE(checkGLError("scratch textures"));
}
} // namespace
