// The "-r source,destination" job: paints the photo with a random style into
// the destination and quits. Everything that can fail before the render is
// checked first, so a failed job writes nothing; each failure is one line on
// standard error and a non-zero exit status.

#include "app/GenericAppComponent.h"
#include "app/RestartJob.h"
#include "effects/layers/StaticImageLayer.h"
#include "platform/TypedPaths.h"

#include <cstdio>

void GenericAppComponent::runRestartJob()
{
    restartJobRunning = true;
    // What the program logs on the way is held: a failed job says one line.
    RestartJobLog::instance().start();
    const juce::String name = getApplicationName();
    auto fail = [this, &name](const juce::String& path, const juce::String& reason)
    {
        std::fprintf(stderr, "%s: -r %s: %s\n", name.toRawUTF8(), path.toRawUTF8(), reason.toRawUTF8());
        finishRestartJob(1);
    };

    if (const juce::String reason = checkRestartSource(restartSourcePath); reason.isNotEmpty())
        return fail(restartSourcePath, reason);
    if (const juce::String reason = checkRestartDestination(restartDestinationPath); reason.isNotEmpty())
        return fail(restartDestinationPath, reason);

    // The photo is read before the warm-up starts: one that cannot be read
    // costs no render. The start has usually read it already.
    const juce::File source = TypedPaths::reach(restartSourcePath);
    DecodedPhoto photo = restartPhoto != nullptr ? std::move(*restartPhoto) : decodePhotoFile(source);
    restartPhoto.reset();
    if (!photo.image)
    {
        reportLoadFailure(source, photo.failureReason);
        return finishRestartJob(1);
    }
    // The warm-up paints with the effect's start-up settings, not the style
    // drawn below: the draw code and the depth sheet it prepares serve every
    // style, its brush sheet and canvas the styles that use them.
    startRenderWarmUp();
    stopPresetPreviewThread();
    if (!installDecodedPhoto(source, std::move(photo)))
        return finishRestartJob(1);
    if (isLayerMode())
        return fail(restartSourcePath, "the job paints in single-effect mode only");

    // installLoadedImage has put the photo into the stack once; the full-size
    // render maps the effect's data to the photo's size (once) and back.
    refreshAfterLoad();
    randomizeStyle();
    savePhoto([this](bool written) { finishRestartJob(written ? 0 : 1); });
}

void GenericAppComponent::finishRestartJob(int exitCode)
{
    restartExitCode = exitCode;
    RestartJobLog::instance().finish(exitCode == 0);
    if (auto* app = juce::JUCEApplicationBase::getInstance())
    {
        app->setApplicationReturnValue(exitCode);
        juce::JUCEApplicationBase::quit();
    }
    if (restartJobFinished)
        restartJobFinished(exitCode);
}
