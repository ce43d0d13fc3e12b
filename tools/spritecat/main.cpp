// spritecat: turns the catalogue source into the compiled-in tables of the
// three languages (image lists, id translation tables, UV records, animation
// file lists). Every id of the registry (sprite/sprite_id.h) must name the
// same file in the source, and every translation table must be one-to-one
// onto its rows, or no tables are written.
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sprite/sprite_id.h"

namespace {

const int IMAGE_GLOBALS = 2729;
const int UV_RECORDS = 307;
// An image row given as 'x': the language has the id only as a padding row.
const int ROW_NOT_NAMED = -2;
const int ANIME_GLOBALS = 259;

struct Row {
    std::string name;  // empty: rows 0 and 1
    bool alpha = false;
    int w = 0, h = 0, scene = 0;
    int sheet = 0;     // region row of the sheet that holds the image; 0: a file of its own
    int x = 0, y = 0;  // the image's cell in the sheet, top left in pixels
    int gutter = 0;
};

// Images drawn from cells of one sheet, each ringed by its gutter.
struct Atlas {
    std::vector<std::pair<int, int>> members;  // global id, gutter
};

struct Image {
    std::string name;
    bool alpha = true;
    int w = 0, h = 0, scene = 0;
    int rows[3] = {-1, -1, -1};
};

struct Uv {
    int image = 0;  // global image id
    int v[8] = {0, 0, 256, 256, 256, 256, 0, 0};
};

struct Lang {
    std::string code, folder;
    int rows = 0, animes = 0;
    std::set<int> absent, absentAnime;
    std::map<int, Row> size;  // global -> own size and scene
    std::map<int, Uv> uv;
};

struct Catalogue {
    Lang lang[3];
    int nlang = 0;
    Row placeholder;
    std::map<int, Image> images;
    std::map<int, Uv> uvAll;
    std::map<int, std::string> animes;
    std::map<int, Atlas> atlases;  // by sheet global id
};

struct Failure {
    std::string what;
};

int langIndex(const Catalogue& c, const std::string& code)
{
    for (int i = 0; i < c.nlang; ++i) {
        if (c.lang[i].code == code) {
            return i;
        }
    }
    throw Failure{"unknown language " + code};
}

int number(std::istringstream& in, const std::string& what)
{
    std::string w;
    if (!(in >> w)) {
        throw Failure{"missing " + what};
    }
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(w, &used);
    } catch (...) {
        used = 0;
    }
    if (used != w.size()) {
        throw Failure{"not a number for " + what + ": " + w};
    }
    return v;
}

std::string word(std::istringstream& in, const std::string& what)
{
    std::string w;
    if (!(in >> w)) {
        throw Failure{"missing " + what};
    }
    return w;
}

void parseLine(Catalogue& c, const std::string& text)
{
    std::istringstream in(text);
    std::string key;
    if (!(in >> key)) {
        return;
    }
    if (key == "lang") {
        if (c.nlang == 3) {
            throw Failure{"more than three languages"};
        }
        Lang& l = c.lang[c.nlang++];
        l.code = word(in, "code");
        l.folder = word(in, "folder");
        l.rows = number(in, "rows");
        l.animes = number(in, "animation entries");
    } else if (key == "placeholder") {
        c.placeholder.name = word(in, "name");
        c.placeholder.alpha = number(in, "alpha") != 0;
        c.placeholder.w = number(in, "width");
        c.placeholder.h = number(in, "height");
    } else if (key == "absent" || key == "absentanime") {
        Lang& l = c.lang[langIndex(c, word(in, "language"))];
        int g;
        while (in >> g) {
            (key == "absent" ? l.absent : l.absentAnime).insert(g);
        }
    } else if (key == "image") {
        int g = number(in, "global id");
        Image im;
        im.name = word(in, "name");
        im.alpha = number(in, "alpha") != 0;
        im.w = number(in, "width");
        im.h = number(in, "height");
        im.scene = number(in, "scene");
        for (int i = 0; i < 3; ++i) {
            std::string r = word(in, "row");
            im.rows[i] = r == "-" ? -1 : (r == "x" ? ROW_NOT_NAMED : std::stoi(r));
        }
        if (!c.images.emplace(g, im).second) {
            throw Failure{"image " + std::to_string(g) + " given twice"};
        }
    } else if (key == "size") {
        Lang& l = c.lang[langIndex(c, word(in, "language"))];
        int g = number(in, "global id");
        Row r;
        r.w = number(in, "width");
        r.h = number(in, "height");
        r.scene = number(in, "scene");
        l.size[g] = r;
    } else if (key == "uv") {
        std::string code = word(in, "language");
        int rec = number(in, "record");
        Uv u;
        u.image = number(in, "image");
        for (int& v : u.v) {
            v = number(in, "uv value");
        }
        if (rec < 0 || rec >= UV_RECORDS) {
            throw Failure{"uv record out of range"};
        }
        if (code == "*") {
            c.uvAll[rec] = u;
        } else {
            c.lang[langIndex(c, code)].uv[rec] = u;
        }
    } else if (key == "atlas") {
        const int sheet = number(in, "sheet");
        const int gutter = number(in, "gutter");
        if (gutter < 0 || gutter % 4 != 0) {
            throw Failure{"an atlas gutter is a multiple of 4 pixels"};
        }
        int g;
        while (in >> g) {
            c.atlases[sheet].members.push_back({g, gutter});
        }
    } else if (key == "anime") {
        int g = number(in, "global id");
        c.animes[g] = word(in, "name");
    } else {
        throw Failure{"unknown line " + key};
    }
}

