#pragma once

// The C stack interface of our configuration script engine: the calls the
// program makes, with the names and meanings the language's embedders know.

typedef int SQInteger;
typedef float SQFloat;
typedef unsigned int SQBool;
typedef char SQChar;
typedef int SQRESULT;

#define SQTrue 1u
#define SQFalse 0u
#define SQ_OK 0
#define SQ_ERROR (-1)
#define SQ_SUCCEEDED(res) ((res) >= 0)
#define SQ_FAILED(res) ((res) < 0)

struct SQVM;
typedef SQVM* HSQUIRRELVM;
typedef void (*SQPRINTFUNCTION)(HSQUIRRELVM, const SQChar*, ...);

// VM life.
HSQUIRRELVM sq_open(SQInteger initialstacksize);
void sq_close(HSQUIRRELVM v);
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc);
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v);

// Stack. Positive indices count from the bottom (1), negative from the top (-1).
SQInteger sq_gettop(HSQUIRRELVM v);
void sq_settop(HSQUIRRELVM v, SQInteger newtop);
void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop);
void sq_push(HSQUIRRELVM v, SQInteger idx);
void sq_pushroottable(HSQUIRRELVM v);
void sq_pushnull(HSQUIRRELVM v);
void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len);
void sq_pushinteger(HSQUIRRELVM v, SQInteger n);
void sq_pushfloat(HSQUIRRELVM v, SQFloat f);
void sq_pushbool(HSQUIRRELVM v, SQBool b);

// Pops a key and pushes the slot of the object at idx (delegates included).
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx);
SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i);
SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f);
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b);
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c);

// Calls the closure below the params values (the first of them is 'this');
// pops the params, keeps the closure, pushes the result when retval is set.
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror);

// Compiles a buffer into a closure pushed on the stack.
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size,
                          const SQChar* sourcename, SQBool raiseerror);
// Pushes the last error value (null when there was none).
void sq_getlasterror(HSQUIRRELVM v);
void sq_reseterror(HSQUIRRELVM v);

// The standard library's file runner and error handlers. A file in the
// precompiled form is recognised by its header and loaded as such.
SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror);
SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror);
void sqstd_seterrorhandlers(HSQUIRRELVM v);

// Our own additions: the whole text of the last compile or run error
// ("file:line: message"), and limits that bound a hostile script.
const SQChar* sq_getlasterrormessage(HSQUIRRELVM v);
void sq_setoperationlimit(HSQUIRRELVM v, long long operations);
void sq_setmemorylimit(HSQUIRRELVM v, unsigned long bytes);  // 256 MB unless set
