/*
 * Turns a script's text into a list of tokens. lexScript creates a Lexer over the text and calls
 * run, which alternates between skipSpace, which drops blanks and comments, and next, which reads
 * one token and sends it to a number, string or punctuation reader. Each token records its line
 * and whether a newline came before it, and the list always ends with T_EOF on success. On failure
 * the error reads "source:line: message", and any tokens already added stay in the output.
 * tokenName goes the other way, turning a Tok into text for messages, and shares the keyword table
 * with the lexer.
 */
#include "script/sq_lexer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace sqs {

namespace {

struct Keyword {
    const char* word;
    Tok tok;
};

// A lookup map built from this list classifies identifiers, and tokenName searches it to turn
// keyword tokens back into words.
const Keyword l_keywords[] = {
    {"while", T_WHILE}, {"do", T_DO}, {"if", T_IF}, {"else", T_ELSE},
    {"break", T_BREAK}, {"continue", T_CONTINUE}, {"return", T_RETURN},
    {"null", T_NULL}, {"function", T_FUNCTION}, {"local", T_LOCAL},
    {"for", T_FOR}, {"foreach", T_FOREACH}, {"in", T_IN}, {"typeof", T_TYPEOF},
    {"base", T_BASE}, {"delete", T_DELETE}, {"try", T_TRY}, {"catch", T_CATCH},
    {"throw", T_THROW}, {"clone", T_CLONE}, {"yield", T_YIELD},
    {"resume", T_RESUME}, {"switch", T_SWITCH}, {"case", T_CASE},
    {"default", T_DEFAULT}, {"this", T_THIS}, {"parent", T_PARENT},
    {"class", T_CLASS}, {"extends", T_EXTENDS}, {"constructor", T_CONSTRUCTOR},
    {"instanceof", T_INSTANCEOF}, {"vargc", T_VARGC}, {"vargv", T_VARGV},
    {"true", T_TRUE}, {"false", T_FALSE}, {"static", T_STATIC},
    {"enum", T_ENUM}, {"const", T_CONST}, {"delegate", T_DELEGATE},
    {"__LINE__", T_LINE}, {"__FILE__", T_FILE},
};

class Lexer {
public:
    Lexer(const char* text, size_t size, const std::string& source, std::vector<Token>* out)
        : m_p(text), m_end(text + size), m_source(source), m_out(out)
    {
    }

    bool run(std::string* error)
    {
        // Each round skips blanks and comments, records the line and whether a newline was passed,
        // then reads one token. The end of input adds T_EOF.
        for (;;) {
            if (!skipSpace()) {
                return fail(error);
            }
            Token t;
            t.line = m_line;
            t.newlineBefore = m_newline;
            m_newline = false;
            if (m_p >= m_end) {
                t.kind = T_EOF;
                m_out->push_back(std::move(t));
                return true;
            }
            if (!next(t)) {
                return fail(error);
            }
            m_out->push_back(std::move(t));
        }
    }

private:
    bool fail(std::string* error)
    {
        *error = m_source + ":" + std::to_string(m_line) + ": " + m_error;
        return false;
    }
    int peek(size_t ahead = 0) const
    {
        // Past the end this returns -1. Otherwise the byte is returned as unsigned, so it is a
        // valid argument to the ctype functions.
        return (m_p + ahead < m_end) ? static_cast<unsigned char>(m_p[ahead]) : -1;
    }

    bool skipSpace()
    {
        while (m_p < m_end) {
            char c = *m_p;
            if (c == '\n') {
                ++m_line;
                m_newline = true;
                ++m_p;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_p;
            } else if (c == '#' || (c == '/' && peek(1) == '/')) {
                // A line comment stops at the newline and leaves it for the next round, which
                // counts the line and sets the newline flag.
                while (m_p < m_end && *m_p != '\n') {
                    ++m_p;
                }
            } else if (c == '/' && peek(1) == '*') {
                m_p += 2;
                // Newlines inside a block comment are counted too. An unterminated comment is an
                // error, not end of input.
                for (;;) {
                    if (m_p >= m_end) {
                        m_error = "missing \"*/\" in comment";
                        return false;
                    }
                    if (*m_p == '*' && peek(1) == '/') {
                        m_p += 2;
                        break;
                    }
                    if (*m_p == '\n') {
                        ++m_line;
                        m_newline = true;
                    }
                    ++m_p;
                }
            } else {
                break;
            }
        }
        return true;
    }

