// The base library: global functions and the built-in methods of each type.

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "script/sq_vm.h"

namespace sqs {

namespace {

// Raises a message such as parameter 1 has an invalid type plus the type name and the expected
// name. The index counts from args[0], so the first argument after this is parameter 1.
void badParam(SQVM& vm, int index, const Value& v, const char* expected)
{
    raise(vm, "parameter " + std::to_string(index) + " has an invalid type '" + typeName(v.t) +
                  "' ; expected: '" + expected + "'");
}

// Integers pass as they are, and floats are truncated through floatToInt. Anything else raises a
// type error.
int32_t intArg(SQVM& vm, const Value* args, int i)
{
    if (args[i].t == Type::Integer) {
        return args[i].i;
    }
    if (args[i].t == Type::Float) {
        return floatToInt(args[i].f);
    }
    badParam(vm, i, args[i], "integer");
    return 0;
}

Table* tableArg(SQVM& vm, const Value* args, int i)
{
    if (args[i].t != Type::Table) {
        badParam(vm, i, args[i], "table");
    }
    return args[i].table();
}

String* stringArg(SQVM& vm, const Value* args, int i)
{
    if (args[i].t != Type::String) {
        badParam(vm, i, args[i], "string");
    }
    return args[i].str();
}

// Globals -----------------------------------------------------------------

bool base_print(SQVM& vm, const Value* args, int, Value&)
{
    // The value is converted with toString whatever its type. Nothing is printed when no print
    // callback is set. The global error is registered to this same function.
    std::string s = toString(vm, args[1]);
    if (vm.print != nullptr) {
        vm.print(&vm, "%s", s.c_str());
    }
    return true;
}

bool base_getroottable(SQVM& vm, const Value*, int, Value& ret)
{
    ret = Value::object(Type::Table, vm.root);
    return true;
}

bool base_setroottable(SQVM& vm, const Value* args, int, Value& ret)
{
    // The old root is captured before the swap and returned. tableArg runs before the assignment,
    // so a non-table argument leaves the root unchanged.
    ret = Value::object(Type::Table, vm.root);
    vm.root = tableArg(vm, args, 1);
    return true;
}

bool base_getconsttable(SQVM& vm, const Value*, int, Value& ret)
{
    ret = Value::object(Type::Table, vm.consts);
    return true;
}

bool base_setconsttable(SQVM& vm, const Value* args, int, Value& ret)
{
    // Same order as setroottable: the previous const table is returned, and a bad argument changes
    // nothing.
    ret = Value::object(Type::Table, vm.consts);
    vm.consts = tableArg(vm, args, 1);
    return true;
}

bool base_assert(SQVM& vm, const Value* args, int, Value&)
{
    // Any value that truthy rejects raises assertion failed.
    if (!truthy(args[1])) {
        raise(vm, "assertion failed");
    }
    return true;
}

bool base_array(SQVM& vm, const Value* args, int nargs, Value& ret)
{
    // A negative size raises. Without a third argument, each slot keeps whatever newArray put
    // there. With one, that value is copied into every slot, for example array(3, 0) gives [0, 0,
    // 0].
    int32_t n = intArg(vm, args, 1);
    if (n < 0) {
        raise(vm, "negative size");
    }
    ret = Value::object(Type::Array, newArray(vm, static_cast<size_t>(n)));
    if (nargs > 2) {
        for (Value& v : ret.array()->items) {
            v = args[2];
        }
    }
    return true;
}

bool base_type(SQVM& vm, const Value* args, int, Value& ret)
{
    ret = internName(vm, typeName(args[1].t));
    return true;
}

bool base_compilestring(SQVM& vm, const Value* args, int nargs, Value& ret)
{
    String* src = stringArg(vm, args, 1);
    // The default source name matches the one sq_compilebuffer uses.
    std::string name = nargs > 2 ? stringArg(vm, args, 2)->s : "unnamedbuffer";
    std::string error;
    // Returns the compiled closure without running it. A compile error is raised as a script error
    // carrying the compiler's text.
    if (!compileSource(vm, src->s.data(), src->s.size(), name, &ret, &error)) {
        raise(vm, error);
    }
    return true;
}

bool base_collectgarbage(SQVM& vm, const Value*, int, Value& ret)
{
    // The count from collectCycles is narrowed to a 32-bit integer.
    ret = Value::integer(static_cast<int32_t>(collectCycles(vm)));
    return true;
}

// Serves setdebughook, enabledebuginfo and getstackinfos: each accepts its argument and does
// nothing.
bool base_nothing(SQVM&, const Value*, int, Value&) { return true; }

bool base_seterrorhandler(SQVM& vm, const Value* args, int, Value&)
{
    // Any value is stored. sq_call runs the handler only when it is a closure or a native, so
    // storing anything else means no handler runs.
    vm.errorHandler = args[1];
    return true;
}

// Numbers and bools -------------------------------------------------------

bool num_tointeger(SQVM&, const Value* args, int, Value& ret)
{
    const Value& v = args[0];
    // Shared by the number and bool delegates: a bool gives 1 or 0, a float is truncated through
    // floatToInt, and an integer passes through.
    ret = Value::integer(v.t == Type::Float ? floatToInt(v.f) : v.t == Type::Bool ? (v.b ? 1 : 0) : v.i);
    return true;
}

bool num_tofloat(SQVM&, const Value* args, int, Value& ret)
{
    const Value& v = args[0];
    // Mirrors tointeger: a bool gives 1.0 or 0.0, and an integer is widened to float.
    ret = Value::number(v.t == Type::Integer ? static_cast<float>(v.i) : v.t == Type::Bool ? (v.b ? 1.0f : 0.0f) : v.f);
    return true;
}

bool any_tostring(SQVM& vm, const Value* args, int, Value& ret)
{
    ret = newString(vm, toString(vm, args[0]));
    return true;
}

bool num_tochar(SQVM& vm, const Value* args, int, Value& ret)
{
    // Only the low byte of the code survives the cast to char, so 65 gives "A".
    int32_t c = args[0].t == Type::Float ? floatToInt(args[0].f) : args[0].i;
    ret = newString(vm, std::string(1, static_cast<char>(c)));
    return true;
}

// Strings -----------------------------------------------------------------

bool str_len(SQVM&, const Value* args, int, Value& ret)
{
    // Counts bytes, not characters.
    ret = Value::integer(static_cast<int32_t>(args[0].str()->s.size()));
    return true;
}

bool str_tointeger(SQVM& vm, const Value* args, int, Value& ret)
{
    const std::string& s = args[0].str()->s;
    char* end = nullptr;
    errno = 0;
    // Base 10. strtol skips leading whitespace and stops at the first non-digit, so "12abc" gives
    // 12, while "abc" consumes nothing and raises.
    long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str()) {
        raise(vm, "cannot convert the string");
    }
    ret = Value::integer(static_cast<int32_t>(static_cast<uint32_t>(v)));
    return true;
}

bool str_tofloat(SQVM& vm, const Value* args, int, Value& ret)
{
    const std::string& s = args[0].str()->s;
    char* end = nullptr;
    // Stops at the first byte it cannot parse, so "1.5x" gives 1.5 and "x" raises.
    float v = std::strtof(s.c_str(), &end);
    if (end == s.c_str()) {
        raise(vm, "cannot convert the string");
    }
    ret = Value::number(v);
    return true;
}

// Start and end of a slice, negative counting from the end.
void sliceRange(SQVM& vm, const Value* args, int nargs, size_t len, size_t& from, size_t& to)
{
    // Works in 64 bits so that adding the length to a negative index cannot overflow. With length
    // 5: slice(1) is [1,5), slice(-2) is [3,5), slice(1,-1) is [1,4), and slice(3,2) raises.
    int64_t n = static_cast<int64_t>(len);
    int64_t s = intArg(vm, args, 1);
    int64_t e = nargs > 2 ? intArg(vm, args, 2) : n;
    if (s < 0) {
        s += n;
    }
    if (e < 0) {
        e += n;
    }
    // e >= s and e <= n together also keep s within the length.
    if (s < 0 || e < s || e > n) {
        raise(vm, "slice out of range");
    }
    from = static_cast<size_t>(s);
    to = static_cast<size_t>(e);
}

bool str_slice(SQVM& vm, const Value* args, int nargs, Value& ret)
{
    const std::string& s = args[0].str()->s;
    size_t from = 0;
    size_t to = 0;
    sliceRange(vm, args, nargs, s.size(), from, to);
    ret = newString(vm, s.substr(from, to - from));
    return true;
}

bool str_find(SQVM& vm, const Value* args, int nargs, Value& ret)
{
    const std::string& s = args[0].str()->s;
    String* what = stringArg(vm, args, 1);
    int32_t start = nargs > 2 ? intArg(vm, args, 2) : 0;
    // A start equal to the length is allowed; only an empty needle can match there.
    if (start < 0 || static_cast<size_t>(start) > s.size()) {
        raise(vm, "invalid index");
    }
    // Gives a byte index. When the needle is absent, ret is left unset.
    size_t at = s.find(what->s, static_cast<size_t>(start));
    if (at != std::string::npos) {
        ret = Value::integer(static_cast<int32_t>(at));
    }
    return true;
}

bool str_tolower(SQVM& vm, const Value* args, int, Value& ret)
{
    std::string s = args[0].str()->s;
    for (char& c : s) {
        // Each byte is cast to unsigned char first, because passing a negative char to tolower is
        // undefined. The work is done on a copy, so the original string object is not changed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    ret = newString(vm, std::move(s));
    return true;
}

bool str_toupper(SQVM& vm, const Value* args, int, Value& ret)
{
    std::string s = args[0].str()->s;
    for (char& c : s) {
        // Same byte-wise handling as tolower.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    ret = newString(vm, std::move(s));
    return true;
}

// Tables ------------------------------------------------------------------

bool tab_len(SQVM&, const Value* args, int, Value& ret)
{
    // The number of slots in the table itself; delegates are not counted.
    ret = Value::integer(static_cast<int32_t>(args[0].table()->slots.size()));
    return true;
}

// rawget/rawset/rawin/rawdelete serve tables, classes and instances.
bool raw_get(SQVM& vm, const Value* args, int, Value& ret)
{
    // Both flags are set. getSlot's found result is ignored, so ret holds whatever getSlot left
    // there.
    getSlot(vm, args[0], args[1], ret, true, true);
    return true;
}

bool raw_set(SQVM& vm, const Value* args, int, Value& ret)
{
    // Tables are set directly and reject a null key. Classes go through newSlot, so new members
    // can be added. Instances go through setSlot with its last flag set. The object is returned in
    // every case.
    if (args[0].t == Type::Table) {
        if (args[1].isNull()) {
            raise(vm, "null cannot be used as index");
        }
        setTableSlot(vm, args[0].table(), args[1], args[2]);
    } else if (args[0].t == Type::Class) {
        newSlot(vm, args[0], args[1], args[2]);
    } else {
        setSlot(vm, args[0], args[1], args[2], true);
    }
    ret = args[0];
    return true;
}

bool raw_in(SQVM& vm, const Value* args, int, Value& ret)
{
    Value out;
    // True when getSlot finds the key under the same first flag rawget uses; the value found is
    // thrown away.
    ret = Value::boolean(getSlot(vm, args[0], args[1], out, true, false));
    return true;
}

bool tab_rawdelete(SQVM& vm, const Value* args, int, Value& ret)
{
    Table* t = args[0].table();
    // A missing key changes nothing and leaves ret unset. Otherwise the removed value is returned,
    // and the charge is recomputed from the smaller slot count.
    if (Value* v = t->find(args[1])) {
        ret = *v;
        t->remove(args[1]);
        setCharge(vm, t, tableBytes(t->slots.size()));
    }
    return true;
}

bool tab_clear(SQVM& vm, const Value* args, int, Value& ret)
{
    args[0].table()->clear();
    // The charge drops to that of an empty table.
    setCharge(vm, args[0].o, tableBytes(0));
    ret = args[0];
    return true;
}

bool tab_setdelegate(SQVM& vm, const Value* args, int, Value& ret)
{
    Table* t = args[0].table();
    if (args[1].isNull()) {
        t->delegate = nullptr;
    } else {
        Table* d = tableArg(vm, args, 1);
        // Walks the chain from the new delegate and refuses it if the walk reaches t. For example,
        // after a.setdelegate(b), calling b.setdelegate(a) walks a and then b, which is t, so it
        // raises.
        for (Table* p = d; p != nullptr; p = p->delegate) {
            if (p == t) {
                raise(vm, "delegate would make a cycle");
            }
        }
        t->delegate = d;
    }
    ret = args[0];
    return true;
}

bool tab_getdelegate(SQVM&, const Value* args, int, Value& ret)
{
    // A missing delegate leaves ret unset.
    Table* d = args[0].table()->delegate;
    if (d != nullptr) {
        ret = Value::object(Type::Table, d);
    }
    return true;
}

// Arrays ------------------------------------------------------------------

std::vector<Value>& items(const Value* args) { return args[0].array()->items; }

bool arr_len(SQVM&, const Value* args, int, Value& ret)
{
    // Like every array method here, this relies on args[0] being the array the delegate was called
    // on.
    ret = Value::integer(static_cast<int32_t>(items(args).size()));
    return true;
}

bool arr_append(SQVM& vm, const Value* args, int, Value& ret)
{
    // The charge for one more slot is taken before the element is added; push is registered to
    // this same function.
    setCharge(vm, args[0].o, arrayBytes(items(args).size() + 1));
    items(args).push_back(args[1]);
    ret = args[0];
    return true;
}

bool arr_extend(SQVM& vm, const Value* args, int, Value& ret)
{
    if (args[1].t != Type::Array) {
        badParam(vm, 1, args[1], "array");
    }
    // Copies the other array's items first, so a.extend(a) appends a snapshot: [1,2] becomes
    // [1,2,1,2] without reading the vector while it is being inserted into.
    std::vector<Value> more = args[1].array()->items;
    setCharge(vm, args[0].o, arrayBytes(items(args).size() + more.size()));
    items(args).insert(items(args).end(), more.begin(), more.end());
    ret = args[0];
    return true;
}

bool arr_pop(SQVM& vm, const Value* args, int, Value& ret)
{
    if (items(args).empty()) {
        raise(vm, "pop on a empty array");
    }
    ret = items(args).back();
    // The charge is lowered only after the element is taken out.
    items(args).pop_back();
    setCharge(vm, args[0].o, arrayBytes(items(args).size()));
    return true;
}

bool arr_top(SQVM& vm, const Value* args, int, Value& ret)
{
    if (items(args).empty()) {
        raise(vm, "top() on a empty array");
    }
    ret = items(args).back();
    return true;
}

bool arr_insert(SQVM& vm, const Value* args, int, Value& ret)
{
    int32_t at = intArg(vm, args, 1);
    // The index may equal the size, which appends: with three items, 0 to 3 are valid.
    if (at < 0 || static_cast<size_t>(at) > items(args).size()) {
        raise(vm, "index out of range");
    }
    setCharge(vm, args[0].o, arrayBytes(items(args).size() + 1));
    items(args).insert(items(args).begin() + at, args[2]);
    ret = args[0];
    return true;
}

bool arr_remove(SQVM& vm, const Value* args, int, Value& ret)
{
    int32_t at = intArg(vm, args, 1);
    // Unlike insert, the index must name an existing item, 0 to size-1.
    if (at < 0 || static_cast<size_t>(at) >= items(args).size()) {
        raise(vm, "index out of range");
    }
    ret = items(args)[static_cast<size_t>(at)];
    items(args).erase(items(args).begin() + at);
    setCharge(vm, args[0].o, arrayBytes(items(args).size()));
    return true;
}

bool arr_resize(SQVM& vm, const Value* args, int nargs, Value& ret)
{
    int32_t n = intArg(vm, args, 1);
    // Sizes are capped by kMaxStringBytes as well as by the memory charge.
    if (n < 0 || static_cast<size_t>(n) > kMaxStringBytes) {
        raise(vm, "invalid size");
    }
    if (static_cast<size_t>(n) > items(args).size()) {
        // When growing, the charge for the larger size is taken before the vector grows; after the
        // resize it is set again to the exact size.
        setCharge(vm, args[0].o, arrayBytes(static_cast<size_t>(n)));
    }
    // New slots take the optional fill value, or null without one.
    items(args).resize(static_cast<size_t>(n), nargs > 2 ? args[2] : Value());
    setCharge(vm, args[0].o, arrayBytes(items(args).size()));
    ret = args[0];
    return true;
}

bool arr_reverse(SQVM&, const Value* args, int, Value& ret)
{
    std::vector<Value>& v = items(args);
    // Swaps from both ends toward the middle. Empty and one-item arrays swap nothing.
    for (size_t i = 0, j = v.size(); i + 1 < j; ++i, --j) {
        std::swap(v[i], v[j - 1]);
    }
    ret = args[0];
    return true;
}

bool arr_slice(SQVM& vm, const Value* args, int nargs, Value& ret)
{
    size_t from = 0;
    size_t to = 0;
    sliceRange(vm, args, nargs, items(args).size(), from, to);
    // A fresh array of to - from items, so the source array is not changed.
    ret = Value::object(Type::Array, newArray(vm, to - from));
    for (size_t i = from; i < to; ++i) {
        ret.array()->items[i - from] = items(args)[i];
    }
    return true;
}

bool arr_clear(SQVM& vm, const Value* args, int, Value& ret)
{
    items(args).clear();
    setCharge(vm, args[0].o, arrayBytes(0));
    ret = args[0];
    return true;
}

// A merge sort: a script's comparison may be inconsistent or throw, and
// neither may take the sort outside the array.
bool arr_sort(SQVM& vm, const Value* args, int nargs, Value& ret)
{
    // Sorts a copy and writes it back only after every pass. If the comparison raises, the array
    // keeps its old order.
    std::vector<Value> v = items(args);
    Value cmp = nargs > 1 ? args[1] : Value();
    auto less = [&](const Value& a, const Value& b) {
        if (cmp.isNull()) {
            return compare(vm, a, b) < 0;
        }
        // The comparison gets the array as this and must return an integer, where a negative value
        // means a comes before b.
        Value cargs[3] = {args[0], a, b};
        Value r = call(vm, cmp, cargs, 3);
        if (r.t != Type::Integer) {
            raise(vm, "the comparison function must return an integer");
        }
        return r.i < 0;
    };
    std::vector<Value> tmp(v.size());
    // Bottom-up passes with run widths 1, 2, 4 and so on; five items take three passes. Every pass
    // writes each position of tmp, so the stale contents left in it after a swap do no harm.
    for (size_t width = 1; width < v.size(); width *= 2) {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
            size_t mid = std::min(lo + width, v.size());
            size_t hi = std::min(lo + 2 * width, v.size());
            size_t i = lo;
            size_t j = mid;
            size_t k = lo;
            while (i < mid && j < hi) {
                // On a tie, less(v[j], v[i]) is false and the left run's item is taken, which
                // keeps equal items in their original order.
                tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
            }
            while (i < mid) {
                tmp[k++] = v[i++];
            }
            while (j < hi) {
                tmp[k++] = v[j++];
            }
        }
        // The merged output becomes the input of the next pass.
        v.swap(tmp);
    }
    // Any change the comparison made to the array during the sort is overwritten here.
    items(args) = v;
    ret = args[0];
    return true;
}

// Functions ---------------------------------------------------------------

bool fn_call(SQVM& vm, const Value* args, int nargs, Value& ret)
{
    // The first argument becomes this for the callee. pcall is registered to this same function,
    // so errors propagate the same way.
    ret = call(vm, args[0], args + 1, nargs - 1);
    return true;
}

bool fn_acall(SQVM& vm, const Value* args, int, Value& ret)
{
    if (args[1].t != Type::Array) {
        badParam(vm, 1, args[1], "array");
    }
    // The array's first element is passed as this, which is why an empty array raises. pacall
    // shares this function.
    std::vector<Value> a = args[1].array()->items;
    if (a.empty()) {
        raise(vm, "at least one parameter expected");
    }
    ret = call(vm, args[0], a.data(), static_cast<int>(a.size()));
    return true;
}

bool fn_bindenv(SQVM& vm, const Value* args, int, Value& ret)
{
    if (args[0].t != Type::Closure) {
        raise(vm, "cannot bind a native function");
    }
    const Value& env = args[1];
    if (env.t != Type::Table && env.t != Type::Instance && env.t != Type::Class) {
        badParam(vm, 1, env, "table|instance|class");
    }
    // Builds a new closure on the same prototype, copying its free variables and owner, and binds
    // the new env. The original closure keeps its own env.
    ret = Value::object(Type::Closure, newClosure(vm, args[0].closure()->proto));
    Closure* c = ret.closure();
    c->freevars = args[0].closure()->freevars;
    c->owner = args[0].closure()->owner;
    c->env = env;
    return true;
}

bool fn_getinfos(SQVM& vm, const Value* args, int, Value& ret)
{
    ret = Value::object(Type::Table, newTable(vm));
    Table* t = ret.table();
    if (args[0].t == Type::Closure) {
        const FuncProto* p = args[0].closure()->proto;
        t->set(internName(vm, "native"), Value::boolean(false));
        t->set(internName(vm, "name"), p->name);
        t->set(internName(vm, "src"), newString(vm, p->source));
        // varargs is reported as the integer 1 or 0, not as a bool.
        t->set(internName(vm, "varargs"), Value::integer(p->varargs ? 1 : 0));
    } else {
        t->set(internName(vm, "native"), Value::boolean(true));
        t->set(internName(vm, "name"), newString(vm, args[0].native()->name));
    }
    return true;
}

// Classes and instances ---------------------------------------------------

bool cls_instance(SQVM& vm, const Value* args, int, Value& ret)
{
    Class* c = args[0].cls();
    // Creating an instance locks the class. Each member that is neither a closure nor a native is
    // copied into the instance's fields, while methods stay in the class.
    c->locked = true;
    ret = Value::object(Type::Instance, newInstance(vm, c));
    for (const auto& m : c->members.slots) {
        if (m.second.t != Type::Closure && m.second.t != Type::Native) {
            ret.instance()->fields.set(m.first, m.second);
        }
    }
    return true;
}

// A member named for its attributes must exist (null names the class).
void checkMember(SQVM& vm, Class* c, const Value& member)
{
    // A null member names the class itself. Any other key must already be a member, or the call
    // raises.
    if (member.t != Type::Null && c->members.find(member) == nullptr) {
        std::string name = member.t == Type::String ? member.str()->s : typeName(member.t);
        raise(vm, "the index '" + name + "' does not exist");
    }
}

bool cls_getattributes(SQVM& vm, const Value* args, int, Value& ret)
{
    Class* c = args[0].cls();
    checkMember(vm, c, args[1]);
    // A member that exists but has no attributes gives null.
    if (args[1].t == Type::Null) {
        ret = c->attributes;
    } else if (Value* a = c->memberAttributes.find(args[1])) {
        ret = *a;
    } else {
        ret = Value();
    }
    return true;
}

bool cls_setattributes(SQVM& vm, const Value* args, int, Value& ret)
{
    Class* c = args[0].cls();
    checkMember(vm, c, args[1]);
    // Returns the previous attributes, or null when there were none, before storing the new ones.
    if (args[1].t == Type::Null) {
        ret = c->attributes;
        c->attributes = args[2];
    } else {
        Value* a = c->memberAttributes.find(args[1]);
        ret = a != nullptr ? *a : Value();
        c->memberAttributes.set(args[1], args[2]);
    }
    return true;
}

bool inst_getclass(SQVM&, const Value* args, int, Value& ret)
{
    ret = Value::object(Type::Class, args[0].instance()->cls);
    return true;
}

struct Reg {
    const char* name;
    NativeFn fn;
    // The count includes this. Entries with negative counts belong to functions that test nargs
    // for optional arguments.
    int nparams;
};

void fill(SQVM& vm, Table* t, const Reg* regs, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // Each name is interned and bound to a new native that carries the same name and count.
        t->set(internName(vm, regs[i].name),
               Value::object(Type::Native, newNative(vm, regs[i].fn, regs[i].name, regs[i].nparams)));
    }
}

// Takes the count from the array type, so the tables below need no separate length.
template <size_t K>
void fill(SQVM& vm, Table* t, const Reg (&regs)[K])
{
    fill(vm, t, regs, K);
}

}  // namespace

