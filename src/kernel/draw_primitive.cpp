/*
 * Loads a model file once, on the main thread. It checks that the model's first vertex and
 * primitive lists form one strip of 16-bit indices, and flattens that strip into 32-bit words in a
 * 3D primitive vertex format. The model's textures and first material logic are loaded as well. A
 * frame then calls begin to set the blend, texture, alpha, depth and light state, calls draw once
 * per posture, and finishes with end. For colour formats, draw rewrites the colour words in m_data
 * whenever the alpha changes. It always works from the colours kept as loaded, so repeated
 * rewrites never compound.
 */
#include "kernel/draw_primitive.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/app_system.h"
#include "kernel/graphics.h"
#include "kernel/tallowmir/smpbin.h"
#include "kernel/tallowmir/smptex.h"
#include "nn/nnmath.h"
#include "nn/nnsystem.h"
#include "nn/nntexture.h"

namespace {

// Returns the first array of the given type, or nullptr when the list has none.
const NNS_VTXARRAY_GL* findArray(const NNS_VTXLIST_GL_DESC& vd, Uint32 type)
{
    for (Sint32 i = 0; i < vd.nArray; ++i) {
        if (vd.pArray[i].Type == type) {
            return &vd.pArray[i];
        }
    }
    return nullptr;
}

// An absent array passes the check. Only an array that is present must have the expected component
// type and count.
bool arrayOk(const NNS_VTXARRAY_GL* a, Uint32 dataType, Sint32 size)
{
    return a == nullptr || (a->DataType == dataType && a->Size == size);
}

// Element v of an array: its bytes (the loader checked they lie in the image).
const uint8_t* element(const NNS_VTXARRAY_GL& a, Uint16 v)
{
    // Byte address of vertex v, found as stride times index past the array's start.
    return static_cast<const uint8_t*>(a.Pointer) + size_t(a.Stride) * v;
}

void putFloats(std::vector<uint32_t>& out, const NNS_VTXARRAY_GL& a, Uint16 v, int n)
{
    // Copies n words of float bits (at most 3) unchanged into out. The vertex data stays in 32-bit
    // words with the float bits kept exactly.
    uint32_t w[3];
    std::memcpy(w, element(a, v), sizeof(uint32_t) * size_t(n));
    out.insert(out.end(), w, w + n);
}

// The file's colour bytes r, g, b, a as the word 0xRRGGBBAA.
uint32_t colourWord(const NNS_VTXARRAY_GL& a, Uint16 v)
{
    const uint8_t* c = element(a, v);
    // For example, bytes 0x10, 0x20, 0x30, 0xFF give 0x102030FF. draw unpacks the word with the
    // same byte order.
    return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3];
}

bool refuse(const char* name, const char* why)
{
    std::fprintf(stderr, "draw primitive: \"%s\" is not drawn: %s\n", name != nullptr ? name : "?", why);
    // Always returns false, so callers can write return refuse(...).
    return false;
}

// Reads only the first material. It returns nullptr when there are no materials or when the first
// one is neither GL nor standard-shader.
const NNS_MATERIAL_LOGIC* firstLogic(const NNS_OBJECT* obj)
{
    if (obj->nMaterial < 1) {
        return nullptr;
    }
    const NNS_MATERIALPTR& m = obj->pMatPtrList[0];
    if (m.fType & NNF_MATTYPE_GL) {
        return static_cast<const NNS_MATERIAL_GL_DESC*>(m.pMaterial)->pLogic;
    }
    if (m.fType & NNF_MATTYPE_STDSHADER) {
        return static_cast<const NNS_MATERIAL_STDSHADER_DESC*>(m.pMaterial)->pLogic;
    }
    return nullptr;
}

}  // namespace

