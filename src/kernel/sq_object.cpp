/*
 * Gives each object its own Squirrel VM. Construction opens the VM with logging and an operation
 * limit, load pushes the root table and runs the script, and typed reads then look up root-table
 * slots. A script function is called through selectFunction, the pushes, callFunction and finish,
 * in that order, and call bundles the first three. The stack top saved at selection is restored by
 * finish, and every read restores the top it found.
 */
#include "kernel/sq_object.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "base/log_text.h"

namespace {

// A script's error line names its file, function and source line.
const size_t SCRIPT_LINE_MAX = 200;

// Script errors and print() go to the log, so a broken configuration file
// names itself instead of silently giving defaults. What a script says is
// the file's bytes: each line is escaped and cut, its line breaks kept.
void printToLog(HSQUIRRELVM, const SQChar* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) {
        return;
    }
    // vsnprintf reports the full length, which can exceed the buffer; clamping to 2047 keeps the
    // loop inside what was written.
    const size_t size = std::min(size_t(n), sizeof text - 1);
    std::string out = "script: ";
    size_t start = 0;
    // Using <= lets a final empty segment through, so a trailing newline is kept: "a\n" emits "a",
    // the newline, then an empty piece.
    while (start <= size) {
        size_t end = start;
        while (end < size && text[end] != '\n') {
            ++end;
        }
        out += LogText(text + start, end - start, SCRIPT_LINE_MAX);
        if (end < size) {
            out += '\n';
        }
        start = end + 1;
    }
    std::fputs(out.c_str(), stderr);
}

