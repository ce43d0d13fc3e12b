// Heap objects, and the rules every operation of the language follows:
// truth, equality, ordering, arithmetic, slot access and conversion.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "script/sq_vm.h"

// Every heap object is deleted here. The last loop calls delete straight through heap rather than
// through release, so the vector is not reshuffled while it is walked.
SQVM::~SQVM()
{
    // Every object is held while all are emptied and the VM lets go of its
    // own references, so none is freed on the way and each is deleted once.
    for (sqs::Obj* o : heap) {
        ++o->refs;
    }
    for (sqs::Obj* o : heap) {
        o->clearRefs();
    }
    // Every object still carries the extra count added above, so dropping the VM's own holders
    // here only lowers counts. The holders are the API stack, the error values, root, the
    // constants, the delegate tables, the interned names, the nodes and the prototypes.
    stack.clear();
    errorHandler = sqs::Value();
    lastError = sqs::Value();
    root = nullptr;
    consts = nullptr;
    for (auto& d : delegates) {
        d = nullptr;
    }
    names.clear();
    nodes.clear();
    protos.clear();
    for (sqs::Obj* o : heap) {
        delete o;
    }
}

namespace sqs {

// Unlinks o from the heap by moving the last entry into its slot, which takes constant time. For
// example, heap [A,B,C] minus A becomes [C,B], with C's heapIndex set to 0. It then takes o's
// charge off the byte count and queues o on dying.
void releaseObject(Obj* o)
{
    SQVM* vm = o->vm;
    // An object with no VM was never placed in the heap, so there is no slot to remove, and this
    // function does not delete it.
    if (vm == nullptr) {
        return;
    }
    Obj* last = vm->heap.back();
    vm->heap[o->heapIndex] = last;
    last->heapIndex = o->heapIndex;
    vm->heap.pop_back();
    vm->bytes -= o->charged;
    vm->dying.push_back(o);
    // Deleting one object can drop others to zero and re-enter here. Nested calls only queue onto
    // dying, and the outermost call drains the list, so destructors never nest deeper than one
    // level, however long the chain being freed.
    if (vm->freeing) {
        return;
    }
    vm->freeing = true;
    while (!vm->dying.empty()) {
        // Popping before delete means anything a destructor queues is picked up by this same loop.
        Obj* d = vm->dying.back();
        vm->dying.pop_back();
        delete d;
    }
    vm->freeing = false;
}

// Returns the number of objects found unreachable and released, and then sets the next collection
// threshold from the bytes that remain.
size_t collectCycles(SQVM& vm)
{
    // Trial deletion: take away the references objects hold to each other;
    // what is left comes from outside the heap (the API stack, the root
    // table, compiled code, the interpreter's locals and temporaries).
    for (Obj* o : vm.heap) {
        // gcRefs is a scratch copy, so the real counts stay untouched during the analysis.
        o->gcRefs = o->refs;
        o->reached = false;
    }
    for (Obj* o : vm.heap) {
        // Each reference from inside the heap takes one off its target. For example, A and B that
        // hold only each other both start at 1 and end at 0.
        o->children([](Obj* c, void*) { --c->gcRefs; }, nullptr);
    }
    std::vector<Obj*> work;
    for (Obj* o : vm.heap) {
        // A count left above zero means some holder outside the heap keeps the object, so it seeds
        // the marking.
        if (o->gcRefs > 0) {
            o->reached = true;
            work.push_back(o);
        }
    }
    // Marking runs depth first on an explicit stack, so deep object graphs cannot overflow the
    // native stack. An object is marked when it is pushed, so it enters work at most once.
    while (!work.empty()) {
        Obj* o = work.back();
        work.pop_back();
        o->children(
            [](Obj* c, void* context) {
                if (!c->reached) {
                    c->reached = true;
                    static_cast<std::vector<Obj*>*>(context)->push_back(c);
                }
            },
            &work);
    }
    // Unreached objects are held only by other unreached objects: cycles and whatever hangs off
    // them.
    std::vector<Obj*> garbage;
    for (Obj* o : vm.heap) {
        if (!o->reached) {
            garbage.push_back(o);
        }
    }
    // Held while their references go, then let go together.
    for (Obj* o : garbage) {
        ++o->refs;
    }
    for (Obj* o : garbage) {
        o->clearRefs();
    }
    for (Obj* o : garbage) {
        // This drops the hold added above. The garbage's references to one another are already
        // cleared, so this is what lets each count reach zero.
        release(o);
    }
    scheduleCollection(vm);
    return garbage.size();
}

// The next collection comes after growth of half the current bytes, but at least 4 MiB, and no
// further than halfway to heapLimit. With 10 MiB used and a 64 MiB limit: at = 15, the cap is 10 +
// 27 = 37, so collectAt is 15 MiB. With 60 MiB used, the cap is 62 MiB.
void scheduleCollection(SQVM& vm)
{
    const size_t minimum = 4u * 1024 * 1024;
    size_t at = vm.bytes + std::max(vm.bytes / 2, minimum);
    // Once bytes exceeds heapLimit, room is 0, so collectAt becomes the current byte count.
    size_t room = vm.heapLimit > vm.bytes ? vm.heapLimit - vm.bytes : 0;
    vm.collectAt = std::min(at, vm.bytes + room / 2);
}

// Must agree with ValueKeyEq. Floats hash by bit pattern because key equality compares bits, and
// strings hash by content so that equal text in separate objects lands together. The xor keeps a
// float's hash apart from that of an integer with the same bits.
size_t ValueHash::operator()(const Value& v) const
{
    switch (v.t) {
    case Type::Null: return 0;
    case Type::Integer: return std::hash<int32_t>()(v.i);
    case Type::Float: {
        uint32_t bits;
        std::memcpy(&bits, &v.f, sizeof bits);
        return std::hash<uint32_t>()(bits) ^ 0x9e3779b9u;
    }
    case Type::Bool: return v.b ? 1 : 2;
    case Type::String: return v.str()->hash();
    default: return std::hash<const void*>()(v.o);
    }
}

bool ValueKeyEq::operator()(const Value& a, const Value& b) const
{
    // Unlike equals, keys of different types never match, so integer 1 and float 1.0 are separate
    // table keys.
    if (a.t != b.t) {
        return false;
    }
    switch (a.t) {
    case Type::Null: return true;
    case Type::Integer: return a.i == b.i;
    // Bitwise comparison makes 0.0 and -0.0 separate keys, and it lets a NaN key find itself,
    // which == would not.
    case Type::Float: return std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
    case Type::Bool: return a.b == b.b;
    // The pointer test settles interned names without comparing text.
    case Type::String: return a.o == b.o || a.str()->s == b.str()->s;
    default: return a.o == b.o;
    }
}

// Closures and natives both report "function"; toString is where they are told apart.
const char* typeName(Type t)
{
    switch (t) {
    case Type::Null: return "null";
    case Type::Integer: return "integer";
    case Type::Float: return "float";
    case Type::Bool: return "bool";
    case Type::String: return "string";
    case Type::Table: return "table";
    case Type::Array: return "array";
    case Type::Closure: return "function";
    case Type::Native: return "function";
    case Type::Class: return "class";
    case Type::Instance: return "instance";
    }
    return "unknown";
}

// Allocation --------------------------------------------------------------

void chargeBytes(SQVM& vm, size_t n)
{
    // Comparing n with the room left avoids computing bytes + n, which could overflow. With limit
    // 100 and 90 used, n = 10 passes and n = 11 raises. If bytes is already above the limit, any
    // charge raises, even zero.
    if (vm.bytes > vm.heapLimit || n > vm.heapLimit - vm.bytes) {
        raise(vm, "out of memory");  // the error itself is not charged
    }
    vm.bytes += n;
}

// Growth is charged before charged is updated, so a refused growth leaves the old figure in place.
// Shrinking never raises. An object without a VM is not counted at all.
void setCharge(SQVM& vm, Obj* o, size_t bytes)
{
    if (o->vm == nullptr) {
        return;
    }
    if (bytes > o->charged) {
        chargeBytes(vm, bytes - o->charged);
    } else {
        vm.bytes -= o->charged - bytes;
    }
    o->charged = bytes;
}

size_t arrayBytes(size_t items) { return sizeof(Array) + items * sizeof(Value); }

// A slot and its index entry.
size_t tableBytes(size_t slots) { return sizeof(Table) + slots * 64; }

// heapIndex records the object's position in heap, so releaseObject can unlink it without
// searching.
static void adopt(SQVM& vm, Obj* o, size_t charged)
{
    o->vm = &vm;
    o->heapIndex = vm.heap.size();
    o->charged = charged;
    vm.heap.push_back(o);
}

template <class T>
static T* track(SQVM& vm, T* o, size_t extra)
{
    // The charge comes before adoption, so an object over budget is deleted and never appears in
    // the heap.
    try {
        chargeBytes(vm, sizeof(T) + extra);
    } catch (...) {
        delete o;
        throw;
    }
    adopt(vm, o, sizeof(T) + extra);
    return o;
}

Value newString(SQVM& vm, std::string s)
{
    // The length is checked before anything is charged or allocated, and the string's length is
    // charged on top of the object's own size.
    if (s.size() > kMaxStringBytes) {
        raise(vm, "string too long");
    }
    size_t n = s.size();
    return Value::object(Type::String, track(vm, new String(std::move(s)), n));
}

// Each spelling maps to one String. Lookups through the names map return the same object, and the
// map holds a Value for it until the VM clears names.
Value internName(SQVM& vm, const std::string& s)
{
    auto it = vm.names.find(s);
    if (it != vm.names.end()) {
        return it->second;
    }
    Value v = newString(vm, s);
    vm.names.emplace(s, v);
    return v;
}

Table* newTable(SQVM& vm) { return track(vm, new Table, 0); }

Array* newArray(SQVM& vm, size_t n)
{
    if (n > kMaxStringBytes) {
        raise(vm, "array too big");
    }
    // The items' size is charged before resize, so a refused array never allocates its items.
    Array* a = track(vm, new Array, n * sizeof(Value));
    a->items.resize(n);
    return a;
}

Closure* newClosure(SQVM& vm, const FuncProto* proto)
{
    Closure* c = track(vm, new Closure, 0);
    c->proto = proto;
    return c;
}

Native* newNative(SQVM& vm, NativeFn fn, const char* name, int nparams)
{
    Native* n = track(vm, new Native, 0);
    n->fn = fn;
    n->name = name;
    n->nparams = nparams;
    return n;
}

Class* newClass(SQVM& vm) { return track(vm, new Class, 0); }

Instance* newInstance(SQVM& vm, Class* cls)
{
    Instance* i = track(vm, new Instance, 0);
    i->cls = cls;
    return i;
}

// Nodes live in vm.nodes rather than the object heap, so collectCycles never visits them; their
// size still counts against the byte budget.
Node* newNode(SQVM& vm, N kind, int line)
{
    vm.nodes.emplace_back();
    chargeBytes(vm, sizeof(Node));
    Node* n = &vm.nodes.back();
    n->kind = kind;
    n->line = line;
    return n;
}

// Prototypes are kept in vm.protos and are not charged.
FuncProto* newProto(SQVM& vm)
{
    vm.protos.emplace_back();
    return &vm.protos.back();
}

// Errors ------------------------------------------------------------------

void raiseValue(SQVM& vm, const Value& v)
{
    // Captures the current line and source name so that describeError can prefix them later.
    throw ScriptError{v, vm.line, vm.source != nullptr ? *vm.source : std::string()};
}

// A message at or over the length limit is raised as null instead. The String is adopted with a
// charge of 0, so an out-of-memory error can still carry its text.
void raise(SQVM& vm, const std::string& message)
{
    Value v;
    if (message.size() < kMaxStringBytes) {
        String* s = new String(message);
        adopt(vm, s, 0);
        v = Value::object(Type::String, s);
    }
    raiseValue(vm, v);
}

// String errors are shown as they are, for example "script:12: division by zero". Other values go
// through toString, whose _tostring call may itself raise, in which case the plain text is used.
std::string describeError(SQVM& vm, const ScriptError& e)
{
    std::string what;
    if (e.value.t == Type::String) {
        what = e.value.str()->s;
    } else {
        try {
            what = "unhandled exception: " + toString(vm, e.value);
        } catch (const ScriptError&) {
            what = "unhandled exception";
        }
    }
    if (e.source.empty()) {
        return what;
    }
    return e.source + ":" + std::to_string(e.line) + ": " + what;
}

void reportError(SQVM& vm, const std::string& message)
{
    if (vm.printErrors && vm.print != nullptr) {
        vm.print(&vm, "%s\n", message.c_str());
    }
}

// Metamethods -------------------------------------------------------------

static bool findMeta(SQVM& vm, const Value& obj, const char* name, Value& out)
{
    // Only instances, and tables with a delegate, can have metamethods. Returning early also
    // avoids interning the name for every other value.
    if (obj.t != Type::Instance && (obj.t != Type::Table || obj.table()->delegate == nullptr)) {
        return false;
    }
    Value key = internName(vm, name);
    if (obj.t == Type::Instance) {
        // Instances look only along the class chain, never in their own fields.
        for (Class* c = obj.instance()->cls; c != nullptr; c = c->base) {
            if (Value* v = c->members.find(key)) {
                out = *v;
                return true;
            }
        }
        return false;
    }
    if (obj.t == Type::Table) {
        int guard = 0;
        // The guard stops after 64 delegates, so a delegate cycle cannot loop forever; deeper
        // chains count as not having the method.
        for (Table* d = obj.table()->delegate; d != nullptr && guard < 64; d = d->delegate, ++guard) {
            if (Value* v = d->find(key)) {
                out = *v;
                return true;
            }
        }
    }
    return false;
}

// Conversions and comparisons --------------------------------------------

bool truthy(const Value& v)
{
    // Integer 0, float 0 (also -0.0), false and null are false. Empty strings, tables and arrays
    // are true, and so is NaN, since NaN != 0.
    switch (v.t) {
    case Type::Null: return false;
    case Type::Integer: return v.i != 0;
    case Type::Float: return v.f != 0.0f;
    case Type::Bool: return v.b;
    default: return true;
    }
}

std::string toString(SQVM& vm, const Value& v)
{
    char buf[64];
    switch (v.t) {
    case Type::Null: return "null";
    case Type::Integer:
        std::snprintf(buf, sizeof buf, "%d", v.i);
        return buf;
    case Type::Float:
        // %g gives six significant digits: 0.1f prints "0.1" and 1234567.0f prints "1.23457e+06".
        // The float is widened to double for the variadic call.
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v.f));
        return buf;
    case Type::Bool: return v.b ? "true" : "false";
    case Type::String: return v.str()->s;
    case Type::Instance: {
        Value meta;
        if (findMeta(vm, v, "_tostring", meta)) {
            Value r = call(vm, meta, &v, 1);
            // A _tostring that returns a non-string is ignored, and the value is shown in the
            // address form below.
            if (r.t == Type::String) {
                return r.str()->s;
            }
        }
        break;
    }
    case Type::Table: {
        Value meta;
        if (findMeta(vm, v, "_tostring", meta)) {
            Value r = call(vm, meta, &v, 1);
            if (r.t == Type::String) {
                return r.str()->s;
            }
        }
        break;
    }
    default:
        break;
    }
    // Gives text such as "(table : 0x...)", with the object pointer printed by %p.
    const char* kind = v.t == Type::Native ? "native function" : v.t == Type::Closure ? "closure" : typeName(v.t);
    std::snprintf(buf, sizeof buf, "(%s : %p)", kind, static_cast<void*>(v.o));
    return buf;
}

