/*
 * Reads a route model into flat per-mesh vertex arrays and loads the node names stored beside it.
 * The constructor points the loader's asset prefixes at the model's folder for the whole load, has
 * the loader set up the file in place, and lets loadVertexData_ unroll each vertex and primitive
 * list pair into a clMesh laid out as stride gives. It records each node's translation before
 * releasing the set-up, then loadNodeNameList_ reads the .lna file under the same prefixes.
 * m_initialized is set only when every step succeeds.
 */
#include "kelmor/drive/drive_mesh.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "kernel/tallowmir/smpbin.h"
#include "kernel/tallowmir/smptex.h"
#include "nn/nnnode.h"

namespace {

// OpenGL's values for float and unsigned short data and for triangle and triangle-strip modes,
// compared with what the model stores.
const Uint32 GL_FLOAT_TYPE = 0x1406;
const Uint32 GL_UNSIGNED_SHORT_TYPE = 0x1403;
const Uint32 GL_TRIANGLES_MODE = 4;
const Uint32 GL_TRIANGLE_STRIP_MODE = 5;

// The asset prefixes are process-wide; a load sets them for its folder and
// puts back what the caller had.
class clPathScope {
public:
    // The member initialisers capture the current prefixes before the body replaces them; the
    // destructor restores them on every return path of a load.
    explicit clPathScope(const std::string& hdir) : m_bin(smpBinGetFilePath()), m_tex(smpTexSetFilePath())
    {
        smpBinSetFilePath(hdir.c_str());
        smpTexSetFilePath(hdir.c_str());
    }
    ~clPathScope()
    {
        smpBinSetFilePath(m_bin.c_str());
        smpTexSetFilePath(m_tex.c_str());
    }

private:
    std::string m_bin;
    std::string m_tex;
};

// Read through the loader, so hleaf is relative to the prefix clPathScope set. A missing or empty
// file gives size 0 and false, and a short read also fails.
bool readLeaf(const std::string& hleaf, std::vector<uint8_t>* hbuf)
{
    Uint32 size = smpBinGetFileSize(hleaf.c_str());
    if (size == 0) return false;
    hbuf->assign(size, 0);
    return smpBinReadFile(hleaf.c_str(), hbuf->data(), size) == static_cast<Sint32>(size);
}

// One attribute array of a vertex list, read at its own stride.
struct stArray {
    const uint8_t* base = nullptr;
    int stride = 0;
};

}  // namespace

// Floats per vertex: position 3, normal 3, colour 1 (its four bytes in one float slot), texture
// coordinate 2; e.g. PNT is 3+3+2 = 8. An unlisted format counts as positions only.
int clDriveMesh::clMesh::stride(NNE_PRIM3D_FMT hformat)
{
    switch (hformat) {
    case NNE_PRIM3D_FMT_P: return 3;
    case NNE_PRIM3D_FMT_PN: return 6;
    case NNE_PRIM3D_FMT_PC: return 4;
    case NNE_PRIM3D_FMT_PNT: return 8;
    case NNE_PRIM3D_FMT_PCT: return 6;
    }
    return 3;
}

clDriveMesh::clDriveMesh(const char* hobject_file_name)
{
    if (hobject_file_name == nullptr) return;
    std::string name = hobject_file_name;
    // E.g. "data/route.bin" splits into dir "data/" and leaf "route.bin", and the names then come
    // from "data/route.lna"; without a slash, dir is empty.
    size_t slash = name.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    // paths lives to the end of the constructor, so loadNodeNameList_ also reads under dir.
    clPathScope paths(dir);

    std::vector<uint8_t> file;
    if (!readLeaf(leaf, &file)) {
        std::fprintf(stderr, "%s: cannot read the model\n", name.c_str());
        return;
    }
    NNS_OBJECT* object = nullptr;
    NNS_TEXFILELIST* textures = nullptr;
    // Set-up works on file's bytes in place; anything taken from object must be read before
    // smpBinReleaseSetUp, so node translations are taken first.
    smpBinSetUpObject(&object, &textures, file.data(), static_cast<Uint32>(file.size()), name.c_str());
    if (object == nullptr) {
        std::fprintf(stderr, "%s: holds no model\n", name.c_str());
        smpBinReleaseSetUp(file.data());
        return;
    }
    std::string why;
    bool meshes = loadVertexData_(object, &why);
    if (meshes && object->nNode > 0 && object->pNodeList != nullptr) {
        std::vector<NNS_TRS> trs(static_cast<size_t>(object->nNode));
        nnCalcTRSList(trs.data(), object);
        for (const NNS_TRS& t : trs) {
            // Three floats per node, in node order.
            m_node_translation.insert(m_node_translation.end(), {t.Translation.x, t.Translation.y, t.Translation.z});
        }
    }
    smpBinReleaseSetUp(file.data());
    if (!meshes) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
        return;
    }

    // The node names sit beside the model, with the extension replaced.
    size_t dot = leaf.rfind('.');
    std::string node_leaf = (dot == std::string::npos ? leaf : leaf.substr(0, dot)) + ".lna";
    if (!loadNodeNameList_(dir + node_leaf)) {
        std::fprintf(stderr, "%s: no node names in %s\n", name.c_str(), (dir + node_leaf).c_str());
        return;
    }
    m_initialized = true;
}

