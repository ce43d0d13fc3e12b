#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Writers of the model container: models (.lno), node names (.lna), node and
// material motions (.lnm, .lnv) and cameras, from simple descriptions.
namespace demodata {

// A data area with its pointer table. Offsets count from the data area's start.
class NlBuilder {
public:
    uint32_t here() const { return uint32_t(m_data.size()); }
    uint32_t put32(uint32_t v);
    uint32_t putF(float v);
    uint32_t put16(uint16_t v);
    uint32_t putBytes(const void* p, size_t n);
    uint32_t putString(const std::string& s);  // zero-terminated, padded to 4
    void align4();
    // A pointer field: its value and its entry in the pointer table.
    uint32_t putPtr(uint32_t target);
    uint32_t putNull() { return put32(0); }
    void setPtr(uint32_t field, uint32_t target);
    void set32(uint32_t at, uint32_t v);

    // Chunks: begin writes the header; end fixes its length.
    uint32_t beginChunk(uint32_t id);
    void setMain(uint32_t chunk, uint32_t mainOffset);
    void endChunk(uint32_t chunk);
    // The file: header, data area, NEND, pointer table.
    std::vector<uint8_t> finish();

private:
    std::vector<uint8_t> m_data;
    std::vector<uint32_t> m_nof0;
    int m_chunks = 0;
};

uint32_t nlChunkId(const char* four);

struct ModelNode {
    int parent = -1;
    int16_t matrix = -1;
    float translation[3] = {0, 0, 0};
    int32_t rotation[3] = {0, 0, 0};
    float scaling[3] = {1, 1, 1};
    uint32_t type = 0;
    // Bounds for view clipping; box[0] is an IK joint's bone length.
    float center[3] = {0, 0, 0};
    float radius = 0;
    float box[3] = {0, 0, 0};
    // The inverse bind matrix (column order); made from the rest
    // translations when not given.
    bool ownInvInit = false;
    float invInit[16] = {};
};

struct ModelColor {
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float emission[4] = {0, 0, 0, 1};
    float shininess = 8;
    uint32_t flag = 0;
};

struct ModelLogic {
    uint32_t flag = 0x10;  // depth test
    uint16_t srcRGB = 0x0302, dstRGB = 0x0303;  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    uint16_t depthFunc = 0x0203;  // GL_LEQUAL
    uint16_t alphaFunc = 0x0204;  // GL_GREATER
    float alphaRef = 0.5f;
    uint16_t blendOp = 0x8006;  // GL_FUNC_ADD
    uint16_t logicOp = 0x1503;  // GL_COPY
};

struct ModelTexRef {
    int32_t texIndex = 0;
    uint32_t type = 0x2;  // kind 2: base map; kind 1: texture coordinate set 0 (0x100)
    uint16_t magFilter = 0, minFilter = 0;  // 0: no filter block
    // Kind 1: the texture environment mode and, when given, the fourteen
    // combiner values (GL_COMBINE_RGB ... GL_OPERAND2_ALPHA).
    uint32_t envMode = 0x2100;  // GL_MODULATE
    std::vector<uint16_t> combine;
    float envColor[4] = {1, 1, 1, 1};
    float offset[2] = {0, 0};
    float scale[2] = {1, 1};
};

// kind 1: fixed pipeline material; kind 2: standard shader material.
// color and logic index the model's shared blocks.
struct ModelMaterial {
    int kind = 2;
    int userProfile = -1;  // kind 2 only: >= 0 writes the 32-byte form with this profile
    uint32_t flag = 0;
    int color = 0;
    int backColor = -1;
    int logic = 0;
    std::vector<ModelTexRef> textures;
};

// A GL vertex list of separate arrays, or of one interleaved array of
// vertices. Skinned when weights or matrix indices are given
// (indicesPerVertex per vertex, one weight fewer).
struct ModelVertexList {
    bool interleaved = false;
    std::vector<float> positions;  // x, y, z
    std::vector<float> normals;
    std::vector<float> uvs;  // u, v
    std::vector<uint8_t> colors;  // r, g, b, a
    std::vector<float> tangents, binormals;  // x, y, z
    uint32_t listFlags = 0;  // 0x10000000 reverse tangent, 0x40000000 object-space normal, ...
    int indicesPerVertex = 0;
    std::vector<uint8_t> weights;
    std::vector<uint8_t> matrixIndices;
    std::vector<uint16_t> matrices;  // local matrix number -> palette entry
    size_t vertexCount() const { return positions.size() / 3; }
};

// A GL primitive list of 16-bit indices.
struct ModelPrimList {
    uint32_t mode = 5;  // GL_TRIANGLE_STRIP
    std::vector<std::vector<uint16_t>> prims;
};

// A common-format vertex list: up to four arrays (List0 .. List3) of raw
// elements; an array without a type is left empty.
struct ModelCommonArray {
    uint32_t type = 0;
    uint32_t elemBytes = 0;
    std::vector<uint8_t> data;
};
struct ModelCommonVtxList {
    ModelCommonArray lists[4];
};

// One 32-bit word of a common-format element, a float or a palette entry.
struct CommonWord {
    CommonWord(float f);
    CommonWord(int32_t i);
    uint32_t bits;
};
// Appends one element to the array (elemBytes is the array's element size).
void commonElement(ModelCommonArray& a, std::initializer_list<CommonWord> words);

// A common-format primitive list of index sets: 0x10000 / 0x20000 strips,
// 0x40000 triangles, 0x80000 quads, 0x100000 triangles then quads.
struct ModelCommonPrimList {
    uint32_t type = 0x40000;
    int setSize = 1;
    std::vector<std::vector<uint16_t>> strips;  // index sets, setSize values each
    std::vector<uint16_t> triangles;  // 3 sets a triangle
    std::vector<uint16_t> quads;  // 4 sets a quad
};

struct ModelMeshset {
    int node = 0;
    int matrix = 0;
    int material = 0;
    int vtxList = 0;
    int primList = 0;
};

struct ModelSubobj {
    uint32_t type = 0x101;  // opaque, placed by palette matrix
    std::vector<ModelMeshset> meshsets;
    std::vector<int32_t> texNums;
};

struct ModelTexFile {
    std::string name;
    uint32_t type = 0;
    uint16_t minFilter = 1, magFilter = 1;
    uint32_t globalIndex = 0, bank = 0;
};

struct Model {
    std::vector<ModelNode> nodes;
    std::vector<std::string> nodeNames;  // .lna, one per node
    bool nodeNamesByName = false;        // .lna entries sorted by name, else by node
    std::vector<ModelColor> colors;
    std::vector<ModelLogic> logics;
    std::vector<ModelMaterial> materials;
    std::vector<ModelVertexList> vtxLists;
    std::vector<ModelPrimList> primLists;
    // Common-format lists follow the GL ones in the tables: a meshset names
    // them from vtxLists.size() and primLists.size() on.
    std::vector<ModelCommonVtxList> commonVtxLists;
    std::vector<ModelCommonPrimList> commonPrimLists;
    std::vector<ModelSubobj> subobjs;
    std::vector<ModelTexFile> texFiles;
    int nMtxPal = -1;  // -1: one per node with a matrix
    uint32_t objectType = 0x40;  // separate arrays
};

struct ModelSubmotion {
    uint32_t type = 0;
    uint32_t ipType = 0x2;
    int32_t id = 0;
    float startFrame = 0, endFrame = 0;
    // The key range of the channel's frame rule; the active range unless set.
    bool ownKeyRange = false;
    float startKeyFrame = 0, endKeyFrame = 0;
    int32_t keySize = 8;
    int32_t nKey = 0;
    std::vector<uint8_t> keys;  // nKey records of keySize bytes
};

// Key records, one call per key: each appends its record to the submotion's
// keys and sets the key size. Angles are in 65,536 units per turn; handles
// are (frame, value) offsets for Bezier keys and slopes per frame for SI
// spline keys.
void keyF1(ModelSubmotion& s, float frame, float value);
void keyF1Bezier(ModelSubmotion& s, float frame, float value, float inX, float inY, float outX, float outY);
void keyF1SISpline(ModelSubmotion& s, float frame, float value, float in, float out);
void keyTexCoord(ModelSubmotion& s, float frame, float u, float v);
void keyF3(ModelSubmotion& s, float frame, float x, float y, float z);
void keyQuaternion(ModelSubmotion& s, float frame, float x, float y, float z, float w);
void keyA32(ModelSubmotion& s, float frame, int32_t angle);
void keyA32Bezier(ModelSubmotion& s, float frame, int32_t angle, float inX, float inY, float outX, float outY);
void keyA32SISpline(ModelSubmotion& s, float frame, int32_t angle, float in, float out);
void keyA32x3(ModelSubmotion& s, float frame, int32_t x, int32_t y, int32_t z);
void keyA16(ModelSubmotion& s, int16_t frame, int16_t angle);
void keyA16SISpline(ModelSubmotion& s, int16_t frame, int16_t angle, float in, float out);
void keyA16x3(ModelSubmotion& s, int16_t frame, int16_t x, int16_t y, int16_t z);
void keyS32(ModelSubmotion& s, float frame, int32_t value);
void keyU32(ModelSubmotion& s, float frame, uint32_t value);

struct ModelMotion {
    uint32_t type = 0x20001;  // node motion, clamped
    float startFrame = 0, endFrame = 0;
    float frameRate = 60;
    std::vector<ModelSubmotion> submotions;
};

// One camera record of type 0xFF, 0x17F, 0x27F or 0xC3F; the record's bytes
// after the common 32 are given raw (16 or 24 bytes).
struct ModelCamera {
    uint32_t type = 0xFF;
    int32_t fovy = 0x2000;
    float aspect = 4.0f / 3.0f, znear = 1, zfar = 1000;
    float position[3] = {0, 0, 10};
    std::vector<uint8_t> tail;
};

std::vector<uint8_t> writeModelFile(const Model& model);  // NLOB + NLTL
std::vector<uint8_t> writeNodeNameFile(const Model& model);  // NLNN
// chunk: "NLMO" (.lnm), "NLMA" (.lnv), "NLMC" (camera motion)
std::vector<uint8_t> writeMotionFile(const ModelMotion& motion, const char* chunk = "NLMO");
// NLCA, then an NLMC when a motion is given.
std::vector<uint8_t> writeCameraFile(const ModelCamera& camera, const ModelMotion* motion = nullptr);

// The six faces of a box (centre, half sizes) with normals and coordinates,
// one strip each.
void boxFaces(ModelVertexList& v, ModelPrimList& p, const float c[3], const float h[3]);

// Appends a box (centre, half sizes) as a mesh of its own on the node, with
// the node's matrix and the given material; vertices in model space.
void addBoxMesh(Model& m, int hnode, int hmaterial, const float c[3], const float h[3]);

// Appends a node without a matrix under hparent, named for the .lna, at the
// given rest translation; answers its index.
int addNamedNode(Model& m, int hparent, const std::string& hname, float hx, float hy, float hz);

// A textured box on one node: the demo tree's stand-in model.
Model boxModel(const std::string& texture, float size);

}  // namespace demodata
