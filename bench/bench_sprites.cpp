// The batched sprite renderer at painting scale: 20,000 brush strokes of 40 to
// 150 pixels from the real atlas into a 12-megapixel target, beside the floor
// measured in the same run: the same quads, untextured, in one draw call.

#include "gpu/GLProgram.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/Mat4.h"
#include "imaging/ContentPack.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteGLHelpers.h"
#include "painting/sprites/SpriteRendererVBOTextured.h"
#include "painting/sprites/SpriteSheet.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Sets the size of every scene and is the numerator of every strokes/s figure below.
constexpr int strokeCount = 20000;
constexpr int rounds = 7;

const char* const floorVertex = "uniform mat4 u_projection_mat; attribute vec2 a_position; attribute vec4 a_color; "
                                "varying vec4 v_color; void main() { gl_Position = u_projection_mat * "
                                "vec4(a_position, 0.0, 1.0); v_color = a_color; }";
const char* const floorFragment =
    "precision mediump float; varying vec4 v_color; void main() { gl_FragColor = v_color; }";
// The second reference: the same quads showing their brush frame, still one
// draw call; the renderer's extra work over it is batching and its uniforms.
const char* const texturedVertex =
    "uniform mat4 u_projection_mat; attribute vec2 a_position; attribute vec4 a_color; attribute vec2 a_texcoord; "
    "varying vec4 v_color; varying vec2 v_tex; void main() { gl_Position = u_projection_mat * "
    "vec4(a_position, 0.0, 1.0); v_color = a_color; v_tex = a_texcoord; }";
// Only the alpha of the sampled texel is used; the colour comes from the vertex. A vertex alpha of
// 0.4 over a texel alpha of 0.5 gives 0.2.
const char* const texturedFragment =
    "precision highp float; uniform sampler2D u_texture; varying vec4 v_color; varying vec2 v_tex; void main() { "
    "gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(u_texture, v_tex).a); }";

// The fixed seed makes repeated runs paint the same strokes for a given sheet and target size.
// Every value comes from the one generator, so adding, removing or moving a draw changes all the
// strokes after it. The sheet must have at least one frame, because the frame is picked by a
// remainder.
std::vector<Sprite> makeStrokes(const SpriteSheet& sheet, int width, int height)
{
    std::mt19937 random(2);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Sprite> strokes;
    for (int i = 0; i < strokeCount; ++i)
    {
        Sprite& s = strokes.emplace_back();
        const int frame = int(random() % unsigned(sheet.frameCount()));
        // The side runs from 40 to 150 pixels; the fitted size need not be square, so its x and y
        // are used separately from here on.
        const float side = 40.0f + 110.0f * unit(random);
        const juce::Point<float> size = sheet.fitFrameSize(frame, {side, side});
        s.setFrame(sheet, frame);
        s.setSize(size.x, size.y);
        // The translation is the top-left corner of the unturned quad. Taking off half the size
        // spreads the centres over the whole target, so strokes may hang over its edges: a draw of
        // 0 with a width of 100 gives a left edge of -50 and a centre at 0.
        s.setTranslation(unit(random) * float(width) - size.x * 0.5f, unit(random) * float(height) - size.y * 0.5f);
        s.setOrientation(unit(random) * 6.2832f);
        // The low byte is forced to 255; floorGeometry() takes its colour from the three bytes
        // above it.
        s.setColour(uint32_t(random()) | 0xffu);
        s.setOpacity(0.6f + 0.4f * unit(random));
        s.setTextureStrength(unit(random));
    }
    return strokes;
}

