#pragma once

// The thumbnails of the built-in presets, painted at build time by
// zov_make_preset_thumbnails and compiled in as JPEG byte arrays (library
// zov_preset_thumbnails). Installs their table into the effects' preset
// installer; the application runs it at start-up, before presets are
// installed.
void installPresetThumbnails();