// Places the images of each atlas in its sheet, tallest first, each at the
// lowest spot of the skyline (4-pixel steps, so that a cell's compressed
// blocks are those of a file of its own). A member the language lacks, or
// has only as a padding row, is left out.
void packAtlases(const Catalogue& c, int li, const std::vector<int>& trans, std::vector<Row>* rows)
{
    const Lang& l = c.lang[li];
    for (const auto& [sheet_id, atlas] : c.atlases) {
        const int sheet = trans[sheet_id];
        if (sheet < 2 || (*rows)[sheet].name == c.placeholder.name) {
            throw Failure{l.code + ": atlas sheet " + std::to_string(sheet_id) + " has no image of its own"};
        }
        const Row& s = (*rows)[sheet];
        if (s.w % 4 != 0 || s.h % 4 != 0) {
            throw Failure{l.code + ": atlas sheet " + std::to_string(sheet_id) + " is not a multiple of 4 pixels"};
        }
        struct Item {
            int row, gutter;
        };
        std::vector<Item> items;
        std::set<int> seen;
        for (const auto& [g, gutter] : atlas.members) {
            if (g < 2 || g >= IMAGE_GLOBALS || !seen.insert(g).second) {
                throw Failure{"atlas " + std::to_string(sheet_id) + ": bad or repeated image " + std::to_string(g)};
            }
            const int r = trans[g];
            if (r < 2 || (*rows)[r].name == c.placeholder.name) {
                continue;
            }
            const Row& m = (*rows)[r];
            if (m.w <= 0 || m.h <= 0 || m.w % 4 != 0 || m.h % 4 != 0) {
                throw Failure{l.code + ": image " + std::to_string(g) + " is not a multiple of 4 pixels for an atlas"};
            }
            items.push_back({r, gutter});
        }
        std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            const Row& ra = (*rows)[a.row];
            const Row& rb = (*rows)[b.row];
            return ra.h + 2 * a.gutter != rb.h + 2 * b.gutter ? ra.h + 2 * a.gutter > rb.h + 2 * b.gutter
                                                               : ra.w + 2 * a.gutter > rb.w + 2 * b.gutter;
        });
        std::vector<int> sky(size_t(s.w / 4), 0);  // used height of each 4-pixel column
        for (const Item& it : items) {
            Row& m = (*rows)[it.row];
            const int cols = (m.w + 2 * it.gutter) / 4, h = m.h + 2 * it.gutter;
            int best = -1, best_y = 0;
            for (int x = 0; x + cols <= int(sky.size()); ++x) {
                int y = 0;
                for (int k = x; k < x + cols; ++k) {
                    y = std::max(y, sky[size_t(k)]);
                }
                if (y + h <= s.h && (best < 0 || y < best_y)) {
                    best = x;
                    best_y = y;
                }
            }
            if (best < 0) {
                throw Failure{l.code + ": atlas sheet " + std::to_string(sheet_id) + " is full"};
            }
            for (int k = best; k < best + cols; ++k) {
                sky[size_t(k)] = best_y + h;
            }
            m.sheet = sheet;
            m.name = s.name;
            m.gutter = it.gutter;
            m.x = 4 * best + it.gutter;
            m.y = best_y + it.gutter;
        }
    }
}

