// The compiler: tokens to a tree of nodes per function, with locals
// resolved to slots and constants folded in.

#include <string>
#include <vector>

#include "script/sq_vm.h"

namespace sqs {

namespace {

// Thrown by Parser::error with a finished "source:line: message" text and caught in compileTokens,
// so compilation stops at the first error.
struct CompileError {
    std::string message;
};

// Per-function compile state; functionExpr makes a new one on its own stack frame for each nested
// function and points m_fs back at the outer one afterwards.
struct FuncState {
    FuncState* parent = nullptr;
    FuncProto* proto = nullptr;
    // Block scopes, innermost last, each a list of name and slot pairs; popping a scope hides its
    // names but does not give back their slots.
    std::vector<std::vector<std::pair<std::string, int>>> scopes;
    // Names listed after a function's parameters; a name's index here is its FreeVar slot.
    std::vector<std::string> freevars;
    int loops = 0;     // enclosing loops, for break and continue
    int switches = 0;  // enclosing switches, for break
};

// Recursive-descent parser that builds Node trees directly from the token list; m_pos only moves
// forward, and m_fs points at the function being compiled.
class Parser {
public:
    Parser(SQVM& vm, const std::vector<Token>& tokens, const std::string& source)
        : m_vm(vm), m_tokens(tokens), m_source(source)
    {
    }

    // The top level is compiled as a function named main that takes variable arguments, so vargc
    // and vargv are allowed outside any function; statements are read until T_EOF.
    FuncProto* compileMain()
    {
        FuncState fs;
        FuncProto* proto = newProto(m_vm);
        proto->source = m_source;
        proto->varargs = true;
        proto->name = internName(m_vm, "main");
        fs.proto = proto;
        fs.scopes.emplace_back();
        m_fs = &fs;
        Node* body = newNode(m_vm, N::Block, line());
        while (cur().kind != T_EOF) {
            body->list.push_back(statement());
        }
        proto->body = body;
        m_fs = nullptr;
        return proto;
    }

private:
    // Tokens.
    const Token& cur() const { return m_tokens[m_pos]; }
    // Past the end it answers with the last token, which compileTokens ensures is T_EOF.
    const Token& ahead(size_t n) const
    {
        size_t at = m_pos + n;
        return at < m_tokens.size() ? m_tokens[at] : m_tokens.back();
    }
    int line() const { return cur().line; }
    // Never steps past the last token, so once at T_EOF every further cur() is T_EOF, and each
    // loop that checks for it ends.
    void advance()
    {
        if (m_pos + 1 < m_tokens.size()) {
            ++m_pos;
        }
    }
    bool accept(Tok t)
    {
        if (cur().kind == t) {
            advance();
            return true;
        }
        return false;
    }
    // The line reported is that of the current token, the one that could not be used.
    [[noreturn]] void error(const std::string& message)
    {
        throw CompileError{m_source + ":" + std::to_string(line()) + ": " + message};
    }
    void expect(Tok t)
    {
        if (cur().kind != t) {
            error(std::string("expected '") + tokenName(t) + "'");
        }
        advance();
    }
    std::string identifier()
    {
        if (cur().kind != T_IDENT) {
            error("expected 'identifier'");
        }
        std::string name = cur().text;
        advance();
        return name;
    }
    // After a simple statement: ';', a new line, '}' or the end.
    void endOfStatement()
    {
        // A newline before the next token also ends a statement, so `x = 1` followed by `y = 2` on
        // the next line needs no semicolon.
        if (accept(T_SEMI)) {
            return;
        }
        const Token& t = cur();
        if (t.kind == T_RBRACE || t.kind == T_EOF || t.newlineBefore) {
            return;
        }
        error("end of statement expected (; or lf)");
    }

    // Bounds the compiler's own recursion.
    struct Depth {
        // Each statement, expression, binary and unary level holds one Depth; nesting past 400
        // levels, or native stack use past vm.stackBudget, becomes a compile error instead of
        // exhausting the stack.
        explicit Depth(Parser& p) : m_p(p)
        {
            // Stack use is measured as the distance from vm.stackBase down to this frame; the
            // check is skipped while stackBase is null.
            const char* here = static_cast<const char*>(__builtin_frame_address(0));
            if (++p.m_depth > 400 ||
                (p.m_vm.stackBase != nullptr && static_cast<size_t>(p.m_vm.stackBase - here) > p.m_vm.stackBudget)) {
                p.error("script too deeply nested");
            }
        }
        ~Depth() { --m_p.m_depth; }
        Parser& m_p;
    };