std::string typeOf(SQVM& vm, const Value& v)
{
    if (v.t == Type::Instance || v.t == Type::Table) {
        Value meta;
        // A _typeof result is used only when it is a string; otherwise the built-in type name is
        // returned.
        if (findMeta(vm, v, "_typeof", meta)) {
            Value r = call(vm, meta, &v, 1);
            if (r.t == Type::String) {
                return r.str()->s;
            }
        }
    }
    return typeName(v.t);
}

bool equals(const Value& a, const Value& b)
{
    // Mixed integer and float compare as floats, so 1 == 1.0 holds. Large integers lose precision:
    // 16777217 becomes 16777216.0f, so it equals 16777216.0.
    if (a.isNumber() && b.isNumber()) {
        if (a.t == Type::Integer && b.t == Type::Integer) {
            return a.i == b.i;
        }
        return a.toFloat() == b.toFloat();
    }
    if (a.t != b.t) {
        return false;
    }
    switch (a.t) {
    case Type::Null: return true;
    case Type::Bool: return a.b == b.b;
    case Type::String: return a.o == b.o || a.str()->s == b.str()->s;
    default: return a.o == b.o;
    }
}

// Always yields -1, 0 or 1. A NaN operand yields 0, since both < and > are false.
int compare(SQVM& vm, const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber()) {
        if (a.t == Type::Integer && b.t == Type::Integer) {
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        }
        float x = a.toFloat();
        float y = b.toFloat();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.t == Type::String && b.t == Type::String) {
        // String order is std::string::compare, byte by byte.
        int c = a.str()->s.compare(b.str()->s);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.t == b.t && (a.t == Type::Instance || a.t == Type::Table)) {
        Value meta;
        // Only the left operand's _cmp is consulted, and only when both sides are tables or both
        // are instances.
        if (findMeta(vm, a, "_cmp", meta)) {
            Value args[2] = {a, b};
            Value r = call(vm, meta, args, 2);
            if (r.t == Type::Integer) {
                return r.i < 0 ? -1 : (r.i > 0 ? 1 : 0);
            }
            raise(vm, "_cmp must return an integer");
        }
    }
    raise(vm, std::string("comparison between '") + typeName(a.t) + "' and '" + typeName(b.t) + "'");
}