bool clDrawPrimitive::buildStrip(const NNS_OBJECT* obj, stStrip* strip, const char* name)
{
    // Only the first vertex list and the first primitive list are looked at. Any further lists are
    // ignored.
    if (obj->nVtxList < 1 || obj->nPrimList < 1 || !(obj->pVtxListPtrList[0].fType & NNF_VTXTYPE_GL) ||
        !(obj->pPrimListPtrList[0].fType & NNF_PRIMTYPE_GL)) {
        return refuse(name, "no GL vertex and primitive list");
    }
    const NNS_VTXLIST_GL_DESC& vd = *static_cast<const NNS_VTXLIST_GL_DESC*>(obj->pVtxListPtrList[0].pVtxList);
    const NNS_PRIMLIST_GL_DESC& pd = *static_cast<const NNS_PRIMLIST_GL_DESC*>(obj->pPrimListPtrList[0].pPrimList);
    // Each vertex must be used exactly once. The strip needs as many indices as there are
    // vertices, so a strip that repeats vertices is refused.
    if (vd.nVertex < 1 || pd.Mode != GL_TRIANGLE_STRIP || pd.nPrim != 1 || pd.DataType != GL_UNSIGNED_SHORT ||
        pd.pCounts[0] != vd.nVertex) {
        return refuse(name, "not a single strip of 16-bit indices, one per vertex");
    }
    const NNS_VTXARRAY_GL* pos = findArray(vd, NND_VTXARRAYTYPE_GL_POS);
    const NNS_VTXARRAY_GL* nrm = findArray(vd, NND_VTXARRAYTYPE_GL_NRM);
    const NNS_VTXARRAY_GL* col = findArray(vd, NND_VTXARRAYTYPE_GL_COL);
    const NNS_VTXARRAY_GL* tex = findArray(vd, NND_VTXARRAYTYPE_GL_TEX0);
    // Positions are required. Normals, colours and texture coordinates are each optional, but any
    // that are present must have these types.
    if (pos == nullptr || !arrayOk(pos, GL_FLOAT, 3) || !arrayOk(nrm, GL_FLOAT, 3) ||
        !arrayOk(col, GL_UNSIGNED_BYTE, 4) || !arrayOk(tex, GL_FLOAT, 2)) {
        return refuse(name, "its vertex arrays are not float positions, normals, coordinates and byte colours");
    }
    if (nrm != nullptr && col != nullptr) {
        return refuse(name, "it has both normals and colours");
    }
    if (nrm == nullptr && col == nullptr && tex == nullptr) {
        return refuse(name, "it has positions alone");
    }
    // Per-vertex word layouts: PN has position 3 and normal 3 (6 words); PNT adds texture 2 (8
    // words); PC has position 3 and colour 1 (4 words); PCT adds texture 2 (6 words).
    if (nrm != nullptr) {
        strip->format = tex != nullptr ? NNE_PRIM3D_FMT_PNT : NNE_PRIM3D_FMT_PN;
    } else {
        strip->format = tex != nullptr ? NNE_PRIM3D_FMT_PCT : NNE_PRIM3D_FMT_PC;
    }
    const Uint16* index = static_cast<const Uint16*>(pd.pIndices[0]);
    strip->num_vertex = vd.nVertex;
    strip->data.clear();
    strip->colors.clear();
    for (Sint32 i = 0; i < vd.nVertex; ++i) {
        const Uint16 v = index[i];
        // On a bad index the function returns at once, so strip->data and strip->colors are left
        // partly filled.
        if (v >= vd.nVertex) {
            return refuse(name, "an index names no vertex");
        }
        putFloats(strip->data, *pos, v, 3);
        if (nrm != nullptr) {
            putFloats(strip->data, *nrm, v, 3);
        } else {
            // Without a colour array, each vertex gets opaque white 0xFFFFFFFF. The same word is
            // also kept in colors so that draw can rescale it later.
            const uint32_t c = col != nullptr ? colourWord(*col, v) : 0xFFFFFFFFu;
            strip->data.push_back(c);
            strip->colors.push_back(c);
        }
        if (tex != nullptr) {
            putFloats(strip->data, *tex, v, 2);
        }
    }
    return true;
}

clDrawPrimitive::clDrawPrimitive(const char* hobject_file_name)
{
    // Default material logic used when the model has none: source-alpha over
    // one-minus-source-alpha blending with add, alpha passing only above 0, and depth passing on
    // less-or-equal.
    std::memset(&m_logic, 0, sizeof(m_logic));
    m_logic.fFlag = 0x11;
    m_logic.SrcFactorRGB = m_logic.SrcFactorA = GL_SRC_ALPHA;
    m_logic.DstFactorRGB = m_logic.DstFactorA = GL_ONE_MINUS_SRC_ALPHA;
    m_logic.BlendOp = GL_FUNC_ADD;
    m_logic.LogicOp = GL_COPY;
    m_logic.AlphaFunc = GL_GREATER;
    m_logic.DepthFunc = GL_LEQUAL;
    m_logic.AlphaRef = 0.0f;
    // A null name leaves the object unloaded. load can then be called later.
    if (hobject_file_name != nullptr) {
        load(hobject_file_name);
    }
}

