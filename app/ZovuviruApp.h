/*
 * Answers the shared application's product-specific questions: its name, its data folder and which
 * main component to create.
 */
#pragma once

#include "app/GenericApplication.h"

// The product's application object.
class ZovuviruApp : public GenericApplication
{
public:
    static constexpr const char* name = "Zovuviru";

    const juce::String getApplicationName() override { return name; }
    juce::String getDataFolderName() override { return "PennaroZovuviru"; }
    GenericAppComponent* createMainComponent() override;
};