// The strokes' turned corners as two triangles each, with their colours.
void floorGeometry(const std::vector<Sprite>& strokes, std::vector<float>& positions, std::vector<float>& colours,
                   std::vector<float>& texCoords)
{
    // Both triangles share the diagonal from corner 0 to corner 2. Six vertices a stroke make
    // 120,000 for the whole scene, drawn without an index buffer.
    static const int corners[6] = {0, 1, 2, 2, 3, 0};
    for (const auto& s : strokes)
    {
        const float w = s.size[0], h = s.size[1];
        const float cx = s.translation[0] + w * 0.5f, cy = s.translation[1] + h * 0.5f;
        const float c = std::cos(s.orientation), n = std::sin(s.orientation);
        // The corners go round the quad in the order that the sprite's texCoords pairs are read in
        // below; changing one order without the other would twist the picture on the quad.
        const float qx[4] = {-w * 0.5f, w * 0.5f, w * 0.5f, -w * 0.5f};
        const float qy[4] = {-h * 0.5f, -h * 0.5f, h * 0.5f, h * 0.5f};
        const uint32_t col = s.colour;
        for (int k : corners)
        {
            texCoords.insert(texCoords.end(), {s.texCoords[2 * k], s.texCoords[2 * k + 1]});
            // Turns the corner about the quad's centre. With w = 100, h = 50 and a quarter turn (c
            // = 0, n = 1), corner 0 at (-50, -25) lands at (cx + 25, cy - 50).
            positions.push_back(cx + c * qx[k] - n * qy[k]);
            positions.push_back(cy + n * qx[k] + c * qy[k]);
            // The colour is unpacked from bits 8, 16 and 24 upwards: 0x336699ff gives 0.6, 0.4 and
            // 0.2. Halving the opacity, which makeStrokes() keeps between 0.6 and 1, leaves alphas
            // of 0.3 to 0.5, so overlapping strokes have to blend.
            colours.insert(colours.end(), {float((col >> 8) & 0xff) / 255.0f, float((col >> 16) & 0xff) / 255.0f,
                                           float((col >> 24) & 0xff) / 255.0f, 0.5f * s.opacity});
        }
    }
}

