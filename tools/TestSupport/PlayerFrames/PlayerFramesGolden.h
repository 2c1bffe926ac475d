#pragma once

// The player-frames golden check: PNG frames a player run wrote with
// --frames-out against goldens of the same names, pixel for pixel, each
// recording GL_RENDERER and GL_VERSION as the player's frames do. With
// KORVA_UPDATE_GOLDEN set the goldens are rewritten from the frames and the
// changed pixels printed; a difference writes a difference image (changed
// pixels red) beside a copy of the frame into the failure folder and names
// both renderers and versions. CI never sets the variable.
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"

// Compares every named frame (as "frame-00090.png") of framesDir with the
// golden of the same name in goldenDir, as GoogleTest failures. The recorded
// lines (the fonts a frame's glyphs came from, say) join the frame's own in a
// rewritten golden and in the failure copies, and a difference names both
// sets.
void ExpectPlayerFramesEqualGoldens(const std::string& framesDir, const std::string& goldenDir, const std::string& failureDir,
                                    const std::vector<std::string>& names, const EAGL::PNGText& recorded = {});
