/*
 * Serialises an in-memory Model, its node names, a motion or a camera into a chunked little-endian
 * binary image. NlBuilder appends bytes to one buffer and records the offset of every pointer
 * field it writes. finish() then appends an NEND chunk, prefixes a 32-byte NLIF header and appends
 * an NOF0 chunk that lists those offsets in sorted order. The writers put sub-records first and
 * the descriptors and tables that point at them afterwards, so each pointer targets an offset
 * already known when it is written. The helpers near the end fill a Model with key records, box
 * meshes and named nodes for these writers.
 */
#include "datawriter/model_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace demodata {

// Packs four characters so the first becomes the lowest byte; a written id therefore reads as the
// same four characters in file order. At least four readable chars are required.
uint32_t nlChunkId(const char* four)
{
    return uint32_t(uint8_t(four[0])) | uint32_t(uint8_t(four[1])) << 8 |
           uint32_t(uint8_t(four[2])) << 16 | uint32_t(uint8_t(four[3])) << 24;
}

// The returned offset is taken before the append, so it is where these bytes begin.
uint32_t NlBuilder::putBytes(const void* p, size_t n)
{
    uint32_t at = here();
    const uint8_t* b = static_cast<const uint8_t*>(p);
    m_data.insert(m_data.end(), b, b + n);
    return at;
}

// Little-endian: 0x11223344 is stored as 44 33 22 11.
uint32_t NlBuilder::put32(uint32_t v)
{
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return putBytes(b, 4);
}

// memcpy copies the float's bit pattern without an aliasing cast; 1.0f becomes 0x3F800000, stored
// as 00 00 80 3F.
uint32_t NlBuilder::putF(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return put32(u);
}

uint32_t NlBuilder::put16(uint16_t v)
{
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return putBytes(b, 2);
}

// Pads with zero bytes up to the next multiple of four; a 13-byte buffer gets three.
void NlBuilder::align4()
{
    while (m_data.size() % 4) {
        m_data.push_back(0);
    }
}

// The terminator is written too, then padding: "ab" takes three bytes plus one pad. An empty
// string still takes four bytes.
uint32_t NlBuilder::putString(const std::string& s)
{
    uint32_t at = putBytes(s.c_str(), s.size() + 1);
    align4();
    return at;
}

// Overwrites bytes already written; at + 4 must not pass the end of the buffer.
void NlBuilder::set32(uint32_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        m_data[at + i] = uint8_t(v >> (8 * i));
    }
}

// Writes a zero placeholder first so the field exists before setPtr patches it and registers it
// for relocation.
uint32_t NlBuilder::putPtr(uint32_t target)
{
    uint32_t at = put32(0);
    setPtr(at, target);
    return at;
}

// The search keeps a field that is patched twice from appearing twice in the relocation list; it
// is linear per call.
void NlBuilder::setPtr(uint32_t field, uint32_t target)
{
    set32(field, target);
    if (std::find(m_nof0.begin(), m_nof0.end(), field) == m_nof0.end()) {
        m_nof0.push_back(field);
    }
}

// A chunk header is four words: id, body size, main-record offset and a zero. The last two are
// patched by setMain and endChunk; the returned value is the header's offset.
uint32_t NlBuilder::beginChunk(uint32_t id)
{
    align4();
    uint32_t at = put32(id);
    put32(0);
    put32(0);
    put32(0);
    ++m_chunks;
    return at;
}

// The main-record field is set with set32, not setPtr, so it never enters the relocation list.
void NlBuilder::setMain(uint32_t chunk, uint32_t mainOffset)
{
    set32(chunk + 8, mainOffset);
}

// The size excludes the id and size words: a chunk at 0 with 40 body bytes ends at 56, giving 48.
void NlBuilder::endChunk(uint32_t chunk)
{
    align4();
    set32(chunk + 4, here() - chunk - 8);
}

// Adds the closing NEND chunk to this builder's data, then builds a second buffer: a header of
// eight words, the data, and the NOF0 list. Because the data starts at file offset 32 (ofsData),
// every stored pointer and list entry is relative to the data, not the file. Example: 100 data
// bytes and 3 pointers give sizeNof0 28, ofsNof0 132, an NLIF size of 152 (file size minus its id
// and size words) and a 160-byte file. The chunk count includes NEND but neither NLIF nor NOF0.
std::vector<uint8_t> NlBuilder::finish()
{
    uint32_t end = beginChunk(nlChunkId("NEND"));
    endChunk(end);
    std::sort(m_nof0.begin(), m_nof0.end());
    NlBuilder out;
    uint32_t ofsData = 32;
    uint32_t ofsNof0 = ofsData + here();
    uint32_t sizeNof0 = 16 + 4 * uint32_t(m_nof0.size());
    out.put32(nlChunkId("NLIF"));
    out.put32(24 + here() + sizeNof0);
    out.put32(uint32_t(m_chunks));
    out.put32(ofsData);
    out.put32(here());
    out.put32(ofsNof0);
    out.put32(sizeNof0);
    out.put32(0);
    out.putBytes(m_data.data(), m_data.size());
    out.put32(nlChunkId("NOF0"));
    out.put32(sizeNof0 - 8);
    out.put32(uint32_t(m_nof0.size()));
    out.put32(0);
    for (uint32_t e : m_nof0) {
        out.put32(e);
    }
    return out.m_data;
}

