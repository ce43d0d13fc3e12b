#pragma once

// Values and heap objects of the script engine. Heap objects belong to their
// VM and live until it closes: configuration VMs are short-lived, so there is
// no collector, only a cap on what one VM may allocate.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sqs {

enum class Type : uint8_t {
    Null,
    Integer,
    Float,
    Bool,
    String,
    Table,
    Array,
    Closure,
    Native,
    Class,
    Instance,
};

struct Obj;
struct String;
struct Table;
struct Array;
struct Closure;
struct Native;
struct Class;
struct Instance;

struct Value {
    Type t = Type::Null;
    union {
        int32_t i;
        float f;
        bool b;
        Obj* o;
    };
    Value() : i(0) {}
    static Value integer(int32_t v)
    {
        Value r;
        r.t = Type::Integer;
        r.i = v;
        return r;
    }
    static Value number(float v)
    {
        Value r;
        r.t = Type::Float;
        r.f = v;
        return r;
    }
    static Value boolean(bool v)
    {
        Value r;
        r.t = Type::Bool;
        r.b = v;
        return r;
    }
    static Value object(Type t, Obj* o)
    {
        Value r;
        r.t = t;
        r.o = o;
        return r;
    }
    bool isNull() const { return t == Type::Null; }
    bool isNumber() const { return t == Type::Integer || t == Type::Float; }
    bool isObject() const { return t >= Type::String; }
    String* str() const { return reinterpret_cast<String*>(o); }
    Table* table() const { return reinterpret_cast<Table*>(o); }
    Array* array() const { return reinterpret_cast<Array*>(o); }
    Closure* closure() const { return reinterpret_cast<Closure*>(o); }
    Native* native() const { return reinterpret_cast<Native*>(o); }
    Class* cls() const { return reinterpret_cast<Class*>(o); }
    Instance* instance() const { return reinterpret_cast<Instance*>(o); }
    float toFloat() const { return t == Type::Integer ? static_cast<float>(i) : f; }
};

struct Obj {
    virtual ~Obj() {}
};

struct String : Obj {
    std::string s;
    size_t hash;
    explicit String(std::string text) : s(std::move(text)), hash(std::hash<std::string>()(s)) {}
};

struct ValueHash {
    size_t operator()(const Value& v) const;
};
struct ValueKeyEq {
    bool operator()(const Value& a, const Value& b) const;
};

// Slots kept in order of creation, so foreach and printing are repeatable.
struct Table : Obj {
    std::vector<std::pair<Value, Value>> slots;
    std::unordered_map<Value, size_t, ValueHash, ValueKeyEq> index;
    Table* delegate = nullptr;

    Value* find(const Value& key)
    {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &slots[it->second].second;
    }
    void set(const Value& key, const Value& value)
    {
        auto it = index.find(key);
        if (it != index.end()) {
            slots[it->second].second = value;
            return;
        }
        index.emplace(key, slots.size());
        slots.emplace_back(key, value);
    }
    bool remove(const Value& key)
    {
        auto it = index.find(key);
        if (it == index.end()) {
            return false;
        }
        size_t at = it->second;
        index.erase(it);
        slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& e : index) {
            if (e.second > at) {
                --e.second;
            }
        }
        return true;
    }
    void clear()
    {
        slots.clear();
        index.clear();
    }
};

struct Array : Obj {
    std::vector<Value> items;
};

struct Node;
struct FuncProto;

struct Closure : Obj {
    const FuncProto* proto = nullptr;
    std::vector<Value> freevars;
    Value env;               // bound 'this' (bindenv), null when unbound
    Class* owner = nullptr;  // class of a method, for 'base'
};

}  // namespace sqs
struct SQVM;
namespace sqs {
// A native function: args[0] is 'this'; answers false with the VM's error set.
typedef bool (*NativeFn)(::SQVM& vm, const Value* args, int nargs, Value& ret);

struct Native : Obj {
    NativeFn fn = nullptr;
    const char* name = "";
    int nparams = -1;  // with 'this'; negative: at least -nparams
};

struct Class : Obj {
    Class* base = nullptr;
    Table members;  // methods, defaults of fields, statics
    Value attributes;
    Table memberAttributes;  // by member name, for members declared with some
    bool locked = false;  // an instance exists
};

struct Instance : Obj {
    Class* cls = nullptr;
    Table fields;
};

const char* typeName(Type t);

// A float to integer conversion that truncates like a C cast, with NaN and
// out-of-range values pinned instead of undefined.
inline int32_t floatToInt(float f)
{
    if (!(f == f)) {
        return 0;
    }
    if (f >= 2147483648.0f) {
        return 2147483647;
    }
    if (f <= -2147483648.0f) {
        return -2147483647 - 1;
    }
    return static_cast<int32_t>(f);
}

}  // namespace sqs
