/*
 * Checks a binary model image held in the caller's buffer and builds native records from it, then
 * hands out the record of a chosen chunk kind. setUp checks the file header and the pointer table,
 * and a Parser marks which 4-byte slots of the data area the table lists as pointer fields. The
 * Parser then walks the chunks, and each chunk's builder reads fields by offset, checks bounds,
 * counts and cross-indices, and either copies a record into the image's Arena or points into the
 * buffer in place. Builders memoise by offset, kind and count, so a record reached from several
 * parents is built once. Each built image stays in a global map keyed by buffer address, under a
 * mutex, until smpBinReleaseSetUp or a later setUp of the same buffer drops it; a refusal leaves a
 * per-thread message that smpBinLastError returns.
 */
#include "kernel/tallowmir/smpbin.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Native records of one image, in blocks that never move.
class Arena {
public:
    // Rounds the request up to 16 bytes and carves it from the current block. When the block's
    // remainder is too small, it starts a fresh zero-filled block of at least 64 KiB and abandons
    // the old tail. Blocks are only freed with the Arena, so every pointer handed out stays valid
    // for the image's lifetime. A request above 65536 bytes gets a block of exactly its rounded
    // size.
    void* alloc(size_t bytes)
    {
        // For example, 20 becomes (20 + 15) & ~15 = 32, while 48 stays 48, so every returned
        // pointer keeps 16-byte alignment within its block.
        bytes = (bytes + 15) & ~size_t(15);
        if (bytes > m_left) {
            size_t block = bytes > 65536 ? bytes : 65536;
            // The trailing () value-initialises the block, so record fields that a builder leaves
            // unset, such as a texture pointer on an early return, read as zero bytes.
            m_blocks.emplace_back(new uint8_t[block]());
            m_next = m_blocks.back().get();
            m_left = block;
        }
        void* p = m_next;
        m_next += bytes;
        m_left -= bytes;
        return p;
    }
    template <class T>
    T* make(size_t count)
    {
        // A zero count gives nullptr instead of a slot, which the builders store straight into
        // list pointers for empty lists.
        return count ? static_cast<T*>(alloc(sizeof(T) * count)) : nullptr;
    }

private:
    // Owns each block; a block is released only when the Arena, and with it its SetUpImage, is
    // destroyed.
    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
    uint8_t* m_next = nullptr;
    size_t m_left = 0;
};

// One walked chunk: its id and the record chunkMain built, nullptr for "NEND" and for ids that
// chunkMain does not build.
struct Chunk {
    Uint32 id;
    void* main;
};

// Everything built for one image; pointers handed to callers point into arena or into the caller's
// buffer, so both must outlive their use.
struct SetUpImage {
    Arena arena;
    std::vector<Chunk> chunks;  // in walk order, up to "NEND" or the chunk count
};

// Guards g_images; setUp parses without it and takes it only to insert the finished image.
std::mutex g_imagesLock;
// Keyed by the caller's buffer address, so one buffer has at most one set of built records at a
// time.
std::unordered_map<const void*, std::unique_ptr<SetUpImage>> g_images;
// Per thread, so a setUp failing on one thread does not overwrite the message another thread is
// reading; each setUp clears it first.
thread_local std::string g_lastError;

// The refusal thrown by bad and caught only in setUp, which turns it into g_lastError.
struct Bad {
    std::string what;
};

// Formats up to three unsigned long values into a 200-byte message (snprintf truncates longer
// text) and throws it as Bad; callers pass fewer values than the defaults allow, and extra
// arguments are ignored by the format.
[[noreturn]] void bad(const char* fmt, unsigned long a = 0, unsigned long b = 0, unsigned long c = 0)
{
    char text[200];
    std::snprintf(text, sizeof(text), fmt, a, b, c);
    throw Bad{text};
}

// What ptr returns for a null pointer field; callers test against it rather than against 0,
// because a listed field may hold offset 0.
constexpr Uint32 NONE = 0xFFFFFFFFu;

// Separates memo entries, so one offset read as two record types builds two records.
enum Kind {
    K_OBJECT,
    K_MATTABLE,
    K_MATGL,
    K_MATSTD,
    K_TEXMAPGL,
    K_TEXSTD,
    K_VTXTABLE,
    K_VTXGL,
    K_VTXCOMMON,
    K_VTXARRAYS,
    K_PRIMTABLE,
    K_PRIMGL,
    K_PRIMCOMMON,
    K_SUBOBJS,
    K_TEXFILES,
    K_NODENAMES,
    K_MORPH,
    K_MOTION,
    K_CAMERA,
    K_LIGHT,
};

// The count part also carries other discriminators: matStd stores its user-profile flag there,
// vtxGL its inObject flag and primCommon its primitive type word.
struct MemoKey {
    Uint32 off;
    int kind;
    Sint64 count;
    bool operator==(const MemoKey& o) const { return off == o.off && kind == o.kind && count == o.count; }
};
struct MemoHash {
    size_t operator()(const MemoKey& k) const
    {
        // The offset is shifted 8 bits so the kind lands in the low byte, and the count is shifted
        // 40 bits; a collision only costs an equality compare.
        return std::hash<Uint64>()((Uint64(k.off) << 8 | Uint64(k.kind)) ^ (Uint64(k.count) << 40));
    }
};

// Bytes per component of a GL data type; 0 for any other value, which vtxGL refuses as an
// impossible layout.
size_t glTypeSize(Uint32 t)
{
    switch (t) {
    case 0x1400:  // GL_BYTE
    case 0x1401:  // GL_UNSIGNED_BYTE
        return 1;
    case 0x1402:  // GL_SHORT
    case 0x1403:  // GL_UNSIGNED_SHORT
    case 0x140B:  // GL_HALF_FLOAT
        return 2;
    case 0x1404:  // GL_INT
    case 0x1405:  // GL_UNSIGNED_INT
    case 0x1406:  // GL_FLOAT
        return 4;
    case 0x140A:  // GL_DOUBLE
        return 8;
    default:
        return 0;
    }
}

// Linear scan of a short literal list.
bool oneOf(Uint32 v, std::initializer_list<Uint32> set)
{
    for (Uint32 x : set) {
        if (v == x) {
            return true;
        }
    }
    return false;
}

// Why an array of a drawn kind cannot be drawn: its component count or data
// type is one GL's pointer call refuses or the CPU readers (blending, strip
// colours, vector lines) do not read. Null when it can; kinds nothing draws
// pass.
const char* arrayLayoutFault(const NNS_VTXARRAY_GL& a)
{
    // The consecutive enumerators give BYTE 0x1400 up to FLOAT 0x1406, the same values glTypeSize
    // lists.
    enum : Uint32 { BYTE = 0x1400, UBYTE, SHORT, USHORT, INT, UINT, FLOAT, DOUBLE = 0x140A };
    const Uint32 t = a.DataType;
    const Sint32 n = a.Size;
    // Only the array kinds named here are checked; any other type word passes with nullptr.
    switch (a.Type) {
    case NND_VTXARRAYTYPE_GL_POS:
        // A 3-component FLOAT position passes, while a 3-component UBYTE position returns
        // "position".
        return n >= 2 && n <= 4 && oneOf(t, {SHORT, FLOAT}) ? nullptr : "position";
    case NND_VTXARRAYTYPE_GL_WGT:
        return oneOf(t, {UBYTE}) ? nullptr : "weight";
    case NND_VTXARRAYTYPE_GL_MTXIDX:
        return oneOf(t, {UBYTE}) ? nullptr : "matrix index";
    case NND_VTXARRAYTYPE_GL_NRM:
        return n == 3 && oneOf(t, {BYTE, SHORT, FLOAT}) ? nullptr : "normal";
    case NND_VTXARRAYTYPE_GL_TAN:
        return n == 3 && oneOf(t, {BYTE, SHORT, FLOAT}) ? nullptr : "tangent";
    case NND_VTXARRAYTYPE_GL_BNRM:
        return n == 3 && oneOf(t, {BYTE, SHORT, FLOAT}) ? nullptr : "binormal";
    case NND_VTXARRAYTYPE_GL_COL:
        // The upper bound of 4 components is not repeated here because vtxGL has already refused
        // Size above 4.
        return n >= 3 && oneOf(t, {BYTE, UBYTE, SHORT, USHORT, INT, UINT, FLOAT, DOUBLE}) ? nullptr : "colour";
    case NND_VTXARRAYTYPE_GL_COL2:
        return n == 3 && oneOf(t, {BYTE, UBYTE, SHORT, USHORT, INT, UINT, FLOAT, DOUBLE}) ? nullptr
                                                                                           : "secondary colour";
    case NND_VTXARRAYTYPE_GL_TEX0:
    case NND_VTXARRAYTYPE_GL_TEX1:
    case NND_VTXARRAYTYPE_GL_TEX2:
    case NND_VTXARRAYTYPE_GL_TEX3:
        return oneOf(t, {SHORT, INT, FLOAT, DOUBLE}) ? nullptr : "texture coordinate";
    default:
        return nullptr;
    }
}

// The array kinds of a type word that the drawing switches on.
constexpr Uint32 kDrawnArrayBits = 0xFFF;

