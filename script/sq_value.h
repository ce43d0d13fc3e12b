#pragma once

// Values and heap objects of the script engine. Every holder of a value (a
// slot, a local, the API stack, the interpreter's own temporaries) counts a
// reference, so an object is freed the moment the last one goes; cycles
// that counting cannot free are found by collectCycles (sq_vm.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct SQVM;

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

typedef void (*Visit)(Obj* child, void* context);

struct Obj {
    virtual ~Obj() {}
    // Calls visit once for every counted reference this object holds.
    virtual void children(Visit, void*) {}
    // Drops every reference this object holds (cycle collection, VM close).
    virtual void clearRefs() {}

    SQVM* vm = nullptr;  // null for a table embedded in a class or instance
    size_t heapIndex = 0;
    size_t charged = 0;  // bytes counted against the VM's cap
    uint32_t refs = 0;
    int64_t gcRefs = 0;  // cycle collection: references from outside the heap
    bool reached = false;
};

// Frees an object whose last reference went.
void releaseObject(Obj* o);

inline void release(Obj* o)
{
    if (--o->refs == 0) {
        releaseObject(o);
    }
}

struct Value {
    Type t = Type::Null;
    union {
        int32_t i;
        float f;
        bool b;
        Obj* o;
    };
    Value() : o(nullptr) {}
    Value(const Value& v) : t(v.t), o(v.o)
    {
        if (isObject()) {
            ++o->refs;
        }
    }
    Value(Value&& v) noexcept : t(v.t), o(v.o)
    {
        v.t = Type::Null;
        v.o = nullptr;
    }
    Value& operator=(Value v) noexcept
    {
        std::swap(t, v.t);
        std::swap(o, v.o);
        return *this;
    }
    ~Value()
    {
        if (isObject()) {
            release(o);
        }
    }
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
        ++o->refs;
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

inline void visitValue(const Value& v, Visit visit, void* context)
{
    if (v.isObject()) {
        visit(v.o, context);
    }
}

// A counted reference to an object of a known kind (a delegate, a base
// class, the VM's root table).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : m_p(p)
    {
        if (m_p != nullptr) {
            ++m_p->refs;
        }
    }
    Ref(const Ref& r) : Ref(r.m_p) {}
    Ref& operator=(Ref r) noexcept
    {
        std::swap(m_p, r.m_p);
        return *this;
    }
    ~Ref()
    {
        if (m_p != nullptr) {
            release(m_p);
        }
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    operator T*() const { return m_p; }
    void visit(Visit visit, void* context) const
    {
        if (m_p != nullptr) {
            visit(m_p, context);
        }
    }

private:
    T* m_p = nullptr;
};

struct String : Obj {
    std::string s;
    explicit String(std::string text) : s(std::move(text)) {}
    // Worked out when the string is first used as a key: most strings
    // (a string built up piece by piece) never are.
    size_t hash() const
    {
        if (!m_hashed) {
            m_hash = std::hash<std::string>()(s);
            m_hashed = true;
        }
        return m_hash;
    }

private:
    mutable size_t m_hash = 0;
    mutable bool m_hashed = false;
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
    Ref<Table> delegate;

    void children(Visit visit, void* context) override
    {
        for (const auto& slot : slots) {
            visitValue(slot.first, visit, context);
            visitValue(slot.second, visit, context);
        }
        for (const auto& entry : index) {
            visitValue(entry.first, visit, context);
        }
        delegate.visit(visit, context);
    }
    void clearRefs() override
    {
        // Emptied before the old contents go, as their release may free more.
        std::vector<std::pair<Value, Value>> oldSlots;
        oldSlots.swap(slots);
        decltype(index) oldIndex;
        oldIndex.swap(index);
        Ref<Table> oldDelegate;
        std::swap(oldDelegate, delegate);
    }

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

    void children(Visit visit, void* context) override
    {
        for (const Value& v : items) {
            visitValue(v, visit, context);
        }
    }
    void clearRefs() override
    {
        std::vector<Value> old;
        old.swap(items);
    }
};

struct Node;
struct FuncProto;

struct Closure : Obj {
    const FuncProto* proto = nullptr;
    std::vector<Value> freevars;
    Value env;         // bound 'this' (bindenv), null when unbound
    Ref<Class> owner;  // class of a method, for 'base'

    void children(Visit visit, void* context) override;
    void clearRefs() override;
};

// A native function: args[0] is 'this'; answers false with the VM's error set.
typedef bool (*NativeFn)(::SQVM& vm, const Value* args, int nargs, Value& ret);

struct Native : Obj {
    NativeFn fn = nullptr;
    const char* name = "";
    int nparams = -1;  // with 'this'; negative: at least -nparams
};

struct Class : Obj {
    Ref<Class> base;
    Table members;  // methods, defaults of fields, statics
    Value attributes;
    Table memberAttributes;  // by member name, for members declared with some
    bool locked = false;  // an instance exists

    void children(Visit visit, void* context) override
    {
        base.visit(visit, context);
        members.children(visit, context);
        visitValue(attributes, visit, context);
        memberAttributes.children(visit, context);
    }
    void clearRefs() override
    {
        Ref<Class> oldBase;
        std::swap(oldBase, base);
        Value oldAttributes;
        std::swap(oldAttributes, attributes);
        members.clearRefs();
        memberAttributes.clearRefs();
    }
};

struct Instance : Obj {
    Ref<Class> cls;
    Table fields;

    void children(Visit visit, void* context) override
    {
        cls.visit(visit, context);
        fields.children(visit, context);
    }
    void clearRefs() override
    {
        Ref<Class> oldClass;
        std::swap(oldClass, cls);
        fields.clearRefs();
    }
};

inline void Closure::children(Visit visit, void* context)
{
    for (const Value& v : freevars) {
        visitValue(v, visit, context);
    }
    visitValue(env, visit, context);
    owner.visit(visit, context);
}

inline void Closure::clearRefs()
{
    std::vector<Value> oldFreevars;
    oldFreevars.swap(freevars);
    Value oldEnv;
    std::swap(oldEnv, env);
    Ref<Class> oldOwner;
    std::swap(oldOwner, owner);
}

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
