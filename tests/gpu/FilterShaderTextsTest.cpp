/*
 * Pairs vertex shader texts with fragment shader texts, links each pair in a live GL context and
 * checks that the uniforms a filter sets survive linking. The pairs come from one table, rebuilt
 * on each call, in which stored texts are deciphered, given their preludes and freed of
 * placeholders before they reach the compiler. Where no fragment text in the table fits a vertex
 * text, a small probe text is generated to read its varyings. Two further tests need no linking:
 * one looks at how the composed and enciphered texts begin or read, the other formats numbers
 * while a decimal-comma locale is in force.
 */
#include "GpuTestSupport.h"

#include "gpu/FilterShaderTexts.h"
#include "gpu/GLProgram.h"

#include <clocale>

namespace
{
// A fragment text that samples at every named varying, so that a vertex text
// whose varyings have no user in this library yet can be linked and checked.
juce::String probeFragment(std::initializer_list<const char*> varyings)
{
    // The highp default also covers the varyings declared below, which carry no precision of their
    // own; fragment shaders in GLSL ES have no default for floats.
    juce::String declarations = "precision highp float; uniform sampler2D inputImageTexture;";
    // Starting from a zero vector lets each name append its term with a leading plus. For the
    // names a and b the sum becomes vec4(0.0) + texture2D(inputImageTexture, a) +
    // texture2D(inputImageTexture, b).
    juce::String sum = "vec4(0.0)";
    for (const char* name : varyings)
    {
        // The names must match the vertex text exactly. A varying that is read here but not
        // declared there makes the link fail, which is how a renamed or dropped varying shows up.
        declarations << " varying vec2 " << name << ";";
        sum << " + texture2D(inputImageTexture, " << name << ")";
    }
    return declarations + " void main() { gl_FragColor = " + sum + "; }";
}

// One row of the table. The vertex text is held by address and the fragment text by value, because
// many fragment texts are assembled on the fly and have no lasting object to point to.
struct CatalogueCase
{
    // Serves as the trace label, so a failure inside the loop says which pair it belongs to.
    const char* name;
    // Not owned. The link test also compares this address to find the two-input vertex text, so a
    // copy with equal content would not be recognised and would miss its second texture
    // coordinate.
    const juce::String* vertex;
    juce::String fragment;
    // Inputs the filter sets; each must be active in the linked program.
    std::vector<const char*> inputs;
};

// Fills in the length placeholder wherever it occurs. The value is written as 12.0 and not 12
// because GLSL ES 1.00 does not convert an int to a float by itself.
juce::String withLength(const juce::String& text)
{
    return text.replace("HARD_CODED_LENGTH", "12.0");
}

// Builds the rows afresh and returns them by value. A uniform belongs in a row's inputs only if
// its shader really uses it: the linker may drop an unused one, and the check for it would then
// fail.
std::vector<CatalogueCase> catalogue()
{
    // These are references, so taking their address in the table gives the address of the
    // library's string. With local copies the rows would point at dead objects after the return.
    const juce::String& defaultVertex = kGPUImageDefaultVertexShaderString;
    const juce::String& highp = kGPUImageHighpVertexShaderString;
    const juce::String& lowp = kGPUImageLowpVertexShaderString;
    // The prelude is plain text and the body is stored enciphered, so the body alone is deciphered
    // and the prelude is then put in front, where its functions are declared before they are used.
    const juce::String lab = swizzlePrelude + decipherShaderText(kGPUImageRGBToLabFragmentShaderString);
    const juce::String rgb = swizzlePrelude + decipherShaderText(kGPUImageLabToRGBFragmentShaderString);
    // This text gets the colour space prelude as well, placed between the swizzle functions and
    // the body.
    const juce::String tone =
        swizzlePrelude + colorSpacePrelude + decipherShaderText(kGPUImageSaturateContrastGammaFragmentShaderString);
    // The centre and its eight neighbours. Two vertex texts below write these same names, so both
    // are probed with the same list.
    const auto nine = {"textureCoordinate",       "leftTextureCoordinate",       "rightTextureCoordinate",
                       "topTextureCoordinate",    "topLeftTextureCoordinate",    "topRightTextureCoordinate",
                       "bottomTextureCoordinate", "bottomLeftTextureCoordinate", "bottomRightTextureCoordinate"};
    // Unused by their texts on purpose, and so absent below: "blurSpread" of
    // Box12, "radius" of the single-pass bilateral, "maskImageTexture" of the
    // anisotropic pass, the texel sizes of the accumulate, infuse and tone
    // texts, and the two-image uniforms that the resize copy declares.
    return {
        {"colour conversion", &defaultVertex, kGPUImageColorConversionFragmentShaderString, {"inputImageTexture"}},
        {"3x3 convolution",
         &kGPUImage3x3SamplingVertexShaderString,
         kGPUImage3x3ConvolutionFragmentShaderString,
         {"texelWidth", "texelHeight", "convolutionMatrix", "inputImageTexture"}},
        {"neighbour sampling",
         &kGPUImageNeighbourSamplingVertexShaderString,
         probeFragment(nine),
         {"texelWidth", "texelHeight"}},
        {"diffuse sampling",
         &kGPUImageDiffuseSamplingVertexShaderString,
         probeFragment(nine),
         {"texelWidth", "texelHeight", "diffuse"}},
        {"get tensors",
         &kGPUImageGetTensorsVertexShaderString,
         probeFragment({"textureCoordinate0", "textureCoordinate1", "textureCoordinate2", "textureCoordinate3"}),
         {"texelWidth", "texelHeight"}},
        {"blur tensors",
         &kGPUImageBlurTensorsVertexShaderString,
         probeFragment({"TextCoordOut0", "TextCoordOut1", "TextCoordOut2", "TextCoordOut3", "TextCoordOut4",
                        "TextCoordOut5", "TextCoordOut6"}),
         {"texelWidthOffset", "texelHeightOffset", "blurSpread"}},
        {"fractional box",
         &kGPUImageFractionalBoxBlurVertexShaderString,
         kGPUImageFractionalBoxBlurFragmentShaderString,
         {"texelWidthOffset", "texelHeightOffset", "blurSize", "inputImageTexture"}},
        {"Box4",
         &kGPUImageBox4BlurVertexShaderString,
         kGPUImageBox4BlurFragmentShaderString,
         {"texelWidthOffset", "texelHeightOffset", "blurSpread"}},
        {"Box8",
         &kGPUImageBox8BlurVertexShaderString,
         kGPUImageBox8BlurFragmentShaderString,
         {"texelWidthOffset", "texelHeightOffset", "blurSpread"}},
        {"Box12",
         &kGPUImageBox12BlurVertexShaderString,
         kGPUImageBox12BlurFragmentShaderString,
         {"texelWidthOffset", "texelHeightOffset"}},
        {"five tap",
         &kGPUImageFiveTapBlurVertexShaderString,
         kGPUImageFiveTapBlurFragmentShaderString,
         {"texelWidthOffset", "texelHeightOffset", "blurSize"}},
        {"directional blur",
         &kGPUImageDirectionalBlurVertexShaderString,
         kGPUImageBox8BlurFragmentShaderString,
         {"texelWidthOffset", "texelHeightOffset", "blurSpread", "angle"}},
        {"bilateral",
         &lowp,
         kGPUImageBilateralFragmentShaderString,
         {"radius", "blurMultiply", "texelWidthOffset", "texelHeightOffset", "range_sigma"}},
        {"single-pass bilateral",
         &lowp,
         kGPUImageSinglePassBilateralFragmentShaderString,
         {"blurMultiply", "texelWidth", "texelHeight", "range_sigma"}},
        {"Gaussian bilateral",
         &defaultVertex,
         kGPUImageGaussianBilateralFragmentShaderString,
         {"texelWidth", "texelHeight"}},
        {"resize", &highp, kGPUImageResizeFragmentShaderString, {"srcImageTexture"}},
        {"unsharp mask",
         &kGPUImageTwoInputVertexShaderString,
         kGPUImageUnsharpMaskFragmentShaderString,
         {"inputImageTexture", "inputImageTexture2", "intensity"}},
        {"unsharp mask per channel",
         &kGPUImageTwoInputVertexShaderString,
         kGPUImageUnsharpMaskChannelFragmentShaderString,
         {"inputImageTexture2", "intensityRed", "intensityGreen", "intensityBlue"}},
        {"anisotropic",
         &highp,
         withLength(kGPUImageAnisotropicFragmentShaderString),
         {"inputImageTexture", "tensorImageTexture", "srcImageTexture", "texelWidth", "texelHeight", "gauss_prec",
          "totalPasses"}},
        {"anisotropic single pass",
         &highp,
         withLength(kGPUImageAnisotropicSinglePassFragmentShaderString),
         {"inputImageTexture", "tensorImageTexture", "texelWidth", "texelHeight", "gauss_prec", "startAngle"}},
        {"anisotropic step",
         &highp,
         kGPUImageAnisotropicStepFragmentShaderString,
         {"inputImageTexture", "tensorImageTexture", "srcImageTexture", "texelWidth", "texelHeight", "gauss_prec", "dl",
          "totalPasses"}},
        {"accumulate colour id",
         &defaultVertex,
         kGPUImageAccumulateColorIdFragmentShaderString,
         {"inputImageTexture", "accumulateTexture", "adjustedFBOWidth", "adjustedFBOHeight", "colorID",
          "perceivedColor"}},
        {"accumulate perceived colour",
         &defaultVertex,
         kGPUImageAccumulatePerceivedColorFragmentShaderString,
         {"inputImageTexture", "accumulateTexture", "adjustedFBOWidth", "adjustedFBOHeight", "perceivedColor"}},
        {"watercolour infuse",
         &defaultVertex,
         kGPUImageWatercolorInfuseFragmentShaderString,
         {"inputImageTexture", "colorID"}},
        {"RGB to Lab", &defaultVertex, lab, {"inputImageTexture"}},
        {"get tensors (stored)",
         &kGPUImageGetTensorsVertexShaderString,
         swizzlePrelude + decipherShaderText(kGPUImageGetTensorsFragmentShaderString),
         {"texelWidth", "texelHeight"}},
        {"blur tensors (stored)",
         &kGPUImageBlurTensorsVertexShaderString,
         swizzlePrelude + decipherShaderText(kGPUImageBlurTensorsFragmentShaderString),
         {"blurSpread", "texelWidthOffset", "texelHeightOffset"}},
        {"tensor angle (stored)",
         &defaultVertex,
         swizzlePrelude + decipherShaderText(kGPUImageGetTensorsAngleFragmentShaderString),
         {"inputImageTexture"}},
        {"anisotropic smooth (stored)",
         &defaultVertex,
         swizzlePrelude + colorSpacePrelude +
             decipherShaderText(kGPUImageAnisotropicSmoothFragmentShaderString)
                 .replace("HARD_CODED_LENGTH", "4")
                 .replace("DOC_SCALE", "1.00"),
         {"tensorImageTexture", "texelWidth", "texelHeight"}},
        {"motion blur (stored)",
         &defaultVertex,
         swizzlePrelude + colorSpacePrelude +
             decipherShaderText(kGPUImageMotionBlurFragmentShaderString).replace("HARD_CODED_LENGTH", "4.00"),
         {"angle", "texelWidthOffset", "texelHeightOffset"}},
        {"directional blur (stored)",
         &kGPUImageDirectionalBlurVertexShaderString,
         swizzlePrelude + decipherShaderText(kGPUImageDirectionalBlurFragmentShaderString),
         {"angle", "blurSpread", "texelWidthOffset", "texelHeightOffset"}},
        {"Lab to RGB", &defaultVertex, rgb, {"inputImageTexture"}},
        {"saturate, contrast, gamma",
         &defaultVertex,
         tone,
         {"inputImageTexture", "saturateAmount", "contrastAmount", "gammaAmount"}},
    };
}

// Switches LC_NUMERIC to a locale that writes a decimal comma, building one
// in a temporary folder when the system has none installed. The old locale
// comes back at the end of the scope.
class CommaLocale
{
public:
    // Tries the installed locales first and compiles one only if none of them writes a comma. If
    // that fails too, nothing is thrown and the object stays inactive, so a caller has to ask
    // isActive before relying on the comma.
    CommaLocale()
    {
        // A null name only queries the current setting. The result is copied into a string because
        // later setlocale calls may overwrite the storage it points to.
        previous = std::setlocale(LC_NUMERIC, nullptr);
        if (tryLocale())
            return;
        const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zov_locales");
        folder.createDirectory();
        // The path is quoted so that a temporary folder with spaces still works. The last part of
        // the path is the first name tryLocale asks for, so the two have to stay the same. Output
        // is discarded since a failure here just leads to a skipped test.
        const juce::String command = "localedef -i de_DE -f UTF-8 " +
                                     folder.getChildFile("de_DE.UTF-8").getFullPathName().quoted() + " >/dev/null 2>&1";
        // A missing tool or missing locale sources give a non-zero status, and the object is left
        // inactive.
        if (std::system(command.toRawUTF8()) == 0)
        {
            // The C library looks for compiled locales in this folder, so the variable must be set
            // before the second attempt; the final 1 replaces a value that is already there.
            setenv("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
            // The return value is not needed, since tryLocale records success in the active flag.
            tryLocale();
        }
    }
    // Runs on a skipped or failed test too, and also undoes a locale that was accepted but turned
    // out not to write a comma.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, previous.c_str()); }
    bool isActive() const { return active; }

private:
    // Accepts a locale only after seeing its effect. A name that setlocale takes but that still
    // prints a point is passed over, and the next name is tried.
    bool tryLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name) != nullptr)
            {
                char text[16];
                // The printf family follows LC_NUMERIC, so 0.5 comes out as 0,5 under a
                // decimal-comma locale and as 0.5 otherwise.
                std::snprintf(text, sizeof(text), "%.1f", 0.5);
                active = juce::String(text) == "0,5";
                if (active)
                    return true;
            }
        return false;
    }

    // Kept as an owned copy for the whole life of the object, because the destructor hands it back
    // to setlocale.
    std::string previous;
    bool active = false;
};