static const char* opText(Tok op)
{
    switch (op) {
    case T_PLUS: return "+";
    case T_MINUS: return "-";
    case T_MUL: return "*";
    case T_DIV: return "/";
    case T_MOD: return "%";
    default: return "?";
    }
}

// Integer +, - and * go through uint32_t, so overflow wraps without undefined behaviour. For
// example, 2147483647 + 1 gives -2147483648.
Value arith(SQVM& vm, Tok op, const Value& a, const Value& b)
{
    if (a.t == Type::Integer && b.t == Type::Integer) {
        uint32_t x = static_cast<uint32_t>(a.i);
        uint32_t y = static_cast<uint32_t>(b.i);
        switch (op) {
        case T_PLUS: return Value::integer(static_cast<int32_t>(x + y));
        case T_MINUS: return Value::integer(static_cast<int32_t>(x - y));
        case T_MUL: return Value::integer(static_cast<int32_t>(x * y));
        case T_DIV:
            if (b.i == 0) {
                raise(vm, "division by zero");
            }
            // INT_MIN / -1 overflows int32_t, so the wrapped answer, INT_MIN itself, is returned.
            if (a.i == std::numeric_limits<int32_t>::min() && b.i == -1) {
                return a;
            }
            return Value::integer(a.i / b.i);
        case T_MOD:
            if (b.i == 0) {
                raise(vm, "modulo by zero");
            }
            // Any x % -1 is 0, and INT_MIN % -1 could trap, so it is answered directly.
            if (b.i == -1) {
                return Value::integer(0);
            }
            // C++ % truncates toward zero: -7 % 3 gives -1.
            return Value::integer(a.i % b.i);
        default: break;
        }
    } else if (a.isNumber() && b.isNumber()) {
        // Float division or modulo by zero gives infinity or NaN rather than an error.
        float x = a.toFloat();
        float y = b.toFloat();
        switch (op) {
        case T_PLUS: return Value::number(x + y);
        case T_MINUS: return Value::number(x - y);
        case T_MUL: return Value::number(x * y);
        case T_DIV: return Value::number(x / y);
        case T_MOD: return Value::number(std::fmod(x, y));
        default: break;
        }
    } else if (op == T_PLUS && (a.t == Type::String || b.t == Type::String)) {
        // One copy of each side: a string grown by += copies only itself.
        std::string left = a.t == Type::String ? std::string() : toString(vm, a);
        std::string right = b.t == Type::String ? std::string() : toString(vm, b);
        const std::string& l = a.t == Type::String ? a.str()->s : left;
        const std::string& r = b.t == Type::String ? b.str()->s : right;
        std::string s;
        s.reserve(l.size() + r.size());
        s += l;
        s += r;
        return newString(vm, std::move(s));
    } else if (a.t == Type::Instance || a.t == Type::Table) {
        // Only the left operand is searched, so 1 + instance raises. Any token other than the
        // first four maps to "_modulo".
        const char* name = op == T_PLUS ? "_add" : op == T_MINUS ? "_sub" : op == T_MUL ? "_mul"
                                                   : op == T_DIV ? "_div" : "_modulo";
        Value meta;
        if (findMeta(vm, a, name, meta)) {
            Value args[2] = {a, b};
            return call(vm, meta, args, 2);
        }
    }
    raise(vm, std::string("arith op ") + opText(op) + " on between '" + typeName(a.t) + "' and '" +
                  typeName(b.t) + "'");
}

