/*
 * Carries a log text from the static `Log` functions to an output chosen by the protocol of the
 * configured server. `Log` keeps the mode, the file name and the shared `TLogger`; its functions
 * cut the text and pass it on, and the logger filters by level, fills a record and sends it on the
 * calling thread. When sending to the log server fails, the logger reconfigures itself to a local
 * file. `Initialize` must come before the first text that is to be kept, and `Finalize` closes the
 * output. Locks are taken in the order facade, logger, file name.
 */
#include "infrastructure/CvLogs.h"

#include "infrastructure/LogBuffer.h"
#include "infrastructure/LogFileWriter.h"
#include "infrastructure/LogOutputMMF.h"
#include "platform/CrashHandler.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/ScopeGuard.h"
#include "platform/Utf8.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

namespace cvp {

namespace {

const char* const kStartedLine = "----- Started [x64] ----------------------------------------------------------";
const char* const kFinishedLine = "----- Finished ---------------------------------------------------------------";

// `__cxa_demangle` allocates its result with malloc, hence `free` as the deleter. A name it cannot
// decode is returned as it stands.
std::string Demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(name);
}

// The package's own exceptions report their class themselves; for others `typeid` on the reference
// gives the thrown type, not `std::exception`.
std::string ExceptionClassName(const std::exception& e) {
    if (auto* ours = dynamic_cast<const cvp::Exception*>(&e)) return ours->ClassName();
    return Demangled(typeid(e).name());
}

}  // namespace

// ---- levels and records ------------------------------------------------------------------------

const char* LogLevelName(uint8_t level) {
    // Indexed by level. Level 0 has an empty name, so its log line shows two blanks after the time
    // stamp.
    static const char* const names[] = {"", "AUX", "TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL"};
    return level <= 7 ? names[level] : "";
}

// Bit n lets level n pass. 0xC3 is 1100 0011: levels 0, 1, 6 (ERROR) and 7 (FATAL). 0xE3 adds 5
// (WARNING), 0xF3 adds 4 (INFO), and 0xFF also lets TRACE and DEBUG through. Levels 0 and 1 pass
// at each verbosity.
uint8_t VerbosityMask(TLogVerbosity verbosity) {
    switch (verbosity) {
        case lvError: return 0xC3;
        case lvWarning: return 0xE3;
        case lvDetail: return 0xF3;
        default: return 0xFF;
    }
}

