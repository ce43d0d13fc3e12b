/*
 * Tests the embedded Squirrel script engine through its C API: value and language rules, error
 * messages with file and line, limits on nesting, operations, stack and heap, the precompiled file
 * form, isolation between threads, and garbage collection keeping whatever frames, closures,
 * handlers and the API stack still hold. Most cases go through run, which appends an assignment to
 * a root slot and reads that slot back as "type text", so a case needs only strings. The remaining
 * tests drive the stack API directly and open and close their own VM.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <pthread.h>
#include <string>
#include <thread>

#include "datawriter/demo_tree.h"
#include "script/sq_api.h"
#include "script/sq_nuc.h"
#include "support/test_support.h"

namespace {

// ok is true only when the text compiled, ran, and the result slot read back as a string.
// Otherwise error holds the VM's last error message.
struct Outcome {
    bool ok = false;
    std::string value;  // "<typeof> <tostring>" of the expression
    std::string error;
};

// Runs a script, then reads `expr` evaluated after it as "type text";
// with a heap cap in bytes when `limit` is set.
Outcome run(const std::string& script, const std::string& expr, unsigned long limit = 0)
{
    std::string text = script + "\n::__r <- (function(v) { return typeof v + \" \" + v })(" + expr + ");\n";
    HSQUIRRELVM v = sq_open(1024);
    if (limit != 0) {
        // A limit of 0 leaves the VM's default heap setting untouched.
        sq_setmemorylimit(v, limit);
    }
    Outcome out;
    sq_pushroottable(v);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, text.data(), static_cast<SQInteger>(text.size()), "fixture.nut", SQFalse))) {
        // The root table is copied above the compiled closure to serve as 'this', the single
        // argument passed to sq_call.
        sq_push(v, -2);
        if (SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQFalse))) {
            sq_pushroottable(v);
            sq_pushstring(v, "__r", -1);
            const SQChar* s = nullptr;
            // Both the lookup and the string read must succeed, but run pops nothing because
            // sq_close discards the whole stack.
            if (SQ_SUCCEEDED(sq_get(v, -2)) && SQ_SUCCEEDED(sq_getstring(v, -1, &s))) {
                out.ok = true;
                out.value = s;
            }
        }
    }
    if (!out.ok) {
        // The message is read before sq_close, whichever step failed.
        out.error = sq_getlasterrormessage(v);
    }
    sq_close(v);
    return out;
}

struct Case {
    const char* name;
    const char* script;
    const char* expr;
    const char* expected;
};

// Each case's script runs first and expr is read after it. The expected text starts with the
// typeof name, so a wrong type fails even when the printed value matches.
const Case l_values[] = {
    // numbers: integer division truncates, mixing promotes, 32-bit wrap
    {"int division", "", "7 / 2", "integer 3"},
    {"negative int division", "", "-7 / 2", "integer -3"},
    {"mixed division", "", "7 / 2.0", "float 3.5"},
    {"modulo", "", "-7 % 3", "integer -1"},
    {"float modulo", "", "7.5 % 2", "float 1.5"},
    {"precedence", "", "1 + 2 * 3 - 4 / 2", "integer 5"},
    {"parentheses", "", "(1 + 2) * 3", "integer 9"},
    {"wraps at 32 bits", "", "2147483647 + 1", "integer -2147483648"},
    {"shifts and bits", "", "(1 << 4 | 1) ^ 3", "integer 18"},
    {"arithmetic shift", "", "-8 >> 1", "integer -4"},
    {"logical shift", "", "-8 >>> 28", "integer 15"},
    {"bitwise not", "", "~5", "integer -6"},
    {"hex and char", "", "0x10 + 'a'", "integer 113"},
    {"float literal", "", "1.5e1", "float 15"},
    {"int equals float", "", "1 == 1.0", "bool true"},
    {"three-way compare", "", "3 <=> 5", "integer -1"},
    {"string compare", "", "\"abc\" < \"abd\"", "bool true"},
    {"and yields operand", "", "null || 4", "integer 4"},
    {"and short-circuits", "local n = 0; function f() { ::n2 <- 1; return true }", "false && f()", "bool false"},
    {"ternary", "", "0 ? \"y\" : \"n\"", "string n"},
    {"string concatenation", "", "\"a\" + 1 + 2.5", "string a12.5"},
    {"number before string", "", "1 + \"a\"", "string 1a"},
    {"typeof", "", "typeof 1.5", "string float"},
    {"in on table", "", "\"x\" in {x = 1}", "bool true"},
    {"in on array", "", "(2 in [1, 2, 3]) && !(3 in [1, 2, 3])", "bool true"},
    {"compound assignment", "local x = 5; x += 2; x *= 3; x -= 1; x /= 4; x %= 3", "x", "integer 2"},
    {"increments", "local i = 1; local j = i++; local k = ++i; i--", "j * 10 + k + i", "integer 15"},
    {"float to integer saturates", "", "(1e20).tointeger() == 2147483647 && (-1e20).tointeger() < 0", "bool true"},
    {"number methods", "", "(3.7).tointeger() + (2).tofloat() + (65).tochar()", "string 5A"},
    // strings
    {"escapes", "", "\"a\\tb\\n\\x41\".len()", "integer 5"},
    {"hex escape takes two digits", "", "\"\\x41BC\"", "string ABC"},
    {"verbatim string", "local s = @\"c:\\dir\"\"x\"", "s", "string c:\\dir\"x"},
    {"slice", "", "\"hello\".slice(1, -1)", "string ell"},
    {"find", "", "\"hello\".find(\"l\") * 10 + \"hello\".find(\"l\", 3)", "integer 23"},
    {"find missing", "", "\"hello\".find(\"z\")", "null null"},
    {"case", "", "\"MiX\".toupper() + \"MiX\".tolower()", "string MIXmix"},
    {"string to number", "", "\"42\".tointeger() + \"0.5\".tofloat()", "float 42.5"},
    {"string indexing", "", "\"AB\"[1]", "integer 66"},
    // tables and arrays
    {"table slots", "local t = {a = 1, b = 2}; t.c <- 3; delete t.a; t[\"d\"] <- 4", "t.len() * 10 + t.rawget(\"c\")", "integer 33"},
    {"table rawin", "local t = {k = null}", "t.rawin(\"k\") && !t.rawin(\"z\")", "bool true"},
    {"array methods",
     "local a = [3, 1, 2]; a.sort(); a.push(9); a.append(8); a.insert(0, 0); a.remove(1); a.pop();"
     "a.reverse(); local s = \"\"; foreach (x in a) s += x;",
     "s + \"|\" + a.top() + \"|\" + a.slice(1).len()", "string 9320|0|3"},
    {"array resize", "local a = array(2, 7); a.resize(4, 1)", "a[0] + a[1] + a[3] + a.len()", "integer 19"},
    {"sort with function", "local a = [1, 3, 2]; a.sort(function(x, y) { return y <=> x })", "a[0] * 100 + a[1] * 10 + a[2]", "integer 321"},
    {"root table", "::g <- 4; function f() { return ::g + getroottable().g }", "f()", "integer 8"},
    {"foreach table", "local t = {a = 1, b = 2, c = 3}; local s = 0; local k = \"\"; foreach (key, v in t) { s += v; k += key }",
     "k + s", "string abc6"},
    {"foreach string", "local n = 0; foreach (i, c in \"abc\") n += i * c", "n", "integer 296"},
    {"clone", "local a = {x = 1}; local b = clone a; b.x = 2", "a.x * 10 + b.x", "integer 12"},
    // control flow
    {"while and continue",
     "local i = 0; local s = 0; while (i < 10) { i++; if (i % 2) continue; if (i > 8) break; s += i }", "s",
     "integer 20"},
    {"do while", "local i = 0; do { i += 3 } while (i < 10)", "i", "integer 12"},
    {"for with comma", "local s = 0; for (local i = 0, j = 10; i < j; i++, j--) s += j - i", "s", "integer 30"},
    {"switch falls through",
     "local r = \"\"; foreach (i in [1, 2, 3]) { switch (i) { case 1: r += \"a\"; case 2: r += \"b\"; break; default: r += \"c\" } }",
     "r", "string abbc"},
    {"try catch", "local r; try { throw \"boom\" } catch (e) { r = e }", "r", "string boom"},
    {"catch runtime error", "local r; try { local x = null; x.y } catch (e) { r = e }", "r",
     "string the index 'y' does not exist"},
    // functions
    {"closures and free variables",
     "function mk(n) { return function(x) : (n) { return x + n } }; local add3 = mk(3)", "add3(4) + mk(10)(1)",
     "integer 18"},
    {"variable arguments",
     "function f(a, ...) { local s = a; for (local i = 0; i < vargc; i++) s += vargv[i]; return s }", "f(1, 2, 3) + f(10)",
     "integer 16"},
    {"nested functions", "function outer() { local function inner(x) { return x * 2 } return inner(21) }", "outer()",
     "integer 42"},
    {"recursion", "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }", "fib(15)", "integer 610"},
    {"call and acall", "function f(a, b) { return this.k + a + b }; local t = {k = 1}", "f.call(t, 2, 3) * 10 + f.acall([t, 1, 1])",
     "integer 63"},
    {"bindenv", "function f() { return k }; local g = f.bindenv({k = 7})", "g()", "integer 7"},
    {"functions in tables", "local t = { n = 2, function twice(x) { return x * n } }", "t.twice(4)", "integer 8"},
    // classes
    {"class with base",
     "class A { x = 1; constructor(v) { x = v } function get() { return x } }\n"
     "class B extends A { constructor(v) { base.constructor(v * 2) } function get() { return base.get() + 1 } }\n"
     "local b = B(5)",
     "b.get() + (b instanceof A ? 100 : 0)", "integer 111"},
    {"class metamethods",
     "class V { x = 0; constructor(a) { x = a } function _add(o) { return V(x + o.x) } function _tostring() { return \"V\" + x } }",
     "(V(1) + V(2)).tostring()", "string V3"},
    {"class typeof", "class C {}; local c = C()", "typeof C + typeof c + typeof [] + typeof print",
     "string classinstancearrayfunction"},
    {"class and member attributes",
     "class A </ c = 1 /> { </ t = 2 /> x = 0; y = 0 }\nclass B extends A {}\nB.setattributes(\"y\", 4)",
     "A.getattributes(null).c * 100 + B.getattributes(\"x\").t * 10 + B.getattributes(\"y\") + "
     "(A.getattributes(\"y\") == null ? 0 : 1000)",
     "integer 124"},
    {"foreach over an instance with _nexti",
     "class R { n = 3; function _nexti(i) { return i == null ? 0 : i + 1 < n ? i + 1 : null } function _get(i) { return i * 10 } }\n"
     "local s = \"\"; foreach (k, v in R()) s += k + \":\" + v + \" \"",
     "s", "string 0:0 1:10 2:20 "},
    {"instance getclass", "class C { k = 3 }; local c = C()", "c.getclass() == C && c.k == 3", "bool true"},
    // delegates, constants, enums
    {"delegate", "local p = { hello = function() { return \"hi\" + x } }; local t = delegate p : { x = 1 }", "t.hello()",
     "string hi1"},
    {"setdelegate", "local t = {}.setdelegate({ y = 5 })", "t.y", "integer 5"},
    {"const and enum", "const K = 5; enum E { A, B = 10, C }", "K + E.B + E.C + E.A", "integer 16"},
    {"enum counter ignores explicit values", "enum E { A, B, C = 5, D, S = \"s\", F }",
     "\"\" + E.A + E.B + E.C + E.D + E.S + E.F", "string 0152s3"},
    {"negative const", "const N = -2.5", "N", "float -2.5"},
    {"comments", "local a = 1 // one\n# two\n/* three\n */ local b = 2", "a + b", "integer 3"},
    {"line and file", "", "__FILE__ + __LINE__", "string fixture.nut2"},
};