using FilterShaderTexts = GpuTest;
} // namespace

// Takes each row through compile, link and uniform lookup. A compile or link failure ends the test
// at that row, while a missing uniform is recorded and the remaining inputs are still looked up.
TEST_F(FilterShaderTexts, EveryTextLinksWithItsVertexTextAndKeepsTheInputsItsFilterSets)
{
    // Creating shaders and programs needs a context that is current on this thread, so there is no
    // point in going on without one.
    ASSERT_TRUE(useSharedGLContext());
    for (const auto& entry : catalogue())
    {
        SCOPED_TRACE(entry.name);
        GLProgram program(*entry.vertex, entry.fragment);
        // Attributes are registered before linking because GL applies attribute bindings at link
        // time.
        program.addAttribute("position");
        program.addAttribute("inputTextureCoordinate");
        // Only the two-input vertex text takes a second texture coordinate; it is recognised by
        // address, not by content.
        if (entry.vertex == &kGPUImageTwoInputVertexShaderString)
            program.addAttribute("inputTextureCoordinate2");
        ASSERT_TRUE(program.compiledCleanly());
        ASSERT_TRUE(program.link()) << program.programLog();
        // An index of -1 means that the linked program has no active uniform of that name, either
        // because the name is wrong or because the shader does not use it.
        for (const char* input : entry.inputs)
            EXPECT_GE(program.uniformIndex(input), 0) << input;
        EXPECT_GE(glGetAttribLocation(program.programHandle(), "position"), 0);
    }
}

