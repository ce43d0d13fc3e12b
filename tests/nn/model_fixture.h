/*
 * Builds in-memory writer models for the loader tests, starting from boxModel and adding nodes,
 * materials, a skinned vertex list, a triangle list, a second subobject and a texture file. It
 * also builds a one-channel node motion and a camera whose extra data is raw bytes. Each function
 * returns a fresh value, so a test may change its copy freely.
 */
#pragma once

#include <cstring>

#include "datawriter/model_writer.h"

// A small model with every part the loaders meet: two subobjects, meshsets
// that share colour and logic blocks, both material kinds, a skinned vertex
// list, two primitive modes, node names and two textures.
inline demodata::Model fixtureModel()
{
    using namespace demodata;
    Model m = boxModel("box.dds", 1.0f);
    m.nodes.resize(3);
    m.nodes[1].parent = 0;
    m.nodes[1].matrix = 1;
    m.nodes[1].translation[1] = 1.5f;
    m.nodes[1].rotation[2] = 0x1000;
    m.nodes[2].parent = 0;
    m.nodes[2].matrix = 2;
    m.nodes[2].scaling[0] = 2.0f;
    m.nodeNames = {"root", "arm", "wheel"};

    ModelColor red;
    red.diffuse[0] = 1.0f;
    red.diffuse[1] = red.diffuse[2] = 0.0f;
    m.colors.push_back(red);
    // The shared material starts as a copy of the box's first material, so it keeps every field
    // except the profile and the first texture's index and filters.
    ModelMaterial shared = m.materials[0];
    shared.userProfile = 7;
    shared.textures[0].texIndex = 1;
    shared.textures[0].minFilter = 0x2703;  // GL_LINEAR_MIPMAP_LINEAR
    shared.textures[0].magFilter = 0x2601;  // GL_LINEAR
    m.materials.push_back(shared);
    ModelMaterial fixed;
    fixed.kind = 1;
    fixed.color = 1;
    fixed.backColor = 0;
    fixed.flag = 0x11;
    fixed.textures.push_back(ModelTexRef());
    fixed.textures[0].type = 0x100;
    m.materials.push_back(fixed);

    ModelVertexList skin;
    skin.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    skin.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    // The list has four vertices (twelve position floats); with two indices per vertex,
    // matrixIndices holds eight entries and weights holds one per vertex.
    skin.indicesPerVertex = 2;
    skin.weights = {255, 128, 64, 0};
    skin.matrixIndices = {0, 1, 0, 1, 1, 0, 1, 1};
    skin.matrices = {1, 2};
    m.vtxLists.push_back(skin);
    ModelPrimList tris;
    tris.mode = 4;  // GL_TRIANGLES
    // Two triangles over the four vertices, sharing the edge between vertices 1 and 2.
    tris.prims = {{0, 1, 2, 2, 1, 3}};
    m.primLists.push_back(tris);

    m.subobjs[0].meshsets.push_back({1, 1, 1, 0, 0});
    ModelSubobj skinned;
    skinned.type = 0x202;  // translucent, skinned
    skinned.meshsets.push_back({2, 2, 2, 1, 1});
    skinned.texNums = {0, 1};
    m.subobjs.push_back(skinned);

    ModelTexFile second;
    second.name = "second.dds";
    second.type = 0x600;
    second.globalIndex = 7;
    second.bank = 3;
    m.texFiles.push_back(second);
    return m;
}

// A node motion: translation keys on node 1.
inline demodata::ModelMotion fixtureMotion(uint32_t type = 0x20001)
{
    demodata::ModelMotion mo;
    mo.type = type;
    mo.endFrame = 30;
    demodata::ModelSubmotion s;
    s.type = 0x700;
    s.id = 1;
    s.endFrame = 30;
    s.keySize = 16;
    s.nKey = 2;
    // Two 16-byte keys of four floats each, frame first: frame 0 at (0, 0, 0) and frame 30 at (1,
    // 2, 3), copied byte for byte into keys.
    const float keys[8] = {0, 0, 0, 0, 30, 1, 2, 3};
    s.keys.resize(sizeof(keys));
    std::memcpy(s.keys.data(), keys, sizeof(keys));
    mo.submotions.push_back(s);
    return mo;
}

// A target-and-roll camera at (0, 0, 10) looking at the origin.
inline demodata::ModelCamera fixtureCamera()
{
    demodata::ModelCamera c;
    const float target[3] = {0, 0, 0};
    const int32_t roll = 0x800;
    // The 16-byte tail holds the target's three floats in bytes 0 to 11 and the roll as a 32-bit
    // integer in bytes 12 to 15.
    c.tail.resize(16);
    std::memcpy(c.tail.data(), target, 12);
    std::memcpy(c.tail.data() + 12, &roll, 4);
    return c;
}