TEST(ScriptEngine, ValueAndLanguageRules)
{
    for (const Case& c : l_values) {
        // Failures are reported per case by name, so one bad case does not hide the others.
        Outcome o = run(c.script, c.expr);
        EXPECT_TRUE(o.ok) << c.name << ": " << o.error;
        EXPECT_EQ(o.value, c.expected) << c.name;
    }
}

// expected only needs to appear somewhere in the message, not match it whole.
struct ErrorCase {
    const char* name;
    const char* script;
    const char* expected;  // part of the message
};

// Scripts here run with no expression to read, so each error comes from the script itself, and
// line numbers count from its first line.
const ErrorCase l_errors[] = {
    {"syntax error names its line", "local a = 1\nlocal b = = 2\n", "fixture.nut:2: expression expected"},
    {"missing brace", "function f() {\n  return 1\n", "expected '}'"},
    {"end of statement", "local a = 1 local b = 2", "fixture.nut:1: end of statement expected"},
    {"unfinished string", "\nlocal s = \"abc", "fixture.nut:2: newline in a constant"},
    {"assignment to a missing slot", "local t = {}\n\nt.x = 1", "fixture.nut:3: the index 'x' does not exist"},
    {"missing global", "print(nothere)", "fixture.nut:1: the index 'nothere' does not exist"},
    {"division by zero", "local a = 0\nlocal b = 1 / a", "fixture.nut:2: division by zero"},
    {"wrong argument count", "function f(a) {}\nf()", "fixture.nut:2: wrong number of parameters"},
    {"call of a non-function", "local x = 3\nx()", "attempt to call 'integer'"},
    {"uncaught throw", "throw \"custom\"", "fixture.nut:1: custom"},
    {"bad comparison", "local b = {} < 3", "comparison between 'table' and 'integer'"},
    {"runaway recursion", "function f(n) { return f(n + 1) + 1 }\nf(0)", "stack overflow"},
    {"break outside a loop", "break", "'break' has to be in a loop block"},
    {"array out of range", "local a = [1]\na[3] = 2", "fixture.nut:2: the index '3' does not exist"},
    {"foreach over null", "local n = null\nforeach (x in n) {}", "fixture.nut:2: cannot iterate null"},
    {"instance new slot", "class C {}\nlocal c = C()\nc.z <- 1", "new slot"},
};

