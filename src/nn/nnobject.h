/*
 * Declares the records the model and motion code reads: chunk headers of the binary container,
 * flag values for object, submesh, material, vertex and primitive kinds, node and meshset records
 * kept in the file's byte layout, and descriptors holding native pointers. Materials, vertex
 * lists, primitive lists, cameras and lights are each reached through a small record pairing an
 * fType with a void pointer. Nodes form a tree through 16-bit child and sibling indices, with -1
 * ending a chain, and motions are lists of submotions addressed by node index.
 */
#pragma once

#include "nn/nntypes.h"

// The model data model. Files keep 32-bit offsets; the set-up
// (kernel/tallowmir/smpbin) gives these records with native pointers. Records
// without pointer fields keep the file's byte layout and are used in place in
// the file image; the others are built beside it.

// Container.
constexpr Uint32 NNBIN_ID(char a, char b, char c, char d)
{
    // Packs the first character into the low byte. NNBIN_ID('N','L','I','F') is 0x46494C4E, which
    // stored little-endian reads back as the bytes N, L, I, F, so a chunk Id compares as one
    // Uint32.
    return Uint32(Uint8(a)) | Uint32(Uint8(b)) << 8 | Uint32(Uint8(c)) << 16 | Uint32(Uint8(d)) << 24;
}
constexpr Uint32 NND_BINCNK_FILE = NNBIN_ID('N', 'L', 'I', 'F');
constexpr Uint32 NND_BINCNK_NOF0 = NNBIN_ID('N', 'O', 'F', '0');
constexpr Uint32 NND_BINCNK_END = NNBIN_ID('N', 'E', 'N', 'D');
constexpr Uint32 NND_BINCNK_OBJECT = NNBIN_ID('N', 'L', 'O', 'B');
constexpr Uint32 NND_BINCNK_TEXFILELIST = NNBIN_ID('N', 'L', 'T', 'L');
constexpr Uint32 NND_BINCNK_NODENAMELIST = NNBIN_ID('N', 'L', 'N', 'N');
constexpr Uint32 NND_BINCNK_MORPHTARGET = NNBIN_ID('N', 'L', 'M', 'T');
constexpr Uint32 NND_BINCNK_MOTION = NNBIN_ID('N', 'L', 'M', 'O');
constexpr Uint32 NND_BINCNK_MATMOTION = NNBIN_ID('N', 'L', 'M', 'A');
constexpr Uint32 NND_BINCNK_CAMMOTION = NNBIN_ID('N', 'L', 'M', 'C');
constexpr Uint32 NND_BINCNK_LIGHTMOTION = NNBIN_ID('N', 'L', 'M', 'L');
constexpr Uint32 NND_BINCNK_MORPHMOTION = NNBIN_ID('N', 'L', 'M', 'M');
constexpr Uint32 NND_BINCNK_CAMERA = NNBIN_ID('N', 'L', 'C', 'A');
constexpr Uint32 NND_BINCNK_LIGHT = NNBIN_ID('N', 'L', 'L', 'I');

struct NNS_BINCNK_FILEHEADER {
    Uint32 Id;
    Sint32 OfsNextId;
    Sint32 nChunk;
    Sint32 OfsData;
    Sint32 SizeData;
    Sint32 OfsNOF0;
    Sint32 SizeNOF0;
    Sint32 Version;
};

struct NNS_BINCNK_DATAHEADER {
    Uint32 Id;
    Sint32 OfsNextId;
    Sint32 OfsMainData;
    Sint32 Version;
};

struct NNS_BINCNK_NOF0HEADER {
    Uint32 Id;
    Sint32 OfsNextId;
    Sint32 nData;
    Sint32 Pad;
};

typedef Uint32 NNF_OBJECTTYPE;
typedef Uint32 NNF_NODETYPE;
typedef Uint32 NNF_SUBOBJTYPE;
typedef Uint32 NNF_MATTYPE;
typedef Uint32 NNF_VTXTYPE;
typedef Uint32 NNF_PRIMTYPE;
typedef Uint32 NNF_MATFLAG;
typedef Uint32 NNF_MATCOLFLAG;
typedef Uint32 NNF_MATLOGICFLAG;
typedef Uint32 NNF_TEXMAPTYPE;
typedef Uint32 NNF_TEXTURETYPE;
typedef Uint32 NNF_TEXFILETYPE;
typedef Uint32 NNF_VTXARRAYTYPE;
typedef Uint32 NNF_TEXFLAG;
typedef Uint16 NNF_TEXFILE_MINFILTER;
typedef Uint16 NNF_TEXFILE_MAGFILTER;
typedef Sint32 NNS_TEXCOORDTYPE;

