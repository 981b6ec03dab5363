#include "infrastructure/CvLogs.h"

#include "infrastructure/LogOutputMMF.h"
#include "platform/CrashHandler.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>

namespace cvp {

namespace {

const char* const kStartedLine = "----- Started [x64] ----------------------------------------------------------";
const char* const kFinishedLine = "----- Finished ---------------------------------------------------------------";

std::string Demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(name);
}

std::string ExceptionClassName(const std::exception& e) {
    if (auto* ours = dynamic_cast<const cvp::Exception*>(&e)) return ours->ClassName();
    return Demangled(typeid(e).name());
}

}  // namespace

// ---- levels and records ------------------------------------------------------------------------

const char* LogLevelName(uint8_t level) {
    static const char* const names[] = {"", "AUX", "TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL"};
    return level <= 7 ? names[level] : "";
}

uint8_t VerbosityMask(TLogVerbosity verbosity) {
    switch (verbosity) {
        case lvError: return 0xC3;
        case lvWarning: return 0xE3;
        case lvDetail: return 0xF3;
        default: return 0xFF;
    }
}

std::string TLogInfo::AsString() const {
    TDateTimeParts t = DecodeDateTime(Time);
    std::string line =
        Format("%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d", t.Day, t.Month, t.Year, t.Hour, t.Minute, t.Second, t.MilliSecond);
    line += ' ';
    line += LogLevelName(Level);
    line += ' ';
    if (ThreadID != 0) line += '[';
    if (!ThreadName.empty()) line += ThreadName + ",";
    if (ThreadID != 0) line += std::to_string(ThreadID) + "]: ";
    line += Value;
    return line;
}

uint32_t LogThreadId() {
    auto tid = static_cast<pid_t>(syscall(SYS_gettid));
    return tid == getpid() ? 0 : static_cast<uint32_t>(tid);
}

// ---- option classes ------------------------------------------------------------------------

namespace {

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
std::vector<TLogOptionProperty> TLogFilePlainTextOptions::Save() const {
    return {Text("FileName", FileName), Enum("Mode", Mode), Enum("OpenFolder", OpenFolder ? 1 : 0)};
}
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

std::unique_ptr<TLogFileOptions> CreateLogFileOptions(std::string_view className) {
    if (className == "TLogFilePlainTextOptions") return std::make_unique<TLogFilePlainTextOptions>();
    if (className == "TLogFileMemoryOptions") return std::make_unique<TLogFileMemoryOptions>();
    if (className == "TLogFileConsoleOptions") return std::make_unique<TLogFileConsoleOptions>();
    return nullptr;
}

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
    std::map<std::string, TLogOutput::TCreator, std::less<>> Creators;
};

// The built-in outputs are registered when the registry is first used.
TOutputRegistry& Outputs() {
    static TOutputRegistry* registry = [] {
        auto* r = new TOutputRegistry;
        r->Creators["file"] = [](const TLoggerOptions& o) { return std::make_unique<TLogOutputLocal>(o); };
        r->Creators["mmf"] = [](const TLoggerOptions& o) { return std::make_unique<TLogOutputMMF>(o); };
        return r;
    }();
    return *registry;
}

}  // namespace

TLogOutput::TLogOutput(const TLoggerOptions& options)
    : FOptions(options), FLoggerMutex(options.Server + "_" + std::to_string(getpid())) {}

void TLogOutput::RegisterOutput(const std::string& proto, TCreator creator) {
    auto& r = Outputs();
    std::lock_guard lock(r.Lock);
    r.Creators[proto] = std::move(creator);
}

TLogOutput::TCreator TLogOutput::Get(std::string_view proto) {
    auto& r = Outputs();
    std::lock_guard lock(r.Lock);
    auto it = r.Creators.find(proto);
    return it == r.Creators.end() ? TCreator() : it->second;
}

TLogOutputLocal::~TLogOutputLocal() {
    if (FHandle >= 0) close(FHandle);
}

bool TLogOutputLocal::Connect() {
    std::string name;
    if (auto* plain = dynamic_cast<const TLogFilePlainTextOptions*>(FOptions.Log.get()))
        name = plain->FileName;
    else if (auto* memory = dynamic_cast<const TLogFileMemoryOptions*>(FOptions.Log.get()))
        name = memory->FileName;
    if (name.empty()) return false;
    std::error_code ec;
    std::filesystem::path path(name);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Always appends; written through so that the lines survive a crash of the machine too.
    FHandle = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_DSYNC, 0644);
    return FHandle >= 0;
}