TEST(ScriptEngine, ErrorsNameFileLineAndCause)
{
    for (const ErrorCase& c : l_errors) {
        // "0" is a valid expression, so any failure comes from the script.
        Outcome o = run(c.script, "0");
        EXPECT_FALSE(o.ok) << c.name;
        EXPECT_NE(o.error.find(c.expected), std::string::npos) << c.name << ": got '" << o.error << "'";
    }
}

TEST(ScriptEngine, DeepNestingIsAnErrorNotACrash)
{
    // 2000 unclosed parentheses must hit the compiler's nesting limit and report it rather than
    // overflow the native stack.
    std::string parens(2000, '(');
    Outcome o = run("local x = " + parens + "1", "0");
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.error.find("too deeply nested"), std::string::npos) << o.error;

    // A long left-leaning chain compiles flat but evaluates deep.
    std::string sum = "local x = 1";
    // 20000 additions form one deep left-leaning chain. Either a result or a stack overflow error
    // passes; only a crash fails.
    for (int i = 0; i < 20000; ++i) {
        sum += "+1";
    }
    o = run(sum, "x");
    EXPECT_TRUE(o.ok || o.error.find("stack overflow") != std::string::npos) << o.error;
}

TEST(ScriptEngine, OperationLimitStopsEndlessLoops)
{
    HSQUIRRELVM v = sq_open(1024);
    // 100000 operations bound the endless loop. The 15 passed to sq_compilebuffer below is the
    // exact length of the text.
    sq_setoperationlimit(v, 100000);
    const char* text = "while (true) {}";
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, text, 15, "loop.nut", SQFalse)));
    sq_push(v, -2);
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)));
    EXPECT_NE(std::string(sq_getlasterrormessage(v)).find("operation limit"), std::string::npos);
    sq_close(v);
}

