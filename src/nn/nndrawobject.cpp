/*
 * Draws objects made of subobjects and meshsets with OpenGL. nnDrawObject filters subobjects by
 * type and meshsets by node status, fills nngDrawCallBackVal and puts each meshset's material. It
 * then sends GL lists to drawGlVertexList and common lists to immediate-mode drawing.
 * drawGlVertexList chooses between normal lines, CPU skinning by nnDrawObjectVertexBlend, and
 * client arrays set by nnDrawObjectVertexList and drawn by nnDrawObjectPrimitiveList. The static
 * sRun, active only between nnBeginDrawObjectRun and nnEndDrawObjectRun, lets consecutive draws
 * skip re-putting an unchanged material or re-setting unchanged arrays, and every path that alters
 * arrays clears it. Arrays are locked per vertex list and unlocked on a change of list and at the
 * end.
 */
#include "nn/nndrawobject.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nndrawdivcolor.h"
#include "nn/nndrawnormal.h"
#include "nn/nndrawobjcmnvtx.h"
#include "nn/nnmath.h"
#include "nn/nnstdshader.h"
#include "nn/nnvertexread.h"

namespace {

// Generic vertex attribute slots shared by the array setup and the CPU-skinning path.
constexpr GLuint kAttrWeight = 1, kAttrMtxIdx = 5, kAttrTangent = 6, kAttrBinormal = 7;
// Scales a std::rand result below 2^31 into [0, 1).
constexpr Float kRandScale = 1.0f / 2147483648.0f;

Uint32 lowF(NNF_DRAWOBJ f)
{
    return Uint32(f);
}

// The high word carries bit 0x2, which selects the shader path. That path puts matrices as
// uniforms and enables the weight and matrix-index attributes.
Uint32 highF(NNF_DRAWOBJ f)
{
    return Uint32(f >> 32);
}

bool debugView(Uint32 F)
{
    return (F & 0x7000) != 0;
}

// What the last draw of a run left in force.
struct DrawRun {
    bool on = false;
    const NNS_MATERIALPTR* material = nullptr;
    NNF_DRAWOBJ materialFlag = 0;
    const NNS_VTXLIST_GL_DESC* arrays = nullptr;
    NNF_DRAWOBJ arraysFlag = 0;
};
DrawRun sRun;

// A meshset's material may be left as the run's previous one put it: the
// same record under the same flags, applied by the built-in code. A debug
// view colours by meshset, and a callback may do anything each time.
bool runKeepsMaterial(const NNS_DRAWCALLBACK_VAL& val)
{
    // 0x7300 covers the debug views and the normal and tangent views. The shader path and an
    // installed material callback also rule out keeping the material.
    const Uint32 F = lowF(val.DrawFlag), H = highF(val.DrawFlag);
    return sRun.on && sRun.material != nullptr && val.pMaterial == sRun.material &&
           val.DrawFlag == sRun.materialFlag && !(F & 0x7300) && !(H & 0x2) && nnGetMaterialCallback() == nullptr;
}

// Another path set the arrays its own way.
void runForgetArrays()
{
    sRun.arrays = nullptr;
}

void runPutMaterial(const NNS_DRAWCALLBACK_VAL& val)
{
    if (!sRun.on) {
        return;
    }
    const bool builtIn = nnGetMaterialCallback() == nullptr;
    // Under a callback, material is recorded as null, so runKeepsMaterial fails on the next
    // meshset and the material is put again.
    sRun.material = builtIn ? val.pMaterial : nullptr;
    sRun.materialFlag = val.DrawFlag;
    // Without textures and in the debug views the material turns texture
    // coordinate arrays off; a callback may touch anything.
    if (!builtIn || (lowF(val.DrawFlag) & 0x7B00)) {
        runForgetArrays();
    }
}

// One message per list and reason, not one a frame.
void refuse(const void* list, const char* why)
{
    static const void* lastList = nullptr;
    static const char* lastWhy = nullptr;
    if (list == lastList && why == lastWhy) {
        return;
    }
    lastList = list;
    lastWhy = why;
    std::fprintf(stderr, "object drawing: a skinned list is not drawn: %s\n", why);
}

void attrib(GLuint a, bool on)
{
    if (on) {
        _glEnableVertexAttribArrayARB(a);
    } else {
        _glDisableVertexAttribArrayARB(a);
    }
}

void clientState(GLenum s, bool on)
{
    if (on) {
        glEnableClientState(s);
    } else {
        glDisableClientState(s);
    }
}

// Texture unit u follows bit 0x100 << u; for example, unit 2 uses 0x400. The active client unit is
// returned to 0 so that later texture-coordinate pointer calls target unit 0.
void texCoordArrays(Uint32 T)
{
    for (GLenum unit = 0; unit < 4; ++unit) {
        _glClientActiveTexture(GL_TEXTURE0 + unit);
        clientState(GL_TEXTURE_COORD_ARRAY, T & (0x100u << unit));
    }
    _glClientActiveTexture(GL_TEXTURE0);
}

// In the debug views, colour arrays stay off so that per-vertex colours do not replace the debug
// colour.
void colourArrays(Uint32 T, Uint32 F)
{
    const bool dbg = debugView(F);
    clientState(GL_COLOR_ARRAY, !dbg && (T & 0x10));
    clientState(GL_SECONDARY_COLOR_ARRAY, !dbg && (T & 0x20));
}

NNS_VECTOR column(const NNS_MATRIX& m, int c)
{
    // The first three elements of column c in OpenGL's column-major layout.
    return {m.M[4 * c], m.M[4 * c + 1], m.M[4 * c + 2]};
}

// The strip view: each primitive in two alternating random colours.
struct StripColours {
    // pick asks nnPutColorStrip for a colour for primitive k, then draws six new random
    // components. Vertices alternate between c[0] and c[1] by the parity of their position.
    GLfloat c[2][3];
    void pick(Sint32 k, const NNS_DRAWCALLBACK_VAL& val)
    {
        nnPutColorStrip(k, val.iMeshset, val.iSubobject);
        for (auto& col : c) {
            for (GLfloat& x : col) {
                x = Float(std::rand()) * kRandScale;
            }
        }
    }
};

bool stripView(Uint32 F)
{
    return (F & 0x7000) == 0x3000;
}

void drawStripView(const NNS_PRIMLISTPTR* plistptr)
{
    const auto* p = static_cast<const NNS_PRIMLIST_GL_DESC*>(plistptr->pPrimList);
    if (p->DataType != GL_UNSIGNED_SHORT) {
        refuse(p, "its indices are not 16-bit");
        return;
    }
    NnMappedBuffer idx(GL_ELEMENT_ARRAY_BUFFER, p->BufferName, plistptr->fType & NNF_PRIMTYPE_BUFFER_OBJECT);
    StripColours sc;
    for (Sint32 k = 0; k < p->nPrim; ++k) {
        const Uint16* ix = nnIndicesAt(p->pIndices[k], idx.base);
        sc.pick(k, nngDrawCallBackVal);
        // The colour is set before glArrayElement so that it applies to that vertex. The arrays
        // come from whatever state nnDrawObjectVertexList left.
        glBegin(p->Mode);
        for (Sint32 i = 0; i < p->pCounts[k]; ++i) {
            glColor3fv(sc.c[i & 1]);
            glArrayElement(ix[i]);
        }
        glEnd();
    }
}

// The checks run in this order. The normal views go first. Next, a skinned list without the shader
// path, or in a debug view, is skinned on the CPU; that path rewrites client state, so any lock is
// released and the run forgets its arrays. Otherwise the arrays are set and locked only when the
// vertex list changes.
void drawGlVertexList(Sint32 iVtxList, Sint32* locked, const NNS_VTXLISTPTR* vp, const NNS_PRIMLISTPTR* pp,
                      NNS_MATRIX* pal, Uint32 subType, NNF_DRAWOBJ flag)
{
    const Uint32 F = lowF(flag), H = highF(flag);
    const auto* vd = static_cast<const NNS_VTXLIST_GL_DESC*>(vp->pVtxList);
    if (F & 0x300) {
        runForgetArrays();
        nnDrawObjectNormal(vp, pp, pal, flag);
        return;
    }
    if ((subType & NND_SUBOBJTYPE_SKINNED) && (!(H & 0x2) || debugView(F))) {
        if (*locked != -1) {
            _glUnlockArraysEXT();
        }
        *locked = -1;
        runForgetArrays();
        nnDrawObjectVertexBlend(vp, pp, pal, flag);
        return;
    }
    if (H & 0x2) {
        // The uniforms are put for every meshset, even when the list's arrays are already locked.
        nnPutShaderUniformMatrices(pal, vd->pMatrixIndices, vd->nMatrix);
    }
    if (*locked != iVtxList) {
        if (*locked != -1) {
            _glUnlockArraysEXT();
        }
        // Array setup is skipped when the run last set this same descriptor under the same flags.
        if (!(sRun.on && sRun.arrays == vd && sRun.arraysFlag == flag)) {
            nnDrawObjectVertexList(vd, flag);
            if (sRun.on) {
                sRun.arrays = vd;
                sRun.arraysFlag = flag;
            }
        }
        // The whole list is locked, and locked records which list holds the lock so that the next
        // meshset can reuse it.
        _glLockArraysEXT(0, vd->nVertex);
        *locked = iVtxList;
    }
    nnDrawObjectPrimitiveList(pp, flag);
}

}  // namespace

