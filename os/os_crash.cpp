// Fault signals, the alternate signal stack, stack bounds and frame probes.

#include "os/os_crash.h"

#include "os/os_memory_maps.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

const int os_aiCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr int CT_CRASH_SIGNALS = sizeof(os_aiCrashSignals) / sizeof(os_aiCrashSignals[0]);

struct sigaction os_asaPrevious[CT_CRASH_SIGNALS];
std::atomic<OsCrashCallback> os_pfCrashCallback{nullptr};
std::atomic<bool> os_bSignalsInstalled{false};
void *os_pvInstallerAltStack = nullptr;

// The calling thread's stack, [low, high); both 0 while unknown.
thread_local UQUAD os_uqStackLow = 0;
thread_local UQUAD os_uqStackHigh = 0;

// Lowest addresses that a runaway stack touches below its limit: the guard gap
// the kernel keeps below a growing stack, and a little more for large frames.
constexpr UQUAD STACK_OVERFLOW_REACH = (1u << 20) + (64u << 10);

// A fault this close to the stack pointer, on a thread with unknown bounds, is
// taken for an overflow.
constexpr UQUAD STACK_POINTER_REACH = 64u << 10;

ULONG ExceptionCodeOf(int iSignal, const siginfo_t *psi, UQUAD uqRSP) {
  switch (iSignal) {
    case SIGSEGV: {
      UQUAD uqAddr = reinterpret_cast<UQUAD>(psi->si_addr);
      if (os_uqStackLow != 0) {
        if (uqAddr < os_uqStackLow + 4096 && uqAddr + STACK_OVERFLOW_REACH >= os_uqStackLow) {
          return OSX_STACK_OVERFLOW;
        }
      } else if (uqAddr + STACK_POINTER_REACH >= uqRSP && uqAddr <= uqRSP + STACK_POINTER_REACH) {
        return OSX_STACK_OVERFLOW;
      }
      return OSX_ACCESS_VIOLATION;
    }
    case SIGBUS: return psi->si_code == BUS_ADRALN ? OSX_DATATYPE_MISALIGNMENT : OSX_IN_PAGE_ERROR;
    case SIGFPE:
      switch (psi->si_code) {
        case FPE_INTDIV: return OSX_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return OSX_INT_OVERFLOW;
        case FPE_FLTDIV: return OSX_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return OSX_FLT_OVERFLOW;
        case FPE_FLTUND: return OSX_FLT_UNDERFLOW;
        case FPE_FLTRES: return OSX_FLT_INEXACT_RESULT;
        case FPE_FLTSUB: return OSX_ARRAY_BOUNDS_EXCEEDED;
        default: return OSX_FLT_INVALID_OPERATION;
      }
    case SIGILL:
      return (psi->si_code == ILL_PRVOPC || psi->si_code == ILL_PRVREG) ? OSX_PRIV_INSTRUCTION
                                                                        : OSX_ILLEGAL_INSTRUCTION;
    case SIGTRAP: return psi->si_code == TRAP_TRACE ? OSX_SINGLE_STEP : OSX_BREAKPOINT;
    default: return OSX_FATAL_APP_EXIT;
  }
}