TEST(ScriptEngine, StackCallsFollowTheStackDiscipline)
{
    HSQUIRRELVM v = sq_open(1024);
    const char* text = "function answer(a, s, f) { ::got <- a * 2; ::txt <- s + \"!\" + f; return 5 }";
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, text, static_cast<SQInteger>(strlen(text)), "api.nut", SQTrue)));
    sq_push(v, -2);
    // After a call without a return value, the root and the closure remain; popping the closure
    // leaves only the root.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
    sq_pop(v, 1);  // the compiled closure
    EXPECT_EQ(sq_gettop(v), 1);

    sq_pushstring(v, "answer", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    sq_pushroottable(v);
    sq_pushinteger(v, 21);
    // The length 2 pushes only "he". With root as 'this', the call takes 4 parameters and keeps
    // its result.
    sq_pushstring(v, "hey", 2);
    sq_pushfloat(v, 0.5f);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 4, SQTrue, SQFalse)));
    SQInteger r = 0;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &r)));
    EXPECT_EQ(r, 5);
    // The called closure stays below its result, and settop(1) then trims both.
    EXPECT_EQ(sq_gettop(v), 3);  // root, closure, result
    sq_settop(v, 1);

    sq_pushstring(v, "got", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, 1)));
    SQFloat f = 0;
    // got holds the integer 42 (21 * 2). The test expects sq_getfloat to accept it and sq_getbool
    // to refuse it.
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, -1, &f)));
    EXPECT_EQ(f, 42.0f);
    SQBool b = SQFalse;
    EXPECT_TRUE(SQ_FAILED(sq_getbool(v, -1, &b)));
    sq_pop(v, 1);
    sq_pushstring(v, "txt", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    const SQChar* s = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &s)));
    // "he" + "!" + 0.5 gives "he!0.5".
    EXPECT_STREQ(s, "he!0.5");
    sq_pop(v, 1);

    sq_pushstring(v, "missing", -1);
    // A failed lookup consumes its key, leaving the stack at the root alone.
    EXPECT_TRUE(SQ_FAILED(sq_get(v, -2)));
    EXPECT_EQ(sq_gettop(v), 1);
    sq_close(v);
}