bool TLogOutputLocal::Send(const TLogInfo& info) {
    if (FHandle < 0) return false;
    std::string line = info.AsString() + "\r\n";
    ssize_t n = write(FHandle, line.data(), line.size());
    return n == static_cast<ssize_t>(line.size());
}

// ---- queue -----------------------------------------------------------------------------------

void TLoggerQueue::Enqueue(TLogInfo value) {
    std::lock_guard lock(FCS);
    FQueue.push_back(std::move(value));
}

bool TLoggerQueue::Dequeue(TLogInfo& value) {
    std::lock_guard lock(FCS);
    if (FQueue.empty()) return false;
    value = std::move(FQueue.front());
    FQueue.pop_front();
    return true;
}

std::size_t TLoggerQueue::Count() const {
    std::lock_guard lock(FCS);
    return FQueue.size();
}

// ---- guards ----------------------------------------------------------------------------------

class TLoggerMethodGuard {
public:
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

TTraceRec::TTraceRec(std::unique_ptr<TLoggerMethodGuard> ref) : Ref(std::move(ref)) {}
TTraceRec::TTraceRec(TTraceRec&&) noexcept = default;
TTraceRec& TTraceRec::operator=(TTraceRec&&) noexcept = default;
TTraceRec::~TTraceRec() = default;
void TTraceRec::Release() { Ref.reset(); }

// ---- logger ----------------------------------------------------------------------------------

TLogger::TLogger() = default;

TLogger::~TLogger() {
    std::lock_guard lock(FCS);
    Stop(false);
}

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
        std::lock_guard ev(FEventLock);
        FTerminate = false;
    }
    TLogOutput::TCreator create = TLogOutput::Get(FOptions->Protocol());
    if (!create) return;  // unknown protocol: logging stays off
    FOutput = create(*FOptions);
    if (!FOutput->Connect()) {
        Stop(false);
        return;
    }
    if (FMode != ldoInternalFile) {
        FThread = std::thread([this] {
            pthread_setname_np(pthread_self(), "LoggerThread");
            std::unique_lock ev(FEventLock);
            FEventChanged.wait(ev, [this] { return FTerminate; });
        });
    }
}

void TLogger::Stop(bool waitEmpty) {
    if (waitEmpty && FQueue) {
        // Bounded: a queue that nobody drains must not hang the end of the program.
        for (int i = 0; i < 1000 && FQueue->Count() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    {
        std::lock_guard ev(FEventLock);
        FTerminate = true;
    }
    FEventChanged.notify_all();
    if (FThread.joinable()) FThread.join();
    FOutput.reset();
}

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
    if (level > 7) return;
    std::lock_guard lock(FCS);
    if (!FOptions || !(VerbosityMask(FOptions->Verbosity) & (1u << level)) || !ActiveLocked()) return;
    Write(value, level);
}

void TLogger::Write(std::string_view value, TuLogLevel level) {
    TLogInfo info;
    info.Level = level;
    info.ThreadID = LogThreadId();
    info.Value = std::string(value);
    info.Time = NowDateTime();
    bool sent = false;
    try {
        sent = FOutput->Send(info);
    } catch (const std::exception&) {
        sent = false;
    }
    if (sent || FMode == ldoInternalFile) return;
    // The log server failed: this record and all later ones go to "<log file>.internal.txt".
    auto fallback = std::make_unique<TLoggerOptions>();
    fallback->Server = "file://";
    fallback->Verbosity = lvDebug;
    std::filesystem::path name(Log::FileName());
    name.replace_extension(".internal.txt");
    fallback->Log = std::make_unique<TLogFilePlainTextOptions>(name.string());
    Init(std::move(fallback), FMode);
    if (FOutput) FOutput->Send(info);
}

TTraceRec TLogger::TraceMethod(std::string_view method, TuLogLevel level) {
    Log(std::string(method) + " Method entered", level);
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

void SetFileName(TFacadeState& s, std::string name) {
    std::lock_guard lock(s.NameLock);
    s.FileName = std::move(name);
}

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

std::string Joined(std::string_view source, std::string_view msg) {
    std::string s(source);
    s += ' ';
    s += msg;
    return s;
}

// Builds the options of a mode and hands them to the logger; mode 0 leaves it unconfigured.
void Configure(TFacadeState& s) {
    if (s.Mode == ldoNoLog) return;
    auto options = std::make_unique<TLoggerOptions>();
    if (s.Mode == ldoInternalFile) {
        options->Server = "file://";
    } else {
        std::filesystem::path server = LogServerProgram();
        options->ServerApp = server.string();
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

void Log::Write(std::string_view text) { Emit(text, ulogINDIRECT); }
void Log::Trace(std::string_view msg) { Emit(msg, ulogINDIRECT); }
void Log::Trace(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogINDIRECT); }
void Log::Debug(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogDEBUG); }
void Log::Info(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogINFO); }
void Log::Warning(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogWARNING); }
void Log::Error(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogERROR); }
void Log::Fatal(std::string_view source, std::string_view msg) { Emit(Joined(source, msg), ulogFATAL); }