namespace {

// Writes exactly `width` digits from the right, padded with zeros and without a terminator: 7 in
// width 2 gives "07". Digits that do not fit are dropped, so the caller must choose a sufficient
// width.
void PutDigits(char* at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

}  // namespace

// Appends one record without a line end and leaves what `out` already holds, so a caller can reuse
// its buffer.
void TLogInfo::AppendTo(std::string& out) const {
    char stamp[32];
    // Length of "dd.mm.yyyy hh:mm:ss.zzz": 10 for the date, 1 blank, 12 for the time.
    std::size_t n = 23;
    if (IsValidDateTime(Time)) {
        TDateTimeParts t = DecodeDateTime(Time);
        // The year may have five digits only for the last instant of 9999 rounded up.
        if (t.Year > 9999) {
            // A five-digit year makes the stamp 24 characters long, so the length comes from
            // `copy`, which also stops at the buffer's size.
            n = static_cast<std::size_t>(Format("%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d", t.Day, t.Month, t.Year, t.Hour,
                                                t.Minute, t.Second, t.MilliSecond)
                                             .copy(stamp, sizeof stamp));
        } else {
            // The template supplies the separators; the calls below overwrite only the digits at
            // their fixed offsets.
            std::memcpy(stamp, "00.00.0000 00:00:00.000", 23);
            PutDigits(stamp, t.Day, 2);
            PutDigits(stamp + 3, t.Month, 2);
            PutDigits(stamp + 6, t.Year, 4);
            PutDigits(stamp + 11, t.Hour, 2);
            PutDigits(stamp + 14, t.Minute, 2);
            PutDigits(stamp + 17, t.Second, 2);
            PutDigits(stamp + 20, t.MilliSecond, 3);
        }
    } else {
        std::memcpy(stamp, "??.??.???? ??:??:??.???", 23);
    }
    out.append(stamp, n);
    out += ' ';
    out += LogLevelName(Level);
    out += ' ';
    // Id 0 marks the main thread (see `LogThreadId`) and gets no brackets. Id 42 with the name
    // "Worker" gives "[Worker,42]: " before the text.
    if (ThreadID != 0) out += '[';
    if (!ThreadName.empty()) {
        out += ThreadName;
        out += ',';
    }
    if (ThreadID != 0) {
        char id[16];
        auto [end, ec] = std::to_chars(id, id + sizeof id, ThreadID);
        out.append(id, end);
        out += "]: ";
    }
    out += Value;
}

std::string TLogInfo::AsString() const {
    std::string line;
    // 48 covers the longest fixed part: a stamp of 24, two blanks, a level name of 7, "[" and ",",
    // ten digits of a 32-bit id and "]: ".
    line.reserve(48 + ThreadName.size() + Value.size());
    AppendTo(line);
    return line;
}

namespace {

// Counts forks, so that a thread id cached before a fork is computed again in the child.
std::atomic<uint32_t> gForkGeneration{1};

// The fork handler is registered once, on first use, and runs only in the child, so the parent's
// count and its cached ids stay valid.
uint32_t ForkGeneration() {
    static const bool registered = [] {
        pthread_atfork(nullptr, nullptr, [] { gForkGeneration.fetch_add(1, std::memory_order_relaxed); });
        return true;
    }();
    (void)registered;
    return gForkGeneration.load(std::memory_order_relaxed);
}

}  // namespace

uint32_t LogThreadId() {
    // Asked once per thread (and again after a fork): two system calls otherwise.
    thread_local uint32_t cachedId = 0;
    // The fork counter starts at 1, so 0 never equals it and the first call on a thread always
    // computes the id.
    thread_local uint32_t cachedGeneration = 0;
    uint32_t generation = ForkGeneration();
    if (cachedGeneration != generation) {
        auto tid = static_cast<pid_t>(syscall(SYS_gettid));
        // On Linux the main thread's id equals the process id. After a fork the calling thread is
        // the child's main thread, so its id becomes 0 there.
        cachedId = tid == getpid() ? 0 : static_cast<uint32_t>(tid);
        cachedGeneration = generation;
    }
    return cachedId;
}

// ---- option classes ------------------------------------------------------------------------

namespace {

// These three helpers build the name and value pairs of `Save`: numbers and enumerations use the
// ordinal and leave the text empty, texts leave the ordinal at 0.
TLogOptionProperty Enum(const char* name, int32_t v) { return {TLogOptionProperty::tkEnumeration, name, v, {}}; }
TLogOptionProperty Text(const char* name, std::string v) {
    return {TLogOptionProperty::tkUString, name, 0, std::move(v)};
}
TLogOptionProperty Integer(const char* name, int32_t v) { return {TLogOptionProperty::tkInteger, name, v, {}}; }

bool Is(const TLogOptionProperty& p, const char* name, int32_t kind) { return p.Kind == kind && p.Name == name; }

}  // namespace

std::unique_ptr<TLogFileOptions> TLogFilePlainTextOptions::Clone() const {
    return std::make_unique<TLogFilePlainTextOptions>(*this);
}
// The names and kinds written here must stay equal to those `Load` compares, or a saved property
// is refused when read back.
std::vector<TLogOptionProperty> TLogFilePlainTextOptions::Save() const {
    return {Text("FileName", FileName), Enum("Mode", Mode), Enum("OpenFolder", OpenFolder ? 1 : 0)};
}
// Returns false and changes nothing for an unknown name, a wrong kind or a mode other than 0 and
// 1; the range is tested before the cast to the enumeration.
bool TLogFilePlainTextOptions::Load(const TLogOptionProperty& p) {
    if (Is(p, "FileName", TLogOptionProperty::tkUString))
        FileName = p.Text;
    else if (Is(p, "Mode", TLogOptionProperty::tkEnumeration) && (p.Ordinal == 0 || p.Ordinal == 1))
        Mode = static_cast<TLogFileMode>(p.Ordinal);
    else if (Is(p, "OpenFolder", TLogOptionProperty::tkEnumeration))
        OpenFolder = p.Ordinal != 0;
    else
        return false;
    return true;
}

std::unique_ptr<TLogFileOptions> TLogFileMemoryOptions::Clone() const {
    return std::make_unique<TLogFileMemoryOptions>(*this);
}
std::vector<TLogOptionProperty> TLogFileMemoryOptions::Save() const {
    return {Integer("Count", Count), Text("FileName", FileName)};
}
bool TLogFileMemoryOptions::Load(const TLogOptionProperty& p) {
    if (Is(p, "Count", TLogOptionProperty::tkInteger))
        Count = p.Ordinal;
    else if (Is(p, "FileName", TLogOptionProperty::tkUString))
        FileName = p.Text;
    else
        return false;
    return true;
}

std::unique_ptr<TLogFileOptions> TLogFileConsoleOptions::Clone() const {
    return std::make_unique<TLogFileConsoleOptions>(*this);
}
std::vector<TLogOptionProperty> TLogFileConsoleOptions::Save() const { return {Enum("KeepOpen", KeepOpen ? 1 : 0)}; }
bool TLogFileConsoleOptions::Load(const TLogOptionProperty& p) {
    if (!Is(p, "KeepOpen", TLogOptionProperty::tkEnumeration)) return false;
    KeepOpen = p.Ordinal != 0;
    return true;
}

// The class name must match exactly. The result is null for an unknown one, which the caller has
// to handle.
std::unique_ptr<TLogFileOptions> CreateLogFileOptions(std::string_view className) {
    if (className == "TLogFilePlainTextOptions") return std::make_unique<TLogFilePlainTextOptions>();
    if (className == "TLogFileMemoryOptions") return std::make_unique<TLogFileMemoryOptions>();
    if (className == "TLogFileConsoleOptions") return std::make_unique<TLogFileConsoleOptions>();
    return nullptr;
}

// The output options are owned through a pointer, so a copy clones them by their actual class;
// absent ones stay absent.
TLoggerOptions::TLoggerOptions(const TLoggerOptions& o)
    : ServerApp(o.ServerApp),
      Server(o.Server),
      Client(o.Client),
      Verbosity(o.Verbosity),
      Log(o.Log ? o.Log->Clone() : nullptr) {}

std::string TLoggerOptions::Protocol() const {
    auto p = Server.find("://");
    return p == std::string::npos ? Server : Server.substr(0, p);
}

// ---- outputs ---------------------------------------------------------------------------------

namespace {

struct TOutputRegistry {
    std::mutex Lock;
    // The transparent comparison lets `Get` search with a string view without building a string.
    std::map<std::string, TLogOutput::TCreator, std::less<>> Creators;
};

// The built-in outputs are registered when the registry is first used.
TOutputRegistry& Outputs() {
    // Never freed, so outputs can still be looked up while other static objects are being
    // destroyed.
    static TOutputRegistry* registry = [] {
        auto* r = new TOutputRegistry;
        r->Creators["file"] = [](const TLoggerOptions& o) { return std::make_unique<TLogOutputLocal>(o); };
        r->Creators["mmf"] = [](const TLoggerOptions& o) { return std::make_unique<TLogOutputMMF>(o); };
        return r;
    }();
    return *registry;
}

}  // namespace

// The process id keeps two processes with the same server text apart.
TLogOutput::TLogOutput(const TLoggerOptions& options)
    : FOptions(options), FLoggerMutex(options.Server + "_" + std::to_string(getpid())) {}

// Registering a protocol again replaces its creator, the built-in ones included; an output already
// created is not affected.
void TLogOutput::RegisterOutput(const std::string& proto, TCreator creator) {
    auto& r = Outputs();
    std::lock_guard lock(r.Lock);
    r.Creators[proto] = std::move(creator);
}

// Returns a copy, so the creator runs after the registry lock is released. An unknown protocol
// gives an empty function.
TLogOutput::TCreator TLogOutput::Get(std::string_view proto) {
    auto& r = Outputs();
    std::lock_guard lock(r.Lock);
    auto it = r.Creators.find(proto);
    return it == r.Creators.end() ? TCreator() : it->second;
}

TLogOutputLocal::TLogOutputLocal(const TLoggerOptions& options)
    : TLogOutput(options), FFile(std::make_unique<TLogFileWriter>(kFlushIntervalMs)) {}

TLogOutputLocal::~TLogOutputLocal() = default;

// Takes the file name from plain-text or memory options. Console options, or none, leave it empty
// and the connection fails, after which the logger stays off.
bool TLogOutputLocal::Connect() {
    std::string name;
    if (auto* plain = dynamic_cast<const TLogFilePlainTextOptions*>(FOptions.Log.get()))
        name = plain->FileName;
    else if (auto* memory = dynamic_cast<const TLogFileMemoryOptions*>(FOptions.Log.get()))
        name = memory->FileName;
    if (name.empty()) return false;
    // Always appends.
    return FFile->Open(name, false);
}

bool TLogOutputLocal::Send(const TLogInfo& info) {
    if (!FFile->IsOpen()) return false;
    FLine.clear();
    info.AppendTo(FLine);
    FLine += "\r\n";
    // Comparing the count before and after judges this call alone: an earlier loss does not make
    // the present record count as failed.
    const uint64_t lost = FFile->Lost();
    FFile->Append(FLine);
    // What comes before a crash matters most: errors go to the file at once.
    if (info.Level >= ulogERROR) FFile->Flush();
    return FFile->Lost() == lost;
}

// ---- queue -----------------------------------------------------------------------------------

template <class T>
bool TLoggerQueue::Put(T&& value) {
    // Queued records lie in [FHead, FTail), and FHead <= FTail <= FSlots.size() holds between
    // calls. Slots outside that range keep old records so that their memory can be reused. The
    // result tells whether the queue was empty before this record.
    std::lock_guard lock(FCS);
    const bool wasEmpty = FHead == FTail;
    if (FTail < FSlots.size())
        FSlots[FTail] = std::forward<T>(value);  // assignment keeps the slot's text room
    else
        FSlots.push_back(std::forward<T>(value));
    ++FTail;
    return wasEmpty;
}

bool TLoggerQueue::Enqueue(const TLogInfo& value) { return Put(value); }
bool TLoggerQueue::Enqueue(TLogInfo&& value) { return Put(std::move(value)); }

// Swaps the caller's used batch against the filled slots, so both vectors keep circulating. Only
// the first `count` entries of the batch are new; whatever follows is left over from earlier use.
void TLoggerQueue::TakeAll(std::vector<TLogInfo>& batch, std::size_t& count) {
    // Gives memory back after a burst, and does so before taking the lock, so threads that enqueue
    // do not wait for it.
    if (batch.size() > kKeptSlots) {
        batch.resize(kKeptSlots);
        batch.shrink_to_fit();
    }
    std::lock_guard lock(FCS);
    if (FHead > 0) {
        // Taken one by one before: the queued rest moves to the front.
        std::move(FSlots.begin() + static_cast<std::ptrdiff_t>(FHead),
                  FSlots.begin() + static_cast<std::ptrdiff_t>(FTail), FSlots.begin());
        // With FHead 2 and FTail 5, records 2 to 4 have moved to 0 to 2, FTail becomes 3 and FHead
        // 0. The batch must start at index 0, because the caller gets only a count.
        FTail -= FHead;
        FHead = 0;
    }
    batch.swap(FSlots);
    count = FTail;
    FTail = 0;
}

// Does not wait: an empty queue gives false and leaves `value` alone. Taking the last record sets
// both indexes back to 0, so the slots are filled from the front again.
bool TLoggerQueue::Dequeue(TLogInfo& value) {
    std::lock_guard lock(FCS);
    if (FHead == FTail) return false;
    value = std::move(FSlots[FHead++]);
    if (FHead == FTail) FHead = FTail = 0;
    return true;
}

std::size_t TLoggerQueue::Count() const {
    std::lock_guard lock(FCS);
    return FTail - FHead;
}

// ---- guards ----------------------------------------------------------------------------------

class TLoggerMethodGuard {
public:
    // Remembers the start tick, and the destructor logs the closing line with the ticks elapsed.
    // `keep` holds the logger alive until then; it is null when no shared pointer owns the logger,
    // and then the logger has to outlive the guard.
    TLoggerMethodGuard(std::shared_ptr<TLogger> keep, TLogger* logger, std::string msg, TuLogLevel level)
        : FKeep(std::move(keep)), FLogger(logger), FMsg(std::move(msg)), FLevel(level), FTimeVar(TickCount()) {}
    ~TLoggerMethodGuard() { FLogger->Log(FMsg + " (" + std::to_string(TickCount() - FTimeVar) + ")", FLevel); }

private:
    std::shared_ptr<TLogger> FKeep;
    TLogger* FLogger;
    std::string FMsg;
    TuLogLevel FLevel;
    uint32_t FTimeVar;
};

// The guard class is complete only in this source file, so the members that may destroy it are
// defined here.
TTraceRec::TTraceRec(std::unique_ptr<TLoggerMethodGuard> ref) : Ref(std::move(ref)) {}
TTraceRec::TTraceRec(TTraceRec&&) noexcept = default;
TTraceRec& TTraceRec::operator=(TTraceRec&&) noexcept = default;
TTraceRec::~TTraceRec() = default;
// Writes the closing line now instead of at the end of the scope. A second call finds no guard and
// does nothing.
void TTraceRec::Release() { Ref.reset(); }

// ---- logger ----------------------------------------------------------------------------------

TLogger::TLogger() = default;

TLogger::~TLogger() {
    std::lock_guard lock(FCS);
    Stop(false);
}

// Replaces the configuration; null options switch logging off. Only that final stop waits for
// queued records. The old output is destroyed before its options are replaced.
void TLogger::Init(std::unique_ptr<TLoggerOptions> options, TLogDataOutput mode) {
    std::lock_guard lock(FCS);
    Stop(options == nullptr);
    FOptions = std::move(options);
    FMode = mode;
    if (FOptions) Start();
}

void TLogger::Start() {
    if (!FQueue) FQueue = std::make_unique<TLoggerQueue>();
    {
        // Must be cleared before the thread starts: the flag left by the last `Stop` would end the
        // new thread at once.
        std::lock_guard ev(FEventLock);
        FTerminate = false;
    }
    TLogOutput::TCreator create = TLogOutput::Get(FOptions->Protocol());
    if (!create) return;  // unknown protocol: logging stays off
    FOutput = create(*FOptions);
    if (!FOutput->Connect()) {
        // Drops the output that could not connect, so `ActiveLocked` is false and later log calls
        // return without sending.
        Stop(false);
        return;
    }
    if (FMode != ldoInternalFile) {
        // The thread sends nothing, since `Write` calls the output directly. It waits for `Stop`,
        // and in these modes `ActiveLocked` counts the logger as active only while it is joinable.
        FThread = std::thread([this] {
            pthread_setname_np(pthread_self(), "LoggerThread");
            std::unique_lock ev(FEventLock);
            FEventChanged.wait(ev, [this] { return FTerminate; });
        });
    }
}

// Waits at most 1000 * 10 ms, about ten seconds, for the queue. Calling it again finds no thread
// and no output left to end.
void TLogger::Stop(bool waitEmpty) {
    if (waitEmpty && FQueue) {
        // Bounded: a queue that nobody drains must not hang the end of the program.
        for (int i = 0; i < 1000 && FQueue->Count() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    {
        // The flag changes under the event lock so that the thread cannot miss it between testing
        // and waiting. The lock is released before the join, because the thread needs it to wake
        // up.
        std::lock_guard ev(FEventLock);
        FTerminate = true;
    }
    FEventChanged.notify_all();
    if (FThread.joinable()) FThread.join();
    FOutput.reset();
}

// The caller holds `FCS`. `Start` and `Stop` change `FTerminate` while `Init` or the destructor
// holds that same lock, so reading it here needs no event lock.
bool TLogger::ActiveLocked() const {
    if (!FOutput) return false;
    if (FMode == ldoInternalFile) return true;
    return FThread.joinable() && !FTerminate;
}

bool TLogger::Active() const {
    std::lock_guard lock(FCS);
    return ActiveLocked();
}

TLogVerbosity TLogger::Verbosity() const {
    std::lock_guard lock(FCS);
    return FOptions ? FOptions->Verbosity : lvError;
}

void TLogger::Log(std::string_view value, TuLogLevel level) {
    // The mask has eight bits, so a higher level could never pass it and is refused before the
    // shift.
    if (level > 7) return;
    // Held through the whole send, so records of several threads reach the output one after the
    // other.
    std::lock_guard lock(FCS);
    if (!FOptions || !(VerbosityMask(FOptions->Verbosity) & (1u << level)) || !ActiveLocked()) return;
    Write(value, level);
}

void TLogger::Write(std::string_view value, TuLogLevel level) {
    // The record of the last call is used again (its text keeps its room); a record written
    // while one is being sent (the lock is recursive) gets its own.
    const bool nestedCall = FWriting;
    TLogInfo nested;
    TLogInfo& info = nestedCall ? nested : FRecord;
    FWriting = true;
    // Only the outermost call clears the flag, also when an exception leaves it; a nested one must
    // not free the record still in use.
    ScopeExit done([this, nestedCall] {
        if (!nestedCall) FWriting = false;
    });
    info.Level = level;
    info.ThreadID = LogThreadId();
    info.Value.assign(value);
    info.Time = NowDateTime();
    bool sent = false;
    try {
        sent = FOutput->Send(info);
    } catch (const std::exception&) {
        // An output that throws is treated like one that reports failure, and leads to the same
        // fall-back.
        sent = false;
    }
    // The internal file has nothing further to fall back to, so a record it fails to write is
    // given up.
    if (sent || FMode == ldoInternalFile) return;
    // The log server failed: this record and all later ones go to "<log file>.internal.txt".
    auto fallback = std::make_unique<TLoggerOptions>();
    fallback->Server = "file://";
    fallback->Verbosity = lvDebug;
    std::filesystem::path name(Log::FileName());
    // "LOG_a.txt" becomes "LOG_a.internal.txt". The name kept by `Log` does not change, so a later
    // failure leads to the same file again.
    name.replace_extension(".internal.txt");
    fallback->Log = std::make_unique<TLogFilePlainTextOptions>(name.string());
    const TLogInfo pending = info;  // Init may log
    // Destroys the failed output and takes `FCS` a second time on this thread. The mode stays as
    // it was although the target is now a file.
    Init(std::move(fallback), FMode);
    // The output is null when the fall-back file could not be opened either. The result is
    // ignored, so the pending record is tried there just once.
    if (FOutput) FOutput->Send(pending);
}

TTraceRec TLogger::TraceMethod(std::string_view method, TuLogLevel level) {
    Log(std::string(method) + " Method entered", level);
    // `weak_from_this().lock()` gives null, where `shared_from_this` would throw, for a logger not
    // held by a shared pointer. The returned record must be kept for the scope; if it is
    // discarded, the closing line follows at once.
    return TTraceRec(std::make_unique<TLoggerMethodGuard>(weak_from_this().lock(), this,
                                                          std::string(method) + " Method leaved", level));
}

TTraceRec TLogger::TraceThread(std::string_view threadClassName, uint32_t threadId, TuLogLevel level) {
    std::string head = std::string(threadClassName) + " Thread(#" + std::to_string(threadId) + ") execution ";
    Log(head + "started", level);
    return TTraceRec(std::make_unique<TLoggerMethodGuard>(weak_from_this().lock(), this, head + "finished", level));
}

// ---- facade ----------------------------------------------------------------------------------

namespace {

struct TFacadeState {
    // Recursive because `Initialize` calls `LogFolder`, and `Finalize` logs through
    // `CurrentLogger`, while they hold it.
    std::recursive_mutex Lock;
    // The file name has a lock of its own that is never held while calling the logger, because the
    // logger asks for it (the fall-back file) while it holds its own lock.
    std::mutex NameLock;
    std::string FileName;
    std::string Folder;
    TLogDataOutput Mode = ldoNoLog;
    std::shared_ptr<TLogger> Logger;
};

// Lives to the end of the process, so that late log calls from any teardown are harmless.
TFacadeState& State() {
    static TFacadeState* state = new TFacadeState;
    return *state;
}

// Callers hold the state lock as well, so code under that lock, such as `Configure`, may read the
// name without `NameLock`.
void SetFileName(TFacadeState& s, std::string name) {
    std::lock_guard lock(s.NameLock);
    s.FileName = std::move(name);
}

// Before `Initialize` this makes a logger without options, which drops its texts. The returned
// pointer keeps the logger alive for a call that is still running when `Finalize` lets go of it.
std::shared_ptr<TLogger> CurrentLogger() {
    auto& s = State();
    std::lock_guard lock(s.Lock);
    if (!s.Logger) s.Logger = std::make_shared<TLogger>();
    return s.Logger;
}

void Emit(std::string_view text, TuLogLevel level) {
    try {
        CurrentLogger()->Log(text, level);
    } catch (const std::exception&) {
        // Logging never fails its caller.
    }
}

// The text cut to at most limit bytes, between characters.
std::string_view Cut(std::string_view text, uint32_t limit = kLogMaxText) {
    return text.substr(0, LogFieldLength(text, limit));
}

// The source and the text of a record within the record's kLogMaxText bytes: the source is cut
// first, so that a long source does not take the text's room.
std::string Joined(std::string_view source, std::string_view msg) {
    // With its blank the source takes at most `kLogMaxSource` bytes; the message gets whatever
    // remains of the record.
    std::string s(Cut(source, kLogMaxSource - 1));
    s += ' ';
    s += Cut(msg, static_cast<uint32_t>(kLogMaxText - s.size()));
    return s;
}

// Builds the options of a mode and hands them to the logger; mode 0 leaves it unconfigured.
void Configure(TFacadeState& s) {
    // The caller holds the state lock and has set the mode and the file name, which are both read
    // here.
    if (s.Mode == ldoNoLog) return;
    auto options = std::make_unique<TLoggerOptions>();
    if (s.Mode == ldoInternalFile) {
        options->Server = "file://";
    } else {
        std::filesystem::path server = LogServerProgram();
        options->ServerApp = server.string();
        // The process id in the server name gives each running program a connection of its own.
        options->Server = "mmf://" + server.filename().string() + "_" + std::to_string(getpid());
    }
    options->Verbosity = lvDebug;
    if (s.Mode == ldoMemory)
        options->Log = std::make_unique<TLogFileMemoryOptions>(1000, s.FileName);
    else if (s.Mode == ldoConsole) {
        auto console = std::make_unique<TLogFileConsoleOptions>();
        console->KeepOpen = true;
        options->Log = std::move(console);
    } else
        options->Log = std::make_unique<TLogFilePlainTextOptions>(s.FileName);
    if (!s.Logger) s.Logger = std::make_shared<TLogger>();
    s.Logger->Init(std::move(options), s.Mode);
}

std::string ProgramStem() {
    try {
        return ProgramPath().stem().string();
    } catch (const std::exception&) {
        return "CvP";
    }
}

}  // namespace

void Log::Write(std::string_view text) { Emit(Cut(text), ulogINDIRECT); }
void Log::Trace(std::string_view msg) { Emit(Cut(msg), ulogINDIRECT); }
void Log::Trace(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogINDIRECT); }
void Log::Debug(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogDEBUG); }
void Log::Info(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogINFO); }
void Log::Warning(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogWARNING); }
void Log::Error(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogERROR); }
void Log::Fatal(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogFATAL); }