TEST(ScriptEngine, PrecompiledFormRunsAndBadFilesAreLoadErrors)
{
    testsupport::TempDir dir;
    std::string error;
    // a.nut is precompiled. text.nuc is plain text under the precompiled extension, broken.nut
    // fails on its second line, and bom.nut starts with three extra leading bytes.
    ASSERT_TRUE(demodata::writeFile(dir / "a.nut", "const K = 2\nX <- K * 21\nS <- @\"v\"\n", &error));
    ASSERT_TRUE(sqs::precompileFile(dir / "a.nut", dir / "a.nuc", &error)) << error;
    ASSERT_TRUE(demodata::writeFile(dir / "text.nuc", "X <- 1\n", &error));
    ASSERT_TRUE(demodata::writeFile(dir / "broken.nut", "X <- \n}\n", &error));
    ASSERT_TRUE(demodata::writeFile(dir / "bom.nut", "\xef\xbb\xbf" "B <- 7\n", &error));

    HSQUIRRELVM v = sq_open(1024);
    sq_pushroottable(v);
    // The precompiled file runs like source: K * 21 = 42, and the stack is back to the root.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(v, (dir / "a.nuc").c_str(), SQFalse, SQFalse)));
    EXPECT_EQ(sq_gettop(v), 1);
    sq_pushstring(v, "X", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    SQInteger x = 0;
    sq_getinteger(v, -1, &x);
    EXPECT_EQ(x, 42);
    sq_pop(v, 1);

    // The leading bytes of bom.nut are accepted both when running the file and when precompiling
    // it.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(v, (dir / "bom.nut").c_str(), SQFalse, SQFalse)));
    ASSERT_TRUE(sqs::precompileFile(dir / "bom.nut", dir / "bom.nuc", &error)) << error;

    // A folder opens but cannot be read: a load error, not an empty script.
    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(v, dir.path().c_str(), SQFalse, SQFalse)));
    EXPECT_FALSE(sqs::precompileFile(dir.path(), dir / "folder.nuc", &error));

    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(v, (dir / "text.nuc").c_str(), SQFalse, SQFalse)));
    // A .nuc file is judged by its contents, not its name, and the message names the file.
    EXPECT_NE(std::string(sq_getlasterrormessage(v)).find("text.nuc: not a precompiled script"), std::string::npos);

    // Every cut of a good file is refused, never crashes.
    std::string whole = sqs::writePrecompiled({});
    {
        std::ifstream in(dir / "a.nuc", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every prefix shorter than the whole file, the empty one included, must be refused.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::vector<sqs::Token> tokens;
        EXPECT_FALSE(sqs::readPrecompiled(whole.substr(0, cut), "cut.nuc", &tokens, &error)) << cut;
    }

    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(v, (dir / "missing.nut").c_str(), SQFalse, SQFalse)));
    EXPECT_NE(std::string(sq_getlasterrormessage(v)).find("missing.nut: cannot open"), std::string::npos);
    // The precompile error carries the source file name and the failing line.
    EXPECT_FALSE(sqs::precompileFile(dir / "broken.nut", dir / "broken.nuc", &error));
    EXPECT_NE(error.find("broken.nut:2:"), std::string::npos) << error;
    // None of the failed loads above may leave anything on the stack.
    EXPECT_EQ(sq_gettop(v), 1);
    sq_close(v);
}

}  // namespace

