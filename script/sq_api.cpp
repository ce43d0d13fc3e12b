// The C stack interface over the engine.

#include "script/sq_api.h"

#include <algorithm>

#include <fstream>
#include <pthread.h>
#include <sstream>

#include "script/sq_nuc.h"
#include "script/sq_vm.h"

using namespace sqs;

namespace {

// Answers an index outside the stack; per thread, as VMs of other threads
// (fibers, the service thread) may be asked at the same time.
thread_local Value l_null;

// Maps a 1-based or negative index to a stack slot: with three values, idx 1 and -3 both give slot
// 0 and idx -1 gives slot 2. Index 0, or anything past either end, returns the thread-local null,
// so callers may read the result without their own bounds check.
Value& at(HSQUIRRELVM v, SQInteger idx)
{
    SQInteger n = static_cast<SQInteger>(v->stack.size());
    SQInteger i = idx > 0 ? idx - 1 : n + idx;
    if (idx == 0 || i < 0 || i >= n) {
        // Reset on every miss, because an earlier caller may have written through the reference it
        // was handed.
        l_null = Value();
        return l_null;
    }
    return v->stack[static_cast<size_t>(i)];
}

// The lowest address of this thread's stack (null when unknown).
const char* stackFloor()
{
    // Looked up once per thread. The known flag stops a failed lookup from being retried on every
    // entry, and in that case the floor stays null.
    thread_local const char* floor = nullptr;
    thread_local bool known = false;
    if (!known) {
        known = true;
        pthread_attr_t attr;
        // When pthread_getattr_np or pthread_attr_getstack fails, the floor stays null and Entry
        // keeps the default budget.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* addr = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
                floor = static_cast<const char*>(addr);
            }
            pthread_attr_destroy(&attr);
        }
    }
    return floor;
}

// The outermost entry into the engine marks where the native stack starts
// and how much of it scripts may use (less on a thread with a small stack),
// so deep recursion ends in a script error, not a crash.
struct Entry {
    // Only the entry that finds stackBase still null is the outer one. Natives that call back into
    // the engine create nested entries, which leave the base alone, so stack use is measured from
    // the first entry.
    explicit Entry(HSQUIRRELVM v) : m_v(v), m_outer(v->stackBase == nullptr)
    {
        if (m_outer) {
            // This frame's address stands for the start. The stack grows downward, so the room
            // left is this address minus the floor.
            const char* here = static_cast<const char*>(__builtin_frame_address(0));
            v->stackBase = here;
            v->stackBudget = kMaxNativeStack;
            const char* floor = stackFloor();
            const size_t margin = 64 * 1024;
            if (floor != nullptr && here > floor) {
                size_t left = static_cast<size_t>(here - floor);
                // With 1 MB left and the 64 KB margin, left exceeds 128 KB, so the budget is the
                // smaller of kMaxNativeStack and 960 KB. With only 100 KB left, the budget is half
                // of it, 50 KB.
                v->stackBudget = left > 2 * margin ? std::min(kMaxNativeStack, left - margin) : left / 2;
            }
            // The operation counter restarts only at an outermost entry, so it counts afresh for
            // each call the host makes.
            v->operations = 0;
        }
    }
    ~Entry()
    {
        if (m_outer) {
            // Clearing the base makes the next host call an outermost entry again. Nested entries
            // never clear it.
            m_v->stackBase = nullptr;
        }
    }
    HSQUIRRELVM m_v;
    bool m_outer;
};

// Stores the value and the text for sq_getlasterror and sq_getlasterrormessage even when print is
// off, so an unprinted failure can still be read back.
void fail(HSQUIRRELVM v, const Value& value, const std::string& message, bool print)
{
    v->lastError = value;
    v->lastMessage = message;
    if (print) {
        reportError(*v, message);
    }
}

bool endsWith(const std::string& s, const char* tail)
{
    std::string t(tail);
    // The length test comes first; without it, s.size() - t.size() would wrap around for a short
    // s.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

HSQUIRRELVM sq_open(SQInteger initialstacksize)
{
    SQVM* v = new SQVM;
    // A non-positive size reserves 16 slots.
    v->stack.reserve(initialstacksize > 0 ? static_cast<size_t>(initialstacksize) : 16);
    // The root, the const table and every delegate table must exist before registerBaseLibrary,
    // which fills the root and the delegate tables.
    v->root = newTable(*v);
    v->consts = newTable(*v);
    for (auto& d : v->delegates) {
        d = newTable(*v);
    }
    registerBaseLibrary(*v);
    scheduleCollection(*v);
    return v;
}

void sq_close(HSQUIRRELVM v) { delete v; }

void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc) { v->print = printfunc; }

SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->print; }

SQInteger sq_gettop(HSQUIRRELVM v) { return static_cast<SQInteger>(v->stack.size()); }

void sq_settop(HSQUIRRELVM v, SQInteger newtop)
{
    // A negative top clamps to an empty stack. Growing the stack fills the new slots with null
    // values.
    if (newtop < 0) {
        newtop = 0;
    }
    v->stack.resize(static_cast<size_t>(newtop));
}

void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop)
{
    SQInteger n = static_cast<SQInteger>(v->stack.size());
    // Popping more values than are present empties the stack instead of going negative.
    sq_settop(v, nelemstopop > n ? 0 : n - nelemstopop);
}

void sq_push(HSQUIRRELVM v, SQInteger idx)
{
    // Copied first, because push_back may reallocate the stack and invalidate the reference that
    // at returns. A missing index pushes null.
    Value copy = at(v, idx);
    v->stack.push_back(copy);
}

void sq_pushroottable(HSQUIRRELVM v) { v->stack.push_back(Value::object(Type::Table, v->root)); }

void sq_pushnull(HSQUIRRELVM v) { v->stack.emplace_back(); }

void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len)
{
    // A null pointer pushes null. A negative len means s is read up to its terminating NUL.
    if (s == nullptr) {
        v->stack.emplace_back();
        return;
    }
    std::string text = len < 0 ? std::string(s) : std::string(s, static_cast<size_t>(len));
    try {
        v->stack.push_back(newString(*v, std::move(text)));
    } catch (const ScriptError&) {
        // If newString throws, null is pushed instead, so the stack still grows by exactly one.
        v->stack.emplace_back();
    }
}

void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->stack.push_back(Value::integer(n)); }

void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { v->stack.push_back(Value::number(f)); }

void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->stack.push_back(Value::boolean(b != 0)); }

SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx)
{
    if (v->stack.empty()) {
        return SQ_ERROR;
    }
    // The object is read while the key is still on top, so sq_get(v, -2) names the value just
    // below the key. The key is popped on every path after this, and a failed lookup pushes
    // nothing.
    Value obj = at(v, idx);
    Value key = v->stack.back();
    v->stack.pop_back();
    Entry entry(v);
    try {
        Value out;
        if (!getSlot(*v, obj, key, out, false, false)) {
            return SQ_ERROR;
        }
        v->stack.push_back(out);
        return SQ_OK;
    } catch (const ScriptError& e) {
        // The error is stored but never printed here.
        fail(v, e.value, describeError(*v, e), false);
        return SQ_ERROR;
    }
}

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i)
{
    const Value& x = at(v, idx);
    if (x.t == Type::Integer) {
        *i = x.i;
        return SQ_OK;
    }
    // Floats are accepted and converted by floatToInt. Any other type leaves *i untouched.
    if (x.t == Type::Float) {
        *i = floatToInt(x.f);
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f)
{
    const Value& x = at(v, idx);
    if (x.isNumber()) {
        *f = x.toFloat();
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
{
    const Value& x = at(v, idx);
    // Only a real bool succeeds; numbers are not coerced.
    if (x.t == Type::Bool) {
        *b = x.b ? SQTrue : SQFalse;
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c)
{
    const Value& x = at(v, idx);
    if (x.t == Type::String) {
        *c = x.str()->s.c_str();
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror)
{
    SQInteger top = static_cast<SQInteger>(v->stack.size());
    // The expected layout is [... fn this arg1..argN], where params counts this. With top 4,
    // params may be 1 to 3; a params of 4 would leave no slot for the function.
    if (params < 1 || params >= top + 1 || params > top - 1) {
        fail(v, Value(), "sq_call: not enough values on the stack", raiseerror != 0);
        return SQ_ERROR;
    }
    // With top 5 and params 3: first is 2, fn is stack[1], and stack[2..4] become the arguments.
    size_t first = static_cast<size_t>(top - params);
    Value fn = v->stack[first - 1];
    std::vector<Value> args(v->stack.begin() + static_cast<std::ptrdiff_t>(first), v->stack.end());
    // The arguments are copied out and popped before the call, so the function stays on top, as
    // the header describes.
    v->stack.resize(first);
    Entry entry(v);
    try {
        Value r = call(*v, fn, args.data(), static_cast<int>(args.size()));
        if (retval) {
            v->stack.push_back(r);
        }
        return SQ_OK;
    } catch (const ScriptError& e) {
        v->depth = 0;
        fail(v, e.value, describeError(*v, e), raiseerror != 0);
        // The handler runs only when raiseerror is set and a closure or native is installed. It
        // gets the root table as this and the error value as its argument.
        if (raiseerror && (v->errorHandler.t == Type::Closure || v->errorHandler.t == Type::Native)) {
            Value handlerArgs[2] = {Value::object(Type::Table, v->root), e.value};
            Value handler = v->errorHandler;  // held while it runs, even if it replaces itself
            try {
                call(*v, handler, handlerArgs, 2);
            } catch (const ScriptError&) {
                // An error in the handler itself is dropped.
            }
        }
        return SQ_ERROR;
    }
}

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror)
{
    Entry entry(v);
    std::string name = sourcename != nullptr ? sourcename : "unnamedbuffer";
    Value closure;
    std::string error;
    // A null text or a negative size fails before the compiler runs, and the fallback message
    // names the source.
    if (s == nullptr || size < 0 ||
        !compileSource(*v, s, static_cast<size_t>(size), name, &closure, &error)) {
        if (error.empty()) {
            error = name + ": no script text";
        }
        Value message;
        try {
            // If making the string fails, lastError stays null while lastMessage still holds the
            // text.
            message = newString(*v, error);
        } catch (const ScriptError&) {
        }
        fail(v, message, error, raiseerror != 0);
        return SQ_ERROR;
    }
    v->stack.push_back(closure);
    return SQ_OK;
}

// Reading the error does not clear it; only sq_reseterror does.
void sq_getlasterror(HSQUIRRELVM v) { v->stack.push_back(v->lastError); }

void sq_reseterror(HSQUIRRELVM v)
{
    v->lastError = Value();
    v->lastMessage.clear();
}

// The pointer stays valid until lastMessage is next changed by a failure or a reset.
const SQChar* sq_getlasterrormessage(HSQUIRRELVM v) { return v->lastMessage.c_str(); }

void sq_setoperationlimit(HSQUIRRELVM v, long long operations) { v->operationLimit = operations; }

void sq_setmemorylimit(HSQUIRRELVM v, unsigned long bytes)
{
    v->heapLimit = bytes;
    scheduleCollection(*v);
}

SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror)
{
    // A null filename becomes an empty name, which is passed on to readWholeFile.
    std::string name = filename != nullptr ? filename : "";
    std::string bytes;
    std::string refused;
    // A read failure is reported before any Entry is created, using the text that readWholeFile
    // gave back.
    if (!readWholeFile(name, &bytes, &refused)) {
        fail(v, Value(), refused, printerror != 0);
        return SQ_ERROR;
    }
    Entry entry(v);
    std::string error;
    Value closure;
    bool ok;
    // Either a recognized header or the .nuc suffix selects the token path. A text file named
    // cfg.nuc still goes through readPrecompiled.
    if (isPrecompiled(bytes) || endsWith(name, ".nuc")) {
        std::vector<Token> tokens;
        // compileTokens runs only after readPrecompiled succeeds.
        ok = readPrecompiled(bytes, name, &tokens, &error) && compileTokens(*v, tokens, name, &closure, &error);
    } else {
        // Text saved by editors that mark UTF-8 with a byte-order mark.
        size_t skip = utf8MarkLength(bytes);
        // skip is 0 when there is no byte-order mark.
        ok = compileSource(*v, bytes.data() + skip, bytes.size() - skip, name, &closure, &error);
    }
    if (!ok) {
        Value message;
        try {
            message = newString(*v, error);
        } catch (const ScriptError&) {
        }
        fail(v, message, error, printerror != 0);
        return SQ_ERROR;
    }
    v->stack.push_back(closure);
    return SQ_OK;
}

SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror)
{
    // A 'this' must already be on top. When loading fails, nothing is pushed and the stack is left
    // as it was.
    if (v->stack.empty()) {
        fail(v, Value(), "sqstd_dofile: no 'this' on the stack", printerror != 0);
        return SQ_ERROR;
    }
    if (SQ_FAILED(sqstd_loadfile(v, filename, printerror))) {
        return SQ_ERROR;
    }
    // After loading, the stack is [... this closure]. Copying this gives [... this closure this],
    // and the call with one param pops the copy again.
    sq_push(v, -2);
    SQRESULT r = sq_call(v, 1, retval, printerror);
    // Drop the closure, keep the result (if any).
    if (SQ_SUCCEEDED(r) && retval) {
        // On success the stack is [... this closure result]. The result overwrites the closure,
        // leaving [... this result].
        Value result = v->stack.back();
        v->stack.pop_back();
        v->stack.back() = result;
    } else {
        // On a failed call, or with no retval, only the closure is popped, leaving [... this].
        v->stack.pop_back();
    }
    return r;
}

// Only sets the print flag; no script-level handler is installed.
void sqstd_seterrorhandlers(HSQUIRRELVM v) { v->printErrors = true; }