    Node* node(N kind) { return newNode(m_vm, kind, line()); }
    Node* node(N kind, int at) { return newNode(m_vm, kind, at); }

    // Scopes.
    int declareLocal(const std::string& name)
    {
        // Slots count up over the whole function and are never reused: `{ local a } { local b }`
        // gives a slot 0 and b slot 1, and nlocals ends at 2.
        int slot = m_fs->proto->nlocals++;
        m_fs->scopes.back().emplace_back(name, slot);
        return slot;
    }
    // Resolves a name at compile time in this order: the current function's locals from the
    // innermost scope outward, then its free variables, then constants from const and enum;
    // anything else becomes a Name node holding the interned name.
    Node* lookup(const std::string& name, int at)
    {
        // Both scopes and their entries are searched backwards, so the newest declaration of a
        // name wins, even within one scope.
        for (auto s = m_fs->scopes.rbegin(); s != m_fs->scopes.rend(); ++s) {
            for (auto v = s->rbegin(); v != s->rend(); ++v) {
                if (v->first == name) {
                    Node* n = node(N::Local, at);
                    n->slot = v->second;
                    return n;
                }
            }
        }
        // Only the current function's own scopes are searched; a local of an enclosing function is
        // reachable only after it has been listed as a free variable.
        for (size_t i = 0; i < m_fs->freevars.size(); ++i) {
            if (m_fs->freevars[i] == name) {
                Node* n = node(N::FreeVar, at);
                n->slot = static_cast<int>(i);
                return n;
            }
        }
        Value key = internName(m_vm, name);
        // A constant turns the reference into a Literal holding its value, so it affects only code
        // compiled after the const or enum statement, and it cannot be assigned to.
        if (Value* c = m_vm.consts->find(key)) {
            Node* n = node(N::Literal, at);
            n->lit = *c;
            return n;
        }
        Node* n = node(N::Name, at);
        n->lit = key;
        return n;
    }

    // Statements.
    Node* statement()
    {
        Depth depth(*this);
        int at = line();
        switch (cur().kind) {
        case T_SEMI:
            advance();
            return node(N::Nop, at);
        case T_LBRACE: {
            // A braced block opens its own scope, so its locals are hidden again after the closing
            // brace.
            advance();
            m_fs->scopes.emplace_back();
            Node* b = node(N::Block, at);
            while (cur().kind != T_RBRACE) {
                if (cur().kind == T_EOF) {
                    error("expected '}'");
                }
                b->list.push_back(statement());
            }
            advance();
            m_fs->scopes.pop_back();
            return b;
        }
        case T_IF: {
            advance();
            Node* n = node(N::If, at);
            expect(T_LPAREN);
            n->a = commaExpr();
            expect(T_RPAREN);
            // Each branch gets a scope, so `if (x) local y = 1` keeps y out of the code that
            // follows.
            n->b = scopedStatement();
            if (accept(T_ELSE)) {
                n->c = scopedStatement();
            }
            return n;
        }
        case T_WHILE: {
            advance();
            Node* n = node(N::While, at);
            expect(T_LPAREN);
            n->a = commaExpr();
            expect(T_RPAREN);
            n->b = loopBody();
            return n;
        }
        case T_DO: {
            advance();
            Node* n = node(N::DoWhile, at);
            n->b = loopBody();
            expect(T_WHILE);
            expect(T_LPAREN);
            n->a = commaExpr();
            expect(T_RPAREN);
            return n;
        }
        case T_FOR: return forStatement();
        case T_FOREACH: return foreachStatement();
        case T_SWITCH: return switchStatement();
        case T_LOCAL: return localStatement();
        case T_RETURN: {
            advance();
            Node* n = node(N::Return, at);
            const Token& t = cur();
            // A value is parsed only when something follows on the same line; a bare `return` at
            // the end of a line returns nothing, even if an expression starts on the next line.
            if (t.kind != T_SEMI && t.kind != T_RBRACE && t.kind != T_EOF && !t.newlineBefore) {
                n->a = commaExpr();
            }
            endOfStatement();
            return n;
        }
        case T_BREAK:
            advance();
            // break is allowed inside a loop or a switch, continue only inside a loop; the
            // counters live in FuncState, so a function body written inside a loop starts again at
            // zero.
            if (m_fs->loops == 0 && m_fs->switches == 0) {
                error("'break' has to be in a loop block");
            }
            endOfStatement();
            return node(N::Break, at);
        case T_CONTINUE:
            advance();
            if (m_fs->loops == 0) {
                error("'continue' has to be in a loop block");
            }
            endOfStatement();
            return node(N::Continue, at);
        case T_THROW: {
            advance();
            Node* n = node(N::Throw, at);
            n->a = commaExpr();
            endOfStatement();
            return n;
        }
        case T_TRY: {
            advance();
            Node* n = node(N::Try, at);
            n->a = scopedStatement();
            expect(T_CATCH);
            expect(T_LPAREN);
            // The catch variable gets its own scope around the handler, which is therefore parsed
            // with statement() instead of scopedStatement().
            m_fs->scopes.emplace_back();
            n->slot = declareLocal(identifier());
            expect(T_RPAREN);
            n->b = statement();
            m_fs->scopes.pop_back();
            return n;
        }
        case T_FUNCTION: {
            // Only `function name` is a declaration; `function(` falls through to an expression
            // statement, and class behaves the same way.
            if (ahead(1).kind != T_IDENT) {
                break;
            }
            advance();
            // `function a::b::c(...)` becomes the new-slot assignment a.b.c <- function, and the
            // function is named after the last part, c.
            Node* target = dottedName(T_DOUBLECOLON);
            Node* fn = functionExpr(target->lit, at);
            Node* n = node(N::Assign, at);
            n->op = T_NEWSLOT;
            n->a = target;
            n->b = fn;
            Node* s = node(N::ExprStmt, at);
            s->a = n;
            return s;
        }
        case T_CLASS: {
            if (ahead(1).kind != T_IDENT) {
                break;
            }
            advance();
            // Class paths use '.' as the separator, where function paths use '::'.
            Node* target = dottedName(T_DOT);
            Node* n = node(N::Assign, at);
            n->op = T_NEWSLOT;
            n->a = target;
            n->b = classBody(at);
            Node* s = node(N::ExprStmt, at);
            s->a = n;
            return s;
        }
        case T_ENUM: return enumStatement();
        case T_CONST: return constStatement();
        default:
            break;
        }
        Node* s = node(N::ExprStmt, at);
        s->a = commaExpr();
        endOfStatement();
        return s;
    }