clDriveMesh::~clDriveMesh()
{
    // Undoes the set-up that loadNodeNameList_ did on this buffer.
    if (!m_node_name_buff.empty()) smpBinReleaseSetUp(m_node_name_buff.data());
}

bool clDriveMesh::loadVertexData_(const NNS_OBJECT* hobject, std::string* hwhy)
{
    int n = hobject->nVtxList;
    // Vertex list i pairs with primitive list i to make mesh i, which later becomes route plane i.
    if (n <= 0 || n != hobject->nPrimList) {
        *hwhy = "vertex and primitive lists do not pair up";
        return false;
    }
    m_center = hobject->Center;
    m_radius = hobject->Radius;
    m_mesh_num = n;
    m_mesh_list.assign(static_cast<size_t>(n), clMesh());
    for (int i = 0; i < n; ++i) {
        const NNS_VTXLISTPTR& vp = hobject->pVtxListPtrList[i];
        const NNS_PRIMLISTPTR& pp = hobject->pPrimListPtrList[i];
        std::string at = "mesh " + std::to_string(i) + ": ";
        if ((vp.fType & NNF_VTXTYPE_GL) == 0 || (pp.fType & NNF_PRIMTYPE_GL) == 0 || vp.pVtxList == nullptr ||
            pp.pPrimList == nullptr) {
            *hwhy = at + "not a GL vertex and primitive list";
            return false;
        }
        const NNS_VTXLIST_GL_DESC& v = *static_cast<const NNS_VTXLIST_GL_DESC*>(vp.pVtxList);
        const NNS_PRIMLIST_GL_DESC& p = *static_cast<const NNS_PRIMLIST_GL_DESC*>(pp.pPrimList);
        if (v.nArray < 1 || v.pArray == nullptr) {
            *hwhy = at + "no vertex arrays";
            return false;
        }
        // Position 1, normal 2, colour 4, texture coordinate 8.
        int flags = 0;
        stArray pos, nrm, col, tex;
        for (int a = 0; a < v.nArray; ++a) {
            const NNS_VTXARRAY_GL& arr = v.pArray[a];
            stArray* into = nullptr;
            int bit = 0;
            bool fits = false;
            switch (arr.Type) {
            case NND_VTXARRAYTYPE_GL_POS:
                into = &pos, bit = 1, fits = arr.DataType == GL_FLOAT_TYPE && arr.Size >= 3;
                break;
            case NND_VTXARRAYTYPE_GL_NRM:
                into = &nrm, bit = 2, fits = arr.DataType == GL_FLOAT_TYPE && arr.Size >= 3;
                break;
            case NND_VTXARRAYTYPE_GL_COL:
                // Colour fits as four components or as one packed non-float value; four bytes per
                // vertex are copied either way.
                into = &col, bit = 4, fits = arr.Size == 4 || (arr.Size == 1 && arr.DataType != GL_FLOAT_TYPE);
                break;
            case NND_VTXARRAYTYPE_GL_TEX0:
                into = &tex, bit = 8, fits = arr.DataType == GL_FLOAT_TYPE && arr.Size >= 2;
                break;
            default:
                continue;
            }
            // Set-up has checked that every element lies in the file; the
            // element sizes read here are no larger than those it checked.
            if (!fits || (arr.Pointer == nullptr && v.nVertex > 0)) {
                *hwhy = at + "vertex array of type " + std::to_string(arr.Type) + " has a layout we cannot read";
                return false;
            }
            into->base = static_cast<const uint8_t*>(arr.Pointer);
            into->stride = arr.Stride;
            flags |= bit;
        }
        clMesh& m = m_mesh_list[static_cast<size_t>(i)];
        // Positions are required. The accepted sets are 1 P, 3 PN, 5 PC, 11 PNT and 13 PCT, so
        // e.g. positions with texture coordinates only (9) is refused.
        if ((flags & 1) == 0) {
            *hwhy = at + "no positions";
            return false;
        }
        if (p.Mode != GL_TRIANGLES_MODE && p.Mode != GL_TRIANGLE_STRIP_MODE) {
            *hwhy = at + "primitive mode " + std::to_string(p.Mode) + " is neither triangles nor a strip";
            return false;
        }
        m.m_triangle_type = p.Mode == GL_TRIANGLES_MODE ? NNE_PRIM_TRIANGLE_LIST : NNE_PRIM_TRIANGLE_STRIP;
        m.m_num_vertex = v.nVertex;
        switch (flags) {
        case 1: m.m_format = NNE_PRIM3D_FMT_P; break;
        case 3: m.m_format = NNE_PRIM3D_FMT_PN; break;
        case 5: m.m_format = NNE_PRIM3D_FMT_PC; break;
        case 11: m.m_format = NNE_PRIM3D_FMT_PNT; break;
        case 13: m.m_format = NNE_PRIM3D_FMT_PCT; break;
        default:
            *hwhy = at + "vertex arrays " + std::to_string(flags) + " make no layout";
            return false;
        }
        // The mesh is unrolled: output vertex j is the source vertex named by index j, so at least
        // nVertex indices must exist; e.g. 12 bytes of indices give 6.
        int index_count = p.DataType == GL_UNSIGNED_SHORT_TYPE && p.pIndexBuffer ? p.IndexBufferSize / 2 : 0;
        if (index_count < m.m_num_vertex) {
            *hwhy = at + "fewer 16-bit indices than vertices";
            return false;
        }
        const uint8_t* ib = static_cast<const uint8_t*>(p.pIndexBuffer);
        int words = clMesh::stride(m.m_format);
        std::vector<float> data(static_cast<size_t>(m.m_num_vertex * words));
        std::vector<uint32_t> colors;
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (int j = 0; j < m.m_num_vertex; ++j) {
            uint16_t k;
            std::memcpy(&k, ib + 2 * j, 2);
            // Each index is checked against nVertex before any array is read at k times its
            // stride.
            if (k >= v.nVertex) {
                *hwhy = at + "index " + std::to_string(k) + " lies past its " + std::to_string(v.nVertex) + " vertices";
                return false;
            }
            float* out = &data[static_cast<size_t>(j * words)];
            std::memcpy(out, pos.base + static_cast<size_t>(k) * static_cast<size_t>(pos.stride), 12);
            int w = 3;
            if (flags & 2) {
                std::memcpy(out + w, nrm.base + static_cast<size_t>(k) * static_cast<size_t>(nrm.stride), 12);
                w += 3;
            }
            if (flags & 4) {
                uint32_t c;
                std::memcpy(&c, col.base + static_cast<size_t>(k) * static_cast<size_t>(col.stride), 4);
                // The colour's bytes go into a float slot unchanged and are also kept in
                // m_color_list.
                std::memcpy(out + w, &c, 4);
                colors.push_back(c);
                w += 1;
            }
            if (flags & 8) {
                std::memcpy(out + w, tex.base + static_cast<size_t>(k) * static_cast<size_t>(tex.stride), 8);
            }
            // Sums the unrolled positions, so a vertex named twice weighs twice in the centre.
            for (int c = 0; c < 3; ++c) sum[c] += out[c];
        }
        m.m_data = std::move(data);
        m.m_color_list = std::move(colors);
        // A mesh with no vertices keeps its default centre; buildPlane_ takes this average as the
        // plane centre.
        if (m.m_num_vertex > 0) {
            float inv = 1.0f / static_cast<float>(m.m_num_vertex);
            for (int c = 0; c < 3; ++c) m.m_center[c] = sum[c] * inv;
        }
    }
    return true;
}

bool clDriveMesh::loadNodeNameList_(const std::string& hnode_file_name)
{
    struct stat st;
    // The full path is checked for existence, but the bytes are read by leaf through the loader's
    // current prefix, which the constructor's clPathScope has set to the same folder.
    if (stat(hnode_file_name.c_str(), &st) != 0) return false;
    size_t slash = hnode_file_name.rfind('/');
    std::string leaf = slash == std::string::npos ? hnode_file_name : hnode_file_name.substr(slash + 1);
    // A previous set-up is released before the buffer is replaced.
    if (!m_node_name_buff.empty()) smpBinReleaseSetUp(m_node_name_buff.data());
    m_node_name_list = nullptr;
    if (!readLeaf(leaf, &m_node_name_buff)) return false;
    smpBinSetUpNodeNameList(&m_node_name_list, m_node_name_buff.data(), static_cast<Uint32>(m_node_name_buff.size()),
                            hnode_file_name.c_str());
    // Success means that set-up produced a name list.
    return m_node_name_list != nullptr;
}
