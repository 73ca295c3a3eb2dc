#pragma once

struct EmbeddedResourceTable;

// The built-in presets of the two painting effects: for each preset, in name
// order, its thumbnail "<name>.jpg" (painted by the effect from a sample
// photo) and its settings file "<name>.pre". Made at build time by
// zov_make_builtin_presets and compiled in as byte arrays.

const EmbeddedResourceTable& builtInPortraitPresetTable();
const EmbeddedResourceTable& builtInLandscapePresetTable();

// Installs both tables into the lookups of imaging/EmbeddedResources.h, where
// the effects' installBuiltInPresets find them. The application's start-up
// installs this as the step of ProgramGlobals::Slot::builtInPresetTables.
void installBuiltInPresetTables();
