/*
 * Exercises the wrapper around a GL program and the cache that lets filters share such programs.
 * The program tests follow the order the wrapper needs: compile in the constructor, name the
 * attributes, link, then look up locations. The cache tests start with its bookkeeping alone and
 * go on to real filters, where a key, a caching switch and a source check decide whether a program
 * is shared or replaced. Lifetimes matter there, because the cache and the filters hold the same
 * programs jointly.
 */
#include "GpuTestSupport.h"

#include "gpu/GLProgram.h"
#include "gpu/ProgramCache.h"

namespace
{
// Has the same varying and sampler as the swizzle passthrough text but different source, so it
// links with the same vertex text and still counts as a changed text for the cache.
const char* const plainFragment = "varying mediump vec2 textureCoordinate; uniform sampler2D inputImageTexture; "
                                  "void main() { gl_FragColor = texture2D(inputImageTexture, textureCoordinate); }";

// Makes the shared context current before each test body, because building a GLProgram already
// compiles shaders.
class GLProgramTest : public GpuTest
{
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the body, so no test runs without
        // a context.
        ASSERT_TRUE(useSharedGLContext());
    }
};

// The shared cache outlives the filters that use it, so a fixed key could meet a program left by
// an earlier test in the same process. The counter rules that out: the first call with shared
// gives shared1, and a later one gets a higher number.
juce::String uniqueKey(const char* name)
{
    static int counter = 0;
    return juce::String(name) + juce::String(++counter);
}
} // namespace

// Adding position a second time must not shift anything: it keeps index 0 and
// inputTextureCoordinate keeps 1.
TEST_F(GLProgramTest, AttributesAreBoundOnceInOrder)
{
    GLProgram program(kGPUImageDefaultVertexShaderString, plainFragment);
    program.addAttribute("position");
    program.addAttribute("inputTextureCoordinate");
    program.addAttribute("position");
    EXPECT_EQ(program.attributeIndex("position"), 0);
    EXPECT_EQ(program.attributeIndex("inputTextureCoordinate"), 1);
    EXPECT_EQ(program.attributeIndex("unknown"), -1);
    ASSERT_TRUE(program.link());
    EXPECT_TRUE(program.isInitialized());
    // Asks GL itself, to show that the wrapper's index was really bound as the attribute location
    // and is not just a place in its own list.
    EXPECT_EQ(glGetAttribLocation(program.programHandle(), "inputTextureCoordinate"), 1);
    EXPECT_GE(program.uniformIndex("inputImageTexture"), 0);
    EXPECT_EQ(program.uniformIndex("noSuchUniform"), -1);
}

// Covers two different failures. An undeclared name already fails at compile time, whereas a
// varying missing from the vertex text passes both compilations and fails only at the link.
TEST_F(GLProgramTest, BrokenShadersFailLoudlyAndKeepTheirLogs)
{
    GLProgram badFragment(kGPUImageDefaultVertexShaderString, "void main() { gl_FragColor = undefinedThing; }");
    EXPECT_FALSE(badFragment.compiledCleanly());
    EXPECT_FALSE(badFragment.link());
    EXPECT_FALSE(badFragment.isInitialized());
    EXPECT_TRUE(badFragment.fragmentShaderLog().isNotEmpty());
    EXPECT_TRUE(badFragment.programLog().isNotEmpty());
    EXPECT_FALSE(badFragment.link()) << "a second link tries again and fails again";

    // Compiles, but does not link: the fragment text reads a varying the vertex
    // text never writes.
    GLProgram mismatch(kGPUImageDefaultVertexShaderString,
                       "varying mediump vec2 elsewhere; void main() { gl_FragColor = vec4(elsewhere, 0.0, 1.0); }");
    EXPECT_TRUE(mismatch.compiledCleanly());
    EXPECT_FALSE(mismatch.link());
    EXPECT_TRUE(mismatch.programLog().isNotEmpty());
}

// Checks link success alone, which is enough because a program with a failed compilation does not
// link either. No attributes are named here, so the linker picks the locations.
TEST_F(GLProgramTest, EveryGeneralTextCompilesOnOpenGLES2)
{
    // The vertex texts with a matching copy, as written (highp included).
    const juce::String vertexTexts[] = {kGPUImageDefaultVertexShaderString, kGPUImageHighpVertexShaderString,
                                        kGPUImageLowpVertexShaderString};
    for (const auto& vertex : vertexTexts)
    {
        GLProgram program(vertex, kGPUImageSwizzlePassthroughFragmentShaderString);
        EXPECT_TRUE(program.link()) << vertex;
    }

    // The preludes, each used once so that nothing is optimised away unseen.
    const juce::String body =
        "varying mediump vec2 textureCoordinate; uniform sampler2D inputImageTexture; void main() { mediump vec4 c = "
        "swizzleIn(texture2D(inputImageTexture, textureCoordinate)); c = contrastPixel(c, 0.2); c = "
        "brightnessPixel(c, 0.1); c.r = contrast(c.r, 0.3) + brightness(c.g, 0.1); c = sepiaPixel(c, c.bgra, 0.5); "
        "c = sepiaPixelSmooth(c, c, 0.5); c = sepiaBlendPixel(c, c.gbra, 0.3); c = blendPixel(c, c.abgr, 0.5); "
        "c.rgb = hsv2rgb(rgb2hsv(c.rgb)) + hsl2rgb(rgb2hsl(c.rgb)); c = rgbToYuv * c; gl_FragColor = "
        "swizzleOut(c); }";
    // Joining the four preludes in one text also shows that their functions can stand side by side
    // without clashing names.
    GLProgram all(kGPUImageDefaultVertexShaderString,
                  blendPrelude + contrastPrelude + swizzlePrelude + colorSpacePrelude + body);
    EXPECT_TRUE(all.link());
}