// The reference scenes: the strokes as plain quads in one draw call into a
// framebuffer of the target's size, untextured (the floor) or showing their
// brush frame. Kept set up so that rounds of every series can interleave.
class ReferenceScene
{
public:
    // A null sheet selects the untextured floor, otherwise the quads show their frames. The GL
    // context must be current here, in draw() and readBack(), and in the destructor. A failure
    // isn't reported at once: it leaves ok false, and the first draw() returns false.
    ReferenceScene(const std::vector<Sprite>& strokes, int w, int h, const SpriteSheet* textured)
        : width(w), height(h),
          program(textured ? texturedVertex : floorVertex, textured ? texturedFragment : floorFragment)
    {
        std::vector<float> positions, colours, texCoords;
        floorGeometry(strokes, positions, colours, texCoords);
        // Two floats make one vertex, so 240,000 floats give 120,000 vertices.
        vertexCount = GLsizei(positions.size() / 2);
        // The names are added before link() and in the order of the buffers, since draw()
        // addresses the attributes by the stream numbers 0, 1 and 2.
        program.addAttribute("a_position");
        program.addAttribute("a_color");
        program.addAttribute("a_texcoord");
        if (textured != nullptr)
        {
            // The sheet is kept on unit 4, the unit draw() gives to u_texture.
            glActiveTexture(GL_TEXTURE4);
            glGenTextures(1, &sheetTexture);
            glBindTexture(GL_TEXTURE_2D, sheetTexture);
            // Just level 0 is uploaded, so the minifying filter must be one without mipmaps; GL's
            // default would leave the texture incomplete. Clamping is also what OpenGL ES 2
            // demands of textures whose sides aren't powers of two.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textured->image->width, textured->image->height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, textured->image->pixels);
        }
        // If linking fails, the framebuffer isn't created and its names stay 0, which the
        // destructor checks. The buffers are generated either way.
        ok = program.link() && createRenderTexture(framebuffer, texture, width, height);
        glGenBuffers(3, buffers);
        const std::vector<float>* streams[3] = {&positions, &colours, &texCoords};
        for (int i = 0; i < 3; ++i)
        {
            glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streams[i]->size() * sizeof(float)), streams[i]->data(),
                         GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    // Runs at the end of each pass of main's loop, while the shared context is still held.
    ~ReferenceScene()
    {
        glDeleteBuffers(3, buffers);
        if (sheetTexture != 0)
            glDeleteTextures(1, &sheetTexture);
        if (texture != 0)
            glDeleteTextures(1, &texture);
        if (framebuffer != 0)
            glDeleteFramebuffers(1, &framebuffer);
    }

    // Clear, one draw call, glFinish.
    bool draw()
    {
        if (!ok)
            return false;
        program.use();
        Mat4 projection;
        // Lets the vertices stay in target pixels: x from 0 to width and y from 0 to height fill
        // the viewport.
        mat4OrthographicProjection(&projection, 0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
        glUniformMatrix4fv(program.uniformIndex("u_projection_mat"), 1, GL_FALSE, projection.m);
        glUniform1i(program.uniformIndex("u_texture"), 4);
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, sheetTexture);
        const int sizes[3] = {2, 4, 2};
        // The untextured program has no texture coordinates, so its third stream stays unbound and
        // costs the floor nothing.
        const int used = sheetTexture != 0 ? 3 : 2;
        for (int i = 0; i < used; ++i)
        {
            // The buffer must be bound before the pointer call, which records the current binding;
            // the null pointer then means offset 0 in it, and a stride of 0 means tightly packed
            // values.
            glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
            glEnableVertexAttribArray(GLuint(i));
            glVertexAttribPointer(GLuint(i), sizes[i], GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        // Colour is weighted by the source alpha, while alpha accumulates as coverage: 0.4 drawn
        // over 0.5 gives 0.4 * (1 - 0.5) + 0.5 = 0.7.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
        glDrawArrays(GL_TRIANGLES, 0, vertexCount);
        // Waits for the GPU to finish; without it the clock would stop once the commands were
        // queued, and the drawing would be charged to a later series.
        glFinish();
        // Blending, attributes and bindings are put back so that the renderer runs, which share
        // this context, don't inherit them.
        glDisable(GL_BLEND);
        for (int i = 0; i < used; ++i)
            glDisableVertexAttribArray(GLuint(i));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    // The framebuffer read back into a straight-alpha image, as the renderer does.
    bool readBack()
    {
        if (!ok)
            return false;
        // The image is allocated inside the timed call, so the read-back figure includes it. The
        // pixels are those of the last draw().
        SxImageRgbaBytes image(width, height);
        readFramebufferIntoImage(texture, image);
        return true;
    }

private:
    int width, height;
    GLProgram program;
    GLuint buffers[3] = {};
    GLuint framebuffer = 0, texture = 0, sheetTexture = 0;
    GLsizei vertexCount = 0;
    bool ok = false;
};

// Returns the wall time of one run, or -1 when the work reports failure. A steady clock never runs
// backwards, so a negative result can't be a real time.
double seconds(const std::function<bool()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    if (!work())
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main()
{
    const juce::String description = GPUImageOpenGLESContext::sharedInstance().describeRenderer();
    const int maximum = queryMaxTextureSize();
    if (maximum <= 0)
    {
        std::fprintf(stderr, "bench_sprites: no GPU context\n");
        return 1;
    }
    SxRef<SxImageRgbaBytes> atlasImage = loadContentPackColourImage("Brushes_02", "Brushes_05");
    juce::MemoryBlock frames;
    loadContentPackData("Brushes_02", "Brushes_05_Atlas", frames);
    auto canvas = loadContentPackAlphaImage("Canvas", "Canvas_Medium_t");
    if (!atlasImage || !canvas)
    {
        std::fprintf(stderr, "bench_sprites: the content pack's brush atlas or canvas is missing\n");
        return 1;
    }
    // A plain pointer for the printed sizes; atlasImage keeps the picture alive until main
    // returns.
    const SxImageRgbaBytes* atlas = atlasImage.get();
    SpriteSheet sheet;
    sheet.loadDescription(atlasImage, frames.toString(), 1.0f);
    // Must be settled before makeStrokes(), which divides by the frame count.
    if (sheet.frameCount() == 0)
    {
        std::fprintf(stderr, "bench_sprites: the atlas has no frames\n");
        return 1;
    }

    std::printf("bench_sprites: %s, max texture %d\n", description.toRawUTF8(), maximum);
    // Held for the whole run: the reference scenes keep GL objects between rounds.
    if (!useSharedGLContext())
        return 1;
    std::printf("  %d strokes of 40 to 150 px from Brushes_05 (%d frames, %d x %d), best of %d interleaved rounds\n",
                strokeCount, sheet.frameCount(), atlas->width, atlas->height, rounds);

    struct Case
    {
        const char* name;
        int width, height;
    };
    int status = 0;
    // Both targets hold about 12.0 million pixels (12,000,000 and 11,999,200), so their times can
    // be compared directly.
    for (const Case& c : {Case{"one framebuffer", 4000, 3000}, Case{"quadrants", 4240, 2830}})
    {
        const auto strokes = makeStrokes(sheet, c.width, c.height);
        const std::vector<Sprite>& list = strokes;
        // Rendering an empty list costs what a call spends apart from its strokes; that time is
        // taken off the full runs below.
        const std::vector<Sprite> none;

        SxImageRgbaBytes target(c.width, c.height);
        ReferenceScene floorScene(strokes, c.width, c.height, nullptr);
        ReferenceScene texturedScene(strokes, c.width, c.height, &sheet);
        // The two renderers differ only in the canvas, so the gap between their results is the
        // price of the grain.
        SpriteRendererVBOTextured withCanvas(&sheet, canvas.get(), 1.0f);
        SpriteRendererVBOTextured plain(&sheet, nullptr, 1.0f);
        auto render = [&target](SpriteRendererVBOTextured& r, const std::vector<Sprite>& l)
        {
            SpriteRenderOptions options;
            options.greyScale = true;
            r.renderSpritesBatched(target, l, options);
            return true;
        };
        render(withCanvas, none); // compiles the programs
        render(plain, none);

        // Every series gets one run per round, so a busy machine slows all alike.
        enum
        {
            // These values index both series and best, so the functions below must stand in the
            // same order. floorDraw comes before floorReadBack so that there is a drawn picture to
            // read.
            floorDraw,
            floorReadBack,
            texturedDraw,
            canvasEmpty,
            canvasFull,
            plainEmpty,
            plainFull,
            seriesCount
        };
        const std::function<bool()> series[seriesCount] = {
            [&] { return floorScene.draw(); },        [&] { return floorScene.readBack(); },
            [&] { return texturedScene.draw(); },     [&] { return render(withCanvas, none); },
            [&] { return render(withCanvas, list); }, [&] { return render(plain, none); },
            [&] { return render(plain, list); },
        };
        double best[seriesCount];
        // Starts far above any real time, so the first round always replaces it. The minimum is
        // kept because interruptions can only make a run slower.
        std::fill(std::begin(best), std::end(best), 1.0e30);
        bool failed = false;
        for (int round = 0; round < rounds && !failed; ++round)
            for (int k = 0; k < seriesCount; ++k)
            {
                const double t = seconds(series[k]);
                // A failure lets the current round finish and then stops the rounds. The -1 may
                // end up in best, but the failed branch below leaves before printing it.
                failed = failed || t < 0.0;
                best[k] = std::min(best[k], t);
            }
        const double mp = double(c.width) * double(c.height) / 1e6;
        std::printf("  %s, %d x %d (%.1f MP):\n", c.name, c.width, c.height, mp);
        if (failed)
        {
            std::printf("    FAILED\n");
            // The other target size still runs; the failure is kept for the exit status.
            status = 1;
            continue;
        }
        // A best time of 20 ms, for instance, prints as 1000000 strokes/s.
        std::printf("    floor: untextured quads, one draw call       %8.1f ms  %9.0f strokes/s\n",
                    best[floorDraw] * 1e3, strokeCount / best[floorDraw]);
        std::printf("    reference: textured quads, one draw call     %8.1f ms  %9.0f strokes/s\n",
                    best[texturedDraw] * 1e3, strokeCount / best[texturedDraw]);
        std::printf("    read-back of the whole target                %8.1f ms\n", best[floorReadBack] * 1e3);
        for (const bool grain : {true, false})
        {
            const double full = best[grain ? canvasFull : plainFull];
            const double empty = best[grain ? canvasEmpty : plainEmpty];
            // The two minima may come from different rounds, so noise could make the difference
            // zero or negative; the lower bound keeps the divisions usable. With 60 ms full and 35
            // ms empty, the strokes take 25 ms: 800,000 strokes/s, and 2.50x a floor of 10 ms.
            const double draw = std::max(full - empty, 1e-9);
            std::printf("    renderer, %s: whole call %8.1f ms  %9.0f strokes/s (set-up and read-back %.1f ms)\n",
                        grain ? "canvas grain" : "no canvas   ", full * 1e3, strokeCount / full, empty * 1e3);
            std::printf("      strokes alone %8.1f ms  %9.0f strokes/s  = %.2fx the floor's time, %.2fx the textured "
                        "reference's\n",
                        draw * 1e3, strokeCount / draw, draw / best[floorDraw], draw / best[texturedDraw]);
        }
    }
    // By now the scenes and renderers of both passes have been destroyed, so no GL object of
    // theirs is deleted after the context is given up.
    releaseSharedGLContext();
    return status;
}