// Bytes of one element of a common-format vertex array, 0 when unknown.
Uint32 commonElementSize(Uint32 t)
{
    // A type word not listed gives 0, and vtxCommon then accepts any element size for that array.
    switch (t) {
    case 0x1: case 0x2: return 12;
    case 0x3: return 24;
    case 0x8: case 0x10: return 16;
    case 0x20: case 0x40: return 8;
    case 0x60: return 16;
    case 0x401: return 24;
    case 0x403: return 36;
    case 0x1001: return 44;
    case 0x1003: return 56;
    default: return 0;
    }
}

// Reads one data area of m_size bytes at m_d, where every offset is relative to the data area's
// start. markListed must run before walk, because ptr consults m_listed. While object builds,
// m_obj points at it, so nested builders check texture, matrix and drawing rules against that
// object's counts.
class Parser {
public:
    // Keeps references only; the data and out must outlive the Parser.
    Parser(const uint8_t* data, Uint32 size, SetUpImage& out) : m_d(data), m_size(size), m_out(out) {}

    // The table holds n data-area offsets of pointer fields; each is masked to its 4-byte slot and
    // flagged, for example entry 0x1A becomes 0x18, slot 6. The flag vector has m_size / 4 + 1
    // entries, so any slot that passes the range check has an index.
    void markListed(const uint8_t* table, Sint32 n)
    {
        m_listed.assign(m_size / 4 + 1, 0);
        for (Sint32 i = 0; i < n; ++i) {
            Uint32 e;
            std::memcpy(&e, table + 4 * size_t(i), 4);
            e &= 0xFFFFFFFCu;
            // Computed in 64 bits, so an entry of 0xFFFFFFFC cannot wrap to a small sum and slip
            // past the check.
            if (Uint64(e) + 4 > m_size) {
                bad("pointer table entry %lu (0x%lx) lies past the data area", Uint32(i), e);
            }
            m_listed[e / 4] = 1;
        }
    }

    // Chunks start at data offset 0, and each non-"NEND" chunk gives the next one at 8 plus the
    // signed word at +4; for example, a chunk at 0 with word 0x20 leads to 0x28. The walk stops at
    // "NEND" or after nChunk chunks, and a count of zero or less leaves chunks empty.
    void walk(Sint32 nChunk)
    {
        Uint64 c = 0;
        for (Sint32 i = 0; i < nChunk; ++i) {
            // "NEND" needs only its id; other chunks their id, next offset and main offset.
            if (c + 4 > m_size) {
                bad("chunk %lu at 0x%lx runs past the data area", Uint32(i), c);
            }
            // u32 would refuse the read anyway; the check above gives the chunk-specific message.
            Uint32 id = u32(Uint32(c));
            if (id == NND_BINCNK_END) {
                m_out.chunks.push_back({id, nullptr});
                return;
            }
            if (c + 12 > m_size) {
                bad("chunk %lu at 0x%lx runs past the data area", Uint32(i), c);
            }
            Uint32 main = u32(Uint32(c) + 8);
            // The main record is built before moving on, so a refusal inside any builder abandons
            // the whole image.
            m_out.chunks.push_back({id, chunkMain(id, main)});
            Sint64 next = Sint64(c) + 8 + s32(Uint32(c) + 4);
            // The next chunk must lie strictly after this one, so the walk cannot loop; a size
            // word of -8 gives next == c and is refused.
            if (next <= Sint64(c)) {
                bad("chunk %lu at 0x%lx does not move to a next chunk", Uint32(i), c);
            }
            c = Uint64(next);
        }
    }

private:
    const uint8_t* m_d;
    Uint32 m_size;
    SetUpImage& m_out;
    std::vector<uint8_t> m_listed;
    std::unordered_map<MemoKey, void*, MemoHash> m_memo;
    const NNS_OBJECT* m_obj = nullptr;

