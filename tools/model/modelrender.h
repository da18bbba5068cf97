// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering a model the way the game draws it: the game's fixed OpenGL state, its 45 degree
// perspective looking down -z with y up, and its one light at the viewer.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/hvector.h"

class HModel;

struct RenderView {
    int   width = 512;                     // pixels
    int   height = 512;                    // pixels
    float yawDegrees = 0.0f;               // turn about the model's vertical (y) axis
    float pitchDegrees = 0.0f;             // tilt towards the viewer; positive shows the top
    std::uint8_t background[3] = {128, 128, 128};
};

// Where the camera stands so that the model's bounding sphere fills the view.
struct Framing {
    HVector3 centre;          // of the bounding box of every vertex
    float    radius = 1.0f;   // half the box's diagonal; 1 for an empty model
    float    distance = 1.0f; // from the camera to the centre
    float    nearPlane = 0.1f;
    float    farPlane = 100.0f;
};

// The camera for a model: the bounding sphere touches the nearer sides of a view of the given
// aspect (width / height) with a small margin. Vertices that are not finite are left out.
Framing frameModel(const HModel& model, double aspect);

// Draws the model into the current OpenGL context (a drawable of view.width by view.height)
// and returns its pixels as RGBA, row 0 the top; the alpha is 0 where nothing was drawn and
// 255 elsewhere.
std::vector<std::uint8_t> renderModel(HModel& model, const RenderView& view);
