#include "app/GenericAppComponent.h"

#include <cstdio>

void GenericAppComponent::runRestartJob()
{
    // The render of a "-r" job comes with the document pipeline.
    std::fprintf(stderr, "%s: the -r job cannot run in this build\n", getApplicationName().toRawUTF8());
    juce::JUCEApplicationBase::getInstance()->setApplicationReturnValue(1);
    juce::JUCEApplicationBase::quit();
}