enum : Uint32 {
    NNF_OBJECTTYPE_SEPARATE_ARRAYS = 0x40,
    // The mask is exactly SEPARATE_ARRAYS | COPIED (0x40 | 0x80), so one AND extracts both array
    // bits.
    NNF_OBJECTTYPE_ARRAYS_MASK = 0xC0,
    NNF_OBJECTTYPE_COPIED = 0x80,
    NNF_OBJECTTYPE_NO_BUFFER_OBJECT = 0x10000,
    NNF_OBJECTTYPE_BUFFER_OBJECT = 0x1000000,
};

enum : Uint32 {
    NND_SUBOBJTYPE_OPAQUE = 0x1,
    NND_SUBOBJTYPE_TRANSLUCENT = 0x2,
    NND_SUBOBJTYPE_PUNCHTHROUGH = 0x4,
    NND_SUBOBJTYPE_MESHSET_MATRIX = 0x100,
    NND_SUBOBJTYPE_SKINNED = 0x200,
    NND_SUBOBJTYPE_ALL = 0x80000000,
};

enum : Uint32 {
    // The three flag families share one anonymous enum, so values repeat (the GL bit is 0x1 for
    // materials, vertices and primitives). Each value means something only against its own fType
    // field.
    NNF_MATTYPE_GL = 0x1,
    NNF_MATTYPE_STDSHADER = 0x2,
    NNF_MATTYPE_USERPROFILE = 0x4,
    NNF_VTXTYPE_GL = 0x1,
    NNF_VTXTYPE_BUFFER_OBJECT = 0x10,
    NNF_VTXTYPE_COMMON_MASK = 0xFF0000,
    NNF_PRIMTYPE_GL = 0x1,
    NNF_PRIMTYPE_BUFFER_OBJECT = 0x2,
    NNF_PRIMTYPE_COMMON_STRIP_CW = 0x10000,
    NNF_PRIMTYPE_COMMON_STRIP_CCW = 0x20000,
    NNF_PRIMTYPE_COMMON_TRIANGLE_LIST = 0x40000,
    NNF_PRIMTYPE_COMMON_QUAD_LIST = 0x80000,
    NNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST = 0x100000,
};

enum : Uint32 {
    NND_VTXARRAYTYPE_GL_POS = 0x1,
    NND_VTXARRAYTYPE_GL_WGT = 0x2,
    NND_VTXARRAYTYPE_GL_MTXIDX = 0x4,
    NND_VTXARRAYTYPE_GL_NRM = 0x8,
    NND_VTXARRAYTYPE_GL_COL = 0x10,
    NND_VTXARRAYTYPE_GL_COL2 = 0x20,
    NND_VTXARRAYTYPE_GL_TAN = 0x40,
    NND_VTXARRAYTYPE_GL_BNRM = 0x80,
    NND_VTXARRAYTYPE_GL_TEX0 = 0x100,
    NND_VTXARRAYTYPE_GL_TEX1 = 0x200,
    NND_VTXARRAYTYPE_GL_TEX2 = 0x400,
    NND_VTXARRAYTYPE_GL_TEX3 = 0x800,
    NND_VTXARRAYTYPE_GL_INDEX = 0x10000,
    NND_VTXARRAYTYPE_GL_FOGCOORD = 0x20000,
    NND_VTXARRAYTYPE_GL_EDGEFLAG = 0x40000,
    NND_VTXARRAYTYPE_REVERSE_NORMAL = 0x8000000,
    NND_VTXARRAYTYPE_REVERSE_TANGENT = 0x10000000,
    NND_VTXARRAYTYPE_REVERSE_BINORMAL = 0x20000000,
    NND_VTXARRAYTYPE_OBJECT_SPACE_NORMAL = 0x40000000,
    NND_VTXARRAYTYPE_MORPH_TARGET_DIFF = 0x80000000,
};