void Log::Exception(std::string_view source, const std::exception* e) {
    // A null exception is logged as "nil".
    Emit(Joined("EXCEPTION " + std::string(source), e ? ExceptionClassName(*e) + ": " + e->what() : "nil"), ulogFATAL);
}

void Log::CaughtException(std::string_view source, const std::exception& e) {
    // The last exception logged on this thread is kept alive, so its identity cannot be reused.
    thread_local std::exception_ptr tLastLogged;
    // Null outside a handler; the exception then cannot be recognised again and is logged each
    // time.
    std::exception_ptr current = std::current_exception();
    // An exception passed on with `throw;` through three logging handlers is the same object and
    // is logged once. A newly thrown one has another identity and is logged.
    if (current && current == tLastLogged) return;
    tLastLogged = current;
    Exception(source, &e);
    if (auto* ours = dynamic_cast<const cvp::Exception*>(&e); ours && !ours->StackTrace().empty()) {
        std::string stack = ours->StackTrace();
        while (!stack.empty() && stack.back() == '\n') stack.pop_back();
        Write(stack);
    }
}

void Log::CaughtUnknown(std::string_view source) {
    Emit("EXCEPTION " + std::string(source) + " (unknown exception)", ulogFATAL);
}

TTraceRec Log::TraceMethod(std::string_view source) { return CurrentLogger()->TraceMethod(source, ulogTRACE); }