clDrawPrimitive::~clDrawPrimitive()
{
    if (m_texture_list != nullptr) {
        smpTexRelease(m_texture_list);
    }
}

bool clDrawPrimitive::load(const char* hobject_file_name)
{
    // Refused while the application is live and the caller is off its main thread, and also once
    // loaded. A second load never replaces the first.
    if ((clAppSystem::isLive() && !clAppSystem::getInstance().isMainThread()) || m_load) {
        return false;
    }
    const std::string name(hobject_file_name);
    const size_t slash = name.rfind('/');
    // Splits the path at its last slash. "models/ring.bin" gives the directory "models/" and the
    // leaf "ring.bin", while a name without a slash is read from "./". Both loaders then look up
    // files in that directory.
    const std::string dir = slash == std::string::npos ? std::string("./") : name.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    smpBinSetFilePath(dir.c_str());
    smpTexSetFilePath(dir.c_str());

    const Uint32 size = smpBinGetFileSize(leaf.c_str());
    // The buffer is uint64_t words, which gives 8-byte alignment, and it is rounded up. For
    // example, 13 bytes need 2 words. A zero size skips the read and is treated as a failed read.
    std::unique_ptr<uint64_t[]> image(new uint64_t[(size + 7) / 8]());
    const Sint32 got = size > 0 ? smpBinReadFile(leaf.c_str(), image.get(), size) : -1;
    if (got <= 0) {
        return refuse(hobject_file_name, "it cannot be read");
    }
    NNS_OBJECT* obj = nullptr;
    NNS_TEXFILELIST* texfiles = nullptr;
    smpBinSetUpObject(&obj, &texfiles, image.get(), Uint32(got), hobject_file_name);
    stStrip strip;
    // The strip is read from the file image itself: a bound copy keeps its
    // vertices in buffer objects.
    const bool built = obj != nullptr ? buildStrip(obj, &strip, hobject_file_name)
                                      : refuse(hobject_file_name, "it holds no object");
    if (built) {
        if (texfiles != nullptr && texfiles->nTex >= 1) {
            // Texture setup happens only for a model that passed buildStrip. m_texture_list stays
            // null otherwise, and the destructor then releases nothing.
            m_texture_list_buff.reset(new uint64_t[(nnEstimateTexlistSize(texfiles->nTex) + 7) / 8]());
            nnSetUpTexlist(&m_texture_list, texfiles->nTex, m_texture_list_buff.get());
            smpTexLoadFile(m_texture_list, texfiles);
        }
        m_num_vertex = strip.num_vertex;
        m_center = obj->Center;
        m_radius = obj->Radius;
        m_format = strip.format;
        // A fixed copy of the strip words, which draw rewrites in place. The untouched loaded
        // colours stay in m_color_list as the source for every rewrite.
        m_data.reset(new uint32_t[strip.data.size()]);
        std::memcpy(m_data.get(), strip.data.data(), strip.data.size() * sizeof(uint32_t));
        if (!strip.colors.empty()) {
            m_color_list.reset(new uint32_t[strip.colors.size()]);
            std::memcpy(m_color_list.get(), strip.colors.data(), strip.colors.size() * sizeof(uint32_t));
        }
        // A model with materials is drawn unlit, without depth writes and without culling. A model
        // without materials keeps the member defaults for light, depth mask, cull and blend.
        if (obj->nMaterial >= 1) {
            m_light = NNE_PRIM_LIGHT_DISABLE;
            m_depth_mask = GL_FALSE;
            m_cull = NNE_PRIM_CULL_NONE;
            if (const NNS_MATERIAL_LOGIC* logic = firstLogic(obj)) {
                m_logic = *logic;
                // Source alpha with destination one counts as additive. Every other factor pair
                // falls back to ordinary alpha blending.
                m_blend = logic->SrcFactorRGB == GL_SRC_ALPHA && logic->DstFactorRGB == GL_ONE ? NNE_PRIM_BLEND_ADD
                                                                                             : NNE_PRIM_BLEND_BLEND;
            }
        }
        m_load = true;
    }
    // Runs whether or not the strip was built, once the image has been set up. The strip has
    // already been copied out by this point.
    smpBinReleaseSetUp(image.get());
    return m_load;
}