// Texture kinds of standard-shader textures: each kind bit's index selects the
// per-kind material controls.
enum NNE_TEXTURETYPE {
    // A kind's bit is 1 shifted by its value. For example, SPECULAR (5) is bit 0x20 and OPACITY
    // (10) is 0x400.
    NNE_TEXTURETYPE_NORMAL = 0,
    NNE_TEXTURETYPE_BASE = 1,
    NNE_TEXTURETYPE_DECAL = 2,
    NNE_TEXTURETYPE_DECAL2 = 3,
    NNE_TEXTURETYPE_DECAL3 = 4,
    NNE_TEXTURETYPE_SPECULAR = 5,
    NNE_TEXTURETYPE_SHININESS = 6,
    NNE_TEXTURETYPE_ENVMASK = 7,
    NNE_TEXTURETYPE_MODULATE = 8,
    NNE_TEXTURETYPE_ADD = 9,
    NNE_TEXTURETYPE_OPACITY = 10,
    NNE_TEXTURETYPE_USER1 = 11,
    NNE_TEXTURETYPE_USER2 = 12,
    NNE_TEXTURETYPE_USER3 = 13,
    NNE_TEXTURETYPE_USER4 = 14,
    NNE_TEXTURETYPE_USER5 = 15,
    NNE_TEXTURETYPE_USER6 = 16,
    NNE_TEXTURETYPE_USER7 = 17,
    NNE_TEXTURETYPE_USER8 = 18,
    NNE_TEXTURETYPE_DUALPARABOLOID = 19,
};

// Records used in place (the file's layout).
struct NNS_NODE {
    // The walks test these bits. 0x8 makes the palette entry the node matrix itself, 0x80 inverts
    // InvInitMtx as orthonormal, 0xF00 picks the rotation order (0x100 XZY, 0x400 ZXY, otherwise
    // XYZ), 0x1000 copies the base's 3x3 part, 0x40000 shifted by c normalises column c, and
    // 0x4000 marks an IK chain start.
    NNF_NODETYPE fType;
    // This is the palette slot the node writes. With -1 the node has no entry and is skipped by
    // the palette and status code.
    Sint16 iMatrix;
    Sint16 iParent;
    // Walks visit a node, then its child subtree, then its sibling. A -1 child ends the descent
    // and a -1 sibling ends the chain.
    Sint16 iChild;
    Sint16 iSibling;
    NNS_VECTOR Translation;
    NNS_ROTATE_A32 Rotation;
    NNS_VECTOR Scaling;
    // Unless fType has 0x8, the palette entry is the node matrix times this matrix.
    NNS_MATRIX InvInitMtx;
    NNS_VECTOR Center;
    Float Radius;
    Uint32 User;
    union {
        Float SIIKBoneLength;  // an IK bone's length
        Float BoundingBoxX;    // any other node's half extent on X
    };
    Float BoundingBoxY;
    Float BoundingBoxZ;
};

struct NNS_MESHSET {
    NNS_VECTOR Center;
    Float Radius;
    Sint32 iNode;
    Sint32 iMatrix;
    Sint32 iMaterial;
    Sint32 iVtxList;
    Sint32 iPrimList;
    Uint32 Reserved2;
    Uint32 Reserved1;
    Uint32 Reserved0;
};

struct NNS_MATERIAL_GL_COLOR {
    NNF_MATCOLFLAG fFlag;
    NNS_RGBA Ambient;
    NNS_RGBA Diffuse;
    NNS_RGBA Specular;
    NNS_RGBA Emission;
    Float Shininess;
    Uint32 VtxColMaterial;
};

struct NNS_MATERIAL_STDSHADER_COLOR {
    NNF_MATCOLFLAG fFlag;
    NNS_RGBA Ambient;
    NNS_RGBA Diffuse;
    NNS_RGBA Specular;
    NNS_RGBA Emission;
    Float Shininess;
    Float SpecularIntensity;
};

struct NNS_MATERIAL_LOGIC {
    NNF_MATLOGICFLAG fFlag;
    Uint16 SrcFactorRGB;
    Uint16 DstFactorRGB;
    Uint16 SrcFactorA;
    Uint16 DstFactorA;
    NNS_RGBA BlendColor;
    Uint16 BlendOp;
    Uint16 LogicOp;
    Uint16 AlphaFunc;
    Uint16 DepthFunc;
    Float AlphaRef;
};

struct NNS_MATERIAL_GL_COMBINE {
    Uint16 CombineRGB, Source0RGB, Operand0RGB, Source1RGB, Operand1RGB, Source2RGB, Operand2RGB;
    Uint16 CombineAlpha, Source0Alpha, Operand0Alpha, Source1Alpha, Operand1Alpha, Source2Alpha,
        Operand2Alpha;
};

struct NNS_MATERIAL_TEXFILTER {
    Uint16 MagFilter;
    Uint16 MinFilter;
    Float Anisotropy;
};