// Slots -------------------------------------------------------------------

static std::string keyText(SQVM& vm, const Value& key)
{
    // Objects are named only by their type, so building an error message never calls a _tostring
    // metamethod.
    if (key.t == Type::String || key.isNumber() || key.t == Type::Bool || key.t == Type::Null) {
        return toString(vm, key);
    }
    return typeName(key.t);
}

static bool fromDelegate(SQVM& vm, DelegateKind kind, const Value& key, Value& out)
{
    // Only string keys reach the per-type default delegate tables.
    if (key.t != Type::String) {
        return false;
    }
    if (Value* v = vm.delegates[kind]->find(key)) {
        out = *v;
        return true;
    }
    return false;
}

static bool classMember(Class* c, const Value& key, Value& out)
{
    if (Value* v = c->members.find(key)) {
        out = *v;
        return true;
    }
    return false;
}

bool getSlot(SQVM& vm, const Value& obj, const Value& key, Value& out, bool raw, bool raiseMissing)
{
    // Tables try their own slots, then the delegate chain (up to 64), then _get, then the table
    // delegate. Instances try fields, the instance's own class members, then _get and the instance
    // delegate. raw stops after the object's own storage, and classes after their members.
    switch (obj.t) {
    case Type::Table: {
        Table* t = obj.table();
        if (Value* v = t->find(key)) {
            out = *v;
            return true;
        }
        if (!raw) {
            int guard = 0;
            for (Table* d = t->delegate; d != nullptr && guard < 64; d = d->delegate, ++guard) {
                if (Value* v = d->find(key)) {
                    out = *v;
                    return true;
                }
            }
            Value meta;
            if (findMeta(vm, obj, "_get", meta)) {
                Value args[2] = {obj, key};
                out = call(vm, meta, args, 2);
                return true;
            }
            if (fromDelegate(vm, D_TABLE, key, out)) {
                return true;
            }
        }
        break;
    }
    case Type::Array: {
        if (key.isNumber()) {
            // A negative or out-of-range index fails, and a numeric key on an array or string
            // never falls through to a delegate.
            int32_t i = key.t == Type::Integer ? key.i : floatToInt(key.f);
            std::vector<Value>& items = obj.array()->items;
            if (i >= 0 && static_cast<size_t>(i) < items.size()) {
                out = items[static_cast<size_t>(i)];
                return true;
            }
            break;
        }
        if (!raw && fromDelegate(vm, D_ARRAY, key, out)) {
            return true;
        }
        break;
    }
    case Type::String: {
        if (key.isNumber()) {
            int32_t i = key.t == Type::Integer ? key.i : floatToInt(key.f);
            const std::string& s = obj.str()->s;
            if (i >= 0 && static_cast<size_t>(i) < s.size()) {
                // Each byte is read as a signed char, so bytes above 127 give negative integers.
                out = Value::integer(static_cast<signed char>(s[static_cast<size_t>(i)]));
                return true;
            }
            break;
        }
        // String lookups ignore raw.
        if (fromDelegate(vm, D_STRING, key, out)) {
            return true;
        }
        break;
    }
    case Type::Instance: {
        Instance* inst = obj.instance();
        if (Value* v = inst->fields.find(key)) {
            out = *v;
            return true;
        }
        if (classMember(inst->cls, key, out)) {
            return true;
        }
        if (!raw) {
            Value meta;
            if (findMeta(vm, obj, "_get", meta)) {
                Value args[2] = {obj, key};
                out = call(vm, meta, args, 2);
                return true;
            }
            if (fromDelegate(vm, D_INSTANCE, key, out)) {
                return true;
            }
        }
        break;
    }
    case Type::Class:
        if (classMember(obj.cls(), key, out)) {
            return true;
        }
        if (!raw && fromDelegate(vm, D_CLASS, key, out)) {
            return true;
        }
        break;
    case Type::Closure:
    case Type::Native:
        if (!raw && fromDelegate(vm, D_CLOSURE, key, out)) {
            return true;
        }
        break;
    case Type::Integer:
    case Type::Float:
        if (!raw && fromDelegate(vm, D_NUMBER, key, out)) {
            return true;
        }
        break;
    case Type::Bool:
        if (!raw && fromDelegate(vm, D_BOOL, key, out)) {
            return true;
        }
        break;
    case Type::Null:
        break;
    }
    // Every failed lookup ends here, whether it raises or returns false.
    if (raiseMissing) {
        raise(vm, "the index '" + keyText(vm, key) + "' does not exist");
    }
    return false;
}

