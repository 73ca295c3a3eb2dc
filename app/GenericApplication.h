#pragma once

#include "platform/ApplicationIdentity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;
struct DecodedPhoto;
class QvelMainWindow;
class SingleInstance;

// The application object shared by the products: it brings up the program's
// globals, the main window and its main component in a fixed order, hands the
// command line over, and decides how the program quits. One per process.
class GenericApplication : public juce::JUCEApplication
{
public:
    GenericApplication();
    ~GenericApplication() override;

    // The running application; null outside one.
    static GenericApplication* getInstance();

    const juce::String getApplicationName() override { return "GenericApp"; }
    const juce::String getApplicationVersion() override { return "1.2.1"; }
    // One instance per user is kept by this program's own hand-over (see
    // initialise), so the framework's machine-wide lock, which drops the
    // message on Linux, stays out of the way.
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    virtual void filesOpened(const juce::StringArray& files);
    void systemRequestedQuit() override;
    void suspended() override;
    void resumed() override;
    void unhandledException(const std::exception*, const juce::String&, int) override {}
    void setSuspended(bool isNowSuspended) { suspendedFlag = isNowSuspended; }
    bool isSuspended() const { return suspendedFlag; }
    virtual void forwardApplicationNotice();

    // The main component the window shows: the one already set, else a new one.
    virtual GenericAppComponent* createMainComponent();

    // The folder name of resources and presets under the user's data folders.
    virtual juce::String getDataFolderName() { return getApplicationName(); }

    const juce::String& getCommandLine() const { return commandLine; }
    QvelMainWindow* getMainWindow() const { return mainWindow.get(); }
    GenericAppComponent* getMainComponent() const { return mainComponent; }
    void setMainComponent(GenericAppComponent* component) { mainComponent = component; }
    // The photo of a "-r" job, read and checked with its destination before
    // the application was made: initialise takes it instead of reading it,
    // and the job takes the paths it was checked under (read from the
    // program's arguments as typed, which the framework's joined command line
    // cannot always tell apart).
    void takeCheckedRestartPhoto(std::unique_ptr<DecodedPhoto> photo, const juce::String& source,
                                 const juce::String& destination);

protected:
    // Lower layers ask for the names through ApplicationIdentity; these come
    // from the application itself.
    class Identity final : public ApplicationIdentity
    {
    public:
        explicit Identity(GenericApplication& app) : owner(app) {}
        juce::String getApplicationName() const override;
        juce::String getDataFolderName() const override;

    private:
        GenericApplication& owner;
    };

private:
    // Identity, layer host and the global set-up steps, then every global.
    void createProgramGlobals();
    // False when this start handed its command line to the running instance.
    bool becomeTheOneInstance(const juce::String& commandLine);

    juce::String commandLine;
    std::unique_ptr<QvelMainWindow> mainWindow;
    GenericAppComponent* mainComponent = nullptr;
    bool suspendedFlag = false;
    bool globalsCreated = false;
    Identity identity{*this};
    std::unique_ptr<SingleInstance> singleInstance;
    std::unique_ptr<DecodedPhoto> checkedRestartPhoto;
    juce::String checkedRestartSource, checkedRestartDestination;
};