struct NNS_MATERIAL_TEXLOD {
    Sint32 BaseLevel;
    Sint32 MaxLevel;
    Float MinLOD;
    Float MaxLOD;
    Float LODBias;
};

// These records are read in place from the file image, so the asserts make any field or padding
// change fail the build. The combine record's 28 bytes are fourteen Uint16s with no padding, and
// the LOD record's 20 bytes are five 4-byte fields.
static_assert(sizeof(NNS_NODE) == 144, "node layout");
static_assert(sizeof(NNS_MESHSET) == 48, "meshset layout");
static_assert(sizeof(NNS_MATERIAL_GL_COLOR) == 76, "colour layout");
static_assert(sizeof(NNS_MATERIAL_STDSHADER_COLOR) == 76, "colour layout");
static_assert(sizeof(NNS_MATERIAL_LOGIC) == 40, "logic layout");
static_assert(sizeof(NNS_MATERIAL_GL_COMBINE) == 28, "combine layout");
static_assert(sizeof(NNS_MATERIAL_TEXFILTER) == 8, "filter layout");
static_assert(sizeof(NNS_MATERIAL_TEXLOD) == 20, "lod layout");

// Records with native pointers.
struct NNS_TEXINFO {
    Uint32 TexName;
    Uint32 GlobalIndex;
    Uint32 Bank;
    NNF_TEXFLAG Flag;
};

struct NNS_TEXLIST {
    Sint32 nTex;
    NNS_TEXINFO* pTexInfoList;
};

struct NNS_MATERIAL_GL_TEXMAP {
    NNF_TEXMAPTYPE fType;
    Sint32 iTexIdx;
    Sint32 EnvMode;
    NNS_MATERIAL_GL_COMBINE* pCombine;
    NNS_RGBA EnvColor;
    NNS_TEXCOORD Offset;
    NNS_TEXCOORD Scale;
    Sint32 WrapS;
    Sint32 WrapT;
    NNS_RGBA* pBorderColor;
    NNS_MATERIAL_TEXFILTER* pFilterMode;
    NNS_MATERIAL_TEXLOD* pLODParam;
    NNS_TEXINFO* pTexInfo;
    Uint32 Reserved1;
    Uint32 Reserved0;
};

struct NNS_MATERIAL_GL_DESC {
    NNF_MATFLAG fFlag;
    Uint32 User;
    NNS_MATERIAL_GL_COLOR* pColor;
    NNS_MATERIAL_GL_COLOR* pBackColor;
    NNS_MATERIAL_LOGIC* pLogic;
    Sint32 nTex;
    NNS_MATERIAL_GL_TEXMAP* pTexDesc;
};

struct NNS_MATERIAL_STDSHADER_TEXTURE {
    NNF_TEXTURETYPE fType;
    Sint32 iTexIdx;
    NNS_TEXCOORDTYPE TexCoord;
    Float Blend;
    NNS_TEXCOORD Offset;
    NNS_TEXCOORD Scale;
    Sint32 WrapS;
    Sint32 WrapT;
    NNS_RGBA* pBorderColor;
    NNS_MATERIAL_TEXFILTER* pFilterMode;
    NNS_MATERIAL_TEXLOD* pLODParam;
    NNS_TEXINFO* pTexInfo;
    Uint32 Reserved1;
    Uint32 Reserved0;
};

struct NNS_MATERIAL_STDSHADER_DESC {
    NNF_MATFLAG fFlag;
    Uint32 User;
    NNS_MATERIAL_STDSHADER_COLOR* pColor;
    NNS_MATERIAL_LOGIC* pLogic;
    NNF_TEXTURETYPE fTexType;
    Sint32 nTex;
    NNS_MATERIAL_STDSHADER_TEXTURE* pTexDesc;
    // Only the standard-shader descriptor carries this field; the GL descriptor has none.
    Uint32 UserProfile;  // 0 unless the material type has 0x4
};

struct NNS_MATERIALPTR {
    NNF_MATTYPE fType;
    void* pMaterial;
};

struct NNS_VTXARRAY_GL {
    Uint32 Type;
    Sint32 Size;
    Uint32 DataType;
    Sint32 Stride;
    void* Pointer;
};

struct NNS_VTXLIST_GL_DESC {
    Uint32 Type;
    Sint32 nVertex;
    Sint32 nArray;
    NNS_VTXARRAY_GL* pArray;
    Sint32 VertexBufferSize;
    void* pVertexBuffer;
    Sint32 nMatrix;
    Uint16* pMatrixIndices;
    Uint32 BufferName;
};

