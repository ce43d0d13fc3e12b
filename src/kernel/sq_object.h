#pragma once

#include "script/sq_api.h"

// One configuration script: a VM of its own that runs one file (or its
// precompiled twin) and answers typed reads of root-table slots. Script
// functions are called with integer, float and string arguments and answer
// by assigning root-table slots.
class clSQObject {
public:
    clSQObject(const char* hfile, int hstack_size);
    // A script read often, whose caller says its failure once: the failure
    // is kept for errorText(), not logged.
    enum emQuiet { QUIET };
    clSQObject(const char* hfile, int hstack_size, emQuiet);
    explicit clSQObject(int hstack_size);
    ~clSQObject();
    clSQObject(const clSQObject&) = delete;
    clSQObject& operator=(const clSQObject&) = delete;

    bool load(const char* hfile);
    bool addOpen(const char* hfile);
    bool isError() const { return m_error; }
    // The last failure's message ("file:line: message"), empty without one.
    const char* errorText() const;

    // Reads root-table slot hsymbol as T (bool, int, float, const char*); a
    // missing slot or one that does not convert yields false, 0, 0.0 or "".
    // A non-null key reads that member of the table in slot hsymbol instead.
    // A string stays valid until the next string read on this object.
    template <class T>
    T get(const char* hsymbol, const char* key = nullptr);
    // True, with its value, when root-table slot hsymbol holds a number: a
    // value the script set, told apart from the 0 of a missing slot.
    bool findFloat(const char* hsymbol, float* hvalue);

    bool selectFunction(const char* hname);
    bool pushInt(int hvalue);
    bool pushFloat(float hvalue);
    bool pushString(const char* hvalue);
    bool callFunction(int hret = 0);
    bool finish();
    bool call(int hret, const char* hformat, ...);

private:
    bool ready() const { return m_object != nullptr && m_function_name != nullptr && m_open && !m_error; }
    bool pushSlot(const char* hsymbol, const char* key);

    HSQUIRRELVM m_object = nullptr;
    bool m_open = false;
    bool m_error = false;
    bool m_quiet = false;
    const char* m_function_name = nullptr;
    int m_top = 0;
    int m_push_counter = 0;
    char m_buffer_string[512] = {};
};

template <>
bool clSQObject::get<bool>(const char* hsymbol, const char* key);
template <>
int clSQObject::get<int>(const char* hsymbol, const char* key);
template <>
float clSQObject::get<float>(const char* hsymbol, const char* key);
template <>
const char* clSQObject::get<const char*>(const char* hsymbol, const char* key);