namespace {

// A pointer field to an array, or null when the array is empty.
uint32_t putArrayPtr(NlBuilder& b, uint32_t target, size_t count)
{
    // An empty array's field goes through putNull instead of being registered as a pointer to
    // target.
    return count ? b.putPtr(target) : b.putNull();
}

void putVec(NlBuilder& b, const float* v, int n)
{
    for (int i = 0; i < n; ++i) {
        b.putF(v[i]);
    }
}

// Flag, four RGBA vectors and shininess, then one word that differs by form: the float 1.0 for the
// second form, a GL enum for the first; 76 bytes either way.
void putColor(NlBuilder& b, const ModelColor& c, bool kind2)
{
    b.put32(c.flag);
    putVec(b, c.ambient, 4);
    putVec(b, c.diffuse, 4);
    putVec(b, c.specular, 4);
    putVec(b, c.emission, 4);
    b.putF(c.shininess);
    if (kind2) {
        b.putF(1.0f);
    } else {
        b.put32(0x1602);  // GL_AMBIENT_AND_DIFFUSE
    }
}

// The RGB blend factors are written twice, filling the following pair of 16-bit fields with the
// same values; four zero floats follow.
void putLogic(NlBuilder& b, const ModelLogic& l)
{
    b.put32(l.flag);
    b.put16(l.srcRGB);
    b.put16(l.dstRGB);
    b.put16(l.srcRGB);
    b.put16(l.dstRGB);
    for (int i = 0; i < 4; ++i) {
        b.putF(0);
    }
    b.put16(l.blendOp);
    b.put16(l.logicOp);
    b.put16(l.alphaFunc);
    b.put16(l.depthFunc);
    b.putF(l.alphaRef);
}

// Inverse of the node's initial world matrix; the demo nodes are only translated.
void putInvInit(NlBuilder& b, const Model& m, int node)
{
    // A node with ownInvInit uses its supplied matrix; otherwise the translations of the node and
    // all its ancestors are summed.
    if (m.nodes[node].ownInvInit) {
        putVec(b, m.nodes[node].invInit, 16);
        return;
    }
    float t[3] = {0, 0, 0};
    // The walk stops at a negative parent, so every parent chain must end at one. Example: (1,0,0)
    // under a root at (0,2,0) sums to (1,2,0) and stores -1,-2,0 in elements 12 to 14; rotation
    // and scaling are ignored.
    for (int n = node; n >= 0; n = m.nodes[n].parent) {
        for (int i = 0; i < 3; ++i) {
            t[i] += m.nodes[n].translation[i];
        }
    }
    const float inv[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -t[0], -t[1], -t[2], 1};
    putVec(b, inv, 16);
}

// Counts ancestors, so a root has depth 0.
int depthOf(const Model& m, int node)
{
    int d = 0;
    for (int n = m.nodes[node].parent; n >= 0; n = m.nodes[n].parent) {
        ++d;
    }
    return d;
}

// Writes one record per node, in node order, with first-child and next-sibling links derived from
// the parent indices.
uint32_t putNodes(NlBuilder& b, const Model& m)
{
    size_t n = m.nodes.size();
    std::vector<int> child(n, -1), sibling(n, -1);
    // Walking backwards and prepending leaves each parent's first child as its lowest-numbered
    // child, with siblings ascending. Nodes 1 and 2 under 0: i=2 sets child[0]=2; i=1 sets
    // sibling[1]=2 and child[0]=1. A missing link of -1 is stored as 0xFFFF.
    for (int i = int(n) - 1; i >= 0; --i) {
        int p = m.nodes[i].parent;
        if (p >= 0) {
            sibling[i] = child[p];
            child[p] = i;
        }
    }
    uint32_t at = b.here();
    for (size_t i = 0; i < n; ++i) {
        const ModelNode& nd = m.nodes[i];
        b.put32(nd.type);
        b.put16(uint16_t(nd.matrix));
        b.put16(uint16_t(nd.parent));
        b.put16(uint16_t(child[i]));
        b.put16(uint16_t(sibling[i]));
        putVec(b, nd.translation, 3);
        for (int k = 0; k < 3; ++k) {
            // Rotations are written as raw 32-bit integers, not as floats.
            b.put32(uint32_t(nd.rotation[k]));
        }
        putVec(b, nd.scaling, 3);
        putInvInit(b, m, int(i));
        putVec(b, nd.center, 3);
        b.putF(nd.radius);
        b.put32(0);  // user
        putVec(b, nd.box, 3);
    }
    return at;
}

// Writes every colour in both forms, then all blend records, so each material can point at the
// form its kind uses. Per material, the texture extras come first, then the texture descriptors,
// then the material descriptor; a table of kind code and pointer pairs closes the section and is
// returned.
uint32_t putMaterials(NlBuilder& b, const Model& m)
{
    std::vector<uint32_t> colors1, colors2, logics;
    for (const ModelColor& c : m.colors) {
        colors1.push_back(b.here());
        putColor(b, c, false);
    }
    for (const ModelColor& c : m.colors) {
        colors2.push_back(b.here());
        putColor(b, c, true);
    }
    for (const ModelLogic& l : m.logics) {
        logics.push_back(b.here());
        putLogic(b, l);
    }
    std::vector<uint32_t> descs;
    for (const ModelMaterial& mat : m.materials) {
        std::vector<uint32_t> filters, combines;
        for (const ModelTexRef& t : mat.textures) {
            // An empty combine list writes nothing but its offset is still recorded, keeping
            // combines aligned with textures. A non-empty one is written as exactly 14 values,
            // zero-padded or truncated.
            combines.push_back(b.here());
            for (size_t k = 0; k < 14 && !t.combine.empty(); ++k) {
                b.put16(k < t.combine.size() ? t.combine[k] : 0);
            }
            filters.push_back(b.here());
            // A filter record is written only when either filter is nonzero; otherwise only its
            // offset is recorded.
            if (t.magFilter || t.minFilter) {
                b.put16(t.magFilter);
                b.put16(t.minFilter);
                b.putF(1.0f);
            }
        }
        uint32_t texDesc = b.here();
        for (size_t i = 0; i < mat.textures.size(); ++i) {
            const ModelTexRef& t = mat.textures[i];
            bool filter = t.magFilter || t.minFilter;
            // Kind 1 descriptors carry the environment mode, combine pointer and colour. Other
            // kinds write coordinate set 0 and a 1.0 float in their place; both then share the
            // rest of the layout.
            if (mat.kind == 1) {
                b.put32(t.type);
                b.put32(uint32_t(t.texIndex));
                b.put32(t.envMode);
                t.combine.empty() ? b.putNull() : b.putPtr(combines[i]);
                putVec(b, t.envColor, 4);
                putVec(b, t.offset, 2);
                putVec(b, t.scale, 2);
                b.put32(0x2901);  // GL_REPEAT
                b.put32(0x2901);
                b.putNull();
                filter ? b.putPtr(filters[i]) : b.putNull();
                b.putNull();
                b.putNull();
                b.put32(0);
                b.put32(0);
            } else {
                b.put32(t.type);
                b.put32(uint32_t(t.texIndex));
                b.put32(0);  // coordinate set 0
                b.putF(1.0f);
                putVec(b, t.offset, 2);
                putVec(b, t.scale, 2);
                b.put32(0x2901);
                b.put32(0x2901);
                b.putNull();
                filter ? b.putPtr(filters[i]) : b.putNull();
                b.putNull();
                b.putNull();
                b.put32(0);
                b.put32(0);
            }
        }
        descs.push_back(b.here());
        b.put32(mat.flag);
        b.put32(0);
        if (mat.kind == 1) {
            // mat.color and mat.logic must index existing colours and blend records; a negative
            // backColor gives a null field.
            b.putPtr(colors1[mat.color]);
            mat.backColor >= 0 ? b.putPtr(colors1[mat.backColor]) : b.putNull();
            b.putPtr(logics[mat.logic]);
            b.put32(uint32_t(mat.textures.size()));
            putArrayPtr(b, texDesc, mat.textures.size());
        } else {
            uint32_t texType = 0;
            for (const ModelTexRef& t : mat.textures) {
                // Merges the low 20 bits of every texture's type into one word.
                texType |= t.type & 0xFFFFF;
            }
            b.putPtr(colors2[mat.color]);
            b.putPtr(logics[mat.logic]);
            b.put32(texType);
            b.put32(uint32_t(mat.textures.size()));
            putArrayPtr(b, texDesc, mat.textures.size());
            // The extra word is written only for a nonnegative profile; the table below gives such
            // materials code 6 rather than 2.
            if (mat.userProfile >= 0) {
                b.put32(uint32_t(mat.userProfile));
            }
        }
    }
    uint32_t table = b.here();
    for (size_t i = 0; i < m.materials.size(); ++i) {
        const ModelMaterial& mat = m.materials[i];
        b.put32(mat.kind == 1 ? 1 : mat.userProfile >= 0 ? 6 : 2);
        b.putPtr(descs[i]);
    }
    return table;
}

// Writes each GL vertex list's attribute data, its 16-bit matrix palette, an attribute array table
// and a descriptor; the common-format lists follow, then one table covering both.
uint32_t putVtxLists(NlBuilder& b, const Model& m)
{
    std::vector<uint32_t> descs;
    for (const ModelVertexList& v : m.vtxLists) {
        struct Arr {
            uint32_t type;
            int size;
            uint32_t dataType;
            int stride;
            uint32_t at;
        };
        std::vector<Arr> arrays;
        struct Src {
            const uint8_t* p;
            int elemBytes;
        };
        std::vector<Src> sources;
        uint32_t buffer = b.here();
        int n = int(v.vertexCount());
        // Empty attributes are skipped entirely, so they get neither an entry nor a type bit.
        // Non-interleaved data is copied at once, 4-byte aligned; for interleaved lists only the
        // source is kept and the offset is filled in later.
        auto add = [&](uint32_t type, int size, uint32_t dataType, int elemBytes, const void* p,
                       size_t bytes) {
            if (!bytes) {
                return;
            }
            uint32_t at = 0;
            if (!v.interleaved) {
                at = b.putBytes(p, bytes);
                b.align4();
            }
            arrays.push_back({type, size, dataType, elemBytes, at});
            sources.push_back({static_cast<const uint8_t*>(p), elemBytes});
        };
        // GL_FLOAT positions take 12 bytes per vertex; the GL_UNSIGNED_BYTE weights take one byte
        // fewer than the matrix indices, which take indicesPerVertex bytes.
        add(0x1, 3, 0x1406, 12, v.positions.data(), v.positions.size() * 4);
        if (v.indicesPerVertex > 1) {
            add(0x2, v.indicesPerVertex - 1, 0x1401, v.indicesPerVertex - 1, v.weights.data(),
                v.weights.size());
        }
        if (v.indicesPerVertex > 0) {
            add(0x4, v.indicesPerVertex, 0x1401, v.indicesPerVertex, v.matrixIndices.data(),
                v.matrixIndices.size());
        }
        add(0x8, 3, 0x1406, 12, v.normals.data(), v.normals.size() * 4);
        add(0x10, 4, 0x1401, 4, v.colors.data(), v.colors.size());
        add(0x40, 3, 0x1406, 12, v.tangents.data(), v.tangents.size() * 4);
        add(0x80, 3, 0x1406, 12, v.binormals.data(), v.binormals.size() * 4);
        add(0x100, 2, 0x1406, 8, v.uvs.data(), v.uvs.size() * 4);
        if (v.interleaved) {
            // One vertex after another, each element at a 4-byte boundary.
            int stride = 0;
            std::vector<int> offsets;
            for (const Src& src : sources) {
                offsets.push_back(stride);
                stride += (src.elemBytes + 3) & ~3;
            }
            for (int k = 0; k < n; ++k) {
                for (size_t a = 0; a < sources.size(); ++a) {
                    b.putBytes(sources[a].p + size_t(k) * size_t(sources[a].elemBytes),
                               size_t(sources[a].elemBytes));
                    b.align4();
                }
            }
            for (size_t a = 0; a < arrays.size(); ++a) {
                arrays[a].at = buffer + uint32_t(offsets[a]);
                arrays[a].stride = stride;
            }
        }
        // The size counts everything from the buffer start, including alignment padding.
        uint32_t bufferSize = b.here() - buffer;
        uint32_t matrices = b.here();
        for (uint16_t x : v.matrices) {
            b.put16(x);
        }
        b.align4();
        uint32_t arr = b.here();
        // listFlags is kept and each present attribute's bit is added to it.
        uint32_t typeBits = v.listFlags;
        for (const Arr& a : arrays) {
            typeBits |= a.type;
            b.put32(a.type);
            b.put32(uint32_t(a.size));
            b.put32(a.dataType);
            b.put32(uint32_t(a.stride));
            b.putPtr(a.at);
        }
        descs.push_back(b.here());
        b.put32(typeBits);
        b.put32(uint32_t(n));
        b.put32(uint32_t(arrays.size()));
        putArrayPtr(b, arr, arrays.size());
        b.put32(bufferSize);
        putArrayPtr(b, buffer, bufferSize);
        b.put32(uint32_t(v.matrices.size()));
        putArrayPtr(b, matrices, v.matrices.size());
        b.put32(0);
    }
    // Each common list writes its four arrays' bytes first, then one descriptor entry per array.
    for (const ModelCommonVtxList& c : m.commonVtxLists) {
        uint32_t data[4];
        for (int k = 0; k < 4; ++k) {
            data[k] = b.putBytes(c.lists[k].data.data(), c.lists[k].data.size());
            b.align4();
        }
        descs.push_back(b.here());
        for (int k = 0; k < 4; ++k) {
            const ModelCommonArray& a = c.lists[k];
            // The element count is the byte count divided by the element size, truncating: 10
            // bytes of 4-byte elements count 2. A zero element size gives 0 and a null pointer.
            const size_t n = a.elemBytes ? a.data.size() / a.elemBytes : 0;
            b.put32(a.type);
            b.put32(uint32_t(n));
            b.put32(a.elemBytes);
            putArrayPtr(b, data[k], n);
        }
    }
    uint32_t table = b.here();
    for (size_t i = 0; i < descs.size(); ++i) {
        // GL lists come first in descs, so the index alone tells which kind each entry is.
        b.put32(i < m.vtxLists.size() ? 0x1 : 0x10000);  // GL description, or common format
        b.putPtr(descs[i]);
    }
    return table;
}

// Writes every GL primitive list's indices contiguously, then a count per primitive, then one
// pointer per primitive into that buffer, then its descriptor.
uint32_t putPrimLists(NlBuilder& b, const Model& m)
{
    std::vector<uint32_t> descs;
    for (const ModelPrimList& p : m.primLists) {
        uint32_t buffer = b.here();
        std::vector<uint32_t> starts;
        for (const auto& prim : p.prims) {
            starts.push_back(b.here());
            for (uint16_t i : prim) {
                b.put16(i);
            }
        }
        // Measured before alignment, so padding is not counted in the buffer size.
        uint32_t bufferSize = b.here() - buffer;
        b.align4();
        uint32_t counts = b.here();
        for (const auto& prim : p.prims) {
            b.put32(uint32_t(prim.size()));
        }
        uint32_t indices = b.here();
        for (uint32_t s : starts) {
            b.putPtr(s);
        }
        descs.push_back(b.here());
        b.put32(p.mode);
        putArrayPtr(b, counts, p.prims.size());
        b.put32(0x1403);  // GL_UNSIGNED_SHORT
        putArrayPtr(b, indices, p.prims.size());
        b.put32(uint32_t(p.prims.size()));
        b.put32(bufferSize);
        putArrayPtr(b, buffer, bufferSize);
        b.put32(0);
    }
    // Common primitive lists take one of three shapes chosen by type bits; setSize is the number
    // of 16-bit values per vertex and must be nonzero.
    for (const ModelCommonPrimList& p : m.commonPrimLists) {
        auto putSets = [&](const std::vector<uint16_t>& sets) {
            uint32_t at = b.here();
            for (uint16_t x : sets) {
                b.put16(x);
            }
            b.align4();
            return at;
        };
        const uint32_t set = uint32_t(p.setSize);
        // Strip bits are tested first, so they win over the other bits. Each strip's length is
        // stored in sets: 12 values with setSize 3 give 4. All strips are then concatenated into
        // one array.
        if (p.type & 0x30000) {
            uint32_t lengths = b.here();
            std::vector<uint16_t> all;
            for (const auto& s : p.strips) {
                b.put16(uint16_t(s.size() / set));
                all.insert(all.end(), s.begin(), s.end());
            }
            b.align4();
            uint32_t sets = putSets(all);
            descs.push_back(b.here());
            b.put32(p.type);
            b.put32(set);
            b.put32(uint32_t(p.strips.size()));
            putArrayPtr(b, lengths, p.strips.size());
            putArrayPtr(b, sets, all.size());
        } else if (p.type & 0x100000) {
            // Both triangles and quads are written; 18 triangle values with setSize 2 count as 3
            // triangles.
            uint32_t tris = putSets(p.triangles), quads = putSets(p.quads);
            descs.push_back(b.here());
            b.put32(p.type);
            b.put32(set);
            b.put32(uint32_t(p.triangles.size() / (3 * set)));
            putArrayPtr(b, tris, p.triangles.size());
            b.put32(uint32_t(p.quads.size() / (4 * set)));
            putArrayPtr(b, quads, p.quads.size());
        } else {
            // Bit 0x80000 selects the quad list; without it the triangle list is used.
            const bool quad = p.type & 0x80000;
            const std::vector<uint16_t>& list = quad ? p.quads : p.triangles;
            uint32_t sets = putSets(list);
            descs.push_back(b.here());
            b.put32(p.type);
            b.put32(set);
            b.put32(uint32_t(list.size() / ((quad ? 4 : 3) * set)));
            putArrayPtr(b, sets, list.size());
        }
    }
    uint32_t table = b.here();
    for (size_t i = 0; i < descs.size(); ++i) {
        // GL lists are tagged 1; common lists carry their own type.
        b.put32(i < m.primLists.size() ? 1 : m.commonPrimLists[i - m.primLists.size()].type);
        b.putPtr(descs[i]);
    }
    return table;
}

}  // namespace