    bool next(Token& t)
    {
        int c = peek();
        // Identifiers are ASCII letters, digits and underscores. The keyword map is built once, on
        // first use, and a match replaces the kind and clears the text.
        if (std::isalpha(c) || c == '_') {
            const char* start = m_p;
            while (m_p < m_end && (std::isalnum(static_cast<unsigned char>(*m_p)) || *m_p == '_')) {
                ++m_p;
            }
            t.text.assign(start, m_p);
            t.kind = T_IDENT;
            static const std::unordered_map<std::string, Tok> keywords = [] {
                std::unordered_map<std::string, Tok> m;
                for (const Keyword& k : l_keywords) {
                    m.emplace(k.word, k.tok);
                }
                return m;
            }();
            auto it = keywords.find(t.text);
            if (it != keywords.end()) {
                t.kind = it->second;
                t.text.clear();
            }
            return true;
        }
        // A dot starts a number only when a digit follows it, so ".5" is a float and "a.b" stays
        // member access.
        if (std::isdigit(c) || (c == '.' && peek(1) >= 0 && std::isdigit(peek(1)))) {
            return number(t);
        }
        if (c == '"') {
            ++m_p;
            return quoted(t, '"');
        }
        if (c == '@' && peek(1) == '"') {
            m_p += 2;
            return verbatim(t);
        }
        if (c == '\'') {
            ++m_p;
            Token ch;
            // The character constant is read with the string rules using a single quote. It must
            // decode to exactly one byte, stored as a signed integer, so '\x80' gives -128.
            if (!quoted(ch, '\'')) {
                return false;
            }
            if (ch.text.size() != 1) {
                m_error = "invalid character constant";
                return false;
            }
            t.kind = T_INTEGER;
            t.ival = static_cast<signed char>(ch.text[0]);
            return true;
        }
        return punctuation(t);
    }