struct NNS_VTXARRAY_COMMON {
    NNF_VTXARRAYTYPE fType;
    Sint32 Number;
    Uint32 Size;
    void* pList;
};

struct NNS_VTXLIST_COMMON_DESC {
    NNS_VTXARRAY_COMMON List0;
    NNS_VTXARRAY_COMMON List1;
    NNS_VTXARRAY_COMMON List2;
    NNS_VTXARRAY_COMMON List3;
};

struct NNS_VTXLISTPTR {
    NNF_VTXTYPE fType;
    void* pVtxList;
};

struct NNS_PRIMLIST_GL_DESC {
    Uint32 Mode;
    Sint32* pCounts;
    Uint32 DataType;
    void** pIndices;
    Sint32 nPrim;
    Sint32 IndexBufferSize;
    void* pIndexBuffer;
    Uint32 BufferName;
};

struct NNS_PRIMLIST_COMMON_TRIANGLE_STRIP_L {
    Uint32 fType;
    Sint32 nIndexSetSize;
    Sint32 nStrip;
    Uint16* pLengthList;
    Uint16* pStripList;
};

struct NNS_PRIMLIST_COMMON_TRIANGLE_LIST {
    Uint32 fType;
    Sint32 nIndexSetSize;
    Sint32 nTriangle;
    Uint16* pTriangleList;
};

struct NNS_PRIMLIST_COMMON_QUAD_LIST {
    Uint32 fType;
    Sint32 nIndexSetSize;
    Sint32 nQuad;
    Uint16* pQuadList;
};

struct NNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST {
    Uint32 fType;
    Sint32 nIndexSetSize;
    Sint32 nTriangle;
    Uint16* pTriangleList;
    Sint32 nQuad;
    Uint16* pQuadList;
};

struct NNS_PRIMLISTPTR {
    NNF_PRIMTYPE fType;
    void* pPrimList;
};

struct NNS_SUBOBJ {
    NNF_SUBOBJTYPE fType;
    Sint32 nMeshset;
    NNS_MESHSET* pMeshsetList;
    Sint32 nTex;
    Sint32* pTexNumList;
};

// Walks start at node 0 of pNodeList, and nNode counts its entries. With nNode at most 0, the
// status recovery does nothing.
struct NNS_OBJECT {
    NNS_VECTOR Center;
    Float Radius;
    Sint32 nMaterial;
    NNS_MATERIALPTR* pMatPtrList;
    Sint32 nVtxList;
    NNS_VTXLISTPTR* pVtxListPtrList;
    Sint32 nPrimList;
    NNS_PRIMLISTPTR* pPrimListPtrList;
    Sint32 nNode;
    Sint32 MaxNodeDepth;
    NNS_NODE* pNodeList;
    Sint32 nMtxPal;
    Sint32 nSubobj;
    NNS_SUBOBJ* pSubobjList;
    Sint32 nTex;
    NNF_OBJECTTYPE fType;
    Sint32 Version;
    Float BoundingBoxX;
    Float BoundingBoxY;
    Float BoundingBoxZ;
};

struct NNS_TEXFILE {
    NNF_TEXFILETYPE fType;
    char* Filename;
    NNF_TEXFILE_MINFILTER MinFilter;
    NNF_TEXFILE_MAGFILTER MagFilter;
    Uint32 GlobalIndex;
    Uint32 Bank;
};

struct NNS_TEXFILELIST {
    Sint32 nTex;
    NNS_TEXFILE* pTexFileList;
};

// The sort type decides which lookup can binary-search. INDEX lists ascend by iNode and NAME lists
// ascend in strcmp order; the other lookup scans linearly. Any other value makes both lookups
// miss, with nullptr and -1.
enum NNE_NODENAME_SORTTYPE {
    NNE_NODENAME_SORTTYPE_INDEX = 0,
    NNE_NODENAME_SORTTYPE_NAME = 1,
};

struct NNS_NODENAME {
    Sint32 iNode;
    // Lookups compare this with strcmp, so it must be a NUL-terminated string in every entry.
    char* Name;
};

struct NNS_NODENAMELIST {
    Sint32 SortType;
    Sint32 nNode;
    NNS_NODENAME* pNodeNameList;
};

struct NNS_MORPHTARGET {
    Sint32 nVtxList;
    NNS_VTXLISTPTR* pMorphTarget;
};

struct NNS_MORPHTARGETLIST {
    Sint32 nMorphTarget;
    NNS_MORPHTARGET* pMorphTargetPtrList;
};