void setSlot(SQVM& vm, const Value& obj, const Value& key, const Value& v, bool raw)
{
    // Only existing slots are assigned; creating a key is newSlot's job. A missing key goes to
    // _set unless raw, and arrays accept only in-range indexes. Classes accept only existing
    // members. Any other type raises at once.
    switch (obj.t) {
    case Type::Table: {
        if (Value* slot = obj.table()->find(key)) {
            *slot = v;
            return;
        }
        Value meta;
        if (!raw && findMeta(vm, obj, "_set", meta)) {
            Value args[3] = {obj, key, v};
            call(vm, meta, args, 3);
            return;
        }
        break;
    }
    case Type::Array:
        if (key.isNumber()) {
            int32_t i = key.t == Type::Integer ? key.i : floatToInt(key.f);
            std::vector<Value>& items = obj.array()->items;
            if (i >= 0 && static_cast<size_t>(i) < items.size()) {
                items[static_cast<size_t>(i)] = v;
                return;
            }
        }
        break;
    case Type::Instance: {
        if (Value* slot = obj.instance()->fields.find(key)) {
            *slot = v;
            return;
        }
        Value meta;
        if (!raw && findMeta(vm, obj, "_set", meta)) {
            Value args[3] = {obj, key, v};
            call(vm, meta, args, 3);
            return;
        }
        break;
    }
    case Type::Class:
        if (Value* slot = obj.cls()->members.find(key)) {
            *slot = v;
            return;
        }
        break;
    default:
        raise(vm, std::string("trying to set '") + typeName(obj.t) + "'");
    }
    raise(vm, "the index '" + keyText(vm, key) + "' does not exist");
}