    bool number(Token& t)
    {
        const char* start = m_p;
        if (*m_p == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            m_p += 2;
            uint32_t v = 0;
            int digits = 0;
            while (m_p < m_end && std::isxdigit(static_cast<unsigned char>(*m_p))) {
                int d = std::isdigit(static_cast<unsigned char>(*m_p))
                            ? *m_p - '0'
                            : (std::tolower(static_cast<unsigned char>(*m_p)) - 'a' + 10);
                v = (v << 4) | static_cast<uint32_t>(d);
                ++m_p;
                ++digits;
            }
            // Eight hex digits fill 32 bits exactly. 0xFFFFFFFF becomes -1, and a ninth digit is
            // an error rather than a wrap.
            if (digits == 0 || digits > 8) {
                m_error = digits == 0 ? "expected hex digits after '0x'" : "too many digits for an hex number";
                return false;
            }
            t.kind = T_INTEGER;
            t.ival = static_cast<int32_t>(v);
            return true;
        }
        bool isFloat = false;
        while (m_p < m_end && std::isdigit(static_cast<unsigned char>(*m_p))) {
            ++m_p;
        }
        if (m_p < m_end && *m_p == '.') {
            isFloat = true;
            ++m_p;
            while (m_p < m_end && std::isdigit(static_cast<unsigned char>(*m_p))) {
                ++m_p;
            }
        }
        // An exponent counts only when digits follow it. For "1e", the lexer steps back, giving
        // the integer 1 followed by the identifier e.
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            const char* save = m_p;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-')) {
                ++m_p;
            }
            if (m_p < m_end && std::isdigit(static_cast<unsigned char>(*m_p))) {
                isFloat = true;
                while (m_p < m_end && std::isdigit(static_cast<unsigned char>(*m_p))) {
                    ++m_p;
                }
            } else {
                m_p = save;
            }
        }
        std::string text(start, m_p);
        // A dot or an exponent makes the literal a float, so "1." is a float. Floats are parsed
        // with strtof, which gives single precision.
        if (isFloat) {
            t.kind = T_FLOAT;
            t.fval = std::strtof(text.c_str(), nullptr);
        } else {
            // Decimal literals wrap to 32 bits like the engine's integers.
            uint32_t v = 0;
            // For example, 4294967296 wraps to 0, and 2147483648 becomes -2147483648.
            for (char d : text) {
                v = v * 10u + static_cast<uint32_t>(d - '0');
            }
            t.kind = T_INTEGER;
            t.ival = static_cast<int32_t>(v);
        }
        return true;
    }

    bool quoted(Token& t, char quote)
    {
        t.kind = T_STRING;
        for (;;) {
            if (m_p >= m_end) {
                m_error = "unfinished string";
                return false;
            }
            char c = *m_p++;
            if (c == quote) {
                return true;
            }
            // A raw newline ends the string with an error. Multi-line text needs the @"..." form.
            if (c == '\n') {
                m_error = "newline in a constant";
                return false;
            }
            if (c != '\\') {
                t.text += c;
                continue;
            }
            if (m_p >= m_end) {
                m_error = "unfinished string";
                return false;
            }
            char e = *m_p++;
            switch (e) {
            case 't': t.text += '\t'; break;
            case 'a': t.text += '\a'; break;
            case 'b': t.text += '\b'; break;
            case 'n': t.text += '\n'; break;
            case 'r': t.text += '\r'; break;
            case 'v': t.text += '\v'; break;
            case 'f': t.text += '\f'; break;
            case '0': t.text += '\0'; break;
            case '\\': t.text += '\\'; break;
            case '"': t.text += '"'; break;
            case '\'': t.text += '\''; break;
            case 'x': {
                unsigned v = 0;
                int n = 0;
                // \x takes one or two hex digits, so "\x4G" gives the byte 4 followed by G. None
                // at all is an error.
                while (n < 2 && m_p < m_end && std::isxdigit(static_cast<unsigned char>(*m_p))) {
                    char d = *m_p++;
                    v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(d))
                                                           ? d - '0'
                                                           : std::tolower(static_cast<unsigned char>(d)) - 'a' + 10);
                    ++n;
                }
                if (n == 0) {
                    m_error = "hexadecimal number expected";
                    return false;
                }
                t.text += static_cast<char>(v & 0xff);
                break;
            }
            default:
                m_error = "unrecognised escape char";
                return false;
            }
        }
    }

    // Verbatim strings have no escapes, so a backslash is kept as is. A doubled quote stands for
    // one quote, and newlines are kept and counted.
    bool verbatim(Token& t)
    {
        t.kind = T_STRING;
        for (;;) {
            if (m_p >= m_end) {
                m_error = "unfinished string";
                return false;
            }
            char c = *m_p++;
            if (c == '"') {
                if (m_p < m_end && *m_p == '"') {
                    t.text += '"';
                    ++m_p;
                    continue;
                }
                return true;
            }
            if (c == '\n') {
                ++m_line;
            }
            t.text += c;
        }
    }

    bool punctuation(Token& t)
    {
        struct Punct {
            const char* text;
            Tok tok;
        };
        // Longest first.
        static const Punct puncts[] = {
            {">>>", T_USHR}, {"...", T_VARPARAMS}, {"<=>", T_CMP3},
            {"::", T_DOUBLECOLON}, {"<-", T_NEWSLOT}, {"+=", T_PLUSEQ}, {"-=", T_MINUSEQ},
            {"*=", T_MULEQ}, {"/=", T_DIVEQ}, {"%=", T_MODEQ}, {"++", T_INC}, {"--", T_DEC},
            {"==", T_EQ}, {"!=", T_NE}, {"<=", T_LE}, {">=", T_GE}, {"&&", T_AND},
            {"||", T_OR}, {"<<", T_SHL}, {">>", T_SHR}, {"</", T_ATTR_OPEN}, {"/>", T_ATTR_CLOSE},
            {"(", T_LPAREN}, {")", T_RPAREN}, {"[", T_LBRACKET}, {"]", T_RBRACKET},
            {"{", T_LBRACE}, {"}", T_RBRACE}, {",", T_COMMA}, {";", T_SEMI}, {":", T_COLON},
            {".", T_DOT}, {"?", T_QUESTION}, {"=", T_ASSIGN}, {"+", T_PLUS}, {"-", T_MINUS},
            {"*", T_MUL}, {"/", T_DIV}, {"%", T_MOD}, {"<", T_LT}, {">", T_GT}, {"!", T_NOT},
            {"&", T_BITAND}, {"|", T_BITOR}, {"^", T_BITXOR}, {"~", T_BITNOT},
        };
        // Entries are tried in table order, and the first match wins. Longer operators come first,
        // so ">>>" is taken before ">>" and ">". A quick check on the first character skips most
        // entries.
        size_t left = static_cast<size_t>(m_end - m_p);
        for (const Punct& p : puncts) {
            if (p.text[0] != *m_p) {
                continue;
            }
            size_t n = std::strlen(p.text);
            if (n <= left && std::memcmp(m_p, p.text, n) == 0) {
                t.kind = p.tok;
                m_p += n;
                return true;
            }
        }
        unsigned char c = static_cast<unsigned char>(*m_p);
        char buf[32];
        // Printable ASCII is shown as the character itself, and any other byte as two hex digits.
        if (c >= 32 && c < 127) {
            std::snprintf(buf, sizeof buf, "unexpected character '%c'", c);
        } else {
            std::snprintf(buf, sizeof buf, "unexpected character 0x%02x", c);
        }
        m_error = buf;
        return false;
    }

    const char* m_p;
    const char* m_end;
    // The source name is held by reference, so the string passed in must outlive the Lexer. In
    // lexScript the Lexer lives only for the call.
    const std::string& m_source;
    std::vector<Token>* m_out;
    int m_line = 1;
    // Set whenever skipSpace passes a newline, and cleared once the next token has recorded it.
    bool m_newline = false;
    std::string m_error;
};

}  // namespace

bool lexScript(const char* text, size_t size, const std::string& source,
               std::vector<Token>* out, std::string* error)
{
    Lexer lexer(text, size, source, out);
    return lexer.run(error);
}

const char* tokenName(Tok t)
{
    for (const Keyword& k : l_keywords) {
        if (k.tok == t) {
            return k.word;
        }
    }
    // For tokens outside the keyword list, this names a few kinds and single punctuation marks.
    // Every other token is reported as "operator".
    switch (t) {
    case T_EOF: return "end of file";
    case T_IDENT: return "identifier";
    case T_STRING: return "string";
    case T_INTEGER: return "integer";
    case T_FLOAT: return "float";
    case T_LPAREN: return "(";
    case T_RPAREN: return ")";
    case T_LBRACKET: return "[";
    case T_RBRACKET: return "]";
    case T_LBRACE: return "{";
    case T_RBRACE: return "}";
    case T_COMMA: return ",";
    case T_SEMI: return ";";
    case T_COLON: return ":";
    case T_ASSIGN: return "=";
    default: return "operator";
    }
}

}  // namespace sqs
