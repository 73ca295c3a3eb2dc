// The program's own open and save dialogs, shown for real and answered as a
// user answers them: a double-click on a file, Return in the name field, a
// pick in the type list.

#include "WidgetInput.h"
#include "WindowTestSupport.h"

#include "support/ComponentSearch.h"
#include "support/TestEnvironment.h"
#include "widgets/core/SxFileChooser.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace WindowTest;

// The type list (the browser's folder box is a combo box too).
juce::ComboBox* typeList(juce::Component& parent)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*>(child); box != nullptr && box->getItemText(1) == "PNG")
            return box;
        if (juce::ComboBox* deeper = typeList(*child))
            return deeper;
    }
    return nullptr;
}

juce::DialogWindow* openDialog()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            return dialog;
    return nullptr;
}

// Closes what a failed test left open, so the next test starts clean.
void closeDialogs()
{
    while (juce::DialogWindow* dialog = openDialog())
    {
        dialog->exitModalState(0);
        delete dialog;
    }
    pump(20);
}

// A dialog launched as the program launches it, with what it answered.
struct LaunchedDialog
{
    std::optional<juce::Array<juce::File>> answer;
    juce::DialogWindow* dialog = nullptr;
    juce::FileBrowserComponent* browser = nullptr;

    LaunchedDialog(SxFileChooser::Purpose purpose, const juce::File& start)
    {
        SxFileChooser::clearTestAnswer();
        SxFileChooser chooser(purpose == SxFileChooser::Purpose::saveFile ? "Save Image Location" : "Image Selection",
                              start, "*.jpg;*.jpeg;*.png;*.tif");
        chooser.launchAsync(purpose, true, [this](const juce::Array<juce::File>& files) { answer = files; });
        EXPECT_TRUE(WaitFor::state("the file dialog showing",
                                   [this] { return (dialog = openDialog()) != nullptr && dialog->isShowing(); }));
        if (dialog != nullptr)
            browser = findInside<juce::FileBrowserComponent>(*dialog);
    }
    ~LaunchedDialog() { closeDialogs(); }
};
} // namespace

TEST(FileChooserDialog, DoubleClickOnAFileOpensIt)
{
    const juce::File folder = TestEnvironment::makeTempFolder("open-dialog");
    const juce::File photo = folder.getChildFile("portrait.png");
    ASSERT_TRUE(photo.replaceWithText("not read by the dialog"));
    ASSERT_TRUE(folder.getChildFile("notes.txt").replaceWithText("hidden by the type list"));

    LaunchedDialog shown(SxFileChooser::Purpose::openFile, folder);
    ASSERT_NE(shown.browser, nullptr);
    auto* list = findInside<juce::FileListComponent>(*shown.browser);
    ASSERT_NE(list, nullptr);
    // The folder is read on a thread of the browser; only the photo passes the "All" type.
    ASSERT_TRUE(
        WaitFor::state("the folder listed with its one photo", [list] { return list->getModel()->getNumRows() == 1; }));

    // Two clicks 80 ms apart by their own time stamps: a double-click
    // however slowly the machine delivers them.
    const juce::Point<int> row = list->getRowPosition(0, true).getCentre();
    const juce::int64 t = juce::Time::currentTimeMillis();
    for (juce::int64 at : {t, t + 80})
    {
        WidgetInput::pressAt(*list, row, at);
        WidgetInput::releaseAt(*list, row, at + 10);
    }
    ASSERT_TRUE(WaitFor::state("the dialog's answer after the double-click", [&] { return shown.answer.has_value(); }));
    ASSERT_EQ(shown.answer->size(), 1);
    EXPECT_EQ(shown.answer->getFirst(), photo);
    EXPECT_EQ(openDialog(), nullptr) << "the dialog closed";
}

TEST(FileChooserDialog, TypeListRenamesAndReturnInTheNameFieldSaves)
{
    const juce::File folder = TestEnvironment::makeTempFolder("save-dialog");
    LaunchedDialog shown(SxFileChooser::Purpose::saveFile, folder.getChildFile("photo.jpg"));
    ASSERT_NE(shown.browser, nullptr);
    juce::ComboBox* types = typeList(*shown.dialog);
    ASSERT_NE(types, nullptr);
    auto* name = findInside<juce::TextEditor>(*shown.browser);
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(types->getText(), "JPG");
    ASSERT_EQ(name->getText(), "photo.jpg");

    // Each pick gives the name the type's ending; an ending the type already
    // has stays, and so does the name itself.
    const std::pair<int, const char*> picks[] = {{2, "photo.png"}, {3, "photo.tiff"}, {1, "photo.jpg"}};
    for (const auto& [id, expected] : picks)
    {
        types->setSelectedId(id, juce::sendNotificationSync);
        EXPECT_EQ(name->getText(), expected) << types->getText();
    }
    name->setText("summer.jpeg", true);
    types->setSelectedId(1, juce::sendNotificationSync);
    types->setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(name->getText(), "summer.tiff");

    // A name typed without an ending, then Return: saved with the type shown.
    name->setText("painting", true);
    // The field takes the focus once the server has given it to the dialog.
    ASSERT_TRUE(WaitFor::state("the keyboard focus in the name field",
                               [name]
                               {
                                   name->grabKeyboardFocus();
                                   return name->hasKeyboardFocus(false);
                               }));
    WidgetInput::pressKey(*name, juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(WaitFor::state("the dialog's answer after Return", [&] { return shown.answer.has_value(); }));
    ASSERT_EQ(shown.answer->size(), 1);
    EXPECT_EQ(shown.answer->getFirst(), folder.getChildFile("painting.tiff"));
}