// Recharges only when the count changed. Adding a fourth key moves the charge from tableBytes(3)
// to tableBytes(4), 64 bytes more.
void setTableSlot(SQVM& vm, Table* t, const Value& key, const Value& v)
{
    size_t before = t->slots.size();
    t->set(key, v);
    if (t->slots.size() != before) {
        setCharge(vm, t, tableBytes(t->slots.size()));
    }
}

void newSlot(SQVM& vm, const Value& obj, const Value& key, const Value& v)
{
    // Null keys are refused before any type dispatch.
    if (key.isNull()) {
        raise(vm, "null cannot be used as index");
    }
    switch (obj.t) {
    case Type::Table: {
        Value meta;
        // _newslot runs only for keys the table lacks; an existing key is overwritten directly.
        if (obj.table()->find(key) == nullptr && findMeta(vm, obj, "_newslot", meta)) {
            Value args[3] = {obj, key, v};
            call(vm, meta, args, 3);
            return;
        }
        setTableSlot(vm, obj.table(), key, v);
        return;
    }
    case Type::Class: {
        Class* c = obj.cls();
        // construct sets locked, so a class gets no new members once it has an instance.
        if (c->locked) {
            raise(vm, "trying to modify a class that has already been instantiated");
        }
        Value stored = v;
        // A closure is bound to the first class it is stored into; later stores leave its owner
        // alone.
        if (v.t == Type::Closure && v.closure()->owner == nullptr) {
            v.closure()->owner = c;
        }
        c->members.set(key, stored);
        return;
    }
    case Type::Instance: {
        Value meta;
        if (findMeta(vm, obj, "_newslot", meta)) {
            Value args[3] = {obj, key, v};
            call(vm, meta, args, 3);
            return;
        }
        raise(vm, "class instances do not support the new slot operator");
    }
    default:
        raise(vm, std::string("trying to create a slot in '") + typeName(obj.t) + "'");
    }
}

