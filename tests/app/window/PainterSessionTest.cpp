// A painter's session in the product's own main component: a real photo, the
// real portrait effect, saves, presets, the first fit and the keys after a
// dialog.

#include "AppTestSupport.h"

#include "app/ZovuviruAppComponent.h"
#include "effects/painting/ZovuviruEffect.h"
#include "imaging/SxFileChooser.h"

#include <optional>

using namespace AppTest;

namespace
{
juce::File sample(const char* name)
{
    return TestEnvironment::sourceDir().getChildFile("samples").getChildFile(name);
}

struct PainterSession : ::testing::Test
{
    AppWindow<ZovuviruAppComponent> shown;
    ZovuviruAppComponent& app = *shown.app;
    juce::File folder = TestEnvironment::makeTempFolder("session");

    ~PainterSession() override { SxFileChooser::clearTestAnswer(); }

    ZovuviruEffect& portrait()
    {
        auto* effect = dynamic_cast<ZovuviruEffect*>(app.layerManager->getEffectLayer());
        EXPECT_NE(effect, nullptr);
        return *effect;
    }

    std::vector<DetailEllipse> ellipses()
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        return *portrait().getEllipses();
    }

    // Saves through the save dialog answered with the path ("" cancels).
    std::optional<bool> saveAnswering(const juce::String& answer)
    {
        SxFileChooser::setTestAnswer(answer);
        std::optional<bool> outcome;
        app.savePhoto([&](bool written) { outcome = written; });
        pumpUntil([&] { return outcome.has_value(); }, 120000);
        pumpUntil([this] { return idle(app); }, 120000);
        return outcome;
    }
};

// Exactly the same list, or within the tolerance (undo states keep the list
// in a 1000 x 1000 frame, which rounds).
void expectSameEllipses(const std::vector<DetailEllipse>& expected, const std::vector<DetailEllipse>& actual,
                        const char* when, float tolerance = 0.0f)
{
    ASSERT_EQ(actual.size(), expected.size()) << when;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(actual[i].centerX, expected[i].centerX, tolerance) << when;
        EXPECT_NEAR(actual[i].centerY, expected[i].centerY, tolerance) << when;
        EXPECT_NEAR(actual[i].radiusX, expected[i].radiusX, tolerance) << when;
        EXPECT_NEAR(actual[i].radiusY, expected[i].radiusY, tolerance) << when;
        EXPECT_NEAR(actual[i].orientation, expected[i].orientation, 1e-6) << when;
    }
}
} // namespace

// The portrait (512 x 600) works at 1280 x 1500, so the full-size render runs
// at a smaller size than the working copy: an ellipse mapped the wrong way
// after it shrinks towards the top-left corner at every save.
TEST_F(PainterSession, SavingLeavesTheDetailEllipsesWhereThePainterPutThem)
{
    ASSERT_TRUE(app.loadImageFile(sample("grace_hopper.jpg"), false));
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }, 120000));
    portrait().resetDetailArea();
    // A second ellipse off the centre, so that a map about the origin shows.
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        DetailEllipse moved = portrait().getEllipses()->front();
        moved.centerX = 300.5f;
        moved.centerY = 1100.25f;
        moved.radiusX = 140.0f;
        moved.radiusY = 90.0f;
        portrait().getEllipses()->push_back(moved);
    }
    portrait().ellipsesChanged();
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }, 120000));
    const std::vector<DetailEllipse> placed = ellipses();
    ASSERT_EQ(placed.size(), 2u);
    ASSERT_GT(app.workingImage->width, 512) << "the working copy is larger than the photo";
    const int undoTop = app.undoHistory.getTopIndex();

    const juce::File saved = folder.getChildFile("portrait.png");
    EXPECT_EQ(saveAnswering(saved.getFullPathName()), std::optional<bool>(true));
    expectSameEllipses(placed, ellipses(), "after a save");
    const juce::Image written = juce::ImageFileFormat::loadFrom(saved);
    EXPECT_EQ(written.getWidth(), 512) << "the file is painted at the photo's own size";

    EXPECT_EQ(saveAnswering({}), std::optional<bool>(false));
    expectSameEllipses(placed, ellipses(), "after a cancelled save");
    EXPECT_EQ(saveAnswering(folder.getChildFile("again.jpg").getFullPathName()), std::optional<bool>(true));
    expectSameEllipses(placed, ellipses(), "after a second save");

    // A save is no edit: the history is as it was, and its top state holds
    // the ellipses as placed.
    EXPECT_EQ(app.undoHistory.getTopIndex(), undoTop);
    app.undo();
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }, 120000));
    EXPECT_EQ(ellipses().size(), 1u) << "undo takes back the added ellipse, not a save";
    app.redo();
    ASSERT_TRUE(pumpUntil([this] { return idle(app); }, 120000));
    expectSameEllipses(placed, ellipses(), "after undo and redo", 0.01f);
}