// Checks how texts begin and what they contain, without compiling them. A composed text must
// continue directly after the prelude with either a precision statement or a varying declaration,
// with no separator between.
TEST_F(FilterShaderTexts, ComposedTextsAreThePreludeFollowedByTheirBody)
{
    for (const juce::String* text :
         {&kGPUImageColorConversionFragmentShaderString, &kGPUImageBilateralFragmentShaderString,
          &kGPUImageUnsharpMaskFragmentShaderString, &kGPUImageAnisotropicFragmentShaderString})
        EXPECT_TRUE(text->startsWith(swizzlePrelude + "precision") || text->startsWith(swizzlePrelude + "varying"))
            << text->substring(0, 200);
    // The texts that treat the four bytes alike carry no swizzle.
    for (const juce::String* text :
         {&kGPUImageBox8BlurFragmentShaderString, &kGPUImage3x3ConvolutionFragmentShaderString})
        EXPECT_FALSE(text->contains("swizzle"));
    // Stored enciphered: no GLSL in the clear.
    EXPECT_FALSE(kGPUImageRGBToLabFragmentShaderString.contains("gl_FragColor"));
    // The counterpart of the check above: the word does appear after deciphering, so its absence
    // before comes from the storage and not from a text that lacks it.
    EXPECT_TRUE(decipherShaderText(kGPUImageRGBToLabFragmentShaderString).contains("gl_FragColor"));
}

// Shader source needs a point in its numbers. With a comma, 0,13 would read as two separate values
// in GLSL.
TEST_F(FilterShaderTexts, NumbersAreWrittenWithAPointWhateverTheLocale)
{
    // Has to stay alive through the expectations below, since its destructor puts the old locale
    // back.
    CommaLocale comma;
    if (!comma.isActive())
        GTEST_SKIP() << "no locale with a decimal comma can be made on this machine";
    // The second argument is the number of decimals, padded with zeros: 5.5 with 6 gives 5.500000.
    EXPECT_EQ(formatShaderNumber(5.5, 6), "5.500000");
    // Rounds instead of cutting off: 0.126 with 2 decimals gives 0.13, where truncation would give
    // 0.12.
    EXPECT_EQ(formatShaderNumber(0.126, 2), "0.13");
    // The zeros after the point are kept, so the number stays a float literal in GLSL, where a
    // bare 12 would be an int.
    EXPECT_EQ(formatShaderNumber(12.0, 2), "12.00");
    // Rounding goes by magnitude for negative numbers as well: -1.76 becomes -1.8, not -1.7.
    EXPECT_EQ(formatShaderNumber(-1.76, 1), "-1.8");
}
