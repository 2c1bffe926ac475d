// The process entry's steps (main): the process prepared, the engine's command
// line, then the UI framework's application main with the controller.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <typeinfo>
#include <unistd.h>

#include <cxxabi.h>

#include "Classes/Korva/ShellServices.h"
#include "Classes/KorvaAppController.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
bool s_GyroscopeFeatureSwitch = true;
bool s_PreciseTouchFeatureSwitch = true;

std::terminate_handler s_PreviousTerminate = nullptr;
constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Slot i keeps the earlier action for kFatalSignals[i], so the two arrays share one order: SIGBUS
// is at index 2 in both.
struct sigaction s_PreviousActions[sizeof(kFatalSignals) / sizeof(kFatalSignals[0])];
// Set by the first fatal signal and never cleared: a different fault during the report skips
// reporting and goes on to the previous handler.
volatile std::sig_atomic_t s_ReportingFatal = 0;

// Uses the descriptor directly, without stdio buffers or allocation, because the signal handler
// calls it too. Null writes nothing.
void WriteText(const char* text)
{
    if (text != nullptr)
    {
        const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
        (void)written;
    }
}

void WriteStack()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Writes straight to the descriptor; backtrace_symbols would allocate its result, which could
    // fail once the heap is damaged.
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

// "Uncaught exception: <type>: <message>\n<stack>"
void ReportUncaught(const char* type, const char* message)
{
    WriteText("Uncaught exception: ");
    WriteText(type);
    WriteText(": ");
    WriteText(message);
    WriteText("\n");
    WriteStack();
}

void OnTerminate()
{
    const std::exception_ptr current = std::current_exception();
    // Null when terminate was called with no exception in flight, as for a joinable std::thread
    // being destroyed; nothing is reported then.
    if (current != nullptr)
    {
        const std::type_info* type = abi::__cxa_current_exception_type();
        int status = 0;
        char* name = type != nullptr ? abi::__cxa_demangle(type->name(), nullptr, nullptr, &status) : nullptr;
        const char* message = "";
        try
        {
            // Rethrowing gives access to what(). current keeps the exception alive, so message
            // stays valid after the catch block. A thrown int leaves message empty and is reported
            // as "int".
            std::rethrow_exception(current);
        }
        catch (const std::exception& exception)
        {
            message = exception.what();
        }
        catch (...)
        {
        }
        ReportUncaught(name != nullptr ? name : (type != nullptr ? type->name() : "unknown"), message);
        std::free(name);
    }
    if (s_PreviousTerminate != nullptr)
        s_PreviousTerminate();
    // A terminate handler must not return. The SIGABRT raised here enters OnFatalSignal, which
    // writes its own report.
    std::abort();
}

void OnFatalSignal(int signal, siginfo_t* info, void* context)
{
    size_t index = 0;
    while (index < sizeof(kFatalSignals) / sizeof(kFatalSignals[0]) && kFatalSignals[index] != signal)
        ++index;
    if (s_ReportingFatal == 0)
    {
        s_ReportingFatal = 1;
        ReportUncaught("signal", strsignal(signal));
    }
    if (index == sizeof(kFatalSignals) / sizeof(kFatalSignals[0]))
        return;
    // The handler kept before: its own function, or the default action again.
    const struct sigaction& previous = s_PreviousActions[index];
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
    {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr)
    {
        previous.sa_handler(signal);
        return;
    }
    // Reached when the earlier action was default or ignore. The signal is blocked while its
    // handler runs, so the raised one stays pending and takes the default action once this
    // function returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
} // namespace

// Call once: a second call would save OnTerminate and OnFatalSignal as their own predecessors, and
// the chaining would loop.
void KorvaInstallUncaughtExceptionLogger()
{
    s_PreviousTerminate = std::set_terminate(&OnTerminate);
    for (size_t i = 0; i < sizeof(kFatalSignals) / sizeof(kFatalSignals[0]); ++i)
    {
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_sigaction = &OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kFatalSignals[i], &action, &s_PreviousActions[i]);
    }
}

void KorvaPrepareProcess()
{
    KorvaInstallUncaughtExceptionLogger();
    KorvaSetSystemVersionFlags(UIKitDevice::GetSystemVersion());
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // Standard output that cannot seek (a pipe, a terminal) is not kept: the
    // console is copied to the system log too.
    if (std::ftell(stdout) < 0)
        SetConsolePrintHook(&KorvaConsolePrintHook);
}

void KorvaClearFeatureSwitches()
{
    // Nothing here sets the switches back to true, so the getters return false from
    // beforeApplication onwards.
    s_GyroscopeFeatureSwitch = false;
    s_PreciseTouchFeatureSwitch = false;
}

bool KorvaGetGyroscopeFeatureSwitch()
{
    return s_GyroscopeFeatureSwitch;
}

bool KorvaGetPreciseTouchFeatureSwitch()
{
    return s_PreciseTouchFeatureSwitch;
}

int KorvaMain(int argc, const char** argv, void (*beforeApplication)())
{
    static const int s_RegisteredModules = 0;
    KorvaPrepareProcess();
    KorvaParseCommandLine(argc, argv);
    std::printf("-> registered mono modules %p\n", static_cast<const void*>(&s_RegisteredModules));
    std::fflush(stdout);
    KorvaClearFeatureSwitches();
    // Writing to a closed pipe or socket now fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (beforeApplication != nullptr)
        beforeApplication();
    // UIApplicationMain finds the delegate class by its name, so the class must be registered
    // before that call, which normally does not return.
    KorvaAppController::RegisterClass();
    UIApplicationMain(argc, const_cast<char**>(argv), nullptr, KorvaAppController::kClassName);
    return 0;
}