namespace {

// Scripts also run on fiber threads, whose stacks may be small.
TEST(ScriptEngine, RunawayRecursionOnASmallStackIsAnError)
{
    std::string error;
    // The lambda captures nothing, so it converts to the plain function pointer pthread_create
    // expects.
    auto body = [](void* out) -> void* {
        Outcome o = run("function f(n) { return f(n + 1) + 1 }", "f(0)");
        *static_cast<std::string*>(out) = o.ok ? "ran" : o.error;
        return nullptr;
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 256 KiB stands in for a small fiber stack. The script's recursion must end in the engine's
    // stack overflow error rather than a native crash.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, body, &error), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_NE(error.find("stack overflow"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST(ScriptEngine, HeapCapEndsARunawayAllocation)
{
    HSQUIRRELVM v = sq_open(1024);
    sq_setmemorylimit(v, 8u * 1024 * 1024);
    const char* text = "local a = []\nwhile (true) { try { a.push(array(10000, 1)) } catch (e) { a.push(e) } }";
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, text, static_cast<SQInteger>(strlen(text)), "heap.nut", SQFalse)));
    sq_push(v, -2);
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)));
    EXPECT_NE(std::string(sq_getlasterrormessage(v)).find("heap.nut:2: out of memory"), std::string::npos)
        << sq_getlasterrormessage(v);
    sq_close(v);
}

}  // namespace

namespace {

// Each thread's VM answers reads outside its stack on its own (a race here
// shows under the thread sanitizer).
TEST(ScriptEngine, VmsOnSeveralThreadsShareNothing)
{
    // Each thread opens its own VM. Index 7 lies past a one-value stack and must fail, while -1
    // reads the 5 back.
    auto reads = [] {
        HSQUIRRELVM v = sq_open(1024);
        sq_pushinteger(v, 5);
        SQInteger n = 0;
        for (int i = 0; i < 2000; ++i) {
            EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, 7, &n)));
            EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &n)));
        }
        EXPECT_EQ(n, 5);
        sq_close(v);
    };
    std::thread a(reads);
    std::thread b(reads);
    a.join();
    b.join();
}

}  // namespace