    Node* scopedStatement()
    {
        m_fs->scopes.emplace_back();
        Node* s = statement();
        m_fs->scopes.pop_back();
        return s;
    }
    // Counts the loop for break and continue; the switch count is zeroed for the body and restored
    // afterwards.
    Node* loopBody()
    {
        ++m_fs->loops;
        int switches = m_fs->switches;
        m_fs->switches = 0;
        Node* s = scopedStatement();
        m_fs->switches = switches;
        --m_fs->loops;
        return s;
    }

    // name, or a.b.c (separator '::' for functions, '.' for classes): the
    // target of a new slot.
    Node* dottedName(Tok separator)
    {
        int at = line();
        Node* n = node(N::Name, at);
        n->lit = internName(m_vm, identifier());
        while (cur().kind == separator) {
            advance();
            Node* m = node(N::Member, at);
            m->a = n;
            m->lit = internName(m_vm, identifier());
            n = m;
        }
        return n;
    }

    Node* forStatement()
    {
        int at = line();
        advance();
        Node* n = node(N::For, at);
        expect(T_LPAREN);
        // One scope covers the whole for statement, so a local declared in the first clause is
        // seen by the condition, the step and the body, and is gone afterwards.
        m_fs->scopes.emplace_back();
        if (cur().kind == T_LOCAL) {
            n->a = localDecls();
        } else if (cur().kind != T_SEMI) {
            n->a = commaExpr();
        }
        expect(T_SEMI);
        if (cur().kind != T_SEMI) {
            n->b = commaExpr();
        }
        expect(T_SEMI);
        if (cur().kind != T_RPAREN) {
            n->c = commaExpr();
        }
        expect(T_RPAREN);
        n->d = loopBody();
        m_fs->scopes.pop_back();
        return n;
    }

    Node* foreachStatement()
    {
        int at = line();
        advance();
        Node* n = node(N::Foreach, at);
        expect(T_LPAREN);
        std::string first = identifier();
        std::string second;
        if (accept(T_COMMA)) {
            second = identifier();
        }
        expect(T_IN);
        // The collection is parsed before the loop names are declared, so `foreach (x in x)`
        // iterates the outer x.
        n->a = commaExpr();
        expect(T_RPAREN);
        m_fs->scopes.emplace_back();
        // With one name, that name is the value and is bound to slot2; with two, the first is the
        // key in slot and the second is the value in slot2.
        if (second.empty()) {
            n->slot2 = declareLocal(first);
        } else {
            n->slot = declareLocal(first);
            n->slot2 = declareLocal(second);
        }
        n->b = loopBody();
        m_fs->scopes.pop_back();
        return n;
    }