    // Tests off + bytes <= m_size without overflow by comparing bytes against m_size - off once
    // off is in range; zero bytes at off == m_size passes. The message receives off and bytes as
    // its first two values.
    void need(Uint64 off, Uint64 bytes, const char* what)
    {
        if (off > m_size || bytes > m_size - off) {
            bad(what, off, bytes);
        }
    }
    // Reads through memcpy, so fields at any offset load without alignment faults, in host byte
    // order.
    Uint32 u32(Uint32 off)
    {
        need(off, 4, "field at 0x%lx lies past the data area");
        Uint32 v;
        std::memcpy(&v, m_d + off, 4);
        return v;
    }
    Sint32 s32(Uint32 off) { return Sint32(u32(off)); }
    Uint16 u16(Uint32 off)
    {
        need(off, 2, "field at 0x%lx lies past the data area");
        Uint16 v;
        std::memcpy(&v, m_d + off, 2);
        return v;
    }
    Float f32(Uint32 off)
    {
        Uint32 u = u32(off);
        Float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // Refuses negative counts, so later Uint32 and Uint64 casts of a count give real sizes and not
    // wrapped huge values.
    Sint32 count(Uint32 off, const char* what)
    {
        Sint32 n = s32(off);
        if (n < 0) {
            bad(what, off, Uint32(n));
        }
        return n;
    }

    // A pointer field: the target offset, or NONE for null. A non-zero field
    // that the pointer table does not list would stay an offset: refused.
    Uint32 ptr(Uint32 field)
    {
        // An unaligned field, or one the table does not list, is accepted only when it holds 0. A
        // listed field returns its raw value, even 0, as an offset. The target itself is
        // bounds-checked later by need or place.
        Uint32 v = u32(field);
        if (field % 4 || !m_listed[field / 4]) {
            if (v == 0) {
                return NONE;
            }
            bad("pointer field at 0x%lx (0x%lx) is not in the pointer table", field, v);
        }
        return v;
    }

    // n records of T at offset off, used in place.
    template <class T>
    T* place(Uint32 off, Uint64 n, size_t align = alignof(T))
    {
        // n * sizeof(T) is taken in 64 bits; counts come from 32-bit fields, so the product cannot
        // wrap.
        need(off, n * sizeof(T), "array at 0x%lx of %lu bytes runs past the data area");
        if (reinterpret_cast<uintptr_t>(m_d + off) % align) {
            bad("record at 0x%lx is misaligned", off);
        }
        return reinterpret_cast<T*>(const_cast<uint8_t*>(m_d + off));
    }

    // A pointer field to n records used in place; null only when n is 0.
    template <class T>
    T* placePtr(Uint32 field, Uint64 n)
    {
        // A non-null listed field with n == 0 still goes through place with zero bytes and comes
        // back non-null when it is aligned.
        Uint32 t = ptr(field);
        if (t == NONE) {
            if (n) {
                bad("pointer field at 0x%lx is null but counts %lu records", field, n);
            }
            return nullptr;
        }
        return place<T>(t, n);
    }

    // A pointer field that must not be null.
    Uint32 ptrTarget(Uint32 field, const char* what)
    {
        // The message receives the field offset as its only value.
        Uint32 t = ptr(field);
        if (t == NONE) {
            bad(what, field);
        }
        return t;
    }

    template <class T>
    T* optional(Uint32 field)
    {
        // One in-place T, or nullptr for a null field; no count field guards it.
        Uint32 t = ptr(field);
        return t == NONE ? nullptr : place<T>(t, 1);
    }

    char* string(Uint32 field)
    {
        Uint32 t = ptr(field);
        if (t == NONE) {
            return nullptr;
        }
        need(t, 1, "string at 0x%lx lies past the data area");
        if (!std::memchr(m_d + t, 0, m_size - t)) {
            bad("string at 0x%lx is not terminated", t);
        }
        return reinterpret_cast<char*>(const_cast<uint8_t*>(m_d + t));
    }

    template <class T, class F>
    T* memo(Uint32 off, int kind, Sint64 n, F build)
    {
        MemoKey key{off, kind, n};
        auto it = m_memo.find(key);
        if (it != m_memo.end()) {
            return static_cast<T*>(it->second);
        }
        if (off % 4) {
            bad("record at 0x%lx is misaligned", off);
        }
        T* rec = build();
        m_memo[key] = rec;
        return rec;
    }

    // Any id not listed gets a nullptr main record; the five motion ids share one builder.
    void* chunkMain(Uint32 id, Uint32 main)
    {
        switch (id) {
        case NND_BINCNK_OBJECT:
            return object(main);
        case NND_BINCNK_TEXFILELIST:
            return texFileList(main);
        case NND_BINCNK_NODENAMELIST:
            return nodeNameList(main);
        case NND_BINCNK_MORPHTARGET:
            return morphTargetList(main);
        case NND_BINCNK_MOTION:
        case NND_BINCNK_MATMOTION:
        case NND_BINCNK_CAMMOTION:
        case NND_BINCNK_LIGHTMOTION:
        case NND_BINCNK_MORPHMOTION:
            return motion(main);
        case NND_BINCNK_CAMERA:
            return camera(main);
        case NND_BINCNK_LIGHT:
            return light(main);
        default:
            return nullptr;
        }
    }

    // ---- object ----
    NNS_OBJECT* object(Uint32 off)
    {
        return memo<NNS_OBJECT>(off, K_OBJECT, 1, [&] {
            need(off, 88, "object at 0x%lx runs past the data area");
            NNS_OBJECT* o = m_out.arena.make<NNS_OBJECT>(1);
            o->Center = {f32(off), f32(off + 4), f32(off + 8)};
            o->Radius = f32(off + 12);
            o->nMaterial = count(off + 16, "object at 0x%lx: negative material count");
            o->nVtxList = count(off + 24, "object at 0x%lx: negative vertex-list count");
            o->nPrimList = count(off + 32, "object at 0x%lx: negative primitive-list count");
            o->nNode = count(off + 40, "object at 0x%lx: negative node count");
            o->MaxNodeDepth = s32(off + 44);
            o->nMtxPal = count(off + 52, "object at 0x%lx: negative palette size");
            o->nSubobj = count(off + 56, "object at 0x%lx: negative subobject count");
            o->nTex = count(off + 64, "object at 0x%lx: negative texture count");
            o->fType = u32(off + 68);
            o->Version = s32(off + 72);
            o->BoundingBoxX = f32(off + 76);
            o->BoundingBoxY = f32(off + 80);
            o->BoundingBoxZ = f32(off + 84);
            // Built records never carry GL buffer objects, so an object claiming them is refused.
            if (o->fType & NNF_OBJECTTYPE_BUFFER_OBJECT) {
                bad("object at 0x%lx claims GL buffer objects", off);
            }
            // 0x8000 is 32768 entries; for example, 40000 nodes is refused, with the larger of the
            // two counts in the message.
            if (o->nMtxPal > 0x8000 || o->nNode > 0x8000) {
                bad("object at 0x%lx: %lu nodes or palette entries are more than 16-bit indices reach", off,
                    Uint32(o->nNode > o->nMtxPal ? o->nNode : o->nMtxPal));
            }
            // Records checked against this object's counts are not reused by another.
            m_memo.clear();
            // Nested builders (texIndex, vtxGL, checkDrawable) read m_obj for this object's
            // counts; resetting it afterwards lets later chunks skip those object checks.
            m_obj = o;
            // The node array is used in place in the buffer, not copied, and checkNodes below
            // validates its links.
            o->pNodeList = placePtr<NNS_NODE>(off + 48, Uint32(o->nNode));
            // The tables are built before checkNodes and checkMeshsets, because both index into
            // them.
            o->pMatPtrList = matTable(off + 20, o->nMaterial);
            o->pVtxListPtrList = vtxTable(off + 28, o->nVtxList, true);
            o->pPrimListPtrList = primTable(off + 36, o->nPrimList);
            o->pSubobjList = subobjs(off + 60, o->nSubobj);
            checkNodes(*o);
            checkMeshsets(*o);
            m_obj = nullptr;
            // Clearing again keeps records built under this object's checks from being returned to
            // later chunks, such as morph targets, which are built without m_obj.
            m_memo.clear();
            return o;
        });
    }

    // The first pass bounds every link to -1..nNode-1 and every matrix to -1..nMtxPal-1. The
    // second pass runs a depth-first walk from node 0 over child and sibling links and refuses any
    // node reached twice; for example, node 1 with sibling 2 and node 2 with sibling 1 is refused.
    // Nodes that node 0 does not reach are not visited.
    void checkNodes(const NNS_OBJECT& o)
    {
        for (Sint32 i = 0; i < o.nNode; ++i) {
            const NNS_NODE& n = o.pNodeList[i];
            if (n.iParent < -1 || n.iParent >= o.nNode || n.iChild < -1 || n.iChild >= o.nNode ||
                n.iSibling < -1 || n.iSibling >= o.nNode) {
                bad("node %lu links to a node outside the %lu nodes", Uint32(i), Uint32(o.nNode));
            }
            if (n.iMatrix < -1 || n.iMatrix >= o.nMtxPal) {
                bad("node %lu uses matrix %lu outside the palette", Uint32(i), Uint32(n.iMatrix));
            }
        }
        // Tree walks follow first-child and next-sibling links: no node twice.
        if (o.nNode == 0) {
            return;
        }
        std::vector<uint8_t> seen(size_t(o.nNode), 0);
        // Node 0 is the root of the walk.
        std::vector<Sint32> stack{0};
        while (!stack.empty()) {
            Sint32 i = stack.back();
            stack.pop_back();
            if (seen[size_t(i)]) {
                bad("node %lu is reached twice: the node links form a loop", Uint32(i));
            }
            seen[size_t(i)] = 1;
            const NNS_NODE& n = o.pNodeList[i];
            // The sibling is pushed before the child, so the child pops first; the order does not
            // change which graphs are refused.
            if (n.iSibling >= 0) {
                stack.push_back(n.iSibling);
            }
            if (n.iChild >= 0) {
                stack.push_back(n.iChild);
            }
        }
    }

    // Texture numbers must name entries of the object's texture list, and every meshset index must
    // lie inside its table. A meshset's matrix may be -1 only when its subobject lacks the
    // meshset-matrix flag. Each distinct pair of vertex list and primitive list has its indices
    // checked once.
    void checkMeshsets(const NNS_OBJECT& o)
    {
        std::unordered_set<Uint64> checked;
        for (Sint32 s = 0; s < o.nSubobj; ++s) {
            const NNS_SUBOBJ& so = o.pSubobjList[s];
            for (Sint32 t = 0; t < so.nTex; ++t) {
                if (so.pTexNumList[t] < 0 || so.pTexNumList[t] >= o.nTex) {
                    bad("subobject %lu uses texture %lu outside the texture list", Uint32(s),
                        Uint32(so.pTexNumList[t]));
                }
            }
            for (Sint32 m = 0; m < so.nMeshset; ++m) {
                const NNS_MESHSET& ms = so.pMeshsetList[m];
                // With the flag set, a meshset of matrix -1 is refused; without it, -1 is
                // accepted.
                Sint32 minMatrix = (so.fType & NND_SUBOBJTYPE_MESHSET_MATRIX) ? 0 : -1;
                if (ms.iNode < 0 || ms.iNode >= o.nNode || ms.iMatrix < minMatrix ||
                    ms.iMatrix >= o.nMtxPal || ms.iMaterial < 0 || ms.iMaterial >= o.nMaterial ||
                    ms.iVtxList < 0 || ms.iVtxList >= o.nVtxList || ms.iPrimList < 0 ||
                    ms.iPrimList >= o.nPrimList) {
                    bad("subobject %lu meshset %lu has an index outside its tables", Uint32(s), Uint32(m));
                }
                // Packs the vertex-list index into the high 32 bits and the primitive-list index
                // into the low 32; insert reports true only for the first meshset using that pair.
                if (checked.insert(Uint64(ms.iVtxList) << 32 | Uint32(ms.iPrimList)).second) {
                    checkIndices(o.pVtxListPtrList[ms.iVtxList], o.pPrimListPtrList[ms.iPrimList], s, m);
                }
            }
        }
    }

    // Every index a primitive list gives must name a vertex of its list.
    void checkIndices(const NNS_VTXLISTPTR& v, const NNS_PRIMLISTPTR& p, Sint32 s, Sint32 m)
    {
        if (!v.pVtxList || !p.pPrimList) {
            return;
        }
        bool glVtx = (v.fType & NNF_VTXTYPE_GL) != 0;
        bool glPrim = (p.fType & NNF_PRIMTYPE_GL) != 0;
        if (glVtx != glPrim) {
            bad("subobject %lu meshset %lu pairs GL and common-format lists", Uint32(s), Uint32(m));
        }
        if (glPrim) {
            const auto* vl = static_cast<const NNS_VTXLIST_GL_DESC*>(v.pVtxList);
            const auto* pl = static_cast<const NNS_PRIMLIST_GL_DESC*>(p.pPrimList);
            size_t sz = glTypeSize(pl->DataType);
            for (Sint32 i = 0; i < pl->nPrim; ++i) {
                const uint8_t* idx = static_cast<const uint8_t*>(pl->pIndices[i]);
                for (Sint32 k = 0; k < pl->pCounts[i]; ++k) {
                    Uint32 x;
                    if (sz == 1) {
                        x = idx[k];
                    } else if (sz == 2) {
                        Uint16 h;
                        std::memcpy(&h, idx + 2 * size_t(k), 2);
                        x = h;
                    } else {
                        std::memcpy(&x, idx + 4 * size_t(k), 4);
                    }
                    if (x >= Uint32(vl->nVertex)) {
                        bad("subobject %lu meshset %lu: an index names a vertex past the list", Uint32(s),
                            Uint32(m));
                    }
                }
            }
            return;
        }
        const auto* vl = static_cast<const NNS_VTXLIST_COMMON_DESC*>(v.pVtxList);
        const NNS_VTXARRAY_COMMON* lists[4] = {&vl->List0, &vl->List1, &vl->List2, &vl->List3};
        auto sets = [&](const Uint16* list, Sint64 nSets, Sint32 setSize) {
            for (Sint64 i = 0; i < nSets; ++i) {
                for (Sint32 k = 0; k < setSize; ++k) {
                    // An index set that uses an array with no data is refused even when the index
                    // is 0.
                    if (!lists[k]->pList || list[i * setSize + k] >= Uint32(lists[k]->Number)) {
                        bad("subobject %lu meshset %lu: an index set names an element past its array",
                            Uint32(s), Uint32(m));
                    }
                }
            }
        };
        Uint32 t = p.fType;
        if (t & (NNF_PRIMTYPE_COMMON_STRIP_CW | NNF_PRIMTYPE_COMMON_STRIP_CCW)) {
            const auto* pl = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_STRIP_L*>(p.pPrimList);
            Sint64 total = 0;
            for (Sint32 i = 0; i < pl->nStrip; ++i) {
                // The strip lengths are summed in 64 bits to give the number of index sets in the
                // strip list, the same total primCommon used to place it.
                total += pl->pLengthList[i];
            }
            sets(pl->pStripList, total, pl->nIndexSetSize);
        } else if (t & NNF_PRIMTYPE_COMMON_TRIANGLE_LIST) {
            const auto* pl = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_LIST*>(p.pPrimList);
            sets(pl->pTriangleList, 3 * Sint64(pl->nTriangle), pl->nIndexSetSize);
        } else if (t & NNF_PRIMTYPE_COMMON_QUAD_LIST) {
            const auto* pl = static_cast<const NNS_PRIMLIST_COMMON_QUAD_LIST*>(p.pPrimList);
            sets(pl->pQuadList, 4 * Sint64(pl->nQuad), pl->nIndexSetSize);
        } else if (t & NNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST) {
            const auto* pl = static_cast<const NNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST*>(p.pPrimList);
            sets(pl->pTriangleList, 3 * Sint64(pl->nTriangle), pl->nIndexSetSize);
            sets(pl->pQuadList, 4 * Sint64(pl->nQuad), pl->nIndexSetSize);
        }
    }

    // Bounds a texture index by the object's texture count only while an object is being built;
    // outside an object nothing is checked.
    void texIndex(Sint32 idx, Uint32 off)
    {
        if (m_obj && idx >= m_obj->nTex) {
            bad("texture map at 0x%lx uses texture %lu outside the texture list", off, Uint32(idx));
        }
    }

    // ---- materials ----
    NNS_MATERIALPTR* matTable(Uint32 field, Sint32 n)
    {
        Uint32 off = ptr(field);
        if (off == NONE) {
            if (n) {
                bad("material table pointer at 0x%lx is null but counts %lu materials", field, Uint32(n));
            }
            return nullptr;
        }
        return memo<NNS_MATERIALPTR>(off, K_MATTABLE, n, [&] {
            need(off, Uint64(n) * 8, "material table at 0x%lx of %lu bytes runs past the data area");
            NNS_MATERIALPTR* t = m_out.arena.make<NNS_MATERIALPTR>(size_t(n));
            for (Sint32 i = 0; i < n; ++i) {
                Uint32 e = off + 8 * Uint32(i);
                t[i].fType = u32(e);
                Uint32 d = ptr(e + 4);
                if (d == NONE) {
                    bad("material %lu has no description", Uint32(i));
                }
                if (t[i].fType & NNF_MATTYPE_STDSHADER) {
                    t[i].pMaterial = matStd(d, (t[i].fType & NNF_MATTYPE_USERPROFILE) != 0);
                } else if (t[i].fType & NNF_MATTYPE_GL) {
                    t[i].pMaterial = matGL(d);
                }
            }
            return t;
        });
    }

    NNS_MATERIAL_GL_DESC* matGL(Uint32 off)
    {
        return memo<NNS_MATERIAL_GL_DESC>(off, K_MATGL, 1, [&] {
            need(off, 28, "material at 0x%lx runs past the data area");
            auto* m = m_out.arena.make<NNS_MATERIAL_GL_DESC>(1);
            m->fFlag = u32(off);
            m->User = u32(off + 4);
            m->pColor = optional<NNS_MATERIAL_GL_COLOR>(off + 8);
            m->pBackColor = optional<NNS_MATERIAL_GL_COLOR>(off + 12);
            m->pLogic = optional<NNS_MATERIAL_LOGIC>(off + 16);
            m->nTex = count(off + 20, "material at 0x%lx: negative texture count");
            Uint32 t = ptr(off + 24);
            if (t == NONE) {
                if (m->nTex) {
                    bad("material at 0x%lx counts textures but has none", off);
                }
                return m;
            }
            // The texture maps are memoised on their own offset and count, so materials sharing
            // one map array share one copy.
            m->pTexDesc = memo<NNS_MATERIAL_GL_TEXMAP>(t, K_TEXMAPGL, m->nTex, [&] {
                need(t, Uint64(m->nTex) * 80, "texture maps at 0x%lx of %lu bytes run past the data area");
                auto* x = m_out.arena.make<NNS_MATERIAL_GL_TEXMAP>(size_t(m->nTex));
                for (Sint32 i = 0; i < m->nTex; ++i) {
                    // Entry i starts 80 * i bytes in; for example, map 2 is at t + 160.
                    Uint32 e = t + 80 * Uint32(i);
                    x[i].fType = u32(e);
                    x[i].iTexIdx = s32(e + 4);
                    texIndex(x[i].iTexIdx, e);
                    x[i].EnvMode = s32(e + 8);
                    x[i].pCombine = optional<NNS_MATERIAL_GL_COMBINE>(e + 12);
                    x[i].EnvColor = {f32(e + 16), f32(e + 20), f32(e + 24), f32(e + 28)};
                    x[i].Offset = {f32(e + 32), f32(e + 36)};
                    x[i].Scale = {f32(e + 40), f32(e + 44)};
                    x[i].WrapS = s32(e + 48);
                    x[i].WrapT = s32(e + 52);
                    x[i].pBorderColor = optional<NNS_RGBA>(e + 56);
                    x[i].pFilterMode = optional<NNS_MATERIAL_TEXFILTER>(e + 60);
                    x[i].pLODParam = optional<NNS_MATERIAL_TEXLOD>(e + 64);
                    x[i].pTexInfo = optional<NNS_TEXINFO>(e + 68);
                    x[i].Reserved1 = u32(e + 72);
                    x[i].Reserved0 = u32(e + 76);
                }
                return x;
            });
            return m;
        });
    }

    NNS_MATERIAL_STDSHADER_DESC* matStd(Uint32 off, bool userProfile)
    {
        return memo<NNS_MATERIAL_STDSHADER_DESC>(off, K_MATSTD, userProfile, [&] {
            need(off, userProfile ? 32 : 28, "material at 0x%lx runs past the data area");
            auto* m = m_out.arena.make<NNS_MATERIAL_STDSHADER_DESC>(1);
            m->fFlag = u32(off);
            m->User = u32(off + 4);
            m->pColor = optional<NNS_MATERIAL_STDSHADER_COLOR>(off + 8);
            m->pLogic = optional<NNS_MATERIAL_LOGIC>(off + 12);
            m->fTexType = u32(off + 16);
            m->nTex = count(off + 20, "material at 0x%lx: negative texture count");
            m->UserProfile = userProfile ? u32(off + 28) : 0;
            Uint32 t = ptr(off + 24);
            if (t == NONE) {
                if (m->nTex) {
                    bad("material at 0x%lx counts textures but has none", off);
                }
                return m;
            }
            m->pTexDesc = memo<NNS_MATERIAL_STDSHADER_TEXTURE>(t, K_TEXSTD, m->nTex, [&] {
                need(t, Uint64(m->nTex) * 64, "textures at 0x%lx of %lu bytes run past the data area");
                auto* x = m_out.arena.make<NNS_MATERIAL_STDSHADER_TEXTURE>(size_t(m->nTex));
                for (Sint32 i = 0; i < m->nTex; ++i) {
                    // Entries are 64 bytes; for example, texture 3 is at t + 192.
                    Uint32 e = t + 64 * Uint32(i);
                    x[i].fType = u32(e);
                    x[i].iTexIdx = s32(e + 4);
                    texIndex(x[i].iTexIdx, e);
                    x[i].TexCoord = s32(e + 8);
                    x[i].Blend = f32(e + 12);
                    x[i].Offset = {f32(e + 16), f32(e + 20)};
                    x[i].Scale = {f32(e + 24), f32(e + 28)};
                    x[i].WrapS = s32(e + 32);
                    x[i].WrapT = s32(e + 36);
                    x[i].pBorderColor = optional<NNS_RGBA>(e + 40);
                    x[i].pFilterMode = optional<NNS_MATERIAL_TEXFILTER>(e + 44);
                    x[i].pLODParam = optional<NNS_MATERIAL_TEXLOD>(e + 48);
                    x[i].pTexInfo = optional<NNS_TEXINFO>(e + 52);
                    x[i].Reserved1 = u32(e + 56);
                    x[i].Reserved0 = u32(e + 60);
                }
                return x;
            });
            return m;
        });
    }

    // ---- vertex lists ----
    NNS_VTXLISTPTR* vtxTable(Uint32 field, Sint32 n, bool inObject)
    {
        Uint32 off = ptr(field);
        if (off == NONE) {
            if (n) {
                bad("vertex-list table pointer at 0x%lx is null but counts %lu lists", field, Uint32(n));
            }
            return nullptr;
        }
        return memo<NNS_VTXLISTPTR>(off, K_VTXTABLE, n, [&] {
            need(off, Uint64(n) * 8, "vertex-list table at 0x%lx of %lu bytes runs past the data area");
            auto* t = m_out.arena.make<NNS_VTXLISTPTR>(size_t(n));
            for (Sint32 i = 0; i < n; ++i) {
                Uint32 e = off + 8 * Uint32(i);
                t[i].fType = u32(e);
                if (t[i].fType & NNF_VTXTYPE_BUFFER_OBJECT) {
                    bad("vertex list %lu claims a GL buffer object", Uint32(i));
                }
                Uint32 d = ptr(e + 4);
                if (d == NONE) {
                    bad("vertex list %lu has no description", Uint32(i));
                }
                if (t[i].fType & NNF_VTXTYPE_GL) {
                    t[i].pVtxList = vtxGL(d, inObject, Uint32(i));
                } else if (t[i].fType & NNF_VTXTYPE_COMMON_MASK) {
                    t[i].pVtxList = vtxCommon(d);
                }
            }
            return t;
        });
    }

    NNS_VTXLIST_GL_DESC* vtxGL(Uint32 off, bool inObject, Uint32 list)
    {
        return memo<NNS_VTXLIST_GL_DESC>(off, K_VTXGL, inObject, [&] {
            need(off, 36, "vertex list at 0x%lx runs past the data area");
            auto* v = m_out.arena.make<NNS_VTXLIST_GL_DESC>(1);
            v->Type = u32(off);
            v->nVertex = count(off + 4, "vertex list at 0x%lx: negative vertex count");
            v->nArray = count(off + 8, "vertex list at 0x%lx: negative array count");
            v->VertexBufferSize = count(off + 16, "vertex list at 0x%lx: negative buffer size");
            v->pVertexBuffer = placePtr<uint8_t>(off + 20, Uint32(v->VertexBufferSize));
            v->nMatrix = count(off + 24, "vertex list at 0x%lx: negative matrix count");
            v->pMatrixIndices = placePtr<Uint16>(off + 28, Uint32(v->nMatrix));
            v->BufferName = u32(off + 32);
            if (v->BufferName) {
                bad("vertex list at 0x%lx names a GL buffer object", off);
            }
            // Outside an object there is no palette to bound the matrix indices.
            if (inObject && m_obj) {
                for (Sint32 i = 0; i < v->nMatrix; ++i) {
                    if (v->pMatrixIndices[i] >= Uint32(m_obj->nMtxPal)) {
                        bad("vertex list at 0x%lx uses matrix %lu outside the palette", off,
                            v->pMatrixIndices[i]);
                    }
                }
            }
            Uint32 arr = ptr(off + 12);
            if (arr == NONE) {
                if (v->nArray) {
                    bad("vertex list at 0x%lx counts arrays but has none", off);
                }
                return v;
            }
            need(arr, Uint64(v->nArray) * 20, "vertex arrays at 0x%lx of %lu bytes run past the data area");
            // Only the data-area offset is tested here; the descriptors are read through u32 and
            // need no absolute alignment.
            if (arr % 4) {
                bad("vertex arrays at 0x%lx are misaligned", arr);
            }
            v->pArray = m_out.arena.make<NNS_VTXARRAY_GL>(size_t(v->nArray));
            const uint8_t* bufStart = static_cast<const uint8_t*>(v->pVertexBuffer);
            for (Sint32 i = 0; i < v->nArray; ++i) {
                Uint32 e = arr + 20 * Uint32(i);
                NNS_VTXARRAY_GL& a = v->pArray[i];
                a.Type = u32(e);
                a.Size = s32(e + 4);
                a.DataType = u32(e + 8);
                a.Stride = s32(e + 12);
                size_t comp = glTypeSize(a.DataType);
                // For example, 3 FLOAT components need a stride of at least 3 * 4 = 12.
                if (a.Size < 1 || a.Size > 4 || !comp || a.Stride < a.Size * Sint32(comp)) {
                    bad("vertex list %lu: its array at 0x%lx has an impossible layout", list, e);
                }
                // Drawing rules apply only inside an object; morph-target arrays pass.
                if (const char* kind = inObject ? arrayLayoutFault(a) : nullptr) {
                    const std::string fmt = std::string("vertex list %lu: its ") + kind +
                                            " array of %lu components of GL type 0x%lx cannot be drawn";
                    bad(fmt.c_str(), list, Uint32(a.Size), a.DataType);
                }
                Uint32 p = ptr(e + 16);
                // Interleaved arrays end one element, not one stride, past their last vertex.
                Uint64 bytes = v->nVertex ? Uint64(a.Stride) * Uint64(v->nVertex - 1) +
                                                Uint64(a.Size) * comp
                                          : 0;
                // With 10 vertices, a stride of 32 and 3 floats, bytes = 32 * 9 + 12 = 300. An
                // array with no data is allowed only when the list has no vertices.
                if (p == NONE) {
                    if (v->nVertex) {
                        bad("vertex list %lu: its array at 0x%lx has no data", list, e);
                    }
                    continue;
                }
                // Without a vertex buffer to stop at, a copy reads whole strides.
                need(p, bufStart ? bytes : Uint64(a.Stride) * Uint64(v->nVertex),
                     "vertex array data at 0x%lx of %lu bytes runs past the data area");
                // With a vertex buffer, the array's whole extent must lie inside it, compared as
                // addresses in the caller's buffer.
                if (bufStart && (m_d + p < bufStart ||
                                 m_d + p + bytes > bufStart + v->VertexBufferSize)) {
                    bad("vertex list %lu: its array at 0x%lx lies outside its vertex buffer", list, e);
                }
                a.Pointer = const_cast<uint8_t*>(m_d + p);
                // For unsigned-byte matrix-index arrays, each of the Size bytes of every vertex
                // must be below nMatrix; for example, with stride 4, vertex k's bytes are at p +
                // 4k up to p + 4k + Size - 1.
                if (a.Type == NND_VTXARRAYTYPE_GL_MTXIDX && a.DataType == 0x1401) {
                    for (Sint32 k = 0; k < v->nVertex; ++k) {
                        for (Sint32 j = 0; j < a.Size; ++j) {
                            if (m_d[p + Uint64(k) * Uint64(a.Stride) + Uint64(j)] >= Uint32(v->nMatrix)) {
                                bad("vertex list at 0x%lx: a vertex uses matrix number %lu past its list",
                                    off, m_d[p + Uint64(k) * Uint64(a.Stride) + Uint64(j)]);
                            }
                        }
                    }
                }
            }
            // Only object lists are checked for drawing and binding.
            if (inObject) {
                checkDrawable(*v, list);
            }
            return v;
        });
    }

    // What drawing and binding a vertex list of this object rely on.
    void checkDrawable(const NNS_VTXLIST_GL_DESC& v, Uint32 list)
    {
        Uint32 held = 0;
        for (Sint32 i = 0; i < v.nArray; ++i) {
            const Uint32 t = v.pArray[i].Type;
            // t & (t - 1) is 0 only for a single bit or for 0, and 0 adds nothing; a multi-bit
            // type counts as holding no kind.
            held |= (t & (t - 1)) == 0 ? t : 0;
        }
        // Drawing switches an array on by the type word and reads it from its
        // pointer: a missing one would be read at address 0.
        const Uint32 missing = v.Type & kDrawnArrayBits & ~held;
        if (missing) {
            bad("vertex list %lu: its type word 0x%lx names arrays 0x%lx it does not hold", list, v.Type, missing);
        }
        // Binding uploads the vertex buffer and makes every pointer an offset
        // into it; only an object of separate arrays copies them one by one.
        const Uint32 objType = m_obj ? m_obj->fType : 0;
        // The object type is read from m_obj, and with no object being built this check is
        // skipped.
        if (m_obj && !(objType & NNF_OBJECTTYPE_NO_BUFFER_OBJECT) &&
            (objType & NNF_OBJECTTYPE_ARRAYS_MASK) != NNF_OBJECTTYPE_SEPARATE_ARRAYS && v.nArray > 0 &&
            v.nVertex > 0 && !v.pVertexBuffer) {
            bad("vertex list %lu: its arrays have no vertex buffer to bind (object type 0x%lx)", list, objType);
        }
    }

    NNS_VTXLIST_COMMON_DESC* vtxCommon(Uint32 off)
    {
        return memo<NNS_VTXLIST_COMMON_DESC>(off, K_VTXCOMMON, 1, [&] {
            need(off, 64, "vertex list at 0x%lx runs past the data area");
            auto* v = m_out.arena.make<NNS_VTXLIST_COMMON_DESC>(1);
            NNS_VTXARRAY_COMMON* lists[4] = {&v->List0, &v->List1, &v->List2, &v->List3};
            for (int i = 0; i < 4; ++i) {
                Uint32 e = off + 16 * Uint32(i);
                NNS_VTXARRAY_COMMON& a = *lists[i];
                a.fType = u32(e);
                a.Number = count(e + 4, "vertex array at 0x%lx: negative element count");
                a.Size = u32(e + 8);
                Uint32 want = commonElementSize(a.fType);
                // Number * Size is taken in 64 bits; a null pointer is refused unless the product
                // is 0.
                a.pList = placePtr<uint8_t>(e + 12, Uint64(a.Number) * a.Size);
                if (a.pList && (a.Size < want || reinterpret_cast<uintptr_t>(a.pList) % 4)) {
                    bad("vertex array at 0x%lx has elements of %lu bytes", e, a.Size);
                }
            }
            return v;
        });
    }

    // ---- primitive lists ----
    NNS_PRIMLISTPTR* primTable(Uint32 field, Sint32 n)
    {
        Uint32 off = ptr(field);
        if (off == NONE) {
            if (n) {
                bad("primitive-list table pointer at 0x%lx is null but counts %lu lists", field, Uint32(n));
            }
            return nullptr;
        }
        return memo<NNS_PRIMLISTPTR>(off, K_PRIMTABLE, n, [&] {
            need(off, Uint64(n) * 8, "primitive-list table at 0x%lx of %lu bytes runs past the data area");
            auto* t = m_out.arena.make<NNS_PRIMLISTPTR>(size_t(n));
            for (Sint32 i = 0; i < n; ++i) {
                Uint32 e = off + 8 * Uint32(i);
                t[i].fType = u32(e);
                if (t[i].fType & NNF_PRIMTYPE_BUFFER_OBJECT) {
                    bad("primitive list %lu claims a GL buffer object", Uint32(i));
                }
                Uint32 d = ptr(e + 4);
                if (d == NONE) {
                    bad("primitive list %lu has no description", Uint32(i));
                }
                if (t[i].fType & NNF_PRIMTYPE_GL) {
                    t[i].pPrimList = primGL(d);
                } else {
                    t[i].pPrimList = primCommon(d, t[i].fType);
                }
            }
            return t;
        });
    }

    NNS_PRIMLIST_GL_DESC* primGL(Uint32 off)
    {
        return memo<NNS_PRIMLIST_GL_DESC>(off, K_PRIMGL, 1, [&] {
            need(off, 32, "primitive list at 0x%lx runs past the data area");
            auto* p = m_out.arena.make<NNS_PRIMLIST_GL_DESC>(1);
            p->Mode = u32(off);
            p->DataType = u32(off + 8);
            p->nPrim = count(off + 16, "primitive list at 0x%lx: negative primitive count");
            p->IndexBufferSize = count(off + 20, "primitive list at 0x%lx: negative buffer size");
            // off + 32 - 4 is the last word of the 32-byte header.
            p->BufferName = u32(off + 32 - 4);
            size_t sz = glTypeSize(p->DataType);
            if (p->Mode > 9 || (p->DataType != 0x1401 && p->DataType != 0x1403 && p->DataType != 0x1405)) {
                bad("primitive list at 0x%lx has mode %lu or index type 0x%lx no one draws", off, p->Mode);
            }
            if (p->BufferName) {
                bad("primitive list at 0x%lx names a GL buffer object", off);
            }
            p->pCounts = placePtr<Sint32>(off + 4, Uint32(p->nPrim));
            p->pIndexBuffer = placePtr<uint8_t>(off + 24, Uint32(p->IndexBufferSize));
            Uint32 idx = ptr(off + 12);
            if (idx == NONE) {
                if (p->nPrim) {
                    bad("primitive list at 0x%lx counts primitives but has no index starts", off);
                }
                return p;
            }
            need(idx, Uint64(p->nPrim) * 4, "index starts at 0x%lx of %lu bytes run past the data area");
            // The starts are copied into the arena as pointers into the caller's buffer.
            p->pIndices = m_out.arena.make<void*>(size_t(p->nPrim));
            const uint8_t* buf = static_cast<const uint8_t*>(p->pIndexBuffer);
            for (Sint32 i = 0; i < p->nPrim; ++i) {
                if (p->pCounts[i] < 0) {
                    bad("primitive list at 0x%lx: primitive %lu has a negative count", off, Uint32(i));
                }
                Uint32 s = ptr(idx + 4 * Uint32(i));
                Uint64 bytes = Uint64(p->pCounts[i]) * sz;
                // For example, in a 100-byte buffer a start at offset 90 with 6 unsigned shorts
                // needs 90 + 12 bytes and is refused; a start at an odd offset for 2-byte indices
                // is refused too.
                if (s == NONE || !buf || m_d + s < buf ||
                    Uint64(m_d + s - buf) + bytes > Uint64(p->IndexBufferSize) || s % sz) {
                    bad("primitive list at 0x%lx: primitive %lu lies outside its index buffer", off, Uint32(i));
                }
                p->pIndices[i] = const_cast<uint8_t*>(m_d + s);
            }
            return p;
        });
    }

    void* primCommon(Uint32 off, Uint32 type)
    {
        auto setSize = [&](Uint32 at) {
            Sint32 n = s32(at);
            if (n < 1 || n > 4) {
                bad("primitive list at 0x%lx has index sets of %lu values", off, Uint32(n));
            }
            return n;
        };
        return memo<void>(off, K_PRIMCOMMON, type, [&]() -> void* {
            if (type & (NNF_PRIMTYPE_COMMON_STRIP_CW | NNF_PRIMTYPE_COMMON_STRIP_CCW)) {
                need(off, 20, "primitive list at 0x%lx runs past the data area");
                auto* p = m_out.arena.make<NNS_PRIMLIST_COMMON_TRIANGLE_STRIP_L>(1);
                p->fType = u32(off);
                p->nIndexSetSize = setSize(off + 4);
                p->nStrip = count(off + 8, "primitive list at 0x%lx: negative strip count");
                // nStrip 16-bit lengths; their sum is the number of index sets in the strip list.
                p->pLengthList = placePtr<Uint16>(off + 12, Uint32(p->nStrip));
                Uint64 total = 0;
                for (Sint32 i = 0; i < p->nStrip; ++i) {
                    total += p->pLengthList[i];
                }
                // For example, 2 strips of lengths 4 and 5 with sets of 2 values place 9 * 2 = 18
                // 16-bit values.
                p->pStripList = placePtr<Uint16>(off + 16, total * Uint64(p->nIndexSetSize));
                return p;
            }
            if (type & NNF_PRIMTYPE_COMMON_TRIANGLE_LIST || type & NNF_PRIMTYPE_COMMON_QUAD_LIST) {
                need(off, 16, "primitive list at 0x%lx runs past the data area");
                // A quad list is built in a triangle-list record, which is why the sizes must
                // match; nTriangle then holds the quad count.
                static_assert(sizeof(NNS_PRIMLIST_COMMON_TRIANGLE_LIST) == sizeof(NNS_PRIMLIST_COMMON_QUAD_LIST),
                              "same shape");
                auto* p = m_out.arena.make<NNS_PRIMLIST_COMMON_TRIANGLE_LIST>(1);
                p->fType = u32(off);
                p->nIndexSetSize = setSize(off + 4);
                p->nTriangle = count(off + 8, "primitive list at 0x%lx: negative primitive count");
                // For example, 10 quads with sets of 3 values place 4 * 10 * 3 = 120 values.
                Uint64 per = (type & NNF_PRIMTYPE_COMMON_TRIANGLE_LIST) ? 3 : 4;
                p->pTriangleList = placePtr<Uint16>(off + 12, per * Uint64(p->nTriangle) * Uint64(p->nIndexSetSize));
                return p;
            }
            if (type & NNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST) {
                need(off, 24, "primitive list at 0x%lx runs past the data area");
                auto* p = m_out.arena.make<NNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST>(1);
                p->fType = u32(off);
                p->nIndexSetSize = setSize(off + 4);
                p->nTriangle = count(off + 8, "primitive list at 0x%lx: negative triangle count");
                p->pTriangleList = placePtr<Uint16>(off + 12, 3 * Uint64(p->nTriangle) * Uint64(p->nIndexSetSize));
                p->nQuad = count(off + 16, "primitive list at 0x%lx: negative quad count");
                p->pQuadList = placePtr<Uint16>(off + 20, 4 * Uint64(p->nQuad) * Uint64(p->nIndexSetSize));
                return p;
            }
            // The record pointer then stays null, and checkIndices skips the pair.
            return nullptr;
        });
    }

    // ---- subobjects ----
    NNS_SUBOBJ* subobjs(Uint32 field, Sint32 n)
    {
        Uint32 off = ptr(field);
        if (off == NONE) {
            if (n) {
                bad("subobject pointer at 0x%lx is null but counts %lu subobjects", field, Uint32(n));
            }
            return nullptr;
        }
        return memo<NNS_SUBOBJ>(off, K_SUBOBJS, n, [&] {
            need(off, Uint64(n) * 20, "subobjects at 0x%lx of %lu bytes run past the data area");
            auto* s = m_out.arena.make<NNS_SUBOBJ>(size_t(n));
            for (Sint32 i = 0; i < n; ++i) {
                Uint32 e = off + 20 * Uint32(i);
                s[i].fType = u32(e);
                s[i].nMeshset = count(e + 4, "subobject at 0x%lx: negative meshset count");
                s[i].pMeshsetList = placePtr<NNS_MESHSET>(e + 8, Uint32(s[i].nMeshset));
                s[i].nTex = count(e + 12, "subobject at 0x%lx: negative texture count");
                s[i].pTexNumList = placePtr<Sint32>(e + 16, Uint32(s[i].nTex));
            }
            return s;
        });
    }

    // ---- the other chunks ----
    NNS_TEXFILELIST* texFileList(Uint32 off)
    {
        return memo<NNS_TEXFILELIST>(off, K_TEXFILES, 1, [&] {
            need(off, 8, "texture file list at 0x%lx runs past the data area");
            auto* l = m_out.arena.make<NNS_TEXFILELIST>(1);
            l->nTex = count(off, "texture file list at 0x%lx: negative count");
            Uint32 f = ptr(off + 4);
            if (f == NONE) {
                if (l->nTex) {
                    bad("texture file list at 0x%lx counts files but has none", off);
                }
                return l;
            }
            need(f, Uint64(l->nTex) * 20, "texture files at 0x%lx of %lu bytes run past the data area");
            l->pTexFileList = m_out.arena.make<NNS_TEXFILE>(size_t(l->nTex));
            for (Sint32 i = 0; i < l->nTex; ++i) {
                Uint32 e = f + 20 * Uint32(i);
                NNS_TEXFILE& t = l->pTexFileList[i];
                t.fType = u32(e);
                t.Filename = string(e + 4);
                t.MinFilter = u16(e + 8);
                t.MagFilter = u16(e + 10);
                t.GlobalIndex = u32(e + 12);
                t.Bank = u32(e + 16);
                if (!t.Filename && !(t.fType & 0x100)) {
                    bad("texture file %lu has no file name", Uint32(i));
                }
            }
            return l;
        });
    }

    NNS_NODENAMELIST* nodeNameList(Uint32 off)
    {
        return memo<NNS_NODENAMELIST>(off, K_NODENAMES, 1, [&] {
            need(off, 12, "node name list at 0x%lx runs past the data area");
            auto* l = m_out.arena.make<NNS_NODENAMELIST>(1);
            l->SortType = s32(off);
            l->nNode = count(off + 4, "node name list at 0x%lx: negative count");
            Uint32 e0 = ptr(off + 8);
            if (e0 == NONE) {
                if (l->nNode) {
                    bad("node name list at 0x%lx counts names but has none", off);
                }
                return l;
            }
            need(e0, Uint64(l->nNode) * 8, "node names at 0x%lx of %lu bytes run past the data area");
            l->pNodeNameList = m_out.arena.make<NNS_NODENAME>(size_t(l->nNode));
            for (Sint32 i = 0; i < l->nNode; ++i) {
                Uint32 e = e0 + 8 * Uint32(i);
                l->pNodeNameList[i].iNode = s32(e);
                l->pNodeNameList[i].Name = string(e + 4);
                if (l->pNodeNameList[i].iNode < 0 || !l->pNodeNameList[i].Name) {
                    bad("node name %lu is not a named node", Uint32(i));
                }
            }
            return l;
        });
    }

    NNS_MORPHTARGETLIST* morphTargetList(Uint32 off)
    {
        return memo<NNS_MORPHTARGETLIST>(off, K_MORPH, 1, [&] {
            need(off, 8, "morph target list at 0x%lx runs past the data area");
            auto* l = m_out.arena.make<NNS_MORPHTARGETLIST>(1);
            l->nMorphTarget = count(off, "morph target list at 0x%lx: negative count");
            Uint32 t = ptr(off + 4);
            if (t == NONE) {
                if (l->nMorphTarget) {
                    bad("morph target list at 0x%lx counts targets but has none", off);
                }
                return l;
            }
            need(t, Uint64(l->nMorphTarget) * 8, "morph targets at 0x%lx of %lu bytes run past the data area");
            l->pMorphTargetPtrList = m_out.arena.make<NNS_MORPHTARGET>(size_t(l->nMorphTarget));
            for (Sint32 i = 0; i < l->nMorphTarget; ++i) {
                Uint32 e = t + 8 * Uint32(i);
                l->pMorphTargetPtrList[i].nVtxList = count(e, "morph target at 0x%lx: negative count");
                l->pMorphTargetPtrList[i].pMorphTarget =
                    vtxTable(e + 4, l->pMorphTargetPtrList[i].nVtxList, false);
            }
            return l;
        });
    }

    NNS_MOTION* motion(Uint32 off)
    {
        return memo<NNS_MOTION>(off, K_MOTION, 1, [&] {
            need(off, 32, "motion at 0x%lx runs past the data area");
            auto* m = m_out.arena.make<NNS_MOTION>(1);
            m->fType = u32(off);
            m->StartFrame = f32(off + 4);
            m->EndFrame = f32(off + 8);
            m->nSubmotion = count(off + 12, "motion at 0x%lx: negative submotion count");
            m->FrameRate = f32(off + 20);
            m->Reserved0 = u32(off + 24);
            m->Reserved1 = u32(off + 28);
            Uint32 s = ptr(off + 16);
            if (s == NONE) {
                if (m->nSubmotion) {
                    bad("motion at 0x%lx counts submotions but has none", off);
                }
                return m;
            }
            need(s, Uint64(m->nSubmotion) * 40, "submotions at 0x%lx of %lu bytes run past the data area");
            m->pSubmotion = m_out.arena.make<NNS_SUBMOTION>(size_t(m->nSubmotion));
            for (Sint32 i = 0; i < m->nSubmotion; ++i) {
                Uint32 e = s + 40 * Uint32(i);
                NNS_SUBMOTION& sm = m->pSubmotion[i];
                sm.fType = u32(e);
                sm.fIPType = u32(e + 4);
                sm.Id = s32(e + 8);
                sm.StartFrame = f32(e + 12);
                sm.EndFrame = f32(e + 16);
                sm.StartKeyFrame = f32(e + 20);
                sm.EndKeyFrame = f32(e + 24);
                sm.nKeyFrame = s32(e + 28);
                sm.KeySize = s32(e + 32);
                // A submotion of type 0 has no keys, and its key pointer field is not read.
                if (sm.fType == 0) {
                    sm.pKeyList = nullptr;
                    continue;
                }
                // Only the list's bounds are checked here: the evaluators read
                // nothing of a submotion whose keys are too few or too small.
                Uint64 bytes = sm.nKeyFrame > 0 && sm.KeySize > 0 ? Uint64(sm.nKeyFrame) * Uint64(sm.KeySize) : 0;
                // For example, 10 keys of 16 bytes place 160 bytes; when either value is not
                // positive the size is 0, and a null pointer passes.
                sm.pKeyList = placePtr<uint8_t>(e + 36, bytes);
                // A null key list gives address 0 and passes.
                if (reinterpret_cast<uintptr_t>(sm.pKeyList) % 4) {
                    bad("keys of submotion at 0x%lx are misaligned", e);
                }
            }
            return m;
        });
    }

    NNS_CAMERAPTR* camera(Uint32 off)
    {
        return memo<NNS_CAMERAPTR>(off, K_CAMERA, 1, [&] {
            need(off, 8, "camera at 0x%lx runs past the data area");
            auto* c = m_out.arena.make<NNS_CAMERAPTR>(1);
            c->fType = u32(off);
            switch (c->fType) {
            case NNE_CAMERATYPE_TARGET_ROLL:
                c->pCamera = placePtr<NNS_CAMERA_TARGET_ROLL>(off + 4, 1);
                break;
            case NNE_CAMERATYPE_TARGET_UPVECTOR:
                c->pCamera = placePtr<NNS_CAMERA_TARGET_UPVECTOR>(off + 4, 1);
                break;
            case NNE_CAMERATYPE_TARGET_UPTARGET:
                c->pCamera = placePtr<NNS_CAMERA_TARGET_UPTARGET>(off + 4, 1);
                break;
            case NNE_CAMERATYPE_ROTATION:
                c->pCamera = placePtr<NNS_CAMERA_ROTATION>(off + 4, 1);
                break;
            default:
                // A type no view matrix is made for: only the common fields are there.
                c->pCamera = place<uint8_t>(ptrTarget(off + 4, "camera at 0x%lx has no record"), 32, 4);
                break;
            }
            return c;
        });
    }

    NNS_LIGHTPTR* light(Uint32 off)
    {
        return memo<NNS_LIGHTPTR>(off, K_LIGHT, 1, [&] {
            need(off, 8, "light at 0x%lx runs past the data area");
            auto* l = m_out.arena.make<NNS_LIGHTPTR>(1);
            l->fType = u32(off);
            Uint32 bytes = 0;
            switch (l->fType & 0x1003F) {
            case 0x1: bytes = 36; break;
            case 0x2: bytes = 44; break;
            case 0x4: case 0x10: bytes = 64; break;
            case 0x8: case 0x20: bytes = 68; break;
            case 0x10000: bytes = 100; break;
            default:
                bad("light at 0x%lx has the unknown type 0x%lx", off, l->fType);
            }
            l->pLight = placePtr<uint8_t>(off + 4, bytes);
            if (reinterpret_cast<uintptr_t>(l->pLight) % 4) {
                bad("light record at 0x%lx is misaligned", off);
            }
            return l;
        });
    }
};

// The label used in messages when the caller gives no name.
const char* nameOf(const char* name)
{
    return name ? name : "model image";
}

// Compares the first four bytes, read in host byte order, with the file chunk id; a null buffer or
// fewer than 4 bytes is not an image.
bool isImage(const void* buf, Uint32 size)
{
    Uint32 id;
    if (!buf || size < 4) {
        return false;
    }
    std::memcpy(&id, buf, 4);
    return id == NND_BINCNK_FILE;
}

// Checks and builds the records of an image; null when it is not an image or
// is refused.
const SetUpImage* setUp(void* buf, Uint32 size, const char* name)
{
    g_lastError.clear();
    if (!isImage(buf, size)) {
        return nullptr;
    }
    // Records from an earlier setUp of this buffer are freed even when this one is then refused,
    // so pointers handed out earlier are no longer valid.
    smpBinReleaseSetUp(buf);
    auto image = std::make_unique<SetUpImage>();
    const uint8_t* b = static_cast<const uint8_t*>(buf);
    try {
        // The header is read as 32 bytes.
        if (size < 32) {
            bad("the file header is cut short (%lu bytes)", size);
        }
        NNS_BINCNK_FILEHEADER h;
        std::memcpy(&h, b, sizeof(h));
        // The data area must start after the header and end where the pointer table begins, and
        // the table's 16-byte header must fit in the file.
        if (h.OfsData < 32 || Uint32(h.OfsData) > size || h.OfsNOF0 < h.OfsData ||
            Uint64(h.OfsNOF0) + 16 > size) {
            bad("the data area (0x%lx) or the pointer table (0x%lx) lies outside the file",
                Uint32(h.OfsData), Uint32(h.OfsNOF0));
        }
        if (h.OfsData % 4) {
            bad("the data area at 0x%lx is misaligned", Uint32(h.OfsData));
        }
        NNS_BINCNK_NOF0HEADER t;
        std::memcpy(&t, b + h.OfsNOF0, sizeof(t));
        // For example, a 0x1000-byte file with the table at 0xF00 has 0xF0 bytes after the table
        // header, room for at most 60 entries.
        if (t.nData < 0 || Uint64(t.nData) * 4 > size - Uint64(h.OfsNOF0) - 16) {
            bad("the pointer table counts %lu entries, more than the file holds", Uint32(t.nData));
        }
        // The data area runs from OfsData to OfsNOF0, and every offset the Parser reads is
        // relative to OfsData.
        Parser p(b + h.OfsData, Uint32(h.OfsNOF0 - h.OfsData), *image);
        // Marking must come before the walk, because every pointer read consults the marks.
        p.markListed(b + h.OfsNOF0 + 16, t.nData);
        p.walk(h.nChunk);
    } catch (const Bad& e) {
        g_lastError = std::string(nameOf(name)) + ": " + e.what;
        // The message also goes to standard error.
        std::fprintf(stderr, "%s\n", g_lastError.c_str());
        return nullptr;
    } catch (const std::bad_alloc&) {
        g_lastError = std::string(nameOf(name)) + ": out of memory setting up the model";
        std::fprintf(stderr, "%s\n", g_lastError.c_str());
        return nullptr;
    }
    // Locked only around the insert, so parsing other buffers can run in parallel.
    std::lock_guard<std::mutex> lock(g_imagesLock);
    SetUpImage* raw = image.get();
    g_images[buf] = std::move(image);
    return raw;
}

}  // namespace

