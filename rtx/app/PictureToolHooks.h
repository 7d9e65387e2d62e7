// The whole-picture changes that tools ask for: trimming crops, straightening turns.
#pragma once

// Fills the tool host's crop and turn calls.
void InstallPictureToolHooks();