    Node* switchStatement()
    {
        int at = line();
        advance();
        Node* n = node(N::Switch, at);
        expect(T_LPAREN);
        n->a = commaExpr();
        expect(T_RPAREN);
        expect(T_LBRACE);
        ++m_fs->switches;
        // All cases share one scope, so a local declared under one case is visible in the cases
        // after it.
        m_fs->scopes.emplace_back();
        bool hadDefault = false;
        while (cur().kind != T_RBRACE) {
            // Each case is a Nop node whose a holds the case expression (none for default) and
            // whose list holds the case's statements.
            Node* c = node(N::Nop);
            if (accept(T_CASE)) {
                // default has to be the last label; a case after it is rejected.
                if (hadDefault) {
                    error("'case' after 'default'");
                }
                c->a = commaExpr();
            } else if (accept(T_DEFAULT)) {
                hadDefault = true;
            } else {
                error("expected 'case' or 'default'");
            }
            expect(T_COLON);
            while (cur().kind != T_CASE && cur().kind != T_DEFAULT && cur().kind != T_RBRACE) {
                if (cur().kind == T_EOF) {
                    error("expected '}'");
                }
                c->list.push_back(statement());
            }
            n->list.push_back(c);
        }
        advance();
        m_fs->scopes.pop_back();
        --m_fs->switches;
        return n;
    }

    Node* localDecls()
    {
        int at = line();
        expect(T_LOCAL);
        Node* b = node(N::Block, at);
        do {
            int where = line();
            std::string name = identifier();
            Node* d = node(N::LocalDecl, where);
            if (accept(T_ASSIGN)) {
                // The initializer is parsed before the name is declared, so in `local x = x` the
                // right side means whatever x meant before this line.
                d->a = expression();
            }
            d->slot = declareLocal(name);
            b->list.push_back(d);
        } while (accept(T_COMMA));
        return b;
    }

    Node* localStatement()
    {
        int at = line();
        // `local function f` declares f before the function is parsed, so the function's
        // free-variable list can name f.
        if (ahead(1).kind == T_FUNCTION) {
            advance();
            advance();
            std::string name = identifier();
            Node* d = node(N::LocalDecl, at);
            d->slot = declareLocal(name);
            d->a = functionExpr(internName(m_vm, name), at);
            return d;
        }
        Node* b = localDecls();
        endOfStatement();
        return b;
    }

    Value constantValue()
    {
        // Only numbers may carry a leading minus; a minus before a string, true or false is
        // rejected.
        bool negative = accept(T_MINUS);
        const Token& t = cur();
        Value v;
        if (t.kind == T_INTEGER) {
            // Negation goes through unsigned arithmetic, so no signed overflow occurs: for -5, 0u
            // - 5u = 4294967291, which converts back to -5, and the lowest int32 value maps to
            // itself.
            v = Value::integer(negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(t.ival)) : t.ival);
        } else if (t.kind == T_FLOAT) {
            v = Value::number(negative ? -t.fval : t.fval);
        } else if (t.kind == T_STRING && !negative) {
            v = newString(m_vm, t.text);
        } else if ((t.kind == T_TRUE || t.kind == T_FALSE) && !negative) {
            v = Value::boolean(t.kind == T_TRUE);
        } else {
            error("scalar expected : integer,float or string");
        }
        advance();
        return v;
    }

    Node* enumStatement()
    {
        int at = line();
        advance();
        Value name = internName(m_vm, identifier());
        expect(T_LBRACE);
        Table* t = newTable(m_vm);
        // Members without a value count on from 0; an explicit value does
        // not move the counter (A, B, C = 5, D gives D = 2).
        int32_t next = 0;
        while (cur().kind != T_RBRACE) {
            Value key = internName(m_vm, identifier());
            Value v;
            if (accept(T_ASSIGN)) {
                v = constantValue();
            } else {
                v = Value::integer(next++);
            }
            t->set(key, v);
            // Commas between members are optional.
            accept(T_COMMA);
        }
        advance();
        // The whole enum is a table stored in vm.consts at compile time; the statement itself
        // compiles to a Nop, and later uses of the name are found by lookup().
        m_vm.consts->set(name, Value::object(Type::Table, t));
        return node(N::Nop, at);
    }

    Node* constStatement()
    {
        int at = line();
        advance();
        Value name = internName(m_vm, identifier());
        expect(T_ASSIGN);
        Value v = constantValue();
        endOfStatement();
        // Like enum, the value is stored at compile time and the statement compiles to a Nop.
        m_vm.consts->set(name, v);
        return node(N::Nop, at);
    }