void clDrawPrimitive::begin()
{
    // Must come before any draw. draw only sets the matrix and the vertices, and relies on the
    // state set here.
    nnSetPrimitiveBlend(m_blend);
    nnSetPrimitiveTexNum(m_texture_list, 0);
    nnSetPrimitive3DAlphaFuncGL(m_logic.AlphaFunc, m_logic.AlphaRef);
    nnSetPrimitive3DDepthFuncGL(m_logic.DepthFunc);
    nnSetPrimitive3DDepthMaskGL(m_depth_mask);
    nnBeginDrawPrimitive3D(m_format, m_alpha_blend, m_light, m_cull);
}

void clDrawPrimitive::draw(const NNS_MATRIX& hposture_matrix, float halpha)
{
    if (!m_load) {
        return;
    }
    NNS_MATRIX m;
    // Without a live graphics system, the posture alone is used as the matrix.
    const NNS_MATRIX* view = clGraphics::isLive() ? &clGraphics::getInstance().getView().getCameraMatrix() : nullptr;
    if (view != nullptr) {
        nnMultiplyMatrix(&m, view, &hposture_matrix);
    } else {
        m = hposture_matrix;
    }
    // Clips the model's bounding sphere against the combined matrix. Nothing is drawn when it is
    // fully outside, and m_alpha is not updated in that case.
    if (nnCalcClip(&m_center, m_radius, &m) == NNF_CLIP_OUTSIDE) {
        return;
    }
    nnChangePrimitive3DMatrix(&m);
    // Clamps the alpha to the range 0 to 1. For example, -0.2 becomes 0 and 1.5 becomes 1.
    const float a = halpha < 0.0f ? 0.0f : (halpha > 1.0f ? 1.0f : halpha);
    if (m_format == NNE_PRIM3D_FMT_PN || m_format == NNE_PRIM3D_FMT_PNT) {
        // Formats with normals carry no per-vertex colour, so the alpha goes through the current
        // GL colour instead.
        glColor4f(1.0f, 1.0f, 1.0f, a);
    } else if (a != m_alpha) {
        // The colour word is the second field of PC and PCT vertices.
        const int stride = m_format == NNE_PRIM3D_FMT_PC ? 4 : 6;
        // Worked example with the loaded colour 0x804020FF at alpha 0.5. Under additive blending
        // every channel scales: 0x80 becomes 64, 0x40 becomes 32, 0x20 becomes 16 and 0xFF becomes
        // 127, giving 0x4020107F. Under ordinary blending only the alpha byte drops, giving
        // 0x8040207F. Any other blend writes the loaded colour back unchanged.
        for (int i = 0; i < m_num_vertex; ++i) {
            const uint32_t c = m_color_list[i];
            uint32_t r = c >> 24, g = (c >> 16) & 0xFF, b = (c >> 8) & 0xFF, al = c & 0xFF;
            if (m_blend == NNE_PRIM_BLEND_ADD) {
                r = uint32_t(float(r) * a);
                g = uint32_t(float(g) * a);
                b = uint32_t(float(b) * a);
                al = uint32_t(float(al) * a);
            } else if (m_blend == NNE_PRIM_BLEND_BLEND) {
                al = uint32_t(float(al) * a);
            }
            m_data[size_t(i) * stride + 3] = r << 24 | g << 16 | b << 8 | al;
        }
        ++m_color_rewrite_count;
    }
    // Recorded so that the next call skips the rewrite while the alpha stays the same. It starts
    // at 1, which matches the loaded colours.
    m_alpha = a;
    nnDrawPrimitive3D(NNE_PRIM_TRIANGLE_STRIP, m_data.get(), m_num_vertex);
}

void clDrawPrimitive::end()
{
    nnEndDrawPrimitive3D();
    // Resets the GL colour to opaque white, so the last alpha set in draw does not tint later
    // drawing.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