TEST_F(GLProgramTest, ComposedTextsAreExactConcatenations)
{
    // The two functions undo each other: swizzleOut turns (r, g, b, a) into (a, r, g, b), and
    // swizzleIn picks the second, third, fourth and first of those, which is (r, g, b, a) again.
    EXPECT_EQ(swizzlePrelude,
              "mediump vec4 swizzleOut(in mediump vec4 c) { return vec4 (c.a, c.r, c.g, c.b);} mediump vec4 "
              "swizzleIn(in mediump vec4 c) { return vec4 (c.g, c.b, c.a, c.r);}");
    EXPECT_TRUE(kGPUImageSwizzlePassthroughFragmentShaderString.startsWith(swizzlePrelude));
    EXPECT_FALSE(kGPUImageSwizzlePassthroughFragmentShaderString.containsChar('\n'));
    EXPECT_TRUE(kGPUImageHighpVertexShaderString.startsWith("precision highp float; precision highp int;"));
}

// Uses no fixture and no GL context. A missing key gives a null program and an empty source, and
// removing one is ignored.
TEST(ProgramCache, KeysAreUniqueAndReplacedAtTheEnd)
{
    ProgramCache cache;
    EXPECT_EQ(cache.programForKey("missing"), nullptr);
    EXPECT_EQ(cache.sourceForKey("missing"), "");

    // The cache never touches GL itself, so null programs do for its lists.
    auto a = std::shared_ptr<GLProgram>();
    cache.addProgram(a, "a", "source a");
    cache.addProgram(nullptr, "b", "source b");
    // Adding under a key in use replaces the entry, so the size stays at 2 and the newer source is
    // returned.
    cache.addProgram(nullptr, "a", "source a2");
    EXPECT_EQ(cache.size(), 2);
    EXPECT_EQ(cache.sourceForKey("a"), "source a2");
    cache.removeKey("b");
    cache.removeKey("not there");
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.sourceForKey("b"), "");
}

// Follows one key through a hit, a bypass, an unchecked hit and a replacement, then lets the
// filters go one after another to see who keeps which program alive.
TEST_F(GLProgramTest, FiltersShareCachedProgramsByKey)
{
    const juce::String key = uniqueKey("shared");
    // The settings come before initWithFragmentShader because that call decides between the cached
    // program and a new one. Every filter made here uses the same key.
    auto makeFilter = [&](bool cached, bool checkSource, const juce::String& fragment)
    {
        auto filter = std::make_unique<GPUImageFilter>();
        filter->setUsesProgramCache(cached);
        filter->setChecksCachedSource(checkSource);
        filter->setProgramKey(key);
        EXPECT_TRUE(filter->initWithFragmentShader(fragment));
        return filter;
    };

    auto first = makeFilter(true, false, kGPUImageSwizzlePassthroughFragmentShaderString);
    auto second = makeFilter(true, false, kGPUImageSwizzlePassthroughFragmentShaderString);
    EXPECT_EQ(first->getProgram(), second->getProgram()) << "hit";
    EXPECT_EQ(ProgramCache::shared().programForKey(key).get(), first->getProgram());

    auto own = makeFilter(false, false, kGPUImageSwizzlePassthroughFragmentShaderString);
    EXPECT_NE(own->getProgram(), first->getProgram()) << "no cache, no sharing";

    // Without the source check the cached program is used whatever the text.
    auto unchecked = makeFilter(true, false, plainFragment);
    EXPECT_EQ(unchecked->getProgram(), first->getProgram());

    // With it, a different text replaces the cached program; the filters that
    // use the old one keep it alive and working.
    std::weak_ptr<GLProgram> old = ProgramCache::shared().programForKey(key);
    auto checked = makeFilter(true, true, plainFragment);
    EXPECT_NE(checked->getProgram(), first->getProgram());
    EXPECT_EQ(ProgramCache::shared().programForKey(key).get(), checked->getProgram());
    EXPECT_EQ(ProgramCache::shared().sourceForKey(key), plainFragment);
    EXPECT_FALSE(old.expired());
    // GL still knows the old program by its handle, so replacing the cache entry did not delete
    // it.
    EXPECT_EQ(glIsProgram(first->getProgram()->programHandle()), GL_TRUE);

    // A filter that releases a program the cache still holds keeps pointing
    // at it; the replaced one goes once its last filter lets go.
    checked->teardown();
    EXPECT_NE(checked->getProgram(), nullptr);
    // Each filter is torn down before it is destroyed. The weak pointer expires only after these
    // three have gone, as they are the remaining holders of the replaced program.
    for (auto* filter : {first.get(), second.get(), unchecked.get()})
        filter->teardown();
    first.reset();
    second.reset();
    unchecked.reset();
    EXPECT_TRUE(old.expired());

    own->teardown();
    // Unlike the filter above, whose program the cache still holds, an uncached filter has no
    // program left after teardown.
    EXPECT_EQ(own->getProgram(), nullptr);
}

// The key is unique, so the null result from the cache can only concern this broken program.
// Teardown is also called on a filter whose initialisation failed.
TEST_F(GLProgramTest, FilterWithBrokenShaderReportsFailure)
{
    auto filter = std::make_unique<GPUImageFilter>();
    filter->setUsesProgramCache(true);
    filter->setProgramKey(uniqueKey("broken"));
    EXPECT_FALSE(filter->initWithFragmentShader("void main() { gl_FragColor = nothing; }"));
    EXPECT_TRUE(filter->hasFailed());
    EXPECT_EQ(ProgramCache::shared().programForKey(filter->getProgramKey()), nullptr)
        << "a broken program is not kept for the next filter";
    filter->teardown();
}
