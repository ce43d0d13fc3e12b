#pragma once

// The precompiled form of a script (what a .nuc file holds): a header with a
// magic number and a version, then the script's tokens, so loading it skips
// reading the text. All integers little-endian.
//
//   "\x7fNUC"  u32 version  u32 token count
//   per token: u8 kind, u8 flags (1: newline before), u32 line, then
//     integer: i32; float: f32 bits; identifier or string: u32 length, bytes

#include <string>
#include <vector>

#include "script/sq_lexer.h"

namespace sqs {

constexpr char kNucMagic[4] = {'\x7f', 'N', 'U', 'C'};
constexpr unsigned kNucVersion = 1;

bool isPrecompiled(const std::string& bytes);
std::string writePrecompiled(const std::vector<Token>& tokens);
// False with "file: message" in *error when the bytes are not in this form.
bool readPrecompiled(const std::string& bytes, const std::string& file,
                     std::vector<Token>* tokens, std::string* error);

// Reads a whole script file; false with *error naming the path when it is
// missing, no regular file, too large or unreadable.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* error);
// The length of a UTF-8 byte-order mark at the start of a script's text.
size_t utf8MarkLength(const std::string& text);

// Compiles the script in file `in` and writes its precompiled form to `out`.
bool precompileFile(const std::string& in, const std::string& out, std::string* error);

}  // namespace sqs
