#include "kernel/crash_trace.h"

#include <execinfo.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Its own stack, so an overflow of the thread's stack can still be traced.
alignas(16) char l_alt_stack[64 * 1024];

void say(const char* s)
{
    ssize_t ignored = write(STDERR_FILENO, s, strlen(s));
    (void)ignored;
}

// Only async-signal-safe calls: write, and backtrace after its first call
// (made at install, which loads the unwinder ahead of time).
void onFatalSignal(int sig)
{
    char number[16];
    int n = 0;
    char digits[16];
    for (int v = sig; v > 0 || n == 0; v /= 10) digits[n++] = char('0' + v % 10);
    for (int i = 0; i < n; ++i) number[i] = digits[n - 1 - i];
    number[n] = '\0';
    say("kelmor: fatal signal ");
    say(number);
    say(", backtrace:\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // The handler was reset on entry: the signal now ends the process.
    raise(sig);
}

}  // namespace

void InstallCrashBacktrace()
{
    void* warm[1];
    backtrace(warm, 1);
    stack_t ss{};
    ss.ss_sp = l_alt_stack;
    ss.ss_size = sizeof l_alt_stack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa{};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
    for (int sig : kFatalSignals) {
        sigaction(sig, &sa, nullptr);
    }
}
