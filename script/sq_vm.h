#pragma once

// The virtual machine: heap, root and constant tables, the API stack, and the
// interpreter's entry points.

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/sq_api.h"
#include "script/sq_ast.h"
#include "script/sq_value.h"

namespace sqs {

// A script error in flight: the thrown value and where it was raised.
struct ScriptError {
    Value value;
    int line;
    std::string source;
};

enum DelegateKind { D_NUMBER, D_STRING, D_TABLE, D_ARRAY, D_CLOSURE, D_CLASS, D_INSTANCE, D_BOOL, D_COUNT };

}  // namespace sqs

struct SQVM {
    // Heap: every live object, and the bytes they hold against the cap.
    // Compiled code (nodes, prototypes, their names) lives until the VM closes.
    std::vector<sqs::Obj*> heap;
    size_t bytes = 0;
    size_t collectAt = 0;  // the next cycle collection, in live bytes
    std::vector<sqs::Obj*> dying;  // freed one by one, so long chains never recurse
    bool freeing = false;
    std::deque<sqs::Node> nodes;
    std::deque<sqs::FuncProto> protos;
    std::unordered_map<std::string, sqs::Value> names;  // strings of compiled code

    sqs::Ref<sqs::Table> root;
    sqs::Ref<sqs::Table> consts;
    sqs::Ref<sqs::Table> delegates[sqs::D_COUNT];
    sqs::Value errorHandler;

    // The API stack.
    std::vector<sqs::Value> stack;

    SQPRINTFUNCTION print = nullptr;
    bool printErrors = false;
    sqs::Value lastError;
    std::string lastMessage;

    // Where the interpreter is, for error messages.
    int line = 0;
    const std::string* source = nullptr;

    // Bounds on a runaway script.
    int depth = 0;
    const char* stackBase = nullptr;
    size_t stackBudget = 0;
    long long operations = 0;
    long long operationLimit = 0;  // 0: none
    size_t heapLimit = 256u * 1024 * 1024;

    ~SQVM();
};

namespace sqs {

constexpr int kMaxCallDepth = 2000;
constexpr size_t kMaxNativeStack = 1024 * 1024;
constexpr size_t kMaxStringBytes = 16u * 1024 * 1024;

// Allocation.
Value newString(SQVM& vm, std::string s);
Value internName(SQVM& vm, const std::string& s);
Table* newTable(SQVM& vm);
Array* newArray(SQVM& vm, size_t n = 0);
Closure* newClosure(SQVM& vm, const FuncProto* proto);
Native* newNative(SQVM& vm, NativeFn fn, const char* name, int nparams);
Class* newClass(SQVM& vm);
Instance* newInstance(SQVM& vm, Class* cls);
Node* newNode(SQVM& vm, N kind, int line);
FuncProto* newProto(SQVM& vm);
void chargeBytes(SQVM& vm, size_t n);
// Sets what an object holds against the cap (an array or table that grew
// or shrank); throws, changing nothing, when growing would pass the cap.
void setCharge(SQVM& vm, Obj* o, size_t bytes);
size_t arrayBytes(size_t items);
size_t tableBytes(size_t slots);

// Frees the objects that only cycles among themselves keep alive; answers
// how many. Run only where no object is held by a bare pointer alone: the
// interpreter's safe points (maybeCollect) and collectgarbage().
size_t collectCycles(SQVM& vm);
// At a call or a loop's next round: collects once enough was allocated.
inline void maybeCollect(SQVM& vm)
{
    if (vm.bytes > vm.collectAt) {
        collectCycles(vm);
    }
}
// Places the next collection after the live heap has grown by half again,
// and always short of the cap.
void scheduleCollection(SQVM& vm);

// Errors: throws a ScriptError carrying a string.
[[noreturn]] void raise(SQVM& vm, const std::string& message);
[[noreturn]] void raiseValue(SQVM& vm, const Value& v);

// Operations with the language's rules; each throws a ScriptError on failure.
bool truthy(const Value& v);
std::string toString(SQVM& vm, const Value& v);
std::string typeOf(SQVM& vm, const Value& v);
bool equals(const Value& a, const Value& b);
int compare(SQVM& vm, const Value& a, const Value& b);
Value arith(SQVM& vm, Tok op, const Value& a, const Value& b);
// A slot read; false when missing and raiseMissing is off.
bool getSlot(SQVM& vm, const Value& obj, const Value& key, Value& out, bool raw, bool raiseMissing);
void setSlot(SQVM& vm, const Value& obj, const Value& key, const Value& v, bool raw);
void newSlot(SQVM& vm, const Value& obj, const Value& key, const Value& v);
// A raw slot write into a table, its growth charged.
void setTableSlot(SQVM& vm, Table* t, const Value& key, const Value& v);
Value deleteSlot(SQVM& vm, const Value& obj, const Value& key);
bool hasSlot(SQVM& vm, const Value& obj, const Value& key);
Value cloneValue(SQVM& vm, const Value& v);
Value construct(SQVM& vm, Class* cls, const Value* args, int nargs);
// Calls fn with args[0] as 'this'.
Value call(SQVM& vm, const Value& fn, const Value* args, int nargs);

// Compiling: a closure of the script's main function, or false with the
// message in *error.
bool compileSource(SQVM& vm, const char* text, size_t size, const std::string& source,
                   Value* closure, std::string* error);
bool compileTokens(SQVM& vm, const std::vector<Token>& tokens, const std::string& source,
                   Value* closure, std::string* error);

void registerBaseLibrary(SQVM& vm);

// Reports an error through the print function when error printing is on.
void reportError(SQVM& vm, const std::string& message);
std::string describeError(SQVM& vm, const ScriptError& e);

}  // namespace sqs
