#include "app/GenericApplication.h"

#include "app/CommandLine.h"
#include "app/GenericAppComponent.h"
#include "app/MainComponentLayerHost.h"
#include "app/MainComponentWidgetHost.h"
#include "app/QvelMainWindow.h"
#include "app/RestartJob.h"
#include "app/SxDefaultLookAndFeel.h"
#include "assets/BuiltInPresetTables.h"
#include "assets/InterfaceImages.h"
#include "assets/PresetThumbnails.h"
#include "effects/layers/LayerHost.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "imaging/ProgramGlobals.h"
#include "platform/CrashHandler.h"
#include "platform/SingleInstance.h"

#include <GLES2/gl2.h>

#include <cstdio>

namespace
{
GenericApplication* runningApplication = nullptr;

MainComponentLayerHost& layerHost()
{
    static MainComponentLayerHost host;
    return host;
}

MainComponentWidgetHost& widgetHost()
{
    static MainComponentWidgetHost host;
    return host;
}
} // namespace

juce::String GenericApplication::Identity::getApplicationName() const
{
    return owner.getApplicationName();
}

juce::String GenericApplication::Identity::getDataFolderName() const
{
    return owner.getDataFolderName();
}

GenericApplication::GenericApplication()
{
    // The crash layer is installed once for the process and never removed.
    CrashHandler::install(CrashHandler::defaultDumpFolder(), {{"prod", "CrashTestApp"}, {"ver", "1.0"}});
    runningApplication = this;
}

GenericApplication::~GenericApplication()
{
    mainWindow.reset();
    if (runningApplication == this)
        runningApplication = nullptr;
}

void GenericApplication::takeCheckedRestartPhoto(std::unique_ptr<DecodedPhoto> photo, const juce::String& source,
                                                 const juce::String& destination)
{
    checkedRestartPhoto = std::move(photo);
    checkedRestartSource = source;
    checkedRestartDestination = destination;
}

GenericApplication* GenericApplication::getInstance()
{
    return runningApplication;
}

void GenericApplication::createProgramGlobals()
{
    ApplicationIdentity::install(&identity);
    LayerHost::install(&layerHost());
    WidgetHost::install(&widgetHost());
    ProgramGlobals::installStep(ProgramGlobals::Slot::embeddedImageTable, installInterfaceImages);
    ProgramGlobals::installStep(ProgramGlobals::Slot::builtInPresetTables,
                                []
                                {
                                    installBuiltInPresetTables();
                                    installPresetThumbnails();
                                });
    ProgramGlobals::createAll();
    globalsCreated = true;
}

bool GenericApplication::becomeTheOneInstance(const juce::String& startCommandLine)
{
    // A "-r" start is a job that answers with its own exit status: it runs in
    // its own process and is never handed to a running instance.
    if (CommandLine::parseRestartJob(startCommandLine).isRestartJob)
        return true;
    singleInstance = std::make_unique<SingleInstance>(SingleInstance::defaultFolder(getApplicationName()));
    const SingleInstance::Role role = singleInstance->start(startCommandLine,
                                                            [](const juce::String& text)
                                                            {
                                                                juce::MessageManager::callAsync(
                                                                    [text]
                                                                    {
                                                                        if (auto* app = getInstance())
                                                                            app->anotherInstanceStarted(text);
                                                                    });
                                                            });
    if (role != SingleInstance::Role::handedOver)
        return true;
    singleInstance.reset();
    return false;
}

