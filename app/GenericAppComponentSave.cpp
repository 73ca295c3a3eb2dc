// Saving the painting: a full-size render, then the writer that the
// destination's ending selects. Nothing is overwritten half-way: the writer
// puts the file beside the destination and renames it into place.

#include "app/GenericAppComponent.h"

#include "app/PaintingWriteOptions.h"
#include "app/RestartJob.h"
#include "app/SettingsKeys.h"
#include "imaging/FileReplacement.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SmallHelpers.h"
#include "imaging/SxImagePixelOps.h"
#include "platform/TypedPaths.h"
#include "widgets/core/SxFileChooser.h"

#include <cstdio>
#include <cstring>

bool GenericAppComponent::writePhotoFile(const SxImageRgbaBytes& painting, const juce::File& destination,
                                         juce::String& failureReason, juce::File* placedAs)
{
    const ImageFileType type = imageFileTypeForFile(destination);
    const ImageWriteOptions options =
        paintingWriteOptions(imageMetadata, imageResolution, type, painting.width, painting.height);
    auto write = [&](const SxImageRgbaBytes& image)
    {
        if (placedAs == nullptr)
            return writeImageFile(image, destination, options, &failureReason);
        return writeNewFile([&destination](int number) { return numberedDestination(destination, number); },
                            [&](juce::OutputStream& out, juce::String& reason)
                            { return encodeImage(image, type, out, options, &reason); },
                            &failureReason, placedAs) != juce::File();
    };
    if (type == ImageFileType::jpeg)
    {
        // JPEG has no alpha: transparent paint shows white. An opaque
        // painting is already what flattening would give.
        if (!anyPixelTransparent(painting))
            return write(painting);
        SxRef<SxImageRgbaBytes> flat = painting.clone();
        flattenOntoColour(*flat, ColourWord::make(255, 255, 255, 255));
        return write(*flat);
    }
    return write(painting);
}

void GenericAppComponent::savePhoto(std::function<void(bool)> done)
{
    // A photo that arrives meanwhile waits for the answer: the painting, the
    // dialog and its overwrite prompt are about the photo open now.
    ++savesRunning;
    // What the painter types before the dialog is up is meant for the dialog.
    keysTypedAhead.holdForDialog();
    done = [this, finish = std::move(done)](bool saved)
    {
        --savesRunning;
        // A save that ended without its dialog: the keys were meant for nothing else.
        if (savesRunning == 0)
            keysTypedAhead.dialogNotOpened();
        keysTypedAhead.workEnded();
        if (finish)
            finish(saved);
    };
    renderFullResolution(
        [this, done](SxRef<SxImageRgbaBytes> painting)
        {
            if (!painting)
            {
                reportPaintFailure();
                done(false);
                return;
            }
            if (restartJobPending)
            {
                saveRestartJobResult(*painting, done);
                return;
            }
            // Inside a host the painting goes back to it, and the run ends.
            if (usesExchangeFiles())
            {
                done(writeHostExchangeResult(*painting));
                return;
            }
            if (isHostKind(1))
            {
                done(writeHostFileResult(*painting));
                return;
            }
            chooseSaveDestination(painting, done);
        });
}

void GenericAppComponent::saveRestartJobResult(const SxImageRgbaBytes& painting, const std::function<void(bool)>& done)
{
    // Never overwrites, and nothing stands under the destination's name (or
    // a numbered one) until the painting is complete: a batch script never
    // takes an empty or half-written file for a painting.
    juce::String reason;
    const juce::File destination = TypedPaths::reach(restartDestinationPath);
    juce::File placed;
    if (!writePhotoFile(painting, destination, reason, &placed))
    {
        // The numbered name the painting was for when the destination was taken.
        reportSaveFailure(placed != juce::File() ? placed : destination, reason);
        done(false);
        return;
    }
    done(true);
}