    // Expressions.
    Node* commaExpr()
    {
        Node* first = expression();
        // A single expression is returned unwrapped; a Comma node is built only when a comma
        // follows.
        if (cur().kind != T_COMMA) {
            return first;
        }
        Node* n = node(N::Comma, first->line);
        n->list.push_back(first);
        while (accept(T_COMMA)) {
            n->list.push_back(expression());
        }
        return n;
    }

    Node* expression()
    {
        Depth depth(*this);
        Node* left = ternary();
        Tok op = cur().kind;
        switch (op) {
        case T_ASSIGN:
        case T_NEWSLOT:
        case T_PLUSEQ:
        case T_MINUSEQ:
        case T_MULEQ:
        case T_DIVEQ:
        case T_MODEQ:
            break;
        default:
            return left;
        }
        int at = line();
        switch (left->kind) {
        case N::Local:
        case N::FreeVar:
            // Locals and free variables accept plain and compound assignment but not '<-'; a name
            // that resolved to a constant is a Literal and falls to the error below.
            if (op == T_NEWSLOT) {
                error("can't 'create' a local slot");
            }
            break;
        case N::Name:
        case N::Member:
        case N::Index:
            break;
        default:
            error("can't assign expression");
        }
        advance();
        Node* n = node(N::Assign, at);
        n->op = op;
        n->a = left;
        // The right side is parsed recursively, so `a = b = 1` nests as a = (b = 1).
        n->b = expression();
        return n;
    }

    Node* ternary()
    {
        Node* c = binary(1);
        if (cur().kind != T_QUESTION) {
            return c;
        }
        int at = line();
        advance();
        Node* n = node(N::Ternary, at);
        n->a = c;
        // Both branches are full expressions, so an assignment can appear in them without
        // parentheses.
        n->b = expression();
        expect(T_COLON);
        n->c = expression();
        return n;
    }

    // 0 means the token is not a binary operator and ends the operand chain; higher numbers bind
    // tighter, and `in` binds like '&&'.
    static int precedence(Tok t)
    {
        switch (t) {
        case T_OR: return 1;
        case T_AND:
        case T_IN: return 2;
        case T_BITOR: return 3;
        case T_BITXOR: return 4;
        case T_BITAND: return 5;
        case T_EQ:
        case T_NE:
        case T_CMP3: return 6;
        case T_LT:
        case T_LE:
        case T_GT:
        case T_GE:
        case T_INSTANCEOF: return 7;
        case T_SHL:
        case T_SHR:
        case T_USHR: return 8;
        case T_PLUS:
        case T_MINUS: return 9;
        case T_MUL:
        case T_DIV:
        case T_MOD: return 10;
        default: return 0;
        }
    }

    Node* binary(int minPrec)
    {
        Depth depth(*this);
        Node* left = unary();
        for (;;) {
            Tok op = cur().kind;
            int p = precedence(op);
            if (p == 0 || p < minPrec) {
                return left;
            }
            int at = line();
            advance();
            // The right operand takes only operators of higher precedence, which makes every level
            // left-associative: in `a - b - c` the right side of the first '-' stops at the second
            // one, giving (a - b) - c.
            Node* right = binary(p + 1);
            // || and && get node kinds of their own instead of Binary.
            Node* n = node(op == T_OR ? N::Or : op == T_AND ? N::And : N::Binary, at);
            n->op = op;
            n->a = left;
            n->b = right;
            left = n;
        }
    }

    Node* unary()
    {
        Depth depth(*this);
        int at = line();
        Tok op = cur().kind;
        switch (op) {
        case T_MINUS: {
            advance();
            Node* operand = unary();
            // A minus before a numeric literal is folded into the literal, so both `-5` and `- -5`
            // yield a single Literal node; integer negation wraps as in constantValue.
            if (operand->kind == N::Literal && operand->lit.t == Type::Integer) {
                operand->lit.i = static_cast<int32_t>(0u - static_cast<uint32_t>(operand->lit.i));
                return operand;
            }
            if (operand->kind == N::Literal && operand->lit.t == Type::Float) {
                operand->lit.f = -operand->lit.f;
                return operand;
            }
            Node* n = node(N::Unary, at);
            n->op = op;
            n->a = operand;
            return n;
        }
        case T_NOT:
        case T_BITNOT: {
            advance();
            Node* n = node(N::Unary, at);
            n->op = op;
            n->a = unary();
            return n;
        }
        case T_TYPEOF: {
            advance();
            Node* n = node(N::Typeof, at);
            n->a = unary();
            return n;
        }
        case T_CLONE: {
            advance();
            Node* n = node(N::Clone, at);
            n->a = unary();
            return n;
        }
        case T_DELETE: {
            advance();
            Node* target = unary();
            // Only a member or an index can be deleted.
            if (target->kind != N::Member && target->kind != N::Index) {
                error("can't delete an expression");
            }
            Node* n = node(N::Delete, at);
            n->a = target;
            return n;
        }
        case T_INC:
        case T_DEC: {
            advance();
            Node* target = unary();
            checkIncTarget(target);
            Node* n = node(N::IncDec, at);
            n->op = op;
            // flag marks the prefix form; the postfix form below leaves it unset.
            n->flag = true;
            n->a = target;
            return n;
        }
        case T_RESUME:
        case T_YIELD:
            error("generators are not supported");
        default:
            return postfix();
        }
    }

