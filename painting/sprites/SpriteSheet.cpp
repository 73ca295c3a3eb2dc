#include "painting/sprites/SpriteSheet.h"

#include "algorithms/ColourSpaces.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "imaging/SxPropertySet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace
{
constexpr float kNoExtent = 50000.0f;

// The alpha-weighted mean colour of the clipped rectangle, reading A, R, G, B
// bytes: alpha is the mean over every pixel, colour the mean weighted by alpha.
uint32_t meanColourOf(const SxImageRgbaBytes& image, float left, float top, float right, float bottom)
{
    int64_t pixelCount = 0, alphaSum = 0, sumR = 0, sumG = 0, sumB = 0;
    double weightSum = 0.0;
    for (int r = int(top); float(r) < bottom && r < image.height; ++r)
    {
        const uint8_t* row = image.getRow(r);
        for (int c = int(left); float(c) < right && c < image.width; ++c)
        {
            const uint8_t* p = row + size_t(c) * 4;
            ++pixelCount;
            if (p[0] == 0)
                continue;
            const double w = double(p[0]) / 255.0;
            alphaSum += p[0];
            weightSum += w;
            sumR = int64_t(double(p[1]) * w + double(sumR));
            sumG = int64_t(double(p[2]) * w + double(sumG));
            sumB = int64_t(double(p[3]) * w + double(sumB));
        }
    }
    if (weightSum == 0.0 || pixelCount == 0)
        return 0;
    auto byteOf = [](double v) { return uint8_t(std::clamp(int(v), 0, 255)); };
    return ColourWord::make(byteOf(double(alphaSum) / double(pixelCount)), byteOf(double(sumR) / weightSum),
                            byteOf(double(sumG) / weightSum), byteOf(double(sumB) / weightSum));
}
// What a description yields for an image that stays the same for the process
// (a sheet with a texture key), so that later sheets of the same atlas and
// text skip the parse and the frame averages. The atlases are few; the entries
// live as long as the process.
struct ParsedDescription
{
    juce::String imageKey;
    juce::String description;
    float scaleFactor = 1.0f;
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<SpriteFrame> frames;
    std::vector<std::array<float, 4>> quadVertices;
    std::vector<uint32_t> quadIndices;
};

std::mutex parsedLock;
std::vector<ParsedDescription>& parsedDescriptions()
{
    static std::vector<ParsedDescription> parsed;
    return parsed;
}

const ParsedDescription* findParsed(const juce::String& key, const juce::String& description, float scale, int w,
                                    int h)
{
    for (const ParsedDescription& p : parsedDescriptions())
        if (p.imageKey == key && p.scaleFactor == scale && p.imageWidth == w && p.imageHeight == h &&
            p.description == description)
            return &p;
    return nullptr;
}
} // namespace

SpriteSheet::~SpriteSheet()
{
    letGoOfImage();
}

void SpriteSheet::letGoOfImage()
{
    if (image && !ownsImage && imageSwapped)
        swapToArgbOrder(*image); // give a shared image back as it came
    image.reset();
    imageSwapped = false;
}

void SpriteSheet::setOwnsImage(bool owns)
{
    ownsImage = owns;
}