void smpBinReleaseSetUp(const void* buf)
{
    std::unique_ptr<SetUpImage> gone;
    std::lock_guard<std::mutex> lock(g_imagesLock);
    auto it = g_images.find(buf);
    if (it != g_images.end()) {
        gone = std::move(it->second);
        g_images.erase(it);
    }
}

const std::string& smpBinLastError()
{
    return g_lastError;
}

Uint32 smpBinGetBinaryDataSize(const void* buf, Uint32 size)
{
    if (!isImage(buf, size) || size < 32) {
        return 0;
    }
    NNS_BINCNK_FILEHEADER h;
    std::memcpy(&h, buf, sizeof(h));
    return h.OfsNOF0 > h.OfsData ? Uint32(h.OfsNOF0 - h.OfsData) : 0;
}

void smpBinSetUpObject(NNS_OBJECT** pObj, NNS_TEXFILELIST** pTexFileList, void* buf, Uint32 size,
                       const char* name)
{
    if (!pObj && !pTexFileList) {
        return;
    }
    const SetUpImage* img = setUp(buf, size, name);
    if (!img) {
        return;
    }
    for (const Chunk& c : img->chunks) {
        if (c.id == NND_BINCNK_OBJECT && pObj) {
            *pObj = static_cast<NNS_OBJECT*>(c.main);
        } else if (c.id == NND_BINCNK_TEXFILELIST && pTexFileList) {
            *pTexFileList = static_cast<NNS_TEXFILELIST*>(c.main);
        }
    }
}