void FillContext(OsCrashContext &ctx, int iSignal, const siginfo_t *psi, const ucontext_t *puc) {
  const greg_t *pg = puc->uc_mcontext.gregs;
  ctx.oc_slSignal = iSignal;
  ctx.oc_strSystemText = sigdescr_np(iSignal);
  ctx.oc_uqDataAddress = reinterpret_cast<UQUAD>(psi->si_addr);
  ctx.oc_uqRAX = UQUAD(pg[REG_RAX]);
  ctx.oc_uqRBX = UQUAD(pg[REG_RBX]);
  ctx.oc_uqRCX = UQUAD(pg[REG_RCX]);
  ctx.oc_uqRDX = UQUAD(pg[REG_RDX]);
  ctx.oc_uqRSI = UQUAD(pg[REG_RSI]);
  ctx.oc_uqRDI = UQUAD(pg[REG_RDI]);
  ctx.oc_uqR8 = UQUAD(pg[REG_R8]);
  ctx.oc_uqR9 = UQUAD(pg[REG_R9]);
  ctx.oc_uqR10 = UQUAD(pg[REG_R10]);
  ctx.oc_uqR11 = UQUAD(pg[REG_R11]);
  ctx.oc_uqR12 = UQUAD(pg[REG_R12]);
  ctx.oc_uqR13 = UQUAD(pg[REG_R13]);
  ctx.oc_uqR14 = UQUAD(pg[REG_R14]);
  ctx.oc_uqR15 = UQUAD(pg[REG_R15]);
  ctx.oc_uqRIP = UQUAD(pg[REG_RIP]);
  ctx.oc_uqRSP = UQUAD(pg[REG_RSP]);
  ctx.oc_uqRBP = UQUAD(pg[REG_RBP]);
  ctx.oc_uqFlags = UQUAD(pg[REG_EFL]);
  // The packed selector word holds CS, GS, FS and (on kernels that save it) SS.
  UQUAD uqSel = UQUAD(pg[REG_CSGSFS]);
  ctx.oc_uwCS = UWORD(uqSel);
  ctx.oc_uwGS = UWORD(uqSel >> 16);
  ctx.oc_uwFS = UWORD(uqSel >> 32);
  ctx.oc_uwSS = UWORD(uqSel >> 48);
  // DS and ES are not part of a 64-bit context; they are the same for every
  // user-mode instruction, so the handler's own values are the fault's.
  UWORD uwDS = 0, uwES = 0;
  __asm__ volatile("mov %%ds, %0" : "=r"(uwDS));
  __asm__ volatile("mov %%es, %0" : "=r"(uwES));
  ctx.oc_uwDS = uwDS;
  ctx.oc_uwES = uwES;
  ctx.oc_ulExceptionCode = ExceptionCodeOf(iSignal, psi, ctx.oc_uqRSP);
}

int SignalIndex(int iSignal) {
  for (int i = 0; i < CT_CRASH_SIGNALS; i++) {
    if (os_aiCrashSignals[i] == iSignal) return i;
  }
  return -1;
}

// What was in force before us gets the signal; without a handler there, the
// process ends as it would have without us.
void ForwardSignal(int iSignal, siginfo_t *psi, void *pvContext) {
  int i = SignalIndex(iSignal);
  if (i >= 0) {
    const struct sigaction &sa = os_asaPrevious[i];
    if (sa.sa_flags & SA_SIGINFO) {
      if (sa.sa_sigaction != nullptr) {
        sa.sa_sigaction(iSignal, psi, pvContext);
        return;
      }
    } else if (sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN) {
      sa.sa_handler(iSignal);
      return;
    }
  }
  struct sigaction saDefault;
  std::memset(&saDefault, 0, sizeof(saDefault));
  saDefault.sa_handler = SIG_DFL;
  sigemptyset(&saDefault.sa_mask);
  sigaction(iSignal, &saDefault, nullptr);
  // Blocked while we run: delivered, with the default action, on return.
  raise(iSignal);
}

void CrashSignalHandler(int iSignal, siginfo_t *psi, void *pvContext) {
  int iErrno = errno;
  OsCrashCallback pf = os_pfCrashCallback.load();
  if (pf != nullptr) {
    OsCrashContext ctx;
    std::memset(&ctx, 0, sizeof(ctx));
    FillContext(ctx, iSignal, psi, static_cast<const ucontext_t *>(pvContext));
    pf(ctx);
  }
  ForwardSignal(iSignal, psi, pvContext);
  errno = iErrno;
}

// The alternate stack's mapping: a bookkeeping page, a guard page, the stack.
struct AltStackHeader {
  stack_t ash_ssPrevious;
  size_t ash_ctMapping;
};

size_t PageSize(void) { return size_t(sysconf(_SC_PAGESIZE)); }

}  // namespace