void SpriteSheet::loadDescription(SxRef<SxImageRgbaBytes> newImage, const juce::String& description, float scaleFactor)
{
    letGoOfImage();
    frames.clear();
    quadVertices.clear();
    quadIndices.clear();
    image = std::move(newImage);

    const int imageW = image ? image->width : 0;
    const int imageH = image ? image->height : 0;
    const float W = float(imageW), H = float(imageH);

    // An atlas that stays the same for the process (it has a texture key)
    // takes the frames an earlier sheet parsed from the same text.
    const bool keyed = textureKey.isNotEmpty() && image;
    if (keyed)
    {
        const std::lock_guard<std::mutex> scope(parsedLock);
        if (const ParsedDescription* p = findParsed(textureKey, description, scaleFactor, imageW, imageH))
        {
            frames = p->frames;
            quadVertices = p->quadVertices;
            quadIndices = p->quadIndices;
        }
    }
    // The description comes from a file: the guarded parser refuses texts that
    // would hang or exhaust the framework's XML parser.
    if (auto xml = frames.empty() ? parsePlistText(description) : nullptr)
    {
        SxPropertySet set;
        restoreFromPlistXml(set, *xml);
        const juce::StringPairArray& pairs = set.getAllProperties();
        // Every frame needs at least its four numbers, so a count beyond the
        // pairs present cannot describe real frames: do not let it run away.
        const double countValue = set.getDoubleValue("count", 0.0);
        const int count = countValue > 0.0 ? int(std::min(countValue, double(pairs.size()))) : 0;
        for (int i = 0; i < count; ++i)
        {
            const juce::String k(i + 1);
            SpriteFrame frame;
            frame.name = set.getStringValue(k + "_name");
            frame.firstIndex = 6 * i;

            const juce::String keys[4] = {k + "_x", k + "_y", k + "_width", k + "_height"};
            double values[4] = {};
            bool complete = true;
            for (int j = 0; j < 4; ++j)
            {
                complete = complete && set.containsKey(keys[j]);
                values[j] = set.getDoubleValue(keys[j], 0.0) * double(scaleFactor);
            }
            const float x = float(values[0]), y = float(values[1]);
            const float w = float(values[2]), h = float(values[3]);

            // Keep the rectangle inside the image: frames may only ever read
            // the sheet's own pixels. Edges are kept as exact limits (never
            // recomputed from a sum) so rounding cannot push one past the image.
            float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
            if (complete && std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h))
            {
                left = std::max(x, 0.0f);
                top = std::max(y, 0.0f);
                right = std::min(x + w, W);
                bottom = std::min(y + h, H);
                frame.valid = right - left >= 1.0f && bottom - top >= 1.0f;
            }
            if (!frame.valid)
                left = top = right = bottom = 0.0f;
            const float width = right - left, height = bottom - top;

            frame.bounds = PixelBox(left, top, right - 1.0f, bottom - 1.0f);
            const float u0 = left / std::max(W, 1.0f), v0 = top / std::max(H, 1.0f);
            const float u1 = frame.valid ? (right - 1.0f) / W : 0.0f;
            const float v1 = frame.valid ? (bottom - 1.0f) / H : 0.0f;
            quadVertices.push_back({0.0f, 0.0f, u0, v0});
            quadVertices.push_back({width, 0.0f, u1, v0});
            quadVertices.push_back({width, height, u1, v1});
            quadVertices.push_back({0.0f, height, u0, v1});
            const uint32_t base = uint32_t(4 * i);
            for (uint32_t offset : {0u, 1u, 2u, 2u, 3u, 0u})
                quadIndices.push_back(base + offset);

            frame.meanColour = frame.valid ? meanColourOf(*image, left, top, right, bottom) : 0u;
            pixelToLab(frame.meanColour, frame.meanLab);
            frames.push_back(frame);
        }
        if (keyed && !frames.empty())
        {
            const std::lock_guard<std::mutex> scope(parsedLock);
            if (findParsed(textureKey, description, scaleFactor, imageW, imageH) == nullptr)
                parsedDescriptions().push_back(
                    {textureKey, description, scaleFactor, imageW, imageH, frames, quadVertices, quadIndices});
        }
    }

    if (imageInRgbaOrder && image)
    {
        swapToRgbaOrder(*image);
        imageSwapped = true;
    }
}

juce::Point<float> SpriteSheet::fitFrameSize(int index, juce::Point<float> box) const
{
    if (index < 0 || index >= frameCount() || !frames[size_t(index)].valid)
        return {0.0f, 0.0f};
    const SpriteFrame& frame = frames[size_t(index)];
    const float aspect = float(frame.pixelWidth()) / float(frame.pixelHeight());
    if (aspect < 1.0f)
        return {box.y * aspect, box.y};
    return {box.x, box.x / aspect};
}

float SpriteSheet::smallestFittedExtent(juce::Point<float> box) const
{
    float smallest = kNoExtent;
    for (int i = 0; i < frameCount(); ++i)
        if (frames[size_t(i)].valid)
        {
            const juce::Point<float> fitted = fitFrameSize(i, box);
            smallest = std::min(smallest, std::min(fitted.x, fitted.y));
        }
    return smallest;
}

SxRef<SxImageRgbaBytes> SpriteSheet::frameImage(int index) const
{
    if (!image || index < 0 || index >= frameCount() || !frames[size_t(index)].valid)
        return nullptr;
    const SpriteFrame& frame = frames[size_t(index)];
    auto copy = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(frame.pixelWidth(), frame.pixelHeight()));
    blitFrom(*copy, *image, frame.bounds, {0.0f, 0.0f});
    return copy;
}