Value deleteSlot(SQVM& vm, const Value& obj, const Value& key)
{
    if (obj.t == Type::Table) {
        Table* t = obj.table();
        // Returns the removed value and shrinks the table's charge to match.
        if (Value* slot = t->find(key)) {
            Value old = *slot;
            t->remove(key);
            setCharge(vm, t, tableBytes(t->slots.size()));
            return old;
        }
        Value meta;
        if (findMeta(vm, obj, "_delslot", meta)) {
            Value args[2] = {obj, key};
            return call(vm, meta, args, 2);
        }
        raise(vm, "the index '" + keyText(vm, key) + "' does not exist");
    }
    if (obj.t == Type::Instance) {
        Value meta;
        if (findMeta(vm, obj, "_delslot", meta)) {
            Value args[2] = {obj, key};
            return call(vm, meta, args, 2);
        }
    }
    raise(vm, std::string("cannot delete a slot from ") + typeName(obj.t));
}

bool hasSlot(SQVM& vm, const Value& obj, const Value& key)
{
    Value out;
    switch (obj.t) {
    case Type::Table:
    case Type::Instance:
    case Type::Class:
    case Type::Array:
        // Arrays are looked up raw, so only in-range indexes count. Other types go through
        // delegates and _get, so an instance with _get reports every key as present.
        return getSlot(vm, obj, key, out, obj.t == Type::Array, false);
    default:
        raise(vm, std::string("the 'in' operator cannot be applied to '") + typeName(obj.t) + "'");
    }
}