CommonWord::CommonWord(float f)
{
    // Keeps the float's bit pattern; the int constructor stores the two's complement bits.
    std::memcpy(&bits, &f, 4);
}

CommonWord::CommonWord(int32_t i) : bits(uint32_t(i)) {}

// Appends each word as four little-endian bytes: {1.0f, 2} appends 00 00 80 3F 02 00 00 00. The
// element size is left unchanged.
void commonElement(ModelCommonArray& a, std::initializer_list<CommonWord> words)
{
    for (const CommonWord& w : words) {
        for (int k = 0; k < 4; ++k) {
            a.data.push_back(uint8_t(w.bits >> (8 * k)));
        }
    }
}

namespace {

// Per subobject, writes its 48-byte meshset records and then its texture numbers; a list of count
// and pointer pairs follows, and its offset is returned.
uint32_t putSubobjs(NlBuilder& b, const Model& m)
{
    std::vector<uint32_t> meshsets, texNums;
    for (const ModelSubobj& s : m.subobjs) {
        meshsets.push_back(b.here());
        for (const ModelMeshset& ms : s.meshsets) {
            for (int k = 0; k < 4; ++k) {
                b.putF(0);
            }
            b.put32(uint32_t(ms.node));
            b.put32(uint32_t(ms.matrix));
            b.put32(uint32_t(ms.material));
            b.put32(uint32_t(ms.vtxList));
            b.put32(uint32_t(ms.primList));
            b.put32(0);
            b.put32(0);
            b.put32(0);
        }
        texNums.push_back(b.here());
        for (int32_t t : s.texNums) {
            b.put32(uint32_t(t));
        }
    }
    uint32_t list = b.here();
    for (size_t i = 0; i < m.subobjs.size(); ++i) {
        const ModelSubobj& s = m.subobjs[i];
        b.put32(s.type);
        b.put32(uint32_t(s.meshsets.size()));
        putArrayPtr(b, meshsets[i], s.meshsets.size());
        b.put32(uint32_t(s.texNums.size()));
        putArrayPtr(b, texNums[i], s.texNums.size());
    }
    return list;
}

// An explicit nMtxPal of zero or more wins; otherwise the size is the highest node matrix plus
// one, so matrices 0 and 2 give 3 and a matrix of -1 adds nothing.
int paletteSize(const Model& m)
{
    if (m.nMtxPal >= 0) {
        return m.nMtxPal;
    }
    int n = 0;
    for (const ModelNode& nd : m.nodes) {
        n = std::max(n, nd.matrix + 1);
    }
    return n;
}

// Bounding sphere of every position, about the origin-centred box.
void bounds(const Model& m, float box[3], float* radius)
{
    // The positions are x, y, z triples, so i % 3 picks the axis. Common-format lists are ignored.
    // Maxima of 1, 2 and 2 give a radius of 3.
    box[0] = box[1] = box[2] = 0;
    for (const ModelVertexList& v : m.vtxLists) {
        for (size_t i = 0; i < v.positions.size(); ++i) {
            box[i % 3] = std::max(box[i % 3], std::fabs(v.positions[i]));
        }
    }
    *radius = std::sqrt(box[0] * box[0] + box[1] * box[1] + box[2] * box[2]);
}

// Writes a motion as its own chunk: key bytes first, then the submotion records that point at
// them, then the main record.
void putMotion(NlBuilder& b, const ModelMotion& mo, uint32_t chunkId)
{
    uint32_t chunk = b.beginChunk(chunkId);
    std::vector<uint32_t> keys;
    for (const ModelSubmotion& s : mo.submotions) {
        keys.push_back(b.putBytes(s.keys.data(), s.keys.size()));
        b.align4();
    }
    uint32_t subs = b.here();
    for (size_t i = 0; i < mo.submotions.size(); ++i) {
        const ModelSubmotion& s = mo.submotions[i];
        b.put32(s.type);
        b.put32(s.ipType);
        b.put32(uint32_t(s.id));
        b.putF(s.startFrame);
        b.putF(s.endFrame);
        // Without ownKeyRange, the key range repeats the frame range.
        b.putF(s.ownKeyRange ? s.startKeyFrame : s.startFrame);
        b.putF(s.ownKeyRange ? s.endKeyFrame : s.endFrame);
        b.put32(uint32_t(s.nKey));
        b.put32(uint32_t(s.keySize));
        putArrayPtr(b, keys[i], s.keys.size());
    }
    uint32_t main = b.here();
    b.put32(mo.type);
    b.putF(mo.startFrame);
    b.putF(mo.endFrame);
    b.put32(uint32_t(mo.submotions.size()));
    putArrayPtr(b, subs, mo.submotions.size());
    b.putF(mo.frameRate);
    b.put32(0);
    b.put32(0);
    b.setMain(chunk, main);
    b.endChunk(chunk);
}

}  // namespace