bool isFile(const std::string& path)
{
    struct stat st;
    // Only a regular file counts, so a directory with the precompiled name is not run.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

clSQObject::clSQObject(const char* hfile, int hstack_size) : clSQObject(hstack_size)
{
    load(hfile);
}

clSQObject::clSQObject(const char* hfile, int hstack_size, emQuiet) : clSQObject(hstack_size)
{
    m_quiet = true;
    load(hfile);
}

const char* clSQObject::errorText() const
{
    return m_object != nullptr ? sq_getlasterrormessage(m_object) : "";
}

clSQObject::clSQObject(int hstack_size)
{
    m_object = sq_open(hstack_size);
    sq_setprintfunc(m_object, printToLog);
    sqstd_seterrorhandlers(m_object);
    // A configuration script that never ends is an error, not a hung start-up;
    // real ones run a few thousand operations.
    sq_setoperationlimit(m_object, 10000000);
}

clSQObject::~clSQObject()
{
    if (m_object == nullptr) {
        return;
    }
    if (m_open) {
        // Pops the root table that load pushed; it stays on the stack for the object's whole life.
        sq_pop(m_object, 1);
    }
    sq_close(m_object);
}

bool clSQObject::load(const char* hfile)
{
    if (m_open) {
        return false;
    }
    sq_pushroottable(m_object);
    // Set before the name check, so an empty name still counts as opened and the destructor pops
    // the table.
    m_open = true;
    if (hfile == nullptr || hfile[0] == '\0') {
        std::fputs("script: empty script file name\n", stderr);
        m_error = true;
        return true;
    }
    std::string compiled(hfile);
    // The precompiled twin has its last character replaced by c: cue_volume_func.nut is checked as
    // cue_volume_func.nuc and is used when that file exists.
    compiled.back() = 'c';
    const char* run = isFile(compiled) ? compiled.c_str() : hfile;
    // Quiet objects pass false for error printing, so the message is kept for errorText only.
    m_error = SQ_FAILED(sqstd_dofile(m_object, run, SQFalse, m_quiet ? SQFalse : SQTrue));
    return true;
}

bool clSQObject::addOpen(const char* hfile)
{
    // Runs only after load; the added file shares the VM, so its functions land in the same root
    // table.
    if (!m_open) {
        return false;
    }
    if (hfile == nullptr || hfile[0] == '\0') {
        m_error = true;
        return true;
    }
    sq_pushroottable(m_object);
    m_error = SQ_FAILED(sqstd_dofile(m_object, hfile, SQFalse, SQTrue));
    sq_pop(m_object, 1);
    return true;
}

// Leaves the root table and any looked-up values pushed, even on failure; the readers undo this
// with sq_settop.
bool clSQObject::pushSlot(const char* hsymbol, const char* key)
{
    if (m_object == nullptr || hsymbol == nullptr) {
        return false;
    }
    sq_pushroottable(m_object);
    sq_pushstring(m_object, hsymbol, -1);
    if (SQ_FAILED(sq_get(m_object, -2))) {
        return false;
    }
    if (key != nullptr) {
        sq_pushstring(m_object, key, -1);
        return SQ_SUCCEEDED(sq_get(m_object, -2));
    }
    return true;
}

template <>
bool clSQObject::get<bool>(const char* hsymbol, const char* key)
{
    SQBool value = SQFalse;
    // The top is saved before the push and restored after it, whether or not the slot was found.
    SQInteger top = m_object != nullptr ? sq_gettop(m_object) : 0;
    if (pushSlot(hsymbol, key)) {
        sq_getbool(m_object, -1, &value);
    }
    if (m_object != nullptr) {
        sq_settop(m_object, top);
    }
    return value != SQFalse;
}

template <>
int clSQObject::get<int>(const char* hsymbol, const char* key)
{
    SQInteger value = 0;
    SQInteger top = m_object != nullptr ? sq_gettop(m_object) : 0;
    if (pushSlot(hsymbol, key)) {
        sq_getinteger(m_object, -1, &value);
    }
    if (m_object != nullptr) {
        sq_settop(m_object, top);
    }
    return value;
}

template <>
float clSQObject::get<float>(const char* hsymbol, const char* key)
{
    SQFloat value = 0.0f;
    SQInteger top = m_object != nullptr ? sq_gettop(m_object) : 0;
    if (pushSlot(hsymbol, key)) {
        sq_getfloat(m_object, -1, &value);
    }
    if (m_object != nullptr) {
        sq_settop(m_object, top);
    }
    return value;
}

// hvalue must not be null; a miss writes 0 to it and returns false.
bool clSQObject::findFloat(const char* hsymbol, float* hvalue)
{
    SQFloat value = 0.0f;
    SQInteger top = m_object != nullptr ? sq_gettop(m_object) : 0;
    const bool found = pushSlot(hsymbol, nullptr) && SQ_SUCCEEDED(sq_getfloat(m_object, -1, &value));
    if (m_object != nullptr) {
        sq_settop(m_object, top);
    }
    *hvalue = found ? value : 0.0f;
    return found;
}

template <>
const char* clSQObject::get<const char*>(const char* hsymbol, const char* key)
{
    // Returned when the slot is missing or is not a string; never null.
    const char* value = "";
    SQInteger top = m_object != nullptr ? sq_gettop(m_object) : 0;
    const SQChar* text = nullptr;
    if (pushSlot(hsymbol, key) && SQ_SUCCEEDED(sq_getstring(m_object, -1, &text))) {
        // Longer strings are cut to the buffer, never written past it.
        std::strncpy(m_buffer_string, text, sizeof m_buffer_string - 1);
        m_buffer_string[sizeof m_buffer_string - 1] = '\0';
        value = m_buffer_string;
    }
    if (m_object != nullptr) {
        sq_settop(m_object, top);
    }
    return value;
}

bool clSQObject::selectFunction(const char* hname)
{
    // Only one selection at a time: a pending one must be closed with finish first.
    if (hname == nullptr || m_object == nullptr || m_function_name != nullptr || !m_open || m_error) {
        return false;
    }
    m_top = sq_gettop(m_object);
    sq_pushroottable(m_object);
    sq_pushstring(m_object, hname, -1);
    if (SQ_FAILED(sq_get(m_object, -2))) {
        sq_pushnull(m_object);  // the call then fails inside the VM
    }
    // The root table pushed second becomes this for the call and is counted as the first argument.
    sq_pushroottable(m_object);
    m_function_name = hname;
    m_push_counter = 1;
    return true;
}

// Works only between selectFunction and finish; each push adds one to the argument count.
bool clSQObject::pushInt(int hvalue)
{
    if (!ready()) {
        return false;
    }
    sq_pushinteger(m_object, hvalue);
    ++m_push_counter;
    return true;
}

bool clSQObject::pushFloat(float hvalue)
{
    if (!ready()) {
        return false;
    }
    sq_pushfloat(m_object, hvalue);
    ++m_push_counter;
    return true;
}

bool clSQObject::pushString(const char* hvalue)
{
    if (!ready() || hvalue == nullptr) {
        return false;
    }
    sq_pushstring(m_object, hvalue, -1);
    ++m_push_counter;
    return true;
}

bool clSQObject::callFunction(int hret)
{
    if (!ready()) {
        return false;
    }
    // Example: one pushInt after selection makes m_push_counter 2, for this and the int; a nonzero
    // hret leaves the return value on the stack until finish.
    SQRESULT r = sq_call(m_object, m_push_counter, hret != 0 ? SQTrue : SQFalse, SQTrue);
    m_push_counter = 0;  // the arguments are gone; a second call needs a new selection
    return SQ_SUCCEEDED(r);
}

bool clSQObject::finish()
{
    if (m_error || !m_open || m_function_name == nullptr) {
        return false;
    }
    m_function_name = nullptr;
    sq_settop(m_object, m_top);
    return true;
}

// Example: call(0, "sdf", "f", 3, 1.5) selects f and calls it with this, 3 and 1.5.
bool clSQObject::call(int hret, const char* hformat, ...)
{
    // The format's first letter must be s, for the function name; the remaining letters name the
    // arguments in order.
    if (hformat == nullptr || hformat[0] != 's') {
        return false;
    }
    va_list args;
    va_start(args, hformat);
    const char* name = va_arg(args, const char*);
    if (!selectFunction(name)) {
        va_end(args);
        return false;
    }
    for (const char* f = hformat + 1; *f != '\0'; ++f) {
        switch (*f) {
        case 's': pushString(va_arg(args, const char*)); break;
        case 'd': pushInt(va_arg(args, int)); break;
        // Floats arrive as double through varargs, so they are read as double and narrowed.
        case 'f': pushFloat(static_cast<float>(va_arg(args, double))); break;
        default: break;
        }
    }
    va_end(args);
    // The selection stays open: finish must follow before another selection, and true is returned
    // once selection succeeded, whatever the call's result.
    callFunction(hret);
    return true;
}