// Needs the root and every delegate table to exist already, as sq_open arranges. Some names share
// one function: error with print, push with append, pcall with call, and pacall with acall.
void registerBaseLibrary(SQVM& vm)
{
    static const Reg globals[] = {
        {"print", base_print, 2},
        {"error", base_print, 2},
        {"getroottable", base_getroottable, 1},
        {"setroottable", base_setroottable, 2},
        {"getconsttable", base_getconsttable, 1},
        {"setconsttable", base_setconsttable, 2},
        {"assert", base_assert, 2},
        {"array", base_array, -2},
        {"type", base_type, 2},
        {"compilestring", base_compilestring, -2},
        {"collectgarbage", base_collectgarbage, 1},
        {"seterrorhandler", base_seterrorhandler, 2},
        {"setdebughook", base_nothing, 2},
        {"enabledebuginfo", base_nothing, 2},
        {"getstackinfos", base_nothing, 2},
    };
    // The globals go into whichever table is the root when this runs.
    fill(vm, vm.root, globals);

    static const Reg number[] = {
        {"tointeger", num_tointeger, 1},
        {"tofloat", num_tofloat, 1},
        {"tostring", any_tostring, 1},
        {"tochar", num_tochar, 1},
    };
    // The number and bool tables differ only in tochar, which exists for numbers alone.
    fill(vm, vm.delegates[D_NUMBER], number);
    static const Reg boolean[] = {
        {"tointeger", num_tointeger, 1},
        {"tofloat", num_tofloat, 1},
        {"tostring", any_tostring, 1},
    };
    fill(vm, vm.delegates[D_BOOL], boolean);
    static const Reg string[] = {
        {"len", str_len, 1},
        {"tointeger", str_tointeger, 1},
        {"tofloat", str_tofloat, 1},
        {"tostring", any_tostring, 1},
        {"slice", str_slice, -2},
        {"find", str_find, -2},
        {"tolower", str_tolower, 1},
        {"toupper", str_toupper, 1},
    };
    fill(vm, vm.delegates[D_STRING], string);
    static const Reg table[] = {
        {"len", tab_len, 1},
        {"rawget", raw_get, 2},
        {"rawset", raw_set, 3},
        {"rawdelete", tab_rawdelete, 2},
        {"rawin", raw_in, 2},
        {"clear", tab_clear, 1},
        {"setdelegate", tab_setdelegate, 2},
        {"getdelegate", tab_getdelegate, 1},
        {"tostring", any_tostring, 1},
    };
    fill(vm, vm.delegates[D_TABLE], table);
    static const Reg array[] = {
        {"len", arr_len, 1},
        {"append", arr_append, 2},
        {"push", arr_append, 2},
        {"extend", arr_extend, 2},
        {"pop", arr_pop, 1},
        {"top", arr_top, 1},
        {"insert", arr_insert, 3},
        {"remove", arr_remove, 2},
        {"resize", arr_resize, -2},
        {"sort", arr_sort, -1},
        {"reverse", arr_reverse, 1},
        {"slice", arr_slice, -2},
        {"clear", arr_clear, 1},
        {"tostring", any_tostring, 1},
    };
    fill(vm, vm.delegates[D_ARRAY], array);
    static const Reg closure[] = {
        {"call", fn_call, -2},
        {"acall", fn_acall, 2},
        {"pcall", fn_call, -2},
        {"pacall", fn_acall, 2},
        {"bindenv", fn_bindenv, 2},
        {"getinfos", fn_getinfos, 1},
        {"tostring", any_tostring, 1},
    };
    fill(vm, vm.delegates[D_CLOSURE], closure);
    static const Reg cls[] = {
        {"instance", cls_instance, 1},
        {"rawget", raw_get, 2},
        {"rawset", raw_set, 3},
        {"rawin", raw_in, 2},
        {"getattributes", cls_getattributes, 2},
        {"setattributes", cls_setattributes, 3},
        {"tostring", any_tostring, 1},
    };
    // Classes and instances get rawget, rawset and rawin, but not rawdelete, which is registered
    // only for tables.
    fill(vm, vm.delegates[D_CLASS], cls);
    static const Reg instance[] = {
        {"getclass", inst_getclass, 1},
        {"rawget", raw_get, 2},
        {"rawset", raw_set, 3},
        {"rawin", raw_in, 2},
        {"tostring", any_tostring, 1},
    };
    fill(vm, vm.delegates[D_INSTANCE], instance);
}

}  // namespace sqs