namespace {

// Little-endian fields of one key record.
class KeyRecord {
public:
    // Each setter appends to one record and returns it, so a key is built in one chain.
    KeyRecord& f(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
    KeyRecord& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(uint8_t(v >> (8 * i)));
        }
        return *this;
    }
    KeyRecord& s32(int32_t v) { return u32(uint32_t(v)); }
    KeyRecord& s16(int16_t v)
    {
        m_bytes.push_back(uint8_t(uint16_t(v)));
        m_bytes.push_back(uint8_t(uint16_t(v) >> 8));
        return *this;
    }
    // keySize is overwritten with this record's length on every call, so all keys of one submotion
    // must share a layout.
    void addTo(ModelSubmotion& s) const
    {
        s.keys.insert(s.keys.end(), m_bytes.begin(), m_bytes.end());
        s.keySize = int32_t(m_bytes.size());
        s.nKey++;
    }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace

// Frame and value as floats: an 8-byte key.
void keyF1(ModelSubmotion& s, float frame, float value)
{
    KeyRecord().f(frame).f(value).addTo(s);
}

void keyF1Bezier(ModelSubmotion& s, float frame, float value, float inX, float inY, float outX, float outY)
{
    KeyRecord().f(frame).f(value).f(inX).f(inY).f(outX).f(outY).addTo(s);
}

void keyF1SISpline(ModelSubmotion& s, float frame, float value, float in, float out)
{
    KeyRecord().f(frame).f(value).f(in).f(out).addTo(s);
}

void keyTexCoord(ModelSubmotion& s, float frame, float u, float v)
{
    KeyRecord().f(frame).f(u).f(v).addTo(s);
}

void keyF3(ModelSubmotion& s, float frame, float x, float y, float z)
{
    KeyRecord().f(frame).f(x).f(y).f(z).addTo(s);
}

void keyQuaternion(ModelSubmotion& s, float frame, float x, float y, float z, float w)
{
    KeyRecord().f(frame).f(x).f(y).f(z).f(w).addTo(s);
}

void keyA32(ModelSubmotion& s, float frame, int32_t angle)
{
    KeyRecord().f(frame).s32(angle).addTo(s);
}

void keyA32Bezier(ModelSubmotion& s, float frame, int32_t angle, float inX, float inY, float outX, float outY)
{
    KeyRecord().f(frame).s32(angle).f(inX).f(inY).f(outX).f(outY).addTo(s);
}

void keyA32SISpline(ModelSubmotion& s, float frame, int32_t angle, float in, float out)
{
    KeyRecord().f(frame).s32(angle).f(in).f(out).addTo(s);
}

void keyA32x3(ModelSubmotion& s, float frame, int32_t x, int32_t y, int32_t z)
{
    KeyRecord().f(frame).s32(x).s32(y).s32(z).addTo(s);
}

// The frame here is a 16-bit integer, making a 4-byte key.
void keyA16(ModelSubmotion& s, int16_t frame, int16_t angle)
{
    KeyRecord().s16(frame).s16(angle).addTo(s);
}

void keyA16SISpline(ModelSubmotion& s, int16_t frame, int16_t angle, float in, float out)
{
    KeyRecord().s16(frame).s16(angle).f(in).f(out).addTo(s);
}

void keyA16x3(ModelSubmotion& s, int16_t frame, int16_t x, int16_t y, int16_t z)
{
    KeyRecord().s16(frame).s16(x).s16(y).s16(z).addTo(s);
}

void keyS32(ModelSubmotion& s, float frame, int32_t value)
{
    KeyRecord().f(frame).s32(value).addTo(s);
}

void keyU32(ModelSubmotion& s, float frame, uint32_t value)
{
    KeyRecord().f(frame).u32(value).addTo(s);
}

// Writes the geometry as an NLOB chunk whose main record points at the node, material,
// vertex-list, primitive-list and subobject tables. An NLTL chunk with the texture list follows,
// and finish closes the file.
std::vector<uint8_t> writeModelFile(const Model& m)
{
    NlBuilder b;
    uint32_t chunk = b.beginChunk(nlChunkId("NLOB"));
    uint32_t nodes = putNodes(b, m);
    uint32_t mats = putMaterials(b, m);
    uint32_t vtx = putVtxLists(b, m);
    uint32_t prim = putPrimLists(b, m);
    uint32_t subs = putSubobjs(b, m);
    int maxDepth = 0;
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        maxDepth = std::max(maxDepth, depthOf(m, int(i)));
    }
    float box[3], radius;
    bounds(m, box, &radius);
    uint32_t obj = b.here();
    // The sphere centre is written as zeros, matching bounds, which measures about the origin.
    b.putF(0);
    b.putF(0);
    b.putF(0);
    b.putF(radius);
    b.put32(uint32_t(m.materials.size()));
    putArrayPtr(b, mats, m.materials.size());
    const size_t nVtx = m.vtxLists.size() + m.commonVtxLists.size();
    const size_t nPrim = m.primLists.size() + m.commonPrimLists.size();
    b.put32(uint32_t(nVtx));
    putArrayPtr(b, vtx, nVtx);
    b.put32(uint32_t(nPrim));
    putArrayPtr(b, prim, nPrim);
    b.put32(uint32_t(m.nodes.size()));
    b.put32(uint32_t(maxDepth));
    putArrayPtr(b, nodes, m.nodes.size());
    b.put32(uint32_t(paletteSize(m)));
    b.put32(uint32_t(m.subobjs.size()));
    putArrayPtr(b, subs, m.subobjs.size());
    // Only the texture count is stored here; the texture list lives in the NLTL chunk.
    b.put32(uint32_t(m.texFiles.size()));
    b.put32(m.objectType);
    b.put32(0);
    putVec(b, box, 3);
    b.setMain(chunk, obj);
    b.endChunk(chunk);

