#pragma once

struct EmbeddedResourceTable;

// The interface images and the application icon, drawn at build time by
// zov_make_interface_images and compiled in as byte arrays.

// The table of interface images, in table order.
const EmbeddedResourceTable& interfaceImageTable();

// Installs the table and the named resources ("icon_png") into the lookups of
// imaging/EmbeddedResources.h. The application's start-up installs this as
// the step of ProgramGlobals::Slot::embeddedImageTable, so the registry that
// the next slot builds holds the images.
void installInterfaceImages();