void *osInstallAltStack(void) {
  const size_t ctPage = PageSize();
  size_t ctStack = 256u << 10;
  long slMin = sysconf(_SC_SIGSTKSZ);
  if (slMin > 0 && size_t(slMin) * 4 > ctStack) ctStack = size_t(slMin) * 4;
  ctStack = (ctStack + ctPage - 1) / ctPage * ctPage;
  const size_t ctMapping = 2 * ctPage + ctStack;
  void *pv = mmap(nullptr, ctMapping, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (pv == MAP_FAILED) return nullptr;
  char *pch = static_cast<char *>(pv);
  mprotect(pch + ctPage, ctPage, PROT_NONE);
  AltStackHeader *pash = static_cast<AltStackHeader *>(pv);
  pash->ash_ctMapping = ctMapping;
  stack_t ss;
  std::memset(&ss, 0, sizeof(ss));
  ss.ss_sp = pch + 2 * ctPage;
  ss.ss_size = ctStack;
  ss.ss_flags = 0;
  if (sigaltstack(&ss, &pash->ash_ssPrevious) != 0) {
    munmap(pv, ctMapping);
    return nullptr;
  }
  return pv;
}

void osRemoveAltStack(void *pvToken) {
  if (pvToken == nullptr) return;
  AltStackHeader *pash = static_cast<AltStackHeader *>(pvToken);
  stack_t ssPrevious = pash->ash_ssPrevious;
  if (ssPrevious.ss_sp == nullptr) ssPrevious.ss_flags = SS_DISABLE;
  ssPrevious.ss_flags &= SS_DISABLE;
  sigaltstack(&ssPrevious, nullptr);
  munmap(pvToken, pash->ash_ctMapping);
}

void osInstallCrashSignals(OsCrashCallback pfCallback) {
  os_pfCrashCallback.store(pfCallback);
  osCaptureTimeZone();
  osRememberStackBounds();
  if (os_bSignalsInstalled.load()) return;
  os_pvInstallerAltStack = osInstallAltStack();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof(sa));
  sa.sa_sigaction = CrashSignalHandler;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // A fault inside the handler is not handled again: with every fault signal
  // blocked, the kernel ends the process instead.
  sigemptyset(&sa.sa_mask);
  for (int iSignal : os_aiCrashSignals) sigaddset(&sa.sa_mask, iSignal);
  for (int i = 0; i < CT_CRASH_SIGNALS; i++) {
    sigaction(os_aiCrashSignals[i], &sa, &os_asaPrevious[i]);
  }
  os_bSignalsInstalled.store(true);
}

void osRestoreCrashSignals(void) {
  if (!os_bSignalsInstalled.load()) return;
  for (int i = 0; i < CT_CRASH_SIGNALS; i++) {
    sigaction(os_aiCrashSignals[i], &os_asaPrevious[i], nullptr);
  }
  os_bSignalsInstalled.store(false);
  os_pfCrashCallback.store(nullptr);
  osRemoveAltStack(os_pvInstallerAltStack);
  os_pvInstallerAltStack = nullptr;
}

BOOL osCrashSignalsInstalled(void) { return os_bSignalsInstalled.load() ? TRUE : FALSE; }

extern "C" void *__libc_stack_end;

namespace {
// The main thread's stack as the C library describes it, from the mapping
// that holds the stack's start: it ends a page past that start, and reaches
// down by the stack's limit, less what the mapping holds above the start and
// no further than the mapping below. The library reads the maps a kilobyte a
// system call, which is a few dozen at start-up; here they take a few reads.
BOOL MainThreadStack(UQUAD &uqLow, UQUAD &uqHigh) {
  struct rlimit rl;
  if (getrlimit(RLIMIT_STACK, &rl) != 0) return FALSE;
  const uintptr_t ulPage = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t ulAt = reinterpret_cast<uintptr_t>(__libc_stack_end);
  const uintptr_t ulStackEnd = (ulAt & ~(ulPage - 1)) + ulPage;
  uintptr_t ulLastEnd = 0;
  BOOL bFound = FALSE;
  osForEachMapping([&](const OsMapping &om) {
    if (om.om_ulStart <= ulAt && ulAt < om.om_ulEnd) {
      uintptr_t ulSize = uintptr_t(rl.rlim_cur) - (om.om_ulEnd - ulStackEnd);
      ulSize = ulSize / ulPage * ulPage;
      if (ulSize > ulStackEnd - ulLastEnd) ulSize = ulStackEnd - ulLastEnd;
      uqLow = UQUAD(ulStackEnd - ulSize);
      uqHigh = UQUAD(ulStackEnd);
      bFound = TRUE;
      return true;
    }
    ulLastEnd = om.om_ulEnd;
    return false;
  });
  return bFound;
}

// Taken while the program starts, which it does on the main thread.
const pthread_t os_thMain = pthread_self();
}  // namespace