    // Names are written before the records that point at them.
    chunk = b.beginChunk(nlChunkId("NLTL"));
    std::vector<uint32_t> names;
    for (const ModelTexFile& t : m.texFiles) {
        names.push_back(b.putString(t.name));
    }
    uint32_t files = b.here();
    for (size_t i = 0; i < m.texFiles.size(); ++i) {
        const ModelTexFile& t = m.texFiles[i];
        b.put32(t.type);
        b.putPtr(names[i]);
        b.put16(t.minFilter);
        b.put16(t.magFilter);
        b.put32(t.globalIndex);
        b.put32(t.bank);
    }
    uint32_t list = b.here();
    b.put32(uint32_t(m.texFiles.size()));
    putArrayPtr(b, files, m.texFiles.size());
    b.setMain(chunk, list);
    b.endChunk(chunk);
    return b.finish();
}

// Each entry pairs a node index with its name. With nodeNamesByName the entries are ordered by
// strcmp; the stable sort keeps equal names in node order.
std::vector<uint8_t> writeNodeNameFile(const Model& m)
{
    NlBuilder b;
    uint32_t chunk = b.beginChunk(nlChunkId("NLNN"));
    std::vector<uint32_t> names;
    for (const std::string& n : m.nodeNames) {
        names.push_back(b.putString(n));
    }
    std::vector<size_t> order(m.nodeNames.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    if (m.nodeNamesByName) {
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return std::strcmp(m.nodeNames[a].c_str(), m.nodeNames[b].c_str()) < 0; });
    }
    uint32_t entries = b.here();
    for (size_t i : order) {
        b.put32(uint32_t(i));
        b.putPtr(names[i]);
    }
    uint32_t list = b.here();
    b.put32(m.nodeNamesByName ? 1 : 0);  // sorted by name, or by node number
    b.put32(uint32_t(m.nodeNames.size()));
    putArrayPtr(b, entries, m.nodeNames.size());
    b.setMain(chunk, list);
    b.endChunk(chunk);
    return b.finish();
}