void GenericAppComponent::chooseSaveDestination(SxRef<SxImageRgbaBytes> painting, const std::function<void(bool)>& done)
{
    juce::File start = settings != nullptr ? pathFromSettingsText(settings->getValue("ImagePath")) : juce::File();
    const juce::String lastExtension = start.getFileExtension();
    if (currentImageFile != juce::File() && start != juce::File())
        start = start.withFileExtension(currentImageFile.getFileExtension());
    const juce::String extension = start.getFileExtension().toLowerCase();
    if (start != juce::File() && extension != ".tiff" && extension != ".tif" && extension != ".jpg" &&
        extension != ".jpeg" && extension != ".png")
        start = start.withFileExtension(".png");

    SxFileChooser chooser("Save Image Location", start, "*.jpg;*.jpeg;*.png;*.tif");
    chooser.setOpenPhoto(currentImageFile);
    chooser.setKeysTypedAhead(keysTypedAhead.takeForDialog());
    // The answer comes from the message loop: the window may be gone by then.
    juce::Component::SafePointer<GenericAppComponent> self(this);
    chooser.launchAsync(SxFileChooser::Purpose::saveFile, true,
                        [this, self, painting, done, lastExtension](const juce::Array<juce::File>& files)
                        {
                            if (self == nullptr)
                                return;
                            juce::File destination = files.isEmpty() ? juce::File() : files.getFirst();
                            if (destination == juce::File())
                            {
                                done(false);
                                return;
                            }
                            if (destination.getFileExtension().isEmpty())
                                destination = destination.withFileExtension(lastExtension);
                            if (!usesImageLocation && settings != nullptr)
                                settings->setValue("ImagePath", settingsTextOfPath(destination));
                            juce::String reason;
                            if (imageFileTypeForFile(destination) == ImageFileType::unknown)
                            {
                                reportSaveFailure(destination, "Photos are saved as .jpg, .png or .tif files.");
                                done(false);
                                return;
                            }
                            const bool written = writePhotoFile(*painting, destination, reason);
                            if (!written)
                                reportSaveFailure(destination, reason);
                            done(written);
                        });
}

void GenericAppComponent::reportPaintFailure()
{
    // The job's line names the photo: nothing was tried on the destination.
    if (restartJobPending)
    {
        juce::String problem = "no painting was made";
        if (fullResolutionOutOfMemory)
            problem = "the photo is too large to paint with the memory available";
        else if (!fullResolutionProblems.isEmpty())
            problem = fullResolutionProblems.joinIntoString("; ");
        std::fprintf(stderr, "%s: cannot paint %s: %s.\n", getApplicationName().toRawUTF8(),
                     restartSourcePath.toRawUTF8(), problem.toRawUTF8());
        return;
    }
    juce::String reason = "There is no painting to save.";
    if (fullResolutionOutOfMemory)
        reason = "The photo is too large to paint with the memory available.";
    else if (!fullResolutionProblems.isEmpty())
        reason = "The painting could not be made: " + fullResolutionProblems.joinIntoString("; ") + ".";
    reportSaveFailure(juce::File(), reason);
}

bool GenericAppComponent::isQuitKey(const juce::KeyPress& key) const
{
    return commandManager->getKeyMappings()->findCommandForKeyPress(key) == juce::StandardApplicationCommandIDs::quit;
}

void GenericAppComponent::reportSaveFailure(const juce::File& file, const juce::String& reason)
{
    if (restartJobPending)
    {
        const juce::String path = file == juce::File() ? restartDestinationPath : file.getFullPathName();
        std::fprintf(stderr, "%s: cannot write %s: %s\n", getApplicationName().toRawUTF8(), path.toRawUTF8(),
                     reason.toRawUTF8());
        return;
    }
    const juce::String name = file == juce::File() ? juce::String("The painting") : "\"" + file.getFileName() + "\"";
    showAlert("Cannot Save Photo", name + " could not be saved. " + reason);
}