void osRememberStackBounds(void) {
  UQUAD uqLow = 0, uqHigh = 0;
  // Bounds that do not hold the caller's frame are no main thread's.
  const UQUAD uqHere = reinterpret_cast<UQUAD>(__builtin_frame_address(0));
  if (pthread_equal(pthread_self(), os_thMain) && MainThreadStack(uqLow, uqHigh) && uqLow <= uqHere &&
      uqHere < uqHigh) {
    os_uqStackLow = uqLow;
    os_uqStackHigh = uqHigh;
    return;
  }
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void *pvStack = nullptr;
  size_t ctStack = 0;
  if (pthread_attr_getstack(&attr, &pvStack, &ctStack) == 0 && pvStack != nullptr) {
    os_uqStackLow = reinterpret_cast<UQUAD>(pvStack);
    os_uqStackHigh = os_uqStackLow + ctStack;
  }
  pthread_attr_destroy(&attr);
}

void osGetStackBounds(UQUAD &uqLow, UQUAD &uqHigh) {
  uqLow = os_uqStackLow;
  uqHigh = os_uqStackHigh;
}

void osForgetStackBounds(void) {
  os_uqStackLow = 0;
  os_uqStackHigh = 0;
}

namespace {
// A pipe that the kernel reads probed memory into: a write reports EFAULT for
// memory that cannot be read, where touching it would fault. Created once.
std::atomic<UQUAD> os_uqProbePipe{0};

BOOL ProbePipe(int &iRead, int &iWrite) {
  UQUAD uq = os_uqProbePipe.load();
  if (uq == 0) {
    int ai[2];
    if (pipe2(ai, O_NONBLOCK | O_CLOEXEC) != 0) return FALSE;
    UQUAD uqNew = (UQUAD(ULONG(ai[0]) + 1) << 32) | (ULONG(ai[1]) + 1);
    if (os_uqProbePipe.compare_exchange_strong(uq, uqNew)) {
      uq = uqNew;
    } else {
      close(ai[0]);
      close(ai[1]);
    }
  }
  iRead = int(ULONG(uq >> 32) - 1);
  iWrite = int(ULONG(uq) - 1);
  return TRUE;
}

// Raw system calls: a sanitizer's wrappers would inspect the probed memory.
BOOL IsReadable(UQUAD uqAddress, size_t ct) {
  int iRead, iWrite;
  if (!ProbePipe(iRead, iWrite)) return FALSE;
  long slWritten = syscall(SYS_write, iWrite, reinterpret_cast<const void *>(uqAddress), ct);
  if (slWritten <= 0) return FALSE;
  char ach[64];
  syscall(SYS_read, iRead, ach, size_t(slWritten) < sizeof(ach) ? size_t(slWritten) : sizeof(ach));
  return size_t(slWritten) == ct;
}
}  // namespace

BOOL osIsStackFrameReadable(UQUAD uqFrame) {
  const size_t ctFrame = 2 * sizeof(UQUAD);
  if (uqFrame == 0 || uqFrame + ctFrame < uqFrame) return FALSE;
  if (os_uqStackHigh != 0 && (uqFrame < os_uqStackLow || uqFrame + ctFrame > os_uqStackHigh)) {
    return FALSE;
  }
  return IsReadable(uqFrame, ctFrame);
}

// The frame belongs to code that may keep sanitizer bookkeeping around it.
__attribute__((no_sanitize_address)) BOOL osReadStackFrame(UQUAD uqFrame, UQUAD &uqNextFrame, UQUAD &uqReturn) {
  if (!osIsStackFrameReadable(uqFrame)) return FALSE;
  UQUAD auq[2];
  __builtin_memcpy(auq, reinterpret_cast<const void *>(uqFrame), sizeof(auq));
  uqNextFrame = auq[0];
  uqReturn = auq[1];
  return TRUE;
}
