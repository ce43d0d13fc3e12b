/*
 * Fills the corners of a car's oriented box and hands out the four corners of one face. update
 * must run after the centre, axes or half-lengths change and before getSurface, because getSurface
 * only copies the stored corners.
 */
#include "carcore/obb.h"

clOBB::clOBB()
    : m_position(0.0f), m_posture_left(0.0f), m_posture_up(0.0f), m_posture_at(0.0f),
      m_posture_length_left(0.0f), m_posture_length_up(0.0f), m_posture_length_at(0.0f), m_radius(0.0f)
{
    for (auto& v : m_vtx_list) v.zero();
    for (auto& v : m_norm_list) v.zero();
}

void clOBB::calcRadius()
{
    // The length of the half-diagonal, which is the distance from the centre to every corner. For
    // example, 1, 2 and 2 give a radius of 3.
    float l = m_posture_length_left;
    float u = m_posture_length_up;
    float a = m_posture_length_at;
    float s = l * l + u * u + a * a;
    mathChk(s);
    m_radius = s > 0.0f ? std::sqrt(s) : 0.0f;
}

void clOBB::update()
{
    // Signs of the left, up and at terms per corner.
    static const float sign[8][3] = {
        {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1},
        {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1},
    };
    clVector3f L = m_posture_left * m_posture_length_left;
    clVector3f U = m_posture_up * m_posture_length_up;
    clVector3f A = m_posture_at * m_posture_length_at;
    // Corners 0..3 have +at and form face F; 4..7 have -at and form face B. For example, corner 1
    // = position + L + U + A.
    for (int i = 0; i < 8; ++i) {
        clVector3f v = m_position;
        v = sign[i][0] > 0 ? v + L : v - L;
        v = sign[i][1] > 0 ? v + U : v - U;
        v = sign[i][2] > 0 ? v + A : v - A;
        m_vtx_list[i] = v;
    }
}

void clOBB::getSurface(emObbSurfaceIndex face, clVector3f* vtx_list) const
{
    // Each row lists the corners of one face by shared sign: L uses the +left corners, R the -left
    // ones, U the +up ones and D the -up ones.
    static const int corners[6][4] = {
        {0, 1, 2, 3}, {4, 5, 6, 7}, {1, 4, 7, 2}, {5, 0, 3, 6}, {1, 0, 5, 4}, {3, 2, 7, 6},
    };
    int f = static_cast<int>(face);
    if (f < 0 || f > 5) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        vtx_list[i] = m_vtx_list[corners[f][i]];
    }
}
