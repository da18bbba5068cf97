// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/model/modelrender.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assets/hglstate.h"
#include "assets/hmodel.h"

// Turns a loaded model into a picture in memory. One function fits a sphere around the model's
// vertices and derives a camera distance and depth range from it; the other loads OpenGL's
// matrices from that framing, draws, and reads colour and depth back. Both have to work with the
// same aspect ratio and field of view, or the sphere no longer fits the picture.
constexpr double FRAME_MARGIN = 1.05;           // the sphere's share of the view, inverted
constexpr double DEPTH_MARGIN = 1.1;            // keeps the model well inside near and far
constexpr double NEAREST_FRACTION = 1e-3;       // of the distance, for the near plane
constexpr double DEGREES_TO_RADIANS = M_PI / 180.0;
constexpr int    RGBA_BYTES = 4;

Framing frameModel(const HModel& model, double aspect)
{
    Framing framing;
    bool any = false;
    HVector3 low, high;
    for (const HModelObject& object : model.objects)
        for (const HVector3& v : object.vertices) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                continue;
            // The first finite vertex seeds both corners, so the box doesn't stretch to a starting
            // value that is no part of the model.
            if (!any) {
                low = high = v;
                any = true;
            }
            low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
    if (any) {
        framing.centre = divide(add(low, high), 2.0f);
        HVector3 diagonal = subtract(high, low);
        double length = std::sqrt(double(diagonal.x) * diagonal.x + double(diagonal.y) * diagonal.y +
                                  double(diagonal.z) * diagonal.z);
        // A single point has no diagonal; the default radius of 1 then stays, which keeps the
        // distance below from becoming zero.
        if (length > 0 && std::isfinite(length))
            framing.radius = static_cast<float>(length / 2);
    }
    double halfHeight = FIELD_OF_VIEW_DEGREES / 2 * DEGREES_TO_RADIANS;
    double halfWidth = std::atan(std::tan(halfHeight) * aspect);
    // The view's edge is tangent to the sphere, hence the sine and not the tangent. With radius 1
    // and a 45 degree view, a square picture gives 1.05 / sin 22.5 = 2.74; at aspect 0.5 the half
    // width is about 11.7 degrees and the distance grows to 5.18.
    double distance = framing.radius * FRAME_MARGIN / std::sin(std::min(halfHeight, halfWidth));
    framing.distance = static_cast<float>(distance);
    framing.nearPlane = static_cast<float>(std::max(distance - framing.radius * DEPTH_MARGIN, distance * NEAREST_FRACTION));
    framing.farPlane = static_cast<float>(distance + framing.radius * DEPTH_MARGIN);
    return framing;
}

std::vector<std::uint8_t> renderModel(HModel& model, const RenderView& view)
{
    setupGl(view.width, view.height);
    double aspect = static_cast<double>(view.width) / view.height;
    Framing framing = frameModel(model, aspect);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW_DEGREES, aspect, framing.nearPlane, framing.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The last call acts on a vertex first: the centre moves to the origin, yaw and then pitch
    // turn the model about it, and only then is it pushed away from the eye.
    glTranslatef(0, 0, -framing.distance);
    glRotatef(view.pitchDegrees, 1, 0, 0);
    glRotatef(view.yawDegrees, 0, 1, 0);
    glTranslatef(-framing.centre.x, -framing.centre.y, -framing.centre.z);

    glClearColor(view.background[0] / 255.0f, view.background[1] / 255.0f, view.background[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    model.draw();
    glFinish();

    std::size_t count = static_cast<std::size_t>(view.width) * view.height;
    std::vector<std::uint8_t> bottomUp(count * RGBA_BYTES);
    std::vector<float> depth(count);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, view.width, view.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glReadPixels(0, 0, view.width, view.height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());

    // OpenGL gives the bottom row first; a picture starts at the top. Nothing was drawn
    // where the depth is still the cleared 1.
    std::vector<std::uint8_t> pixels(count * RGBA_BYTES);
    std::size_t rowBytes = static_cast<std::size_t>(view.width) * RGBA_BYTES;
    for (int y = 0; y < view.height; ++y) {
        std::size_t from = static_cast<std::size_t>(view.height - 1 - y);
        std::memcpy(&pixels[y * rowBytes], &bottomUp[from * rowBytes], rowBytes);
        // Replaces the alpha read from the colour buffer, so blending in the model's own drawing
        // can't leave holes in the picture.
        for (int x = 0; x < view.width; ++x)
            pixels[y * rowBytes + x * RGBA_BYTES + 3] = depth[from * view.width + x] < 1.0f ? 255 : 0;
    }
    return pixels;
}