namespace {

// The first chunk of a kind.
template <class T>
void setUpFirst(T** out, Uint32 id, void* buf, Uint32 size, const char* name)
{
    const SetUpImage* img = setUp(buf, size, name);
    if (!img) {
        return;
    }
    for (const Chunk& c : img->chunks) {
        if (c.id == id) {
            *out = static_cast<T*>(c.main);
            return;
        }
    }
}

// The last chunk of either kind before "NEND".
template <class T>
void setUpLast(T** out, Uint32 id1, Uint32 id2, void* buf, Uint32 size, const char* name)
{
    if (!out) {
        return;
    }
    const SetUpImage* img = setUp(buf, size, name);
    if (!img) {
        return;
    }
    for (const Chunk& c : img->chunks) {
        if (c.id == id1 || c.id == id2) {
            *out = static_cast<T*>(c.main);
        }
    }
}

// Every record chunk before the first motion chunk; the walk ends there.
template <class T>
void setUpWithMotion(T** rec, NNS_MOTION** motion, Uint32 recId, Uint32 motionId, void* buf,
                     Uint32 size, const char* name)
{
    if (!rec && !motion) {
        return;
    }
    const SetUpImage* img = setUp(buf, size, name);
    if (!img) {
        return;
    }
    for (const Chunk& c : img->chunks) {
        if (c.id == recId && rec) {
            *rec = static_cast<T*>(c.main);
        } else if (c.id == motionId) {
            if (motion) {
                *motion = static_cast<NNS_MOTION*>(c.main);
            }
            return;
        }
    }
}

}  // namespace

