#pragma once

// The thumbnails of the built-in presets, painted at build time by
// zov_make_builtin_presets and compiled in as JPEG byte arrays (library
// zov_builtin_presets, beside the preset tables of BuiltInPresetTables.h).
// Hands the thumbnails to the effects' own preset list
// (builtInPortraitPresetFiles and builtInLandscapePresetFiles).
void installPresetThumbnails();