std::vector<uint8_t> writeMotionFile(const ModelMotion& motion, const char* chunk)
{
    NlBuilder b;
    // chunk must supply four characters for the id.
    putMotion(b, motion, nlChunkId(chunk));
    return b.finish();
}

std::vector<uint8_t> writeCameraFile(const ModelCamera& cam, const ModelMotion* motion)
{
    NlBuilder b;
    // The camera record begins with a zero word at rec; the main record written after it holds the
    // type and a pointer back to rec.
    uint32_t chunk = b.beginChunk(nlChunkId("NLCA"));
    uint32_t rec = b.put32(0);
    b.put32(uint32_t(cam.fovy));
    b.putF(cam.aspect);
    b.putF(cam.znear);
    b.putF(cam.zfar);
    putVec(b, cam.position, 3);
    // The tail is zero-padded or cut to 16 bytes for the two listed types and to 24 for any other.
    size_t tail = (cam.type == 0xFF || cam.type == 0xC3F) ? 16 : 24;
    std::vector<uint8_t> bytes = cam.tail;
    bytes.resize(tail, 0);
    b.putBytes(bytes.data(), bytes.size());
    uint32_t ptr = b.put32(cam.type);
    b.putPtr(rec);
    b.setMain(chunk, ptr);
    b.endChunk(chunk);
    // A motion, when given, is written as an NLMC chunk after the camera chunk.
    if (motion) {
        putMotion(b, *motion, nlChunkId("NLMC"));
    }
    return b.finish();
}

