#include "app/ZovuviruApp.h"

// The framework's entry point creates the product's application object and
// runs the message loop; its exit code is the process's.
START_JUCE_APPLICATION(ZovuviruApp)