void Log::Exception(std::string_view source, const std::exception* e) {
    std::string text = "EXCEPTION " + std::string(source) + " ";
    text += e ? ExceptionClassName(*e) + ": " + e->what() : std::string("nil");
    Emit(text, ulogFATAL);
}

void Log::CaughtException(std::string_view source, const std::exception& e) {
    // The last exception logged on this thread is kept alive, so its identity cannot be reused.
    thread_local std::exception_ptr tLastLogged;
    std::exception_ptr current = std::current_exception();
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
    if (s.Folder.empty()) s.Folder = (UserProfileFolder() / ProgramStem() / "Logs").string() + "/";
    return s.Folder;
}

void Log::Initialize(TLogDataOutput output) {
    auto& s = State();
    std::lock_guard lock(s.Lock);
    TDateTimeParts t = DecodeDateTime(NowDateTime());
    std::string name = LogFolder() + "LOG_" + ProgramStem() + "_" +
                       Format("%.2d %.2d %.2d %.2d %.2d %.2d %d", t.Year % 100, t.Month, t.Day, t.Hour, t.Minute,
                              t.Second, t.MilliSecond) +
                       ".txt";
    if (CrashHandlerInstalled()) SetCrashReportFolder(std::filesystem::path(name).parent_path());
    SetFileName(s, std::move(name));
    s.Mode = output;
    Configure(s);
}

void Log::Finalize() {
    auto& s = State();
    std::lock_guard lock(s.Lock);
    Emit("{\"success\":true}", ulogAUXILIARY);
    if (s.Logger) s.Logger->Init(nullptr, s.Mode);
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

void Log::MoveToPath(const std::string& fileName) {
    auto& s = State();
    std::lock_guard lock(s.Lock);
    if (s.Logger) s.Logger->Init(nullptr, s.Mode);
    std::error_code ec;
    if (s.Mode != ldoNoLog && std::filesystem::exists(s.FileName, ec)) {
        std::filesystem::path target(fileName);
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
        std::filesystem::copy_file(s.FileName, target, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            // The old file stays the log; nothing written so far is lost.
            Configure(s);
            throw cvp::Exception("Cannot move the log to " + fileName + ": " + ec.message());
        }
    }
    SetFileName(s, fileName);
    Configure(s);
}

bool Log::Active() { return CurrentLogger()->Active(); }

std::shared_ptr<TLogger> Log::Logger() { return CurrentLogger(); }

// ---- start-up --------------------------------------------------------------------------------

bool FindCmdLineSwitch(const std::vector<std::string>& args, std::string_view name) {
    for (const auto& a : args)
        if (a.size() > 1 && (a[0] == '-' || a[0] == '/') && utf8::SameText(std::string_view(a).substr(1), name))
            return true;
    return false;
}

TLogDataOutput LogModeFromSwitches(const std::vector<std::string>& args, const std::filesystem::path& serverProgram) {
    TLogDataOutput mode = ldoNoLog;
    if (FindCmdLineSwitch(args, "nolog"))
        mode = ldoNoLog;
    else if (FindCmdLineSwitch(args, "internallog"))
        mode = ldoInternalFile;
    else if (FindCmdLineSwitch(args, "log") || FindCmdLineSwitch(args, "infolog"))
        mode = ldoFile;
    else if (FindCmdLineSwitch(args, "log2"))
        mode = ldoConsole;
    std::error_code ec;
    if (mode >= ldoMemory && !std::filesystem::exists(serverProgram, ec)) mode = ldoInternalFile;
    return mode;
}

std::filesystem::path LogServerProgram() { return ProgramFolder() / "CvLogger"; }

TLogSession::TLogSession(int argc, const char* const* argv) {
    std::vector<std::string> args;
    std::string commandLine;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) {
            args.emplace_back(argv[i]);
            commandLine += ' ';
        }
        commandLine += argv[i];
    }
    if (!FindCmdLineSwitch(args, "nolog")) InstallCrashHandler(Log::LogFolder());
    Log::Initialize(LogModeFromSwitches(args, LogServerProgram()));
    Log::Write(commandLine);
    Log::Write(kStartedLine);
}

TLogSession::~TLogSession() {
    Log::Write(kFinishedLine);
    Log::Finalize();
}

}  // namespace cvp