Value cloneValue(SQVM& vm, const Value& v)
{
    switch (v.t) {
    case Type::Table: {
        // A shallow copy: the slots, the index and the delegate are copied, but the values inside
        // are shared. The charge is set before copying.
        Value r = Value::object(Type::Table, newTable(vm));
        Table* t = r.table();
        setCharge(vm, t, tableBytes(v.table()->slots.size()));
        t->slots = v.table()->slots;
        t->index = v.table()->index;
        t->delegate = v.table()->delegate;
        return r;
    }
    case Type::Array: {
        Value r = Value::object(Type::Array, newArray(vm, v.array()->items.size()));
        r.array()->items = v.array()->items;
        return r;
    }
    case Type::Instance: {
        Value r = Value::object(Type::Instance, newInstance(vm, v.instance()->cls));
        Instance* i = r.instance();
        // Copied fields are not charged. _cloned receives the new instance first and the original
        // second.
        i->fields.slots = v.instance()->fields.slots;
        i->fields.index = v.instance()->fields.index;
        Value meta;
        if (findMeta(vm, r, "_cloned", meta)) {
            Value args[2] = {r, v};
            call(vm, meta, args, 2);
        }
        return r;
    }
    case Type::String:
    case Type::Null:
    case Type::Integer:
    case Type::Float:
    case Type::Bool:
        return v;
    default:
        raise(vm, std::string("cannot clone ") + typeName(v.t));
    }
}

Value construct(SQVM& vm, Class* cls, const Value* args, int nargs)
{
    // The class is locked first, before any allocation or constructor call.
    cls->locked = true;
    Value self = Value::object(Type::Instance, newInstance(vm, cls));
    Instance* inst = self.instance();
    // Non-function members become the instance's starting fields. A table held as a default is
    // shared by every instance, not copied.
    for (const auto& m : cls->members.slots) {
        if (m.second.t != Type::Closure && m.second.t != Type::Native) {
            inst->fields.set(m.first, m.second);
        }
    }
    Value ctor;
    if (classMember(cls, internName(vm, "constructor"), ctor)) {
        // The first argument slot is replaced by the instance, and one slot is added when none was
        // given. Arguments {x, 1, 2} reach the constructor as {self, 1, 2}, and its return value
        // is ignored.
        std::vector<Value> callArgs(args, args + nargs);
        if (callArgs.empty()) {
            callArgs.emplace_back();
        }
        callArgs[0] = self;
        call(vm, ctor, callArgs.data(), static_cast<int>(callArgs.size()));
    }
    return self;
}

}  // namespace sqs
