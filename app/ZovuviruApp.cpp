/*
 * Supplies the shared application code with the product's own main component.
 */
#include "app/ZovuviruApp.h"

#include "app/ZovuviruAppComponent.h"

GenericAppComponent* ZovuviruApp::createMainComponent()
{
    return new ZovuviruAppComponent();
}
