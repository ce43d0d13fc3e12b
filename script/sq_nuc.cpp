/*
 * Converts between a script's token list and the byte form that precompiled files store, and
 * produces such files from script text. writePrecompiled emits the header and then each token
 * through putU32. readPrecompiled walks the bytes with Reader and checks every length against what
 * remains, so damaged input is refused instead of being read past its end. precompileFile runs
 * readWholeFile, mark skipping, lexScript and a trial compile before it serializes, so only
 * scripts that compile are written.
 */
#include "script/sq_nuc.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "base/regular_file.h"
#include "script/sq_vm.h"

namespace sqs {

namespace {

// Configuration scripts are a few kilobytes; this bounds what a wrong path costs.
const long long kMaxScriptBytes = 16LL << 20;

// Appends v least significant byte first: 0x01020304 becomes the bytes 04 03 02 01, the order that
// Reader::u32 reassembles.
void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

// Bounded cursor over the serialized bytes; a read that lacks bytes fails without moving pos.
struct Reader {
    const std::string& bytes;
    size_t pos = 0;
    bool u8(uint8_t& v)
    {
        if (pos + 1 > bytes.size()) {
            return false;
        }
        v = static_cast<uint8_t>(bytes[pos++]);
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (pos + 4 > bytes.size()) {
            return false;
        }
        v = 0;
        for (int i = 0; i < 4; ++i) {
            // The cast through uint8_t keeps a byte above 0x7f from sign-extending where char is
            // signed.
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[pos++])) << (8 * i);
        }
        return true;
    }
};

}  // namespace

// The read is capped at kMaxScriptBytes, 16 << 20 = 16777216 bytes.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* error)
{
    return readRegularFile(path.c_str(), kMaxScriptBytes, bytes, error);
}

size_t utf8MarkLength(const std::string& text)
{
    // A text shorter than three bytes compares unequal, so an empty text gives 0.
    return text.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
}

bool isPrecompiled(const std::string& bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), kNucMagic, 4) == 0;
}

std::string writePrecompiled(const std::vector<Token>& tokens)
{
    std::string out(kNucMagic, 4);
    putU32(out, kNucVersion);
    putU32(out, static_cast<uint32_t>(tokens.size()));
    for (const Token& t : tokens) {
        out += static_cast<char>(t.kind);
        out += static_cast<char>(t.newlineBefore ? 1 : 0);
        putU32(out, static_cast<uint32_t>(t.line));
        // Only integers, floats, identifiers and strings carry a payload; every other kind is just
        // its 6-byte head.
        switch (t.kind) {
        case T_INTEGER: putU32(out, static_cast<uint32_t>(t.ival)); break;
        case T_FLOAT: {
            uint32_t bits;
            // Copies the float's bit pattern so the value round-trips exactly.
            std::memcpy(&bits, &t.fval, sizeof bits);
            putU32(out, bits);
            break;
        }
        case T_IDENT:
        case T_STRING:
            putU32(out, static_cast<uint32_t>(t.text.size()));
            out += t.text;
            break;
        default: break;
        }
    }
    return out;
}

bool readPrecompiled(const std::string& bytes, const std::string& file,
                     std::vector<Token>* tokens, std::string* error)
{
    if (!isPrecompiled(bytes)) {
        *error = file + ": not a precompiled script (bad magic number)";
        return false;
    }
    Reader r{bytes, 4};
    uint32_t version = 0;
    uint32_t count = 0;
    if (!r.u32(version) || version != kNucVersion) {
        *error = file + ": precompiled script of an unknown version";
        return false;
    }
    // Each token takes at least 6 bytes: a count beyond that is damage.
    if (!r.u32(count) || count == 0 || count > (bytes.size() - r.pos) / 6) {
        *error = file + ": damaged precompiled script (token count)";
        return false;
    }
    tokens->clear();
    tokens->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Token t;
        uint8_t kind = 0;
        uint8_t flags = 0;
        uint32_t line = 0;
        // The line has to fit a non-negative int, hence the 0x7fffffff limit; flags other than 0
        // or 1 count as damage.
        if (!r.u8(kind) || !r.u8(flags) || !r.u32(line) || kind >= T_COUNT || flags > 1 ||
            line > 0x7fffffffu) {
            *error = file + ": damaged precompiled script (token " + std::to_string(i) + ")";
            return false;
        }
        t.kind = static_cast<Tok>(kind);
        t.newlineBefore = flags != 0;
        t.line = static_cast<int>(line);
        uint32_t v = 0;
        bool ok = true;
        switch (t.kind) {
        case T_INTEGER:
            ok = r.u32(v);
            t.ival = static_cast<int32_t>(v);
            break;
        case T_FLOAT:
            ok = r.u32(v);
            std::memcpy(&t.fval, &v, sizeof v);
            break;
        case T_IDENT:
        case T_STRING:
            // The length is compared with the bytes left instead of being added to pos, so a huge
            // length cannot wrap around.
            ok = r.u32(v) && v <= bytes.size() - r.pos;
            if (ok) {
                t.text.assign(bytes, r.pos, v);
                r.pos += v;
            }
            break;
        default: break;
        }
        if (!ok) {
            *error = file + ": damaged precompiled script (token " + std::to_string(i) + ")";
            return false;
        }
        tokens->push_back(std::move(t));
    }
    // count was checked to be nonzero, so back() exists; the data has to end exactly on the last
    // token, and that token has to be T_EOF, which the parser needs.
    if (r.pos != bytes.size() || tokens->back().kind != T_EOF) {
        *error = file + ": damaged precompiled script (trailing bytes or no end)";
        return false;
    }
    return true;
}

bool precompileFile(const std::string& in, const std::string& out, std::string* error)
{
    std::string text;
    if (!readWholeFile(in, &text, error)) {
        return false;
    }
    std::vector<Token> tokens;
    size_t skip = utf8MarkLength(text);
    if (!lexScript(text.data() + skip, text.size() - skip, in, &tokens, error)) {
        return false;
    }
    // Compile once so a script with errors never gets a precompiled twin.
    HSQUIRRELVM vm = sq_open(1024);
    bool ok;
    {
        Value closure;  // gone before its VM
        ok = compileTokens(*vm, tokens, in, &closure, error);
    }
    // The VM lives only for the trial compile; it is closed whether or not compiling succeeded.
    sq_close(vm);
    if (!ok) {
        return false;
    }
    std::string bytes = writePrecompiled(tokens);
    // Replaces any older file; the stream is tested after close, so a failure in either the write
    // or the final flush is reported.
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    o.close();
    if (!o) {
        *error = out + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace sqs
