#pragma once

#include <GL/gl.h>

#include <vector>

// What GL hands to rasterisation, caught in feedback mode: the exact window
// positions and colours of points, lines and polygons, culled ones left out.
namespace nntest {

struct FbVertex {
    float x, y, z, r, g, b, a;
};

struct FbPrim {
    GLenum token;  // GL_POINT_TOKEN, GL_LINE_TOKEN (or its reset form), GL_POLYGON_TOKEN
    std::vector<FbVertex> v;
};

template <class Draw>
std::vector<FbPrim> feedback(Draw draw)
{
    std::vector<GLfloat> buf(1 << 16);
    glFeedbackBuffer(GLsizei(buf.size()), GL_3D_COLOR, buf.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<FbPrim> out;
    auto vertex = [&](GLint& i) {
        FbVertex v = {buf[size_t(i)], buf[size_t(i) + 1], buf[size_t(i) + 2], buf[size_t(i) + 3],
                      buf[size_t(i) + 4], buf[size_t(i) + 5], buf[size_t(i) + 6]};
        i += 7;
        return v;
    };
    for (GLint i = 0; i < n;) {
        const GLenum token = GLenum(buf[size_t(i++)]);
        FbPrim p = {token, {}};
        GLint count = 0;
        if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
            token == GL_COPY_PIXEL_TOKEN) {
            count = 1;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            p.token = GL_LINE_TOKEN;
            count = 2;
        } else if (token == GL_POLYGON_TOKEN) {
            count = GLint(buf[size_t(i++)]);
        } else {
            ++i;  // pass-through value
            continue;
        }
        for (GLint k = 0; k < count; ++k) {
            p.v.push_back(vertex(i));
        }
        out.push_back(p);
    }
    return out;
}

// Window coordinates equal eye x and y: one unit a pixel, the origin at the
// lower left; eye z from -100 to 100.
inline void pixelProjection(int w, int h)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace nntest