namespace {

// Scripts that run long in one VM: what they drop is freed as they go, so a
// small cap holds them, cycles included.
const Case l_longRuns[] = {
    {"temporaries of calls", "function f(x) { return [x, {a = x}, \"s\" + x] }\nlocal n = 0\n"
                             "for (local i = 0; i < 200000; i++) n += f(i)[1].a",
     "n", "integer -1474936480"},
    {"a table that holds itself", "for (local i = 0; i < 100000; i++) { local t = {n = i}; t.self <- t }", "1",
     "integer 1"},
    {"a pair of arrays", "for (local i = 0; i < 100000; i++) { local a = [i]; local b = [a]; a.push(b) }", "1",
     "integer 1"},
    {"a closure that holds its own table",
     "for (local i = 0; i < 100000; i++) { local t = {}; t.f <- function() : (t) { return t } }", "1", "integer 1"},
    {"classes and their methods",
     "for (local i = 0; i < 20000; i++) { local C = class { x = i; function get() { return x } }; C().get() }", "1",
     "integer 1"},
    {"an instance in its own field", "class N { next = null }\nfor (local i = 0; i < 100000; i++) { local n = N(); n.next = n }",
     "1", "integer 1"},
    {"a queue in a global array",
     "::q <- []\nfor (local i = 0; i < 200000; i++) { q.push(\"item\" + i); if (q.len() > 10) q.remove(0) }", "q[0]",
     "string item199990"},
};

TEST(ScriptEngine, LongRunsFreeWhatTheyDropUnderASmallCap)
{
    // With a 2 MiB cap each loop must free what it drops, cycles included. For "temporaries of
    // calls" the sum 0 to 199999 is 19999900000, which wraps in 32 bits to -1474936480.
    for (const Case& c : l_longRuns) {
        Outcome o = run(c.script, c.expr, 2u * 1024 * 1024);
        EXPECT_TRUE(o.ok) << c.name << ": " << o.error;
        EXPECT_EQ(o.value, c.expected) << c.name;
    }
}

TEST(ScriptEngine, AStringOfAHundredThousandAppendsBuilds)
{
    // 100000 single-character appends must build one string of that length.
    Outcome o = run("local s = \"\"\nfor (local i = 0; i < 100000; i++) s += \"x\"", "s.len()");
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.value, "integer 100000");
}

TEST(ScriptEngine, CollectGarbageAnswersTheObjectsItFreed)
{
    // a and b refer to each other, so only the collector can free them: the first collection frees
    // those 2, the second finds 0.
    Outcome o = run("local a = {}; local b = {}; a.b <- b; b.a <- a; a = null; b = null\n"
                    "::first <- collectgarbage()",
                    "first + \" \" + collectgarbage()");
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.value, "string 2 0");
}

// A collection in the middle of an expression keeps every value that a
// caller, a frame or a closure still holds; freeing one shows under ASan.
TEST(ScriptEngine, CollectionKeepsWhatIsStillHeld)
{
    // gc forces a collection in the middle of an expression. cyclic returns a table holding
    // itself, so once nothing else holds it only the collector frees it.
    const char* setup =
        "function gc() { collectgarbage(); return 1 }\n"
        "function cyclic(v) { local t = {v = v}; t.me <- t; return t }\n";
    const Case cases[] = {
        {"left operand of a call in flight", "", "cyclic(1).me.v + gc()", "integer 2"},
        {"arguments before a call", "function three(a, b, c) { return a.v + b + c.me.v }",
         "three(cyclic(1), gc(), cyclic(3))", "integer 5"},
        {"array literal being filled", "", "[cyclic(2), gc()][0].me.v", "integer 2"},
        {"table literal being filled", "", "{ a = cyclic(3), b = gc() }.a.me.v", "integer 3"},
        {"free variable", "local t = cyclic(4); local fv = function() : (t) { gc(); return t.me.v }; t = null", "fv()",
         "integer 4"},
        {"array under sort", "",
         "[cyclic(3), cyclic(1), cyclic(2)].sort(function(a, b) { gc(); return a.v <=> b.v })[2].me.v", "integer 3"},
        {"this of a method",
         "function withMethod() { local t = cyclic(6); t.m <- function() { gc(); return this.me.v }; return t }",
         "withMethod().m()", "integer 6"},
        {"a class only its instance holds",
         "function mk() { local C = class { k = 7; function get() { gc(); return k } }; return C() }", "mk().get()",
         "integer 7"},
        {"caught error value", "local r; try { throw cyclic(8) } catch (e) { gc(); r = e.me.v }", "r", "integer 8"},
        {"foreach over a dropped table", "local s = 0; foreach (k, v in cyclic(9)) { gc(); if (k == \"v\") s = v }", "s",
         "integer 9"},
    };
    for (const Case& c : cases) {
        // setup is prepended to every case, so the helpers exist; no case here checks line
        // numbers.
        Outcome o = run(std::string(setup) + c.script, c.expr);
        EXPECT_TRUE(o.ok) << c.name << ": " << o.error;
        EXPECT_EQ(o.value, c.expected) << c.name;
    }
}