// The global -> region map of one language; region rows 2.. of its list.
std::vector<int> placeImages(const Catalogue& c, int li, std::vector<Row>* rows)
{
    const Lang& l = c.lang[li];
    std::vector<int> trans(IMAGE_GLOBALS, 0);
    std::vector<int> owner(l.rows, -1);
    trans[1] = 1;
    owner[0] = 0;
    owner[1] = 1;
    for (const auto& [g, im] : c.images) {
        int r = im.rows[li];
        if (r < 0) {  // placed below, or a padding row in this language
            continue;
        }
        if (r < 2 || r >= l.rows || owner[r] >= 0 || l.absent.count(g)) {
            throw Failure{l.code + ": image " + std::to_string(g) + " cannot take row " + std::to_string(r)};
        }
        owner[r] = g;
        trans[g] = r;
    }
    int next = 2;
    for (int g = 2; g < IMAGE_GLOBALS; ++g) {
        if (l.absent.count(g) || trans[g] != 0) {
            continue;
        }
        while (next < l.rows && owner[next] >= 0) {
            ++next;
        }
        if (next >= l.rows) {
            throw Failure{l.code + ": more global images than rows"};
        }
        owner[next] = g;
        trans[g] = next;
    }
    for (int r = 0; r < l.rows; ++r) {
        if (owner[r] < 0) {
            throw Failure{l.code + ": row " + std::to_string(r) + " has no global id"};
        }
    }
    rows->assign(l.rows, Row());
    for (int r = 2; r < l.rows; ++r) {
        int g = owner[r];
        auto im = c.images.find(g);
        Row row = c.placeholder;
        if (im != c.images.end() && im->second.rows[li] != ROW_NOT_NAMED) {
            row.name = im->second.name;
            row.alpha = im->second.alpha;
            row.w = im->second.w;
            row.h = im->second.h;
            row.scene = im->second.scene;
        }
        auto own = l.size.find(g);
        if (own != l.size.end()) {
            row.w = own->second.w;
            row.h = own->second.h;
            row.scene = own->second.scene;
        }
        (*rows)[r] = row;
    }
    packAtlases(c, li, trans, rows);
    return trans;
}

std::vector<int> placeAnimes(const Catalogue& c, int li, std::vector<std::string>* names)
{
    const Lang& l = c.lang[li];
    std::vector<int> trans(ANIME_GLOBALS, 0);
    names->assign(1, "");
    for (int g = 1; g < ANIME_GLOBALS; ++g) {
        if (l.absentAnime.count(g)) {
            continue;
        }
        auto n = c.animes.find(g);
        if (n == c.animes.end()) {
            throw Failure{"animation " + std::to_string(g) + " has no name"};
        }
        trans[g] = int(names->size());
        names->push_back(n->second);
    }
    if (int(names->size()) != l.animes) {
        throw Failure{l.code + ": " + std::to_string(names->size()) + " animation entries, not " +
                      std::to_string(l.animes)};
    }
    return trans;
}

void checkRegistry(const Catalogue& c)
{
    struct Named {
        int id;
        const char* name;
    };
#define KELMOR_SPRITECAT_ENTRY(sym, id, name) {id, name},
    const Named images[] = {KELMOR_SPRITE_IMAGES(KELMOR_SPRITECAT_ENTRY)};
    const Named animes[] = {KELMOR_SPRITE_ANIMES(KELMOR_SPRITECAT_ENTRY)};
#undef KELMOR_SPRITECAT_ENTRY
    for (const Named& n : images) {
        auto im = c.images.find(n.id);
        if (im == c.images.end() || im->second.name != n.name) {
            throw Failure{std::string("registered image ") + n.name + " (" + std::to_string(n.id) +
                          ") is not in the catalogue source under that id"};
        }
    }
    for (const Named& n : animes) {
        auto a = c.animes.find(n.id);
        if (a == c.animes.end() || a->second != n.name) {
            throw Failure{std::string("registered animation ") + n.name + " is not in the catalogue source"};
        }
    }
    using namespace nsSpriteId;
    struct Uv {
        int id, image;
    };
#define KELMOR_SPRITECAT_UV(sym, id, image) {id, image},
    const Uv uvs[] = {KELMOR_SPRITE_UVS(KELMOR_SPRITECAT_UV)};
#undef KELMOR_SPRITECAT_UV
    for (const Uv& u : uvs) {
        auto r = c.uvAll.find(u.id);
        if (r == c.uvAll.end() || r->second.image != u.image) {
            throw Failure{"registered UV record " + std::to_string(u.id) + " does not cut image " +
                          std::to_string(u.image) + " in every language"};
        }
    }
}

std::string quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

void emitInts(std::ostream& out, const std::vector<int>& v)
{
    for (size_t i = 0; i < v.size(); ++i) {
        out << v[i] << (i + 1 < v.size() ? "," : "") << ((i % 16 == 15) ? "\n" : " ");
    }
    out << "\n";
}