void GenericApplication::initialise(const juce::String& newCommandLine)
{
    if (!becomeTheOneInstance(newCommandLine))
    {
        setApplicationReturnValue(0);
        quit();
        return;
    }
    createProgramGlobals();
    SxDefaultLookAndFeel::install();

    // A "-r" job reads and checks its photo first: one that cannot be read is
    // refused before the GPU, the window and the render warm-up start. The
    // program's main has done so before the display: the photo it read is
    // taken as it is.
    std::unique_ptr<DecodedPhoto> restartPhoto = std::move(checkedRestartPhoto);
    const bool checkedBeforeStart = restartPhoto != nullptr;
    if (const CommandLine::RestartJob job = CommandLine::parseRestartJob(newCommandLine);
        job.isRestartJob && restartPhoto == nullptr)
    {
        restartPhoto = std::make_unique<DecodedPhoto>();
        RestartJobLog::instance().start();
        const juce::String failure =
            job.refusal.isNotEmpty() ? job.refusal : readRestartJobPhoto(job.source, job.destination, *restartPhoto);
        if (failure.isNotEmpty())
        {
            RestartJobLog::instance().finish(false);
            std::fprintf(stderr, "%s: %s\n", getApplicationName().toRawUTF8(), failure.toRawUTF8());
            setApplicationReturnValue(1);
            quit();
            return;
        }
    }

    // The EGL display and context take a good part of a second on the
    // software renderer: they are set up on a thread while the window is
    // built, and the version and size queries below wait for them.
    useDesktopGL = false;
    GPUImageOpenGLESContext::sharedInstance().startSetupOnThread();
    commandLine = newCommandLine;
    juce::Desktop::getInstance().setOrientationsEnabled(juce::Desktop::upright);
    mainWindow = std::make_unique<QvelMainWindow>();

    // The painting needs the GPU context: without one there is nothing the
    // program can do, so it says so and ends; the window goes before the
    // message loop has painted it.
    if (!useSharedGLContext())
    {
        releaseSharedGLContext();
        mainWindow.reset();
        mainComponent = nullptr;
        std::fprintf(stderr,
                     "%s: no OpenGL ES 2.0 context could be created through EGL; the program cannot paint "
                     "without one.\n",
                     getApplicationName().toRawUTF8());
        setApplicationReturnValue(1);
        quit();
        return;
    }
    const GLubyte* version = glGetString(GL_VERSION);
    (void)version;
    releaseSharedGLContext();
    maxTextureSize = queryMaxTextureSize();

    if (mainComponent != nullptr)
    {
        mainWindow->setName(mainComponent->getApplicationName());
        CommandLine::handleCommandLine(*mainComponent, commandLine);
        if (mainComponent->restartJobPending)
        {
            mainComponent->restartPhoto = std::move(restartPhoto);
            if (checkedBeforeStart)
            {
                mainComponent->restartSourcePath = checkedRestartSource;
                mainComponent->restartDestinationPath = checkedRestartDestination;
            }
        }
    }
    (new InitializeCompleteMessage())->post();
}

void GenericApplication::shutdown()
{
    singleInstance.reset();
    if (mainComponent != nullptr)
        mainComponent->stopPresetPreviewThread();
    mainWindow.reset();
    mainComponent = nullptr;
    if (globalsCreated)
        ProgramGlobals::destroyAll();
    WidgetHost::install(nullptr);
    LayerHost::install(nullptr);
    ApplicationIdentity::install(nullptr);
    SxDefaultLookAndFeel::uninstall();
}

void GenericApplication::anotherInstanceStarted(const juce::String& otherCommandLine)
{
    if (mainComponent != nullptr)
        CommandLine::openFileFromCommandLine(*mainComponent, otherCommandLine);
}

void GenericApplication::filesOpened(const juce::StringArray& files)
{
    if (mainComponent != nullptr)
        CommandLine::openFileList(*mainComponent, files);
}

void GenericApplication::systemRequestedQuit()
{
    if (mainComponent == nullptr || mainComponent->confirmQuit())
        quit();
}

void GenericApplication::suspended()
{
    setSuspended(true);
}

void GenericApplication::resumed()
{
    if (mainComponent != nullptr)
        mainComponent->applicationResumed();
    setSuspended(false);
}

void GenericApplication::forwardApplicationNotice()
{
    if (mainComponent != nullptr)
        mainComponent->applicationNotified();
}

GenericAppComponent* GenericApplication::createMainComponent()
{
    return mainComponent != nullptr ? mainComponent : new GenericAppComponent();
}