// Compiles text and runs it with the root table on the stack as 'this';
// leaves only the root table on the stack.
bool runText(HSQUIRRELVM v, const char* text, const char* name, SQBool raiseerror)
{
    // Clearing the stack first means leftovers from an earlier call cannot end up as 'this'.
    sq_settop(v, 0);
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sq_compilebuffer(v, text, static_cast<SQInteger>(strlen(text)), name, SQFalse));
    if (ok) {
        sq_push(v, -2);
        ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, raiseerror));
    }
    // Trims the closure and any result on success and failure alike, leaving only the root.
    sq_settop(v, 1);
    return ok;
}

// The handler is held by the call that runs it, not only by the VM's slot.
TEST(ScriptEngine, AnErrorHandlerMayReplaceItselfWhileItRuns)
{
    HSQUIRRELVM v = sq_open(1024);
    // The handler holds t as a free variable. It unsets itself and collects while running, and t
    // must still be readable afterwards.
    const char* text = "local t = {v = 3}; t.me <- t\n"
                       "seterrorhandler(function(e) : (t) { seterrorhandler(null); collectgarbage(); ::seen <- t.me.v })\n"
                       "t = null\n"
                       "throw \"boom\"\n";
    // The throw is never caught, so runText reports failure even though the handler ran.
    EXPECT_FALSE(runText(v, text, "handler.nut", SQTrue));
    sq_pushstring(v, "seen", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, 1)));
    SQInteger seen = 0;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &seen)));
    EXPECT_EQ(seen, 3);
    sq_close(v);
}

// The program holds values on the API stack while scripts run and collect.
TEST(ScriptEngine, CollectionKeepsWhatTheApiStackHolds)
{
    HSQUIRRELVM v = sq_open(1024);
    const char* text = "::keep <- {v = 11}; keep.me <- keep\n"
                       "function drop() { delete ::keep; return collectgarbage() }\n"
                       "function collect() { return collectgarbage() }\n";
    ASSERT_TRUE(runText(v, text, "held.nut", SQFalse));

    sq_pushstring(v, "keep", -1);
    // The table is held at stack index 2 while scripts run.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, 1)));  // stack: root, keep
    sq_pushstring(v, "drop", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, 1)));
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)));
    SQInteger freed = -1;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &freed)));
    // drop deletes the only root slot holding keep, yet the collection frees nothing because the
    // API stack still holds it.
    EXPECT_EQ(freed, 0);
    // Drops the drop closure and its result, keeping root and keep.
    sq_settop(v, 2);

    sq_pushstring(v, "me", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, 2)));
    sq_pushstring(v, "v", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    SQInteger x = 0;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &x)));
    EXPECT_EQ(x, 11);

    // Once the stack lets go, the next collection frees it.
    sq_settop(v, 1);
    sq_pushstring(v, "collect", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, 1)));
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)));
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &freed)));
    // With the stack released, the self-referencing table is the one object the collection frees.
    EXPECT_EQ(freed, 1);
    sq_close(v);
}

}  // namespace