void emit(const Catalogue& c, std::ostream& out)
{
    out << "// Generated by tools/spritecat from src/sprite/catalogue/catalogue.txt. Do not edit.\n"
        << "#include \"sprite/sprite_data.h\"\n\n";
    for (int li = 0; li < c.nlang; ++li) {
        const Lang& l = c.lang[li];
        std::vector<Row> rows;
        std::vector<int> trans = placeImages(c, li, &rows);
        std::vector<std::string> animes;
        std::vector<int> atrans = placeAnimes(c, li, &animes);
        const std::string base = "data-kelmor/data/" + l.folder;
        out << "namespace ns" << l.code << " {\n\n";
        out << "const clImageResourceManager::stFileData ImageList[" << l.rows << "] = {\n";
        for (const Row& r : rows) {
            std::string file = r.name.empty() ? "" : base + "/sprite/resource/" + r.name + ".dds";
            out << "    {" << quoted(file) << ", " << (r.alpha ? "true" : "false") << ", " << r.w << ".0f, " << r.h
                << ".0f, static_cast<nsImage::emSceneID>(" << r.scene << ")";
            if (r.sheet != 0) {
                const Row& s = rows[size_t(r.sheet)];
                auto f = [](int v, int size) { return std::to_string(v) + ".0f / " + std::to_string(size) + ".0f"; };
                out << ", " << r.sheet << ", {{" << f(r.x, s.w) << ", " << f(r.y, s.h) << "}, {" << f(r.x + r.w, s.w)
                    << ", " << f(r.y + r.h, s.h) << "}}";
            }
            out << "},\n";
        }
        out << "};\nconst int ImageListMember = " << l.rows << ";\n\n";
        out << "const unsigned char ImageAtlasGutter[" << l.rows << "] = {\n";
        std::vector<int> gutters;
        for (const Row& r : rows) {
            gutters.push_back(r.gutter);
        }
        emitInts(out, gutters);
        out << "};\n\n";
        out << "const int l_trans_sprite_table[" << IMAGE_GLOBALS << "] = {\n";
        emitInts(out, trans);
        out << "};\n\n";
        out << "clImageResourceManager::stUVData uv_datas[" << UV_RECORDS << "] = {\n";
        for (int rec = 0; rec < UV_RECORDS; ++rec) {
            Uv u = c.uvAll.count(rec) ? c.uvAll.at(rec) : c.uvAll.at(0);
            if (l.uv.count(rec)) {
                u = l.uv.at(rec);
            }
            if (u.image < 0 || u.image >= IMAGE_GLOBALS) {
                throw Failure{"uv record " + std::to_string(rec) + " names a bad image"};
            }
            int region = trans[u.image];
            if (u.image > 1 && region == 0) {
                throw Failure{l.code + ": uv record " + std::to_string(rec) + " cuts an absent image"};
            }
            auto v = [&](int k) { return std::to_string(u.v[k]) + ".0f / 256.0f"; };
            out << "    {" << region << ", {{" << v(0) << ", " << v(1) << "}, {" << v(2) << ", " << v(3) << "}}, " << v(4)
                << ", " << v(5) << ", " << v(6) << ", " << v(7) << "},\n";
        }
        out << "};\n\n";
        std::vector<int> uvtrans(UV_RECORDS);
        for (int i = 0; i < UV_RECORDS; ++i) {
            uvtrans[i] = i;
        }
        out << "const int l_trans_uv_table[" << UV_RECORDS << "] = {\n";
        emitInts(out, uvtrans);
        out << "};\n\n";
        out << "const char* const anime_datas[" << animes.size() << "] = {\n";
        for (const std::string& a : animes) {
            out << "    " << quoted(a.empty() ? "" : base + "/anime/resource/" + a + ".anm") << ",\n";
        }
        out << "};\nconst int AnimeListMember = " << animes.size() << ";\n\n";
        out << "const int l_trans_anime_table[" << ANIME_GLOBALS << "] = {\n";
        emitInts(out, atrans);
        out << "};\n\n}  // namespace ns" << l.code << "\n\n";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: spritecat <catalogue.txt> <out.cpp>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "spritecat: cannot read %s\n", argv[1]);
        return 1;
    }
    Catalogue c;
    std::string line;
    int n = 0;
    std::ostringstream text;
    try {
        while (std::getline(in, line)) {
            ++n;
            size_t hash = line.find('#');
            parseLine(c, hash == std::string::npos ? line : line.substr(0, hash));
        }
        if (c.nlang != 3 || c.placeholder.name.empty() || !c.uvAll.count(0)) {
            throw Failure{"three languages, a placeholder and UV record 0 are needed"};
        }
        n = 0;
        checkRegistry(c);
        emit(c, text);
    } catch (const Failure& f) {
        if (n > 0) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], n, f.what.c_str());
        } else {
            std::fprintf(stderr, "%s: %s\n", argv[1], f.what.c_str());
        }
        return 1;
    }
    std::ofstream out(argv[2], std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "spritecat: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