// Motions; keys are used in place.
typedef Uint32 NNF_MOTIONTYPE;
typedef Uint32 NNF_SUBMOTION_TYPE;
typedef Uint32 NNF_SMOTIPTYPE;

// Bits 0x1FFF00 of fType give the channel kind, and a node hide channel has no kind bit but
// NND_SMOTTYPE_NODEHIDE. For node channels Id is the node index, and hide channels outside
// 0..num-1 are skipped. Id0 and Id1 overlay the same four bytes as Id.
struct NNS_SUBMOTION {
    NNF_SUBMOTION_TYPE fType;
    NNF_SMOTIPTYPE fIPType;
    union {
        Sint32 Id;
        struct {
            Sint16 Id0;
            Sint16 Id1;
        };
    };
    // The channel applies only while the motion frame lies in StartFrame..EndFrame, both ends
    // included. fIPType then maps that frame into StartKeyFrame..EndKeyFrame before the keys are
    // read.
    Float StartFrame;
    Float EndFrame;
    Float StartKeyFrame;
    Float EndKeyFrame;
    Sint32 nKeyFrame;
    Sint32 KeySize;
    void* pKeyList;
};

// fType carries NNF_MOTIONTYPE_NODE and the frame-mode bits under NNF_MOTIONTYPE_FRAME_MASK. A
// caller's frame is mapped into StartFrame..EndFrame by those bits before any submotion is looked
// at.
struct NNS_MOTION {
    NNF_MOTIONTYPE fType;
    Float StartFrame;
    Float EndFrame;
    Sint32 nSubmotion;
    NNS_SUBMOTION* pSubmotion;
    Float FrameRate;
    Uint32 Reserved0;
    Uint32 Reserved1;
};

// Cameras (records used in place).
typedef Uint32 NNF_CAMERATYPE;
enum : Uint32 {
    NNE_CAMERATYPE_TARGET_ROLL = 0xFF,
    NNE_CAMERATYPE_TARGET_UPVECTOR = 0x17F,
    NNE_CAMERATYPE_TARGET_UPTARGET = 0x27F,
    NNE_CAMERATYPE_ROTATION = 0xC3F,
};

enum NNE_ROTATETYPE {
    NNE_ROTATETYPE_XYZ = 0,
    NNE_ROTATETYPE_XZY = 1,
    NNE_ROTATETYPE_YXZ = 2,
    NNE_ROTATETYPE_YZX = 3,
    NNE_ROTATETYPE_ZXY = 4,
    NNE_ROTATETYPE_ZYX = 5,
};

struct NNS_CAMERA_TARGET_ROLL {
    Uint32 User;
    Angle32 Fovy;
    Float Aspect;
    Float ZNear;
    Float ZFar;
    NNS_VECTOR Position;
    NNS_VECTOR Target;
    Angle32 Roll;
};

struct NNS_CAMERA_TARGET_UPVECTOR {
    Uint32 User;
    Angle32 Fovy;
    Float Aspect;
    Float ZNear;
    Float ZFar;
    NNS_VECTOR Position;
    NNS_VECTOR Target;
    NNS_VECTOR UpVector;
};

struct NNS_CAMERA_TARGET_UPTARGET {
    Uint32 User;
    Angle32 Fovy;
    Float Aspect;
    Float ZNear;
    Float ZFar;
    NNS_VECTOR Position;
    NNS_VECTOR Target;
    NNS_VECTOR UpTarget;
};

struct NNS_CAMERA_ROTATION {
    Uint32 User;
    Angle32 Fovy;
    Float Aspect;
    Float ZNear;
    Float ZFar;
    NNS_VECTOR Position;
    Sint32 RotType;
    NNS_ROTATE_A32 Rotation;
};

static_assert(sizeof(NNS_CAMERA_TARGET_ROLL) == 48, "camera layout");
// The up-vector and up-target records differ only in the name of their last vector, hence the
// equal 56-byte sizes.
static_assert(sizeof(NNS_CAMERA_TARGET_UPVECTOR) == 56, "camera layout");
static_assert(sizeof(NNS_CAMERA_TARGET_UPTARGET) == 56, "camera layout");
static_assert(sizeof(NNS_CAMERA_ROTATION) == 48, "camera layout");

struct NNS_CAMERAPTR {
    NNF_CAMERATYPE fType;
    void* pCamera;
};

// Lights: the record behind pLight is chosen by fType (its kinds and layouts
// belong to the light module) and used in place.
struct NNS_LIGHTPTR {
    Uint32 fType;
    void* pLight;
};