    void checkIncTarget(Node* target)
    {
        switch (target->kind) {
        case N::Local:
        case N::FreeVar:
        case N::Name:
        case N::Member:
        case N::Index:
            return;
        default:
            error("can't '++' or '--' an expression");
        }
    }

    Node* postfix()
    {
        Node* n = primary();
        for (;;) {
            int at = line();
            switch (cur().kind) {
            case T_DOT: {
                advance();
                Node* m = node(N::Member, at);
                m->a = n;
                m->lit = internName(m_vm, memberName());
                n = m;
                break;
            }
            case T_LBRACKET: {
                // A '[' at the start of a line begins a new statement, such as an array literal,
                // instead of indexing the previous expression; '++' or '--' at the start of a line
                // is likewise left to what follows.
                if (cur().newlineBefore) {
                    return n;
                }
                advance();
                Node* m = node(N::Index, at);
                m->a = n;
                m->b = commaExpr();
                expect(T_RBRACKET);
                n = m;
                break;
            }
            case T_LPAREN: {
                advance();
                Node* c = node(N::Call, at);
                c->a = n;
                // Arguments are separated by commas, and a trailing comma before ')' is accepted,
                // as in f(a,).
                while (cur().kind != T_RPAREN) {
                    c->list.push_back(expression());
                    if (!accept(T_COMMA)) {
                        break;
                    }
                }
                expect(T_RPAREN);
                n = c;
                break;
            }
            case T_INC:
            case T_DEC: {
                if (cur().newlineBefore) {
                    return n;
                }
                checkIncTarget(n);
                Node* m = node(N::IncDec, at);
                m->op = cur().kind;
                m->a = n;
                advance();
                n = m;
                break;
            }
            default:
                return n;
            }
        }
    }

    // A member name after '.', keywords included (t.default, c.constructor).
    std::string memberName()
    {
        const Token& t = cur();
        if (t.kind == T_IDENT) {
            std::string s = t.text;
            advance();
            return s;
        }
        // The keyword range runs from T_WHILE to T_DELEGATE, which takes in true and false but not
        // T_LINE and T_FILE, which come after it.
        if (t.kind >= T_WHILE && t.kind <= T_DELEGATE) {
            std::string s = tokenName(t.kind);
            advance();
            return s;
        }
        // error() throws, so this path returns no value.
        error("expected 'identifier'");
    }