void boxFaces(ModelVertexList& v, ModelPrimList& p, const float c[3], const float h[3])
{
    // Six faces of four vertices, one strip each, counter-clockwise seen
    // from outside: the odd faces swap their in-plane axes, so a x b points
    // along the face's own (negative) normal.
    static const int faces[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    for (int f = 0; f < 6; ++f) {
        float sign = f % 2 ? -1.0f : 1.0f;
        int a = faces[f][0], b = faces[f][1], n = faces[f][2];
        std::vector<uint16_t> strip;
        for (int k = 0; k < 4; ++k) {
            float p3[3];
            p3[n] = c[n] + sign * h[n];
            // Bit 0 of k picks the side along a and bit 1 the side along b, so the four vertices
            // come in strip order; the uvs follow the same bits.
            p3[a] = c[a] + (k & 1 ? h[a] : -h[a]);
            p3[b] = c[b] + (k & 2 ? h[b] : -h[b]);
            float n3[3] = {0, 0, 0};
            n3[n] = sign;
            // Indices start at the list's current vertex count, so each call appends 24 unshared
            // vertices that give flat normals; the indices are 16-bit.
            strip.push_back(uint16_t(v.vertexCount()));
            v.positions.insert(v.positions.end(), p3, p3 + 3);
            v.normals.insert(v.normals.end(), n3, n3 + 3);
            v.uvs.push_back(k & 1 ? 1.0f : 0.0f);
            v.uvs.push_back(k & 2 ? 1.0f : 0.0f);
        }
        p.prims.push_back(strip);
    }
}

void addBoxMesh(Model& m, int hnode, int hmaterial, const float c[3], const float h[3])
{
    ModelVertexList v;
    ModelPrimList p;
    boxFaces(v, p, c, h);
    ModelMeshset ms;
    ms.node = hnode;
    // Indices are taken before the push_backs so they name the new lists; subobjs[0] and node
    // hnode must already exist.
    ms.matrix = m.nodes[hnode].matrix;
    ms.material = hmaterial;
    ms.vtxList = int(m.vtxLists.size());
    ms.primList = int(m.primLists.size());
    m.vtxLists.push_back(v);
    m.primLists.push_back(p);
    m.subobjs[0].meshsets.push_back(ms);
}

int addNamedNode(Model& m, int hparent, const std::string& hname, float hx, float hy, float hz)
{
    ModelNode n;
    n.parent = hparent;
    n.translation[0] = hx;
    n.translation[1] = hy;
    n.translation[2] = hz;
    // nodeNames stays index-aligned with nodes only while every node is added here; the new node's
    // index is returned.
    m.nodes.push_back(n);
    m.nodeNames.push_back(hname);
    return int(m.nodes.size() - 1);
}

// Builds a one-node, one-material model whose box spans -size to +size on each axis, drawn with
// texture number 0 and a texture file of that name using minFilter 5.
Model boxModel(const std::string& texture, float size)
{
    Model m;
    m.nodes.push_back(ModelNode());
    m.nodes[0].matrix = 0;
    m.nodeNames = {"root"};
    m.colors.push_back(ModelColor());
    m.logics.push_back(ModelLogic());
    ModelMaterial mat;
    mat.textures.push_back(ModelTexRef());
    m.materials.push_back(mat);
    ModelVertexList v;
    ModelPrimList p;
    const float c[3] = {0, 0, 0}, h[3] = {size, size, size};
    boxFaces(v, p, c, h);
    m.vtxLists.push_back(v);
    m.primLists.push_back(p);
    ModelSubobj s;
    s.meshsets.push_back(ModelMeshset());
    s.texNums = {0};
    m.subobjs.push_back(s);
    ModelTexFile t;
    t.name = texture;
    t.minFilter = 5;
    m.texFiles.push_back(t);
    return m;
}

}  // namespace demodata
