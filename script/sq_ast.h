#pragma once

// The compiled form of a script: a tree of nodes per function. Nodes belong
// to the VM (a flat pool), so freeing a deep tree never recurses.

#include <string>
#include <vector>

#include "script/sq_lexer.h"
#include "script/sq_value.h"

namespace sqs {

enum class N : uint8_t {
    // expressions
    Literal,
    Local,
    FreeVar,
    Name,
    This,
    Root,
    Vargc,
    Vargv,
    Member,
    Index,
    Call,
    Assign,
    Binary,
    And,
    Or,
    Unary,
    IncDec,
    Ternary,
    TableLit,
    ArrayLit,
    Function,
    ClassExpr,
    Delete,
    Typeof,
    Clone,
    DelegateExpr,
    BaseRef,
    Comma,
    // statements
    Block,
    ExprStmt,
    LocalDecl,
    If,
    While,
    DoWhile,
    For,
    Foreach,
    Switch,
    Break,
    Continue,
    Return,
    Try,
    Throw,
    Nop,
};

struct FuncProto;

struct Node {
    N kind = N::Nop;
    Tok op = T_EOF;
    bool flag = false;  // prefix ++/--, static class member, ...
    int line = 0;
    int slot = -1;
    int slot2 = -1;
    Node* a = nullptr;
    Node* b = nullptr;
    Node* c = nullptr;
    Node* d = nullptr;
    std::vector<Node*> list;
    Value lit;  // literal, or the name of a Member/Name node (a string)
    FuncProto* proto = nullptr;
};

struct FuncProto {
    Value name;  // string or null
    std::string source;
    int nparams = 0;  // without 'this'
    bool varargs = false;
    int nlocals = 0;  // parameters included
    int nfree = 0;
    int line = 0;
    Node* body = nullptr;
};

}  // namespace sqs