    Node* primary()
    {
        int at = line();
        const Token& t = cur();
        switch (t.kind) {
        case T_INTEGER: {
            Node* n = node(N::Literal, at);
            n->lit = Value::integer(t.ival);
            advance();
            return n;
        }
        case T_FLOAT: {
            Node* n = node(N::Literal, at);
            n->lit = Value::number(t.fval);
            advance();
            return n;
        }
        case T_STRING: {
            Node* n = node(N::Literal, at);
            n->lit = internName(m_vm, t.text);
            advance();
            return n;
        }
        case T_NULL:
        case T_TRUE:
        case T_FALSE: {
            Node* n = node(N::Literal, at);
            // null keeps the node's default lit.
            if (t.kind != T_NULL) {
                n->lit = Value::boolean(t.kind == T_TRUE);
            }
            advance();
            return n;
        }
        case T_LINE: {
            Node* n = node(N::Literal, at);
            // The value is the line of this token, fixed at compile time.
            n->lit = Value::integer(at);
            advance();
            return n;
        }
        case T_FILE: {
            Node* n = node(N::Literal, at);
            n->lit = internName(m_vm, m_source);
            advance();
            return n;
        }
        case T_IDENT: {
            std::string name = t.text;
            advance();
            // Identifiers are resolved at once through lookup(), which may turn them into locals,
            // free variables or constant literals.
            return lookup(name, at);
        }
        case T_THIS:
            advance();
            return node(N::This, at);
        case T_BASE:
            advance();
            return node(N::BaseRef, at);
        case T_VARGC:
            advance();
            if (!m_fs->proto->varargs) {
                error("vargc is only valid in a function with variable arguments");
            }
            return node(N::Vargc, at);
        case T_VARGV:
            advance();
            if (!m_fs->proto->varargs) {
                error("vargv is only valid in a function with variable arguments");
            }
            return node(N::Vargv, at);
        case T_DOUBLECOLON: {
            advance();
            Node* m = node(N::Member, at);
            // '::name' reads the name from the root node and bypasses the local lookup.
            m->a = node(N::Root, at);
            m->lit = internName(m_vm, memberName());
            return m;
        }
        case T_LPAREN: {
            advance();
            // Parentheses add no node, so `(a) = 1` is accepted as `a = 1`.
            Node* n = commaExpr();
            expect(T_RPAREN);
            return n;
        }
        case T_LBRACKET: {
            advance();
            Node* n = node(N::ArrayLit, at);
            while (cur().kind != T_RBRACKET) {
                if (cur().kind == T_EOF) {
                    error("expected ']'");
                }
                n->list.push_back(expression());
                // Commas between array elements are optional.
                accept(T_COMMA);
            }
            advance();
            return n;
        }
        case T_LBRACE:
            advance();
            return tableBody(at, T_RBRACE);
        case T_FUNCTION:
            advance();
            return functionExpr(Value(), at);
        case T_CLASS:
            advance();
            return classBody(at);
        case T_DELEGATE: {
            advance();
            Node* n = node(N::DelegateExpr, at);
            n->a = expression();
            expect(T_COLON);
            n->b = expression();
            return n;
        }
        default:
            error(std::string("expression expected, found '") + tokenName(t.kind) + "'");
        }
    }

    // Slots of a table literal (or attributes) up to the closing token.
    Node* tableBody(int at, Tok close)
    {
        // list alternates key and value nodes, so a literal with n slots holds 2n entries.
        Node* n = node(N::TableLit, at);
        while (cur().kind != close) {
            int where = line();
            Node* key = nullptr;
            Node* value = nullptr;
            // A slot takes one of three forms: `function name(...)`, `[expr] = value` with a
            // computed key, or `name = value`, where the name may be a keyword.
            if (cur().kind == T_FUNCTION) {
                advance();
                Value name = internName(m_vm, identifier());
                key = node(N::Literal, where);
                key->lit = name;
                value = functionExpr(name, where);
            } else if (accept(T_LBRACKET)) {
                key = commaExpr();
                expect(T_RBRACKET);
                expect(T_ASSIGN);
                value = expression();
            } else {
                key = node(N::Literal, where);
                key->lit = internName(m_vm, memberName());
                expect(T_ASSIGN);
                value = expression();
            }
            n->list.push_back(key);
            n->list.push_back(value);
            if (!accept(T_COMMA) && cur().kind != close && cur().kind == T_EOF) {
                error(std::string("expected '") + tokenName(close) + "'");
            }
        }
        advance();
        return n;
    }

    Node* classBody(int at)
    {
        Node* n = node(N::ClassExpr, at);
        if (accept(T_EXTENDS)) {
            n->a = postfixNoCall();
        }
        if (accept(T_ATTR_OPEN)) {
            // Class attributes go in b; each member's own attributes hang from its key node's a.
            n->b = tableBody(line(), T_ATTR_CLOSE);
        }
        expect(T_LBRACE);
        while (cur().kind != T_RBRACE) {
            int where = line();
            Node* attributes = nullptr;
            if (accept(T_ATTR_OPEN)) {
                attributes = tableBody(where, T_ATTR_CLOSE);
            }
            accept(T_STATIC);  // statics live with the other members
            Node* key = node(N::Literal, where);
            key->a = attributes;
            Node* value = nullptr;
            if (cur().kind == T_FUNCTION) {
                advance();
                key->lit = internName(m_vm, identifier());
                value = functionExpr(key->lit, where);
            } else if (cur().kind == T_CONSTRUCTOR) {
                advance();
                // The constructor is stored under the key "constructor", like any other member
                // function.
                key->lit = internName(m_vm, "constructor");
                value = functionExpr(key->lit, where);
            } else {
                key->lit = internName(m_vm, identifier());
                expect(T_ASSIGN);
                value = expression();
            }
            n->list.push_back(key);
            n->list.push_back(value);
            // Members end with an optional ';' or ','.
            if (!accept(T_SEMI)) {
                accept(T_COMMA);
            }
            if (cur().kind == T_EOF) {
                error("expected '}'");
            }
        }
        advance();
        return n;
    }