TTraceRec Log::TraceThread(std::string_view threadClassName, uint32_t threadId) {
    return CurrentLogger()->TraceThread(threadClassName, threadId, ulogTRACE);
}

std::string Log::LogFolder() {
    auto& s = State();
    std::lock_guard lock(s.Lock);
    // Worked out once and then kept. The final slash is needed because `Initialize` appends the
    // file name directly.
    if (s.Folder.empty()) s.Folder = (UserProfileFolder() / ProgramStem() / "Logs").string() + "/";
    return s.Folder;
}

void Log::Initialize(TLogDataOutput output) {
    auto& s = State();
    std::lock_guard lock(s.Lock);
    TDateTimeParts t = DecodeDateTime(NowDateTime());
    // 7 March 2024, 09:05:02 and 45 ms gives "24 03 07 09 05 02 45"; the milliseconds are not
    // padded.
    const std::string stem = LogFolder() + "LOG_" + ProgramStem() + "_" +
                             Format("%.2d %.2d %.2d %.2d %.2d %.2d %d", t.Year % 100, t.Month, t.Day, t.Hour, t.Minute,
                                    t.Second, t.MilliSecond);
    // Only the two file modes create the file here; the others just get a name.
    std::string name = output == ldoInternalFile || output == ldoFile ? ClaimFileName(stem) : stem + ".txt";
    if (CrashHandlerInstalled()) SetCrashReportFolder(std::filesystem::path(name).parent_path());
    SetFileName(s, std::move(name));
    // Name and mode must both be set before `Configure`, which builds the options from them.
    s.Mode = output;
    Configure(s);
}

