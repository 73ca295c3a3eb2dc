#pragma once

#include "app/GenericApplication.h"

// The product's application object.
class ZovuviruApp : public GenericApplication
{
public:
    const juce::String getApplicationName() override { return "Zovuviru"; }
    juce::String getDataFolderName() override { return "PennaroZovuviru"; }
    GenericAppComponent* createMainComponent() override;
};
