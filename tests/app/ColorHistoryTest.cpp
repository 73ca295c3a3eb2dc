/*
 * Checks the colour history: a list with room for 27 colours, newest first, that tells a listener
 * about changes and can be stored in a settings file or a property set. Adding and removing write
 * the settings file by themselves, which is why a second history can load the list without an
 * explicit save. That file is shared by the tests, so the fixture deletes it before each one.
 */
#include "addons/colour/ColorHistoryAddon.h"
#include "imaging/SxPropertySet.h"

#include <gtest/gtest.h>

namespace
{
// Listener that counts its calls and keeps the arguments of the last one, so a test can tell a
// missing notification from a wrong one.
struct Recorder final : public ColorHistoryChangedCallback
{
    int calls = 0;
    bool lastFlag = false;
    size_t lastSize = 0;
    void colorHistoryChanged(std::vector<SxArgbColor> colors, bool flag) override
    {
        ++calls;
        lastFlag = flag;
        lastSize = colors.size();
    }
};

SxArgbColor grey(int level)
{
    return SxArgbColor(255, uint8_t(level), uint8_t(level), uint8_t(level));
}

class ColorHistory : public testing::Test
{
protected:
    // Without this, colours saved by an earlier test or run could be loaded by the next.
    void SetUp() override { ColorHistoryAddon::getHistoryFile().deleteFile(); }
};
} // namespace

TEST_F(ColorHistory, FullHistoryDropsTheOldestAndRemoveKeepsTheLength)
{
    ColorHistoryAddon history;
    Recorder recorder;
    history.setListener(&recorder);
    // Fills the list exactly: 27 is now at the front and 1 at the back, so the next colour must
    // push 1 out.
    for (int i = 1; i <= 27; ++i)
        history.addColor(grey(i));
    ASSERT_EQ(history.getColors().size(), 27u);
    history.addColor(grey(28));
    ASSERT_EQ(history.getColors().size(), 27u);
    EXPECT_EQ(history.getColors().front(), grey(28));
    EXPECT_EQ(history.getColors().back(), grey(2)) << "the oldest colour, 1, is dropped";
    EXPECT_FALSE(history.containsColor(grey(1)));

    const int callsBefore = recorder.calls;
    // The colour is not moved to the front either, as the check on front() shows.
    history.addColor(grey(20));
    EXPECT_EQ(recorder.calls, callsBefore) << "a colour already present changes nothing";
    EXPECT_EQ(history.getColors().front(), grey(28));

    history.removeColor(grey(20));
    EXPECT_EQ(history.getColors().size(), 27u);
    EXPECT_FALSE(history.containsColor(grey(20)));
    // The gap closes and a default colour fills the free place at the back.
    EXPECT_EQ(history.getColors().back(), SxArgbColor());
    // The flag is true after this edit and false after loading from a property set.
    EXPECT_TRUE(recorder.lastFlag);

    // What was saved comes back in a new history, in order.
    ColorHistoryAddon reloaded;
    reloaded.loadFromSettings();
    EXPECT_EQ(reloaded.getColors(), history.getColors());
}

TEST_F(ColorHistory, SettingsFileWithOnlyRedZero)
{
    {
        // The inner block destroys this object before the history opens the same file.
        juce::PropertiesFile file(ColorHistoryAddon::getHistoryFile(), juce::PropertiesFile::Options());
        file.setValue("red0", 255);
        ASSERT_TRUE(file.save());
    }
    ColorHistoryAddon history;
    history.loadFromSettings();
    ASSERT_EQ(history.getColors().size(), 27u);
    // Keys that are absent read as 0, so only red is set; the arguments run alpha, red, green,
    // blue.
    EXPECT_EQ(history.getColors()[0], SxArgbColor(0, 255, 0, 0));
    for (size_t i = 1; i < 27; ++i)
        EXPECT_EQ(history.getColors()[i], SxArgbColor()) << i;

    history.loadFromSettings();
    EXPECT_EQ(history.getColors().size(), 27u) << "a second load replaces the list instead of doubling it";
}

TEST_F(ColorHistory, PropertySetCountIsTrustedOnlyUpToTheCapacity)
{
    struct Case
    {
        const char* totalColors; // null: key absent
        size_t loaded;
    };
    // A count above 27 is cut to 27, a negative one gives an empty list, and an absent key loads
    // the full 27.
    const Case cases[] = {{"3", 3}, {"1000000000", 27}, {nullptr, 27}, {"-5", 0}, {"0", 0}};
    for (const Case& c : cases)
    {
        SxPropertySet set;
        if (c.totalColors != nullptr)
            set.setStringValue("totalColors", c.totalColors);
        set.setIntValue("ColorRed0", 10);
        set.setIntValue("ColorAlpha0", 300); // low byte: 44
        ColorHistoryAddon history;
        Recorder recorder;
        history.setListener(&recorder);
        history.loadFromPropertySet(set);
        EXPECT_EQ(history.getColors().size(), c.loaded) << (c.totalColors ? c.totalColors : "absent");
        // One load sends one notification, however many colours it brings, even none.
        EXPECT_EQ(recorder.calls, 1);
        EXPECT_FALSE(recorder.lastFlag);
        if (c.loaded > 0)
        {
            EXPECT_EQ(history.getColors()[0], SxArgbColor(44, 10, 0, 0));
        }
    }
}

TEST_F(ColorHistory, PropertySetRoundTrip)
{
    ColorHistoryAddon history;
    history.setColors({grey(1), SxArgbColor(7, 8, 9, 10)});
    SxPropertySet set;
    history.saveToPropertySet(set);
    // setColors keeps a short list as it is: two colours are stored as two, not padded to 27.
    EXPECT_EQ(set.getIntValue("totalColors"), 2);
    // Keys count from 0, so this is the blue of the second colour.
    EXPECT_EQ(set.getIntValue("ColorBlue1"), 10);
    ColorHistoryAddon other;
    other.loadFromPropertySet(set);
    EXPECT_EQ(other.getColors(), history.getColors());

    other.resetColors();
    // A reset does not empty the list but fills it with 27 default colours.
    EXPECT_EQ(other.getColors(), std::vector<SxArgbColor>(27, SxArgbColor()));
}