std::string Log::ClaimFileName(const std::string& stem) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(stem).parent_path(), ec);
    for (const std::string& name : {stem + ".txt", stem + "_" + std::to_string(getpid()) + ".txt"}) {
        // O_EXCL makes testing and creating one step, so two programs started in the same
        // millisecond cannot claim the same file. The loser tries the name with its process id.
        // The file stays behind empty for the output to open.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Any other error, such as a missing permission, would hit the second name too. The plain
        // name is returned then, and opening it decides whether there is a log.
        if (errno != EEXIST) break;
    }
    return stem + ".txt";
}

void Log::Finalize() {
    auto& s = State();
    std::lock_guard lock(s.Lock);
    // Must precede the `Init` below, which closes the output.
    Emit("{\"success\":true}", ulogAUXILIARY);
    if (s.Logger) s.Logger->Init(nullptr, s.Mode);
    // A later log call creates a fresh logger without options, so its text is dropped. A trace
    // guard may still hold the old logger, which has no options any more either.
    s.Logger.reset();
    s.Mode = ldoNoLog;
}

TLogDataOutput Log::Mode() {
    auto& s = State();
    std::lock_guard lock(s.Lock);
    return s.Mode;
}

std::string Log::FileName() {
    auto& s = State();
    std::lock_guard lock(s.NameLock);
    return s.FileName;
}