    // The base of 'extends': a name or a dotted path, not a call.
    Node* postfixNoCall()
    {
        Node* n = primary();
        while (cur().kind == T_DOT || cur().kind == T_LBRACKET) {
            int at = line();
            if (accept(T_DOT)) {
                Node* m = node(N::Member, at);
                m->a = n;
                m->lit = internName(m_vm, memberName());
                n = m;
            } else {
                advance();
                Node* m = node(N::Index, at);
                m->a = n;
                m->b = commaExpr();
                expect(T_RBRACKET);
                n = m;
            }
        }
        return n;
    }

    // After 'function' (and its name): (params) [: (free variables)] body.
    Node* functionExpr(Value name, int at)
    {
        FuncState fs;
        fs.parent = m_fs;
        fs.proto = newProto(m_vm);
        fs.proto->name = name;
        fs.proto->source = m_source;
        fs.proto->line = at;
        fs.scopes.emplace_back();
        Node* n = node(N::Function, at);
        n->proto = fs.proto;

        expect(T_LPAREN);
        std::vector<std::string> params;
        while (cur().kind != T_RPAREN) {
            // '...' has to be the last parameter, and it marks the function as taking variable
            // arguments.
            if (accept(T_VARPARAMS)) {
                fs.proto->varargs = true;
                if (cur().kind != T_RPAREN) {
                    error("expected ')'");
                }
                break;
            }
            params.push_back(identifier());
            if (!accept(T_COMMA) && cur().kind != T_RPAREN) {
                error("expected ')' or ','");
            }
        }
        expect(T_RPAREN);
        if (accept(T_COLON)) {
            expect(T_LPAREN);
            while (cur().kind != T_RPAREN) {
                int where = line();
                std::string fv = identifier();
                // Free variables are looked up while m_fs is still the enclosing function, so list
                // holds each one's outer expression in freevars order; inside the function, the
                // same name resolves to FreeVar slot i.
                n->list.push_back(lookup(fv, where));
                fs.freevars.push_back(fv);
                if (!accept(T_COMMA) && cur().kind != T_RPAREN) {
                    error("expected ')' or ','");
                }
            }
            expect(T_RPAREN);
        }
        FuncState* outer = m_fs;
        m_fs = &fs;
        // Parameters are declared first, so they take slots 0 to nparams - 1: in `function(a, b) :
        // (c)`, a is slot 0, b is slot 1 and c is FreeVar 0.
        for (const std::string& p : params) {
            declareLocal(p);
        }
        fs.proto->nparams = static_cast<int>(params.size());
        fs.proto->nfree = static_cast<int>(fs.freevars.size());
        // The body is one statement, normally a braced block, which opens a further scope inside
        // the parameters' scope.
        fs.proto->body = statement();
        m_fs = outer;
        return n;
    }

    SQVM& m_vm;
    const std::vector<Token>& m_tokens;
    // m_tokens and m_source are references, so both have to outlive the Parser; compileTokens
    // keeps it local for that reason.
    const std::string& m_source;
    size_t m_pos = 0;
    int m_depth = 0;
    FuncState* m_fs = nullptr;
};

}  // namespace

bool compileTokens(SQVM& vm, const std::vector<Token>& tokens, const std::string& source,
                   Value* closure, std::string* error)
{
    // The parser depends on a final T_EOF: advance() stops there, so scanning ends on it instead
    // of running past the vector; a stream without one is refused before parsing starts.
    if (tokens.empty() || tokens.back().kind != T_EOF) {
        *error = source + ": damaged token stream";
        return false;
    }
    Parser parser(vm, tokens, source);
    try {
        FuncProto* proto = parser.compileMain();
        *closure = Value::object(Type::Closure, newClosure(vm, proto));
        return true;
    } catch (const CompileError& e) {
        *error = e.message;
        return false;
    } catch (const ScriptError& e) {
        *error = source + ": " + describeError(vm, e);
        return false;
    }
}

// Lexes the text and then compiles the tokens, the same path a precompiled file takes after
// readPrecompiled, minus the lexing.
bool compileSource(SQVM& vm, const char* text, size_t size, const std::string& source,
                   Value* closure, std::string* error)
{
    std::vector<Token> tokens;
    if (!lexScript(text, size, source, &tokens, error)) {
        return false;
    }
    return compileTokens(vm, tokens, source, closure, error);
}

}  // namespace sqs
