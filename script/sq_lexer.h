#pragma once

// Cuts script text into tokens. The token list is also what the precompiled
// form stores, so a compiled file skips this step.

#include <cstdint>
#include <string>
#include <vector>

namespace sqs {

enum Tok : uint8_t {
    T_EOF,
    T_IDENT,
    T_STRING,
    T_INTEGER,
    T_FLOAT,
    // keywords
    T_WHILE, T_DO, T_IF, T_ELSE, T_BREAK, T_CONTINUE, T_RETURN, T_NULL, T_FUNCTION,
    T_LOCAL, T_FOR, T_FOREACH, T_IN, T_TYPEOF, T_BASE, T_DELETE, T_TRY, T_CATCH,
    T_THROW, T_CLONE, T_YIELD, T_RESUME, T_SWITCH, T_CASE, T_DEFAULT, T_THIS,
    T_PARENT, T_CLASS, T_EXTENDS, T_CONSTRUCTOR, T_INSTANCEOF, T_VARGC, T_VARGV,
    T_TRUE, T_FALSE, T_STATIC, T_ENUM, T_CONST, T_DELEGATE, T_LINE, T_FILE,
    // punctuation
    T_LPAREN, T_RPAREN, T_LBRACKET, T_RBRACKET, T_LBRACE, T_RBRACE, T_COMMA,
    T_SEMI, T_COLON, T_DOUBLECOLON, T_DOT, T_VARPARAMS, T_QUESTION,
    T_ASSIGN, T_NEWSLOT, T_PLUSEQ, T_MINUSEQ, T_MULEQ, T_DIVEQ, T_MODEQ,
    T_PLUS, T_MINUS, T_MUL, T_DIV, T_MOD, T_INC, T_DEC,
    T_EQ, T_NE, T_LT, T_LE, T_GT, T_GE, T_CMP3,
    T_AND, T_OR, T_NOT, T_BITAND, T_BITOR, T_BITXOR, T_BITNOT,
    T_SHL, T_SHR, T_USHR, T_ATTR_OPEN, T_ATTR_CLOSE,
    T_COUNT
};

struct Token {
    Tok kind = T_EOF;
    bool newlineBefore = false;
    int line = 1;
    int32_t ival = 0;
    float fval = 0.0f;
    std::string text;  // identifier name or string contents
};

// Appends the tokens of text to out (ending with T_EOF). False with
// "source:line: message" in *error on a lexical error.
bool lexScript(const char* text, size_t size, const std::string& source,
               std::vector<Token>* out, std::string* error);

const char* tokenName(Tok t);

}  // namespace sqs