void smpBinSetUpNodeNameList(NNS_NODENAMELIST** pList, void* buf, Uint32 size, const char* name)
{
    if (!pList) {
        return;
    }
    *pList = nullptr;
    setUpFirst(pList, NND_BINCNK_NODENAMELIST, buf, size, name);
}

void smpBinSetUpMaterialMotion(NNS_MOTION** pMotion, void* buf, Uint32 size, const char* name)
{
    if (!pMotion) {
        return;
    }
    *pMotion = nullptr;
    setUpFirst(pMotion, NND_BINCNK_MATMOTION, buf, size, name);
}

void smpBinSetUpMotion(NNS_MOTION** pMotion, void* buf, Uint32 size, const char* name)
{
    setUpLast(pMotion, NND_BINCNK_MOTION, NND_BINCNK_CAMMOTION, buf, size, name);
}

void smpBinSetUpMorphTargetList(NNS_MORPHTARGETLIST** pList, void* buf, Uint32 size, const char* name)
{
    setUpLast(pList, NND_BINCNK_MORPHTARGET, NND_BINCNK_MORPHTARGET, buf, size, name);
}

void smpBinSetUpMorphMotion(NNS_MOTION** pMotion, void* buf, Uint32 size, const char* name)
{
    setUpLast(pMotion, NND_BINCNK_MORPHMOTION, NND_BINCNK_MORPHMOTION, buf, size, name);
}

void smpBinSetUpCameraPtr(NNS_CAMERAPTR** pCamera, void* buf, Uint32 size, const char* name)
{
    if (pCamera) {
        setUpFirst(pCamera, NND_BINCNK_CAMERA, buf, size, name);
    }
}

void smpBinSetUpCameraMotion(NNS_CAMERAPTR** pCamera, NNS_MOTION** pMotion, void* buf, Uint32 size,
                             const char* name)
{
    setUpWithMotion(pCamera, pMotion, NND_BINCNK_CAMERA, NND_BINCNK_CAMMOTION, buf, size, name);
}

void smpBinSetUpLightPtr(NNS_LIGHTPTR** pLight, void* buf, Uint32 size, const char* name)
{
    if (pLight) {
        setUpFirst(pLight, NND_BINCNK_LIGHT, buf, size, name);
    }
}

void smpBinSetUpLightMotion(NNS_LIGHTPTR** pLight, NNS_MOTION** pMotion, void* buf, Uint32 size,
                            const char* name)
{
    setUpWithMotion(pLight, pMotion, NND_BINCNK_LIGHT, NND_BINCNK_LIGHTMOTION, buf, size, name);
}