void nnBeginDrawObjectRun()
{
    sRun = DrawRun();
    sRun.on = true;
}

void nnEndDrawObjectRun()
{
    sRun = DrawRun();
}

void nnForgetDrawObjectRunMaterial()
{
    sRun.material = nullptr;
}

// The list's buffer is bound and each array is enabled by its Type bit. Every pointer is then
// reset to offset 0, so an array absent from pArray does not keep a previous list's pointer.
// Finally the pointers are set from pArray. While a buffer is bound, Pointer is read as an offset
// into it.
void nnDrawObjectVertexList(const NNS_VTXLIST_GL_DESC* d, NNF_DRAWOBJ flag)
{
    const Uint32 F = lowF(flag), H = highF(flag), T = d->Type;
    _glBindBuffer(GL_ARRAY_BUFFER, d->BufferName);
    clientState(GL_VERTEX_ARRAY, T & 0x1);
    clientState(GL_NORMAL_ARRAY, T & 0x8);
    colourArrays(T, F);
    attrib(kAttrTangent, T & 0x40);
    attrib(kAttrBinormal, T & 0x80);
    texCoordArrays(T);
    // For object-space normals, the constants below are the current values used while the normal,
    // tangent and binormal arrays are off. The tangent is (-1,0,0) when reversed.
    if (T & NND_VTXARRAYTYPE_OBJECT_SPACE_NORMAL) {
        glNormal3f(0, 0, 1);
        _glVertexAttrib3fARB(kAttrTangent, (T & NND_VTXARRAYTYPE_REVERSE_TANGENT) ? -1.0f : 1.0f, 0, 0);
        _glVertexAttrib3fARB(kAttrBinormal, 0, 1, 0);
    }
    // Weight and matrix-index attributes exist only on the shader path.
    attrib(kAttrWeight, (H & 0x2) && (T & 0x2));
    attrib(kAttrMtxIdx, (H & 0x2) && (T & 0x4));

    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    _glVertexAttribPointerARB(kAttrWeight, 1, GL_UNSIGNED_BYTE, GL_TRUE, 0, nullptr);
    _glVertexAttribPointerARB(kAttrMtxIdx, 1, GL_UNSIGNED_BYTE, GL_FALSE, 0, nullptr);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    _glVertexAttribPointerARB(kAttrTangent, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    _glVertexAttribPointerARB(kAttrBinormal, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glColorPointer(3, GL_FLOAT, 0, nullptr);
    _glSecondaryColorPointer(3, GL_FLOAT, 0, nullptr);
    for (GLenum unit = 0; unit < 4; ++unit) {
        _glClientActiveTexture(GL_TEXTURE0 + unit);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    }

    for (Sint32 i = 0; i < d->nArray; ++i) {
        const NNS_VTXARRAY_GL& a = d->pArray[i];
        switch (a.Type) {
        case NND_VTXARRAYTYPE_GL_POS:
            glVertexPointer(a.Size, a.DataType, a.Stride, a.Pointer);
            break;
        case NND_VTXARRAYTYPE_GL_WGT:
            if (H & 0x2) {
                _glVertexAttribPointerARB(kAttrWeight, a.Size, a.DataType, GL_TRUE, a.Stride, a.Pointer);
            }
            break;
        case NND_VTXARRAYTYPE_GL_MTXIDX:
            if (H & 0x2) {
                _glVertexAttribPointerARB(kAttrMtxIdx, a.Size, a.DataType, GL_FALSE, a.Stride, a.Pointer);
            }
            break;
        case NND_VTXARRAYTYPE_GL_NRM:
            glNormalPointer(a.DataType, a.Stride, a.Pointer);
            break;
        case NND_VTXARRAYTYPE_GL_COL:
            if (!debugView(F)) {
                glColorPointer(a.Size, a.DataType, a.Stride, a.Pointer);
            }
            break;
        case NND_VTXARRAYTYPE_GL_COL2:
            if (!debugView(F)) {
                _glSecondaryColorPointer(a.Size, a.DataType, a.Stride, a.Pointer);
            }
            break;
        case NND_VTXARRAYTYPE_GL_TAN:
            _glVertexAttribPointerARB(kAttrTangent, a.Size, a.DataType, GL_TRUE, a.Stride, a.Pointer);
            break;
        case NND_VTXARRAYTYPE_GL_BNRM:
            _glVertexAttribPointerARB(kAttrBinormal, a.Size, a.DataType, GL_TRUE, a.Stride, a.Pointer);
            break;
        case NND_VTXARRAYTYPE_GL_TEX0:
        case NND_VTXARRAYTYPE_GL_TEX1:
        case NND_VTXARRAYTYPE_GL_TEX2:
        case NND_VTXARRAYTYPE_GL_TEX3: {
            // Maps the Type value 0x100 to unit 0, 0x200 to 1, 0x400 to 2, and any other value to
            // 3.
            const GLenum unit = a.Type == 0x100 ? 0 : a.Type == 0x200 ? 1 : a.Type == 0x400 ? 2 : 3;
            _glClientActiveTexture(GL_TEXTURE0 + unit);
            glTexCoordPointer(a.Size, a.DataType, a.Stride, a.Pointer);
            break;
        }
        default:
            break;
        }
    }
    _glClientActiveTexture(GL_TEXTURE0);
}

void nnDrawObjectPrimitiveList(const NNS_PRIMLISTPTR* plistptr, NNF_DRAWOBJ flag)
{
    const auto* p = static_cast<const NNS_PRIMLIST_GL_DESC*>(plistptr->pPrimList);
    // The element buffer is bound before either path. The strip view draws vertex by vertex from
    // the same bound indices.
    _glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p->BufferName);
    if (stripView(lowF(flag))) {
        drawStripView(plistptr);
        return;
    }
    // One call draws every primitive; pCounts and pIndices hold one entry per primitive.
    _glMultiDrawElements(p->Mode, p->pCounts, p->DataType, const_cast<const void**>(p->pIndices), p->nPrim);
}

// Skinning on the CPU. On an unsupported list it prints a message and returns false, drawing
// nothing. Positions, normals, tangents and binormals are computed per vertex and sent directly,
// so their arrays are turned off. Colours and texture coordinates stay as arrays, read through the
// mapped data, and are fetched by glArrayElement.
bool nnDrawObjectVertexBlend(const NNS_VTXLISTPTR* vlistptr, const NNS_PRIMLISTPTR* plistptr,
                             const NNS_MATRIX* mtxpal, NNF_DRAWOBJ flag)
{
    const Uint32 F = lowF(flag);
    const auto* d = static_cast<const NNS_VTXLIST_GL_DESC*>(vlistptr->pVtxList);
    const auto* p = static_cast<const NNS_PRIMLIST_GL_DESC*>(plistptr->pPrimList);
    const NnVertexArrays ba = nnFindVertexArrays(d);
    if (p->DataType != GL_UNSIGNED_SHORT) {
        refuse(p, "its indices are not 16-bit");
        return false;
    }
    if (ba.pos == nullptr || ba.idx == nullptr) {
        refuse(d, "it has no positions or no matrix indices");
        return false;
    }
    const Sint32 n = ba.idx->Size;
    if (n < 1 || n > NND_CPU_BLEND_MAX_INFLUENCE || (n > 1 && ba.wgt == nullptr)) {
        refuse(d, "it has more than 16 influences a vertex, or no weights");
        return false;
    }
    // M and N hold at most NND_CPU_BLEND_MAX_MATRIX entries, and this check keeps the copy loop
    // below inside them.
    if (d->nMatrix < 0 || d->nMatrix > NND_CPU_BLEND_MAX_MATRIX) {
        refuse(d, "it has more than 16 local matrices");
        return false;
    }

    NnMappedBuffer vtx(GL_ARRAY_BUFFER, d->BufferName, vlistptr->fType & NNF_VTXTYPE_BUFFER_OBJECT);
    const Uint8* base = vtx.base;
    // Unbinding the array buffer makes the pointers from nnArrayAt act as client addresses.
    _glBindBuffer(GL_ARRAY_BUFFER, 0);
    clientState(GL_VERTEX_ARRAY, false);
    clientState(GL_NORMAL_ARRAY, false);
    for (GLuint a : {kAttrTangent, kAttrBinormal, kAttrWeight, kAttrMtxIdx}) {
        attrib(a, false);
    }
    const Uint32 T = d->Type;
    colourArrays(T, F);
    texCoordArrays(T);
    for (Sint32 i = 0; i < d->nArray; ++i) {
        const NNS_VTXARRAY_GL& a = d->pArray[i];
        const void* ptr = nnArrayAt(&a, base);
        if (a.Type == NND_VTXARRAYTYPE_GL_COL && !debugView(F)) {
            glColorPointer(a.Size, a.DataType, a.Stride, ptr);
        } else if (a.Type == NND_VTXARRAYTYPE_GL_COL2 && !debugView(F)) {
            _glSecondaryColorPointer(a.Size, a.DataType, a.Stride, ptr);
        } else if (a.Type >= NND_VTXARRAYTYPE_GL_TEX0 && a.Type <= NND_VTXARRAYTYPE_GL_TEX3 &&
                   (a.Type & (a.Type - 1)) == 0) {
            const GLenum unit = a.Type == 0x100 ? 0 : a.Type == 0x200 ? 1 : a.Type == 0x400 ? 2 : 3;
            _glClientActiveTexture(GL_TEXTURE0 + unit);
            glTexCoordPointer(a.Size, a.DataType, a.Stride, ptr);
        }
    }
    _glClientActiveTexture(GL_TEXTURE0);

    NNS_MATRIX M[NND_CPU_BLEND_MAX_MATRIX], N[NND_CPU_BLEND_MAX_MATRIX];
    for (Sint32 m = 0; m < d->nMatrix; ++m) {
        M[m] = mtxpal[d->pMatrixIndices[m]];
        nnInvertTransposeMatrix33(&N[m], &M[m]);
    }
    const bool osn = T & NND_VTXARRAYTYPE_OBJECT_SPACE_NORMAL;
    const bool strips = stripView(F);
    NnMappedBuffer idx(GL_ELEMENT_ARRAY_BUFFER, p->BufferName, plistptr->fType & NNF_PRIMTYPE_BUFFER_OBJECT);
    StripColours sc;
    for (Sint32 k = 0; k < p->nPrim; ++k) {
        const Uint16* ix = nnIndicesAt(p->pIndices[k], idx.base);
        if (strips) {
            sc.pick(k, nngDrawCallBackVal);
        }
        glBegin(GL_TRIANGLE_STRIP);
        for (Sint32 i = 0; i < p->pCounts[k]; ++i) {
            const Sint32 v = ix[i];
            if (v >= d->nVertex) {
                continue;  // names no vertex of the list
            }
            // With the vertex array off, glArrayElement only sets the colour and texture
            // coordinates of this vertex. The vertex is emitted by glVertex3fv at the end, after
            // the normal and attributes have been set.
            glArrayElement(v);
            if (strips) {
                glColor3fv(sc.c[i & 1]);
            }
            Float w[NND_CPU_BLEND_MAX_INFLUENCE];
            nnReadWeights(w, n, ba.wgt, base, v);
            const NNS_VECTOR p0 = nnReadPosition(ba.pos, base, v);
            // An absent array contributes a zero direction, and its result is not sent.
            const NNS_VECTOR n0 = ba.nrm ? nnReadDirection(ba.nrm, base, v) : NNS_VECTOR{0, 0, 0};
            const NNS_VECTOR t0 = ba.tan ? nnReadDirection(ba.tan, base, v) : NNS_VECTOR{0, 0, 0};
            const NNS_VECTOR b0 = ba.bin ? nnReadDirection(ba.bin, base, v) : NNS_VECTOR{0, 0, 0};
            NNS_VECTOR P = {0, 0, 0}, Nn = {0, 0, 0}, Tt = {0, 0, 0}, Bb = {0, 0, 0};
            for (Sint32 j = 0; j < n; ++j) {
                const Sint32 m = nnReadMatrixIndex(ba.idx, base, v, j);
                if (m >= d->nMatrix) {
                    continue;  // names no local matrix
                }
                NNS_VECTOR r;
                nnTransformVector(&r, &M[m], &p0);
                nnAddScaled(P, w[j], r);
                if (ba.nrm) {
                    nnRotateVector33(&r, N[m], n0);
                    nnAddScaled(Nn, w[j], r);
                }
                if (ba.tan) {
                    nnRotateVector33(&r, N[m], t0);
                    nnAddScaled(Tt, w[j], r);
                }
                if (ba.bin) {
                    nnRotateVector33(&r, N[m], b0);
                    nnAddScaled(Bb, w[j], r);
                }
                // The columns of the inverse transpose stand in for the constant normal, tangent
                // and binormal. Example: one weight of 1 with an identity matrix gives Nn (0,0,1),
                // Tt (1,0,0) and Bb (0,1,0), which is (-1,0,0) after a reverse-tangent flip. These
                // match the constants set in nnDrawObjectVertexList.
                if (osn) {
                    nnAddScaled(Nn, w[j], column(N[m], 2));
                    nnAddScaled(Tt, w[j], column(N[m], 0));
                    nnAddScaled(Bb, w[j], column(N[m], 1));
                }
            }
            if (ba.nrm) {
                glNormal3fv(&Nn.x);
            }
            if (ba.tan) {
                _glVertexAttrib3fvARB(kAttrTangent, &Tt.x);
            }
            if (ba.bin) {
                _glVertexAttrib3fvARB(kAttrBinormal, &Bb.x);
            }
            if (osn) {
                if (T & NND_VTXARRAYTYPE_REVERSE_TANGENT) {
                    Tt = {-Tt.x, -Tt.y, -Tt.z};
                }
                glNormal3fv(&Nn.x);
                _glVertexAttrib3fvARB(kAttrTangent, &Tt.x);
                _glVertexAttrib3fvARB(kAttrBinormal, &Bb.x);
            }
            glVertex3fv(&P.x);
        }
        glEnd();
    }
    return true;
}

void nnDrawObject(const NNS_OBJECT* obj, NNS_MATRIX* mtxpal, const NNF_NODESTATUS* nodestatlist,
                  NNF_SUBOBJTYPE subobjtype, NNF_DRAWOBJ flag)
{
    const Uint32 F = lowF(flag);
    // Flag bit 0x1 suppresses the whole draw.
    if ((F & 0x1) || obj == nullptr || obj->nSubobj < 1) {
        return;
    }
    NNS_DRAWCALLBACK_VAL& val = nngDrawCallBackVal;
    val.pObject = const_cast<NNS_OBJECT*>(obj);
    val.pMatrixPalette = mtxpal;
    val.pNodeStatusList = const_cast<NNF_NODESTATUS*>(nodestatlist);
    val.DrawSubobjType = subobjtype;
    val.DrawFlag = flag;
    val.iPrevMaterial = -1;
    val.iPrevVtxList = -1;
    // 0x80000000 selects 0x307. A subobject is drawn only if its type shares a bit with the mask
    // in 0x7 and also in 0x300.
    const Uint32 mask = subobjtype == 0x80000000u ? 0x307u : subobjtype;

    glShadeModel(GL_SMOOTH);
    // View 0x1000 draws the polygons as wireframe.
    glPolygonMode(GL_FRONT_AND_BACK, (F & 0x7000) == 0x1000 ? GL_LINE : GL_FILL);
    glMatrixMode(GL_MODELVIEW);

    Sint32 locked = -1;
    for (Sint32 i = 0; i < obj->nSubobj; ++i) {
        const NNS_SUBOBJ& sub = obj->pSubobjList[i];
        const Uint32 passed = mask & sub.fType;
        if (!(passed & 0x7) || !(passed & 0x300)) {
            continue;
        }
        val.iSubobject = i;
        // Skinned vertices are transformed by the palette, on the CPU or in the shader, so the
        // model-view is reset to avoid combining it with another transform.
        if (sub.fType & NND_SUBOBJTYPE_SKINNED) {
            glLoadIdentity();
        }
        for (Sint32 j = 0; j < sub.nMeshset; ++j) {
            const NNS_MESHSET& ms = sub.pMeshsetList[j];
            // Node status bit 0x1 skips the meshset.
            if (nodestatlist != nullptr && (nodestatlist[ms.iNode] & 0x1)) {
                continue;
            }
            val.iMeshset = j;
            val.iNode = ms.iNode;
            val.iMaterial = ms.iMaterial;
            val.pMaterial = &obj->pMatPtrList[ms.iMaterial];
            val.iVtxList = ms.iVtxList;
            val.pVtxListPtr = &obj->pVtxListPtrList[ms.iVtxList];
            val.bModified = NNE_FALSE;
            val.bReDraw = NNE_FALSE;
            if (sub.fType & NND_SUBOBJTYPE_MESHSET_MATRIX) {
                glLoadMatrixf(mtxpal[ms.iMatrix].M);
            }
            const NNS_VTXLISTPTR* vp = &obj->pVtxListPtrList[ms.iVtxList];
            const NNS_PRIMLISTPTR* pp = &obj->pPrimListPtrList[ms.iPrimList];
            // The draw repeats while the material callback sets bReDraw. A failed nnPutMaterial
            // leaves the loop and skips the meshset, whatever bReDraw holds.
            do {
                if (runKeepsMaterial(val)) {
                    // Still in force from the run's previous draw.
                } else if (!nnPutMaterial(&val)) {
                    runPutMaterial(val);
                    break;
                } else {
                    runPutMaterial(val);
                }
                val.iPrevMaterial = val.iMaterial;
                val.iPrevVtxList = val.iVtxList;
                if ((vp->fType & NNF_VTXTYPE_GL) && (pp->fType & NNF_PRIMTYPE_GL)) {
                    drawGlVertexList(ms.iVtxList, &locked, vp, pp, mtxpal, sub.fType, flag);
                } else if ((vp->fType & NNF_VTXTYPE_COMMON_MASK) && pp->pPrimList != nullptr &&
                           !(pp->fType & NNF_PRIMTYPE_GL)) {
                    // Immediate mode turns the arrays off: the next GL list sets its own up again.
                    if (locked != -1) {
                        _glUnlockArraysEXT();
                        locked = -1;
                    }
                    runForgetArrays();
                    // Normal lines are drawn for common lists only under 0x100, so 0x200 alone
                    // draws nothing for them.
                    if (!(F & 0x300)) {
                        nnDrawObjectCommonVertex(vp, pp, mtxpal, flag);
                    } else if (F & 0x100) {
                        nnDrawObjectCommonVertexNormal(vp, pp, mtxpal);
                    }
                }
            } while (val.bReDraw);
        }
    }
    // Releases the lock of the last GL list drawn.
    if (locked != -1) {
        _glUnlockArraysEXT();
    }
}