namespace {

// A copy of a log that the log server is still writing can end inside a record (the server's
// write of a group of records may be seen half done); the copy is cut back to its last whole
// line, and the old file keeps the record whole.
void CutToLastLineEnd(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    ScopeExit closeFile([fd] { ::close(fd); });
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char buf[4096];
    // Searches backwards in blocks: a size of 10000 is read as 5904 to 10000, then 1808 to 5904,
    // then 0 to 1808. It stops at the last line feed, mostly after one block.
    for (off_t end = size; end > 0;) {
        const off_t from = end > static_cast<off_t>(sizeof buf) ? end - static_cast<off_t>(sizeof buf) : 0;
        // A failed or short read leaves the copy as it is.
        if (::pread(fd, buf, static_cast<std::size_t>(end - from), from) != end - from) return;
        for (off_t i = end - from; i > 0; --i)
            if (buf[i - 1] == '\n') {
                // `from + i` is the length up to and including the line feed; a file that already
                // ends there is not touched.
                if (from + i != size) (void)!::ftruncate(fd, from + i);
                return;
            }
        end = from;
    }
    // No line feed at all means no whole record, so the copy is emptied.
    if (size > 0) (void)!::ftruncate(fd, 0);
}

}  // namespace

void Log::MoveToPath(const std::string& fileName) {
    auto& s = State();
    std::lock_guard lock(s.Lock);
    // Closes the output first, so that what this program has logged is handed over before the
    // copy. Logging stays off until `Configure` runs again.
    if (s.Logger) s.Logger->Init(nullptr, s.Mode);
    std::error_code ec;
    if (s.Mode != ldoNoLog && std::filesystem::exists(s.FileName, ec)) {
        std::filesystem::path target(fileName);
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
        // The file is copied and the old one stays where it is. Only the error of this step is
        // judged; a folder that could not be created shows up here as well.
        std::filesystem::copy_file(s.FileName, target, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            // The old file stays the log; nothing written so far is lost.
            Configure(s);
            throw cvp::Exception("Cannot move the log to " + fileName + ": " + ec.message());
        }
        CutToLastLineEnd(target.string());
    }
    SetFileName(s, fileName);
    // The local output appends, so new records follow the copied ones.
    Configure(s);
}

