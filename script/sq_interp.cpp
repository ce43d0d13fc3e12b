// The interpreter: walks a function's node tree.

#include <string>
#include <vector>

#include "script/sq_vm.h"

namespace sqs {

namespace {

// Per-call state of one running closure. locals points into the vector that call() owns for the
// length of the call, and varargs points into the caller's argument array just past the fixed
// parameters. ret stays null unless a return statement sets it.
struct Frame {
    Value self;
    Value* locals = nullptr;
    Closure* closure = nullptr;
    const Value* varargs = nullptr;
    int nvarargs = 0;
    Value ret;
};

// How a statement ended. Block, loops and switch pass anything other than F_NORMAL up to the
// construct that handles it.
enum Flow { F_NORMAL, F_BREAK, F_CONTINUE, F_RETURN };

Value eval(SQVM& vm, Node* n, Frame& f);
Flow exec(SQVM& vm, Node* n, Frame& f);

// Every call and every round of a loop: a safe point for the collector.
void countOperation(SQVM& vm)
{
    // A limit of zero or less turns counting off. Otherwise the count only grows, so once it
    // passes the limit, every later call and loop round raises.
    if (vm.operationLimit > 0 && ++vm.operations > vm.operationLimit) {
        raise(vm, "operation limit reached");
    }
    maybeCollect(vm);
}

void checkStack(SQVM& vm)
{
    // The address of this function's own frame measures how deep the native stack is. The check
    // only fires when a base is set and the frame lies below it by more than stackBudget bytes.
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (vm.stackBase != nullptr && here < vm.stackBase &&
        static_cast<size_t>(vm.stackBase - here) > vm.stackBudget) {
        raise(vm, "stack overflow");
    }
}

Value rootValue(SQVM& vm) { return Value::object(Type::Table, vm.root); }

Value readName(SQVM& vm, Frame& f, const Value& key)
{
    // Self is looked up first, unless it is null or is the root table itself, which would just
    // repeat the second lookup. The root table comes next, and a name found in neither raises.
    Value out;
    if (!f.self.isNull() && f.self.o != vm.root && getSlot(vm, f.self, key, out, false, false)) {
        return out;
    }
    if (getSlot(vm, rootValue(vm), key, out, false, false)) {
        return out;
    }
    raise(vm, "the index '" + key.str()->s + "' does not exist");
}

void writeName(SQVM& vm, Frame& f, const Value& key, const Value& v)
{
    Value out;
    // Writes go to self only when self already has the key. Every other name is written into the
    // root table, so an unknown name becomes a global.
    if (!f.self.isNull() && f.self.o != vm.root && getSlot(vm, f.self, key, out, true, false)) {
        setSlot(vm, f.self, key, v, false);
        return;
    }
    setSlot(vm, rootValue(vm), key, v, false);
}

Value vargvItem(SQVM& vm, Frame& f, const Value& key)
{
    if (key.t != Type::Integer) {
        raise(vm, "vargv is indexed by integers");
    }
    // For example, with two extra arguments, index 2 or -1 raises, and 0 and 1 read the values.
    if (key.i < 0 || key.i >= f.nvarargs) {
        raise(vm, "the index '" + std::to_string(key.i) + "' does not exist");
    }
    return f.varargs[key.i];
}

// Reads the current value of an assignable node.
Value readTarget(SQVM& vm, Node* t, Frame& f, const Value& obj, const Value& key)
{
    // obj and key are only used by the default case. They come from targetParts, so compound
    // assignment reads and writes the same object without evaluating its expressions twice.
    switch (t->kind) {
    case N::Local: return f.locals[t->slot];
    case N::FreeVar: return f.closure->freevars[static_cast<size_t>(t->slot)];
    case N::Name: return readName(vm, f, t->lit);
    default: {
        Value out;
        getSlot(vm, obj, key, out, false, true);
        return out;
    }
    }
}

void writeTarget(SQVM& vm, Node* t, Frame& f, const Value& obj, const Value& key, const Value& v, Tok op)
{
    switch (t->kind) {
    case N::Local:
        f.locals[t->slot] = v;
        return;
    case N::FreeVar:
        f.closure->freevars[static_cast<size_t>(t->slot)] = v;
        return;
    case N::Name:
        // A new slot on a bare name goes into self, or into the root table when there is no self.
        // It skips the lookup that writeName does.
        if (op == T_NEWSLOT) {
            newSlot(vm, f.self.isNull() ? rootValue(vm) : f.self, t->lit, v);
        } else {
            writeName(vm, f, t->lit, v);
        }
        return;
    default:
        if (op == T_NEWSLOT) {
            newSlot(vm, obj, key, v);
        } else {
            setSlot(vm, obj, key, v, false);
        }
        return;
    }
}

// The object and key of a Member or Index node.
void targetParts(SQVM& vm, Node* t, Frame& f, Value& obj, Value& key)
{
    // Any other kind leaves obj and key untouched. The object is always evaluated before the key.
    if (t->kind == N::Member) {
        obj = eval(vm, t->a, f);
        key = t->lit;
    } else if (t->kind == N::Index) {
        obj = eval(vm, t->a, f);
        key = eval(vm, t->b, f);
    }
}

Tok arithOf(Tok op)
{
    // Maps a compound assignment to its plain operator. Any other token is returned unchanged and
    // left for arith to judge.
    switch (op) {
    case T_PLUSEQ: return T_PLUS;
    case T_MINUSEQ: return T_MINUS;
    case T_MULEQ: return T_MUL;
    case T_DIVEQ: return T_DIV;
    case T_MODEQ: return T_MOD;
    default: return op;
    }
}

int32_t intOperand(SQVM& vm, const Value& v)
{
    if (v.t != Type::Integer) {
        raise(vm, std::string("bitwise op on a '") + typeName(v.t) + "'");
    }
    return v.i;
}

bool instanceOf(SQVM& vm, const Value& a, const Value& b)
{
    if (b.t != Type::Class) {
        raise(vm, "cannot apply instanceof between a " + std::string(typeName(a.t)) + " and a " + typeName(b.t));
    }
    if (a.t != Type::Instance) {
        return false;
    }
    for (Class* c = a.instance()->cls; c != nullptr; c = c->base) {
        if (c == b.cls()) {
            return true;
        }
    }
    return false;
}

Value binary(SQVM& vm, Tok op, const Value& a, const Value& b)
{
    switch (op) {
    case T_PLUS:
    case T_MINUS:
    case T_MUL:
    case T_DIV:
    case T_MOD:
        return arith(vm, op, a, b);
    case T_EQ: return Value::boolean(equals(a, b));
    case T_NE: return Value::boolean(!equals(a, b));
    case T_LT: return Value::boolean(compare(vm, a, b) < 0);
    case T_LE: return Value::boolean(compare(vm, a, b) <= 0);
    case T_GT: return Value::boolean(compare(vm, a, b) > 0);
    case T_GE: return Value::boolean(compare(vm, a, b) >= 0);
    case T_CMP3: return Value::integer(compare(vm, a, b));
    case T_IN: return Value::boolean(hasSlot(vm, b, a));
    case T_INSTANCEOF: return Value::boolean(instanceOf(vm, a, b));
    default: break;
    }
    // Only bitwise operators get here, because arithmetic, comparison, in and instanceof have all
    // returned above.
    if (a.t != Type::Integer || b.t != Type::Integer) {
        raise(vm, std::string("bitwise op between '") + typeName(a.t) + "' and '" + typeName(b.t) + "'");
    }
    // The math is done on unsigned copies so wrapping and shifting never hit signed overflow.
    uint32_t x = static_cast<uint32_t>(a.i);
    uint32_t y = static_cast<uint32_t>(b.i);
    switch (op) {
    case T_BITAND: return Value::integer(static_cast<int32_t>(x & y));
    case T_BITOR: return Value::integer(static_cast<int32_t>(x | y));
    case T_BITXOR: return Value::integer(static_cast<int32_t>(x ^ y));
    // Shift counts keep only their low five bits, so 1 << 33 gives 2.
    case T_SHL: return Value::integer(static_cast<int32_t>(x << (y & 31u)));
    // x is shifted as a signed value, so the sign is kept, and -8 >> 1 gives -4. T_USHR below
    // shifts the unsigned value, so -8 >>> 28 gives 15.
    case T_SHR: return Value::integer(static_cast<int32_t>(x) >> (y & 31u));
    case T_USHR: return Value::integer(static_cast<int32_t>(x >> (y & 31u)));
    default: raise(vm, "unknown operator");
    }
}

Value makeClass(SQVM& vm, Node* n, Frame& f)
{
    Class* c = newClass(vm);
    Value cv = Value::object(Type::Class, c);
    if (n->a != nullptr) {
        Value base = eval(vm, n->a, f);
        if (base.t != Type::Class) {
            raise(vm, "trying to inherit from a " + std::string(typeName(base.t)));
        }
        c->base = base.cls();
        // The new class starts with the base's member and member-attribute tables, so inherited
        // members can be found before the body adds or replaces any of them.
        c->members.slots = c->base->members.slots;
        c->members.index = c->base->members.index;
        c->memberAttributes.slots = c->base->memberAttributes.slots;
        c->memberAttributes.index = c->base->memberAttributes.index;
    }
    if (n->b != nullptr) {
        c->attributes = eval(vm, n->b, f);
    }
    // n->list holds key and value nodes in pairs. A trailing unpaired node is ignored.
    for (size_t i = 0; i + 1 < n->list.size(); i += 2) {
        Value key = eval(vm, n->list[i], f);
        Value v = eval(vm, n->list[i + 1], f);
        if (v.t == Type::Closure) {
            // Methods record the class they belong to, and this is what lets `base` inside them
            // find owner->base (see N::BaseRef).
            v.closure()->owner = c;
        }
        newSlot(vm, cv, key, v);
        // An attribute expression for a member hangs off the member's key node.
        if (n->list[i]->a != nullptr) {
            c->memberAttributes.set(key, eval(vm, n->list[i]->a, f));
        }
    }
    return cv;
}

Value callNode(SQVM& vm, Node* n, Frame& f)
{
    Value fn;
    Value self = f.self;
    Node* callee = n->a;
    if (callee->kind == N::Member || callee->kind == N::Index) {
        Value obj;
        Value key;
        targetParts(vm, callee, f, obj, key);
        getSlot(vm, obj, key, fn, false, true);
        // For obj.method(), the object becomes self. For base.method(), self stays the current
        // one, so the base class's method runs on the same instance.
        if (callee->a->kind != N::BaseRef) {
            self = obj;
        }
    } else {
        fn = eval(vm, callee, f);
    }
    // Slot 0 of the argument array is always self, so nargs is one more than the written
    // arguments. Up to 8 fit in the stack array, and more go in the vector.
    size_t nargs = n->list.size() + 1;
    Value small[8];
    std::vector<Value> big;
    Value* args = small;
    if (nargs > 8) {
        big.resize(nargs);
        args = big.data();
    }
    args[0] = self;
    for (size_t i = 1; i < nargs; ++i) {
        args[i] = eval(vm, n->list[i - 1], f);
    }
    // Set after the arguments are evaluated, so the line that call() saves and restores is the
    // line of this call.
    vm.line = n->line;
    return call(vm, fn, args, static_cast<int>(nargs));
}

Value eval(SQVM& vm, Node* n, Frame& f)
{
    switch (n->kind) {
    case N::Literal: return n->lit;
    case N::Local: return f.locals[n->slot];
    case N::FreeVar: return f.closure->freevars[static_cast<size_t>(n->slot)];
    case N::Name: return readName(vm, f, n->lit);
    case N::This: return f.self;
    case N::Root: return rootValue(vm);
    case N::Vargc: return Value::integer(f.nvarargs);
    case N::Vargv: {
        // Each use builds a fresh array of the extra arguments. Indexing vargv directly (see
        // N::Index) reads them without building one.
        Array* a = newArray(vm, static_cast<size_t>(f.nvarargs));
        for (int i = 0; i < f.nvarargs; ++i) {
            a->items[static_cast<size_t>(i)] = f.varargs[i];
        }
        return Value::object(Type::Array, a);
    }
    case N::BaseRef: {
        Class* owner = f.closure != nullptr ? f.closure->owner : nullptr;
        // Outside a method, or in a class with no base, `base` evaluates to null rather than
        // raising.
        if (owner == nullptr || owner->base == nullptr) {
            return Value();
        }
        return Value::object(Type::Class, owner->base);
    }
    case N::Member: {
        Value obj = eval(vm, n->a, f);
        Value out;
        getSlot(vm, obj, n->lit, out, false, true);
        return out;
    }
    case N::Index: {
        if (n->a->kind == N::Vargv) {
            return vargvItem(vm, f, eval(vm, n->b, f));
        }
        Value obj = eval(vm, n->a, f);
        Value key = eval(vm, n->b, f);
        Value out;
        getSlot(vm, obj, key, out, false, true);
        return out;
    }
    case N::Call:
        // Calls and binary operators recurse through eval, so they check native stack depth before
        // going deeper.
        checkStack(vm);
        return callNode(vm, n, f);
    case N::Assign: {
        Value obj;
        Value key;
        // The target's object and key are evaluated once, before the right side. For a[i()] +=
        // f(), i() runs first and only once, then the current value is read, then f() runs.
        targetParts(vm, n->a, f, obj, key);
        Value v;
        if (n->op == T_ASSIGN || n->op == T_NEWSLOT) {
            v = eval(vm, n->b, f);
        } else {
            Value current = readTarget(vm, n->a, f, obj, key);
            Value rhs = eval(vm, n->b, f);
            v = arith(vm, arithOf(n->op), current, rhs);
        }
        writeTarget(vm, n->a, f, obj, key, v, n->op);
        return v;
    }
    case N::Binary: {
        checkStack(vm);
        Value a = eval(vm, n->a, f);
        Value b = eval(vm, n->b, f);
        return binary(vm, n->op, a, b);
    }
    case N::And: {
        Value a = eval(vm, n->a, f);
        // && and || return one of their operands, not a boolean: 0 && x gives 0, and 1 || x gives
        // 1 without evaluating x.
        return truthy(a) ? eval(vm, n->b, f) : a;
    }
    case N::Or: {
        Value a = eval(vm, n->a, f);
        return truthy(a) ? a : eval(vm, n->b, f);
    }
    case N::Unary: {
        Value a = eval(vm, n->a, f);
        switch (n->op) {
        case T_NOT: return Value::boolean(!truthy(a));
        case T_BITNOT: return Value::integer(~intOperand(vm, a));
        default:
            if (a.t == Type::Integer) {
                // Negation is done in unsigned math, so negating the smallest integer wraps back
                // to itself instead of overflowing.
                return Value::integer(static_cast<int32_t>(0u - static_cast<uint32_t>(a.i)));
            }
            if (a.t == Type::Float) {
                return Value::number(-a.f);
            }
            if (a.t == Type::Instance || a.t == Type::Table) {
                Value meta;
                // Tables and instances can supply _unm, which is called with the operand as self
                // and no other arguments.
                if (getSlot(vm, a, internName(vm, "_unm"), meta, false, false)) {
                    return call(vm, meta, &a, 1);
                }
            }
            raise(vm, std::string("attempt to negate a ") + typeName(a.t));
        }
    }
    case N::IncDec: {
        Value obj;
        Value key;
        targetParts(vm, n->a, f, obj, key);
        Value old = readTarget(vm, n->a, f, obj, key);
        if (!old.isNumber()) {
            raise(vm, std::string("arith op on a ") + typeName(old.t));
        }
        Value one = Value::integer(1);
        // The step is done by arith on the old number, so floats stay floats.
        Value v = arith(vm, n->op == T_INC ? T_PLUS : T_MINUS, old, one);
        // The write uses T_ASSIGN, so ++ never creates a slot. flag picks the prefix result (the
        // new value) over the postfix result (the old value).
        writeTarget(vm, n->a, f, obj, key, v, T_ASSIGN);
        return n->flag ? v : old;
    }
    case N::Ternary: return truthy(eval(vm, n->a, f)) ? eval(vm, n->b, f) : eval(vm, n->c, f);
    case N::TableLit: {
        Table* t = newTable(vm);
        Value tv = Value::object(Type::Table, t);
        for (size_t i = 0; i + 1 < n->list.size(); i += 2) {
            Value key = eval(vm, n->list[i], f);
            Value v = eval(vm, n->list[i + 1], f);
            newSlot(vm, tv, key, v);
        }
        return tv;
    }
    case N::ArrayLit: {
        Array* a = newArray(vm, n->list.size());
        Value av = Value::object(Type::Array, a);
        for (size_t i = 0; i < n->list.size(); ++i) {
            a->items[i] = eval(vm, n->list[i], f);
        }
        return av;
    }
    case N::Function: {
        Closure* c = newClosure(vm, n->proto);
        Value cv = Value::object(Type::Closure, c);
        // Free variables are captured as values evaluated in the enclosing frame when the closure
        // is made. Later writes to the enclosing locals do not reach the closure.
        c->freevars.reserve(n->list.size());
        for (Node* fv : n->list) {
            c->freevars.push_back(eval(vm, fv, f));
        }
        return cv;
    }
    case N::ClassExpr: return makeClass(vm, n, f);
    case N::Delete: {
        Value obj;
        Value key;
        targetParts(vm, n->a, f, obj, key);
        return deleteSlot(vm, obj, key);
    }
    case N::Typeof: {
        Value a = eval(vm, n->a, f);
        return internName(vm, typeOf(vm, a));
    }
    case N::Clone: return cloneValue(vm, eval(vm, n->a, f));
    case N::DelegateExpr: {
        Value parent = eval(vm, n->a, f);
        Value t = eval(vm, n->b, f);
        // The parent may be null, which clears the delegate. Otherwise both sides must be tables.
        if (t.t != Type::Table || (parent.t != Type::Table && !parent.isNull())) {
            raise(vm, "delegate expects a table as delegate and target");
        }
        Table* d = parent.isNull() ? nullptr : parent.table();
        // The new parent's delegate chain is walked first. If the target appears in it, linking
        // would form a loop, so this raises before anything changes.
        for (Table* p = d; p != nullptr; p = p->delegate) {
            if (p == t.table()) {
                raise(vm, "delegate would make a cycle");
            }
        }
        t.table()->delegate = d;
        return t;
    }
    case N::Comma: {
        // The value of the last expression is returned, or null if the list is empty.
        Value last;
        for (Node* e : n->list) {
            last = eval(vm, e, f);
        }
        return last;
    }
    default:
        raise(vm, "statement used as an expression");
    }
}

// Turns a body's flow into the loop's result. Break stops the loop, which then ends normally.
// Return stops it and passes F_RETURN up. Continue and a normal end let the next round run.
Flow loopFlow(Flow fl, bool& stop)
{
    if (fl == F_BREAK) {
        stop = true;
        return F_NORMAL;
    }
    if (fl == F_RETURN) {
        stop = true;
        return F_RETURN;
    }
    return F_NORMAL;
}

Flow foreachLoop(SQVM& vm, Node* n, Frame& f)
{
    Value c = eval(vm, n->a, f);
    auto body = [&](const Value& k, const Value& v, bool& stop) -> Flow {
        countOperation(vm);
        // A negative slot means the loop has no key variable, and only the value is assigned.
        if (n->slot >= 0) {
            f.locals[n->slot] = k;
        }
        f.locals[n->slot2] = v;
        return loopFlow(exec(vm, n->b, f), stop);
    };
    bool stop = false;
    Flow r = F_NORMAL;
    switch (c.t) {
    case Type::Array: {
        Array* a = c.array();
        // The size is read again each round, so changing the array's length in the body changes
        // how many rounds run.
        for (size_t i = 0; i < a->items.size() && !stop; ++i) {
            r = body(Value::integer(static_cast<int32_t>(i)), a->items[i], stop);
        }
        break;
    }
    case Type::Table:
    case Type::Instance:
    case Type::Class: {
        // An instance whose class has _nexti names its own keys, one after
        // the other, starting from null; its values are read like slots.
        Value* nexti = c.t == Type::Instance ? c.instance()->cls->members.find(internName(vm, "_nexti")) : nullptr;
        if (nexti != nullptr) {
            Value meta = *nexti;
            Value key;
            while (!stop) {
                Value args[2] = {c, key};
                // _nexti gets the object and the previous key, starting with null, and returns the
                // next key. A null key ends the loop.
                key = call(vm, meta, args, 2);
                if (key.t == Type::Null) {
                    break;
                }
                Value v;
                getSlot(vm, c, key, v, false, true);
                r = body(key, v, stop);
            }
            break;
        }
        Table* t = c.t == Type::Table ? c.table() : c.t == Type::Instance ? &c.instance()->fields : &c.cls()->members;
        for (size_t i = 0; i < t->slots.size() && !stop; ++i) {
            // Each slot is copied out before the body runs. The index is checked against the
            // current size each round.
            std::pair<Value, Value> slot = t->slots[i];
            r = body(slot.first, slot.second, stop);
        }
        break;
    }
    case Type::String: {
        String* s = c.str();
        for (size_t i = 0; i < s->s.size() && !stop; ++i) {
            r = body(Value::integer(static_cast<int32_t>(i)),
                     Value::integer(static_cast<signed char>(s->s[i])), stop);
        }
        break;
    }
    default:
        raise(vm, std::string("cannot iterate ") + typeName(c.t));
    }
    return r;
}

Flow exec(SQVM& vm, Node* n, Frame& f)
{
    // Each statement updates the current line before running, so errors point at the statement
    // being run.
    vm.line = n->line;
    switch (n->kind) {
    case N::Nop: return F_NORMAL;
    case N::Block:
        for (Node* s : n->list) {
            Flow fl = exec(vm, s, f);
            // Break, continue or return stop the block and go up to the enclosing loop, switch or
            // call.
            if (fl != F_NORMAL) {
                return fl;
            }
        }
        return F_NORMAL;
    case N::ExprStmt:
        eval(vm, n->a, f);
        return F_NORMAL;
    case N::LocalDecl:
        f.locals[n->slot] = n->a != nullptr ? eval(vm, n->a, f) : Value();
        return F_NORMAL;
    case N::If:
        if (truthy(eval(vm, n->a, f))) {
            return exec(vm, n->b, f);
        }
        return n->c != nullptr ? exec(vm, n->c, f) : F_NORMAL;
    case N::While: {
        bool stop = false;
        Flow r = F_NORMAL;
        while (!stop && truthy(eval(vm, n->a, f))) {
            countOperation(vm);
            r = loopFlow(exec(vm, n->b, f), stop);
        }
        return r;
    }
    case N::DoWhile: {
        bool stop = false;
        Flow r = F_NORMAL;
        do {
            countOperation(vm);
            r = loopFlow(exec(vm, n->b, f), stop);
        } while (!stop && truthy(eval(vm, n->a, f)));
        return r;
    }
    case N::For: {
        if (n->a != nullptr) {
            // A Block initializer holds local declarations and is run as statements. Any other
            // initializer is a single expression.
            if (n->a->kind == N::Block) {
                exec(vm, n->a, f);
            } else {
                eval(vm, n->a, f);
            }
        }
        bool stop = false;
        Flow r = F_NORMAL;
        // A missing condition loops until break or return. After continue, the update expression
        // still runs, and after break or return it is skipped.
        while (!stop && (n->b == nullptr || truthy(eval(vm, n->b, f)))) {
            countOperation(vm);
            r = loopFlow(exec(vm, n->d, f), stop);
            if (!stop && n->c != nullptr) {
                eval(vm, n->c, f);
            }
        }
        return r;
    }
    case N::Foreach: return foreachLoop(vm, n, f);
    case N::Switch: {
        Value subject = eval(vm, n->a, f);
        size_t start = n->list.size();
        // Case tests are evaluated in order, and only up to the first match.
        for (size_t i = 0; i < n->list.size(); ++i) {
            Node* c = n->list[i];
            if (c->a != nullptr && equals(subject, eval(vm, c->a, f))) {
                start = i;
                break;
            }
        }
        // With no match, the last case that has no test is used. If there is none, start stays at
        // the end and nothing runs.
        if (start == n->list.size()) {
            for (size_t i = 0; i < n->list.size(); ++i) {
                if (n->list[i]->a == nullptr) {
                    start = i;
                }
            }
        }
        // From the chosen case, execution falls through every following case. Break ends the
        // switch normally, and continue or return pass up to the enclosing loop or call.
        for (size_t i = start; i < n->list.size(); ++i) {
            for (Node* s : n->list[i]->list) {
                Flow fl = exec(vm, s, f);
                if (fl == F_BREAK) {
                    return F_NORMAL;
                }
                if (fl != F_NORMAL) {
                    return fl;
                }
            }
        }
        return F_NORMAL;
    }
    case N::Break: return F_BREAK;
    case N::Continue: return F_CONTINUE;
    case N::Return:
        f.ret = n->a != nullptr ? eval(vm, n->a, f) : Value();
        return F_RETURN;
    case N::Throw: {
        Value v = eval(vm, n->a, f);
        vm.line = n->line;
        raiseValue(vm, v);
    }
    case N::Try: {
        // call() restores vm.source only on a normal return, so the values taken here are put back
        // when an error unwinds through nested calls.
        int depth = vm.depth;
        const std::string* source = vm.source;
        try {
            return exec(vm, n->a, f);
        } catch (const ScriptError& e) {
            vm.depth = depth;
            vm.source = source;
            // The thrown value goes into the catch variable's local slot. The catch block runs
            // outside the try, so an error raised in it goes up to the caller.
            f.locals[n->slot] = e.value;
        }
        return exec(vm, n->b, f);
    }
    default:
        // Any other node is an expression used as a statement, and its value is dropped.
        eval(vm, n, f);
        return F_NORMAL;
    }
}

struct CallDepth {
    explicit CallDepth(SQVM& vm) : m_vm(vm)
    {
        // The count is undone before raising, because the destructor does not run when a
        // constructor throws. After construction, the destructor decrements even while an error is
        // unwinding.
        if (++vm.depth > kMaxCallDepth) {
            --vm.depth;
            raise(vm, "stack overflow: call depth over " + std::to_string(kMaxCallDepth));
        }
    }
    ~CallDepth() { --m_vm.depth; }
    SQVM& m_vm;
};

}  // namespace

Value call(SQVM& vm, const Value& fn, const Value* args, int nargs)
{
    countOperation(vm);
    checkStack(vm);
    switch (fn.t) {
    case Type::Closure: {
        Closure* c = fn.closure();
        const FuncProto* p = c->proto;
        // args[0] is self, so given counts only the written arguments. With two parameters and
        // varargs, five args give given 4, and args[3] and args[4] become the extra arguments.
        int given = nargs - 1;
        if (given < p->nparams || (!p->varargs && given > p->nparams)) {
            raise(vm, "wrong number of parameters");
        }
        CallDepth depth(vm);
        // Parameters fill the first local slots. The remaining slots start as default values until
        // their declarations run.
        std::vector<Value> locals(static_cast<size_t>(p->nlocals));
        for (int i = 0; i < p->nparams; ++i) {
            locals[static_cast<size_t>(i)] = args[i + 1];
        }
        Frame f;
        // A closure with a bound environment always uses it as self. Otherwise self is whatever
        // the caller passed in args[0].
        f.self = c->env.isNull() ? args[0] : c->env;
        f.locals = locals.data();
        f.closure = c;
        f.varargs = args + 1 + p->nparams;
        f.nvarargs = given - p->nparams;
        const std::string* source = vm.source;
        int line = vm.line;
        // The callee's source is made current for its errors. Source and line are put back only
        // when exec returns normally. On an error, a Try handler restores them.
        vm.source = &p->source;
        exec(vm, p->body, f);
        vm.source = source;
        vm.line = line;
        return f.ret;
    }
    case Type::Native: {
        Native* nat = fn.native();
        // A non-negative nparams is an exact count including self. A negative one is a minimum: -2
        // accepts two or more.
        if ((nat->nparams >= 0 && nargs != nat->nparams) || (nat->nparams < 0 && nargs < -nat->nparams)) {
            raise(vm, std::string("wrong number of parameters calling '") + nat->name + "'");
        }
        CallDepth depth(vm);
        Value ret;
        nat->fn(vm, args, nargs, ret);
        return ret;
    }
    case Type::Class: return construct(vm, fn.cls(), args, nargs);
    case Type::Instance:
    case Type::Table: {
        Value meta;
        if (getSlot(vm, fn, internName(vm, "_call"), meta, false, false) &&
            (meta.t == Type::Closure || meta.t == Type::Native)) {
            // The object itself is placed first as self of the _call function, followed by all
            // original arguments, including the original self.
            std::vector<Value> callArgs;
            callArgs.push_back(fn);
            callArgs.insert(callArgs.end(), args, args + nargs);
            return call(vm, meta, callArgs.data(), static_cast<int>(callArgs.size()));
        }
        break;
    }
    default:
        break;
    }
    // Only reached when nothing above returned, for example when a table has no callable _call.
    raise(vm, std::string("attempt to call '") + typeName(fn.t) + "'");
}

}  // namespace sqs