bool Log::Active() { return CurrentLogger()->Active(); }

std::shared_ptr<TLogger> Log::Logger() { return CurrentLogger(); }

// ---- start-up --------------------------------------------------------------------------------

bool FindCmdLineSwitch(const std::vector<std::string>& args, std::string_view name) {
    // Compares everything after one leading '-' or '/': "-log2" is not "log", and "--log" does not
    // match because "-log" remains.
    for (const auto& a : args)
        if (a.size() > 1 && (a[0] == '-' || a[0] == '/') && utf8::SameText(std::string_view(a).substr(1), name))
            return true;
    return false;
}

TLogDataOutput LogModeFromSwitches(const std::vector<std::string>& args, const std::filesystem::path& serverProgram) {
    TLogDataOutput mode = ldoNoLog;
    // The order sets the precedence: "nolog" wins over each other switch, and "internallog" over
    // the modes that use the log server.
    if (FindCmdLineSwitch(args, "nolog"))
        mode = ldoNoLog;
    else if (FindCmdLineSwitch(args, "internallog"))
        mode = ldoInternalFile;
    else if (FindCmdLineSwitch(args, "log") || FindCmdLineSwitch(args, "infolog"))
        mode = ldoFile;
    else if (FindCmdLineSwitch(args, "log2"))
        mode = ldoConsole;
    std::error_code ec;
    // Relies on the order of the enumeration: modes from `ldoMemory` on are those that need the
    // server program. When it is missing, or cannot be checked, the program writes its own file.
    if (mode >= ldoMemory && !std::filesystem::exists(serverProgram, ec)) mode = ldoInternalFile;
    return mode;
}

std::filesystem::path LogServerProgram() { return ProgramFolder() / "CvLogger"; }

TLogSession::TLogSession(int argc, const char* const* argv) {
    std::vector<std::string> args;
    std::string commandLine;
    for (int i = 0; i < argc; ++i) {
        // The program name goes into the logged command line but is not searched for switches.
        if (i > 0) {
            args.emplace_back(argv[i]);
            commandLine += ' ';
        }
        commandLine += argv[i];
    }
    // Comes before `Initialize`, which sets the crash report folder only when the handler is
    // already installed.
    if (!FindCmdLineSwitch(args, "nolog")) InstallCrashHandler(Log::LogFolder());
    Log::Initialize(LogModeFromSwitches(args, LogServerProgram()));
    Log::Write(commandLine);
    Log::Write(kStartedLine);
}

TLogSession::~TLogSession() {
    // Must be written before `Finalize`, which closes the log.
    Log::Write(kFinishedLine);
    Log::Finalize();
}

}  // namespace cvp
