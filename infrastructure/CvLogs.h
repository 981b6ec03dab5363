#pragma once
// Logging of the planner side: the facade `Log`, the logger `TLogger` behind it, the record
// `TLogInfo` with its line text, levels and verbosity masks, the log-file option classes, the
// registry of outputs ("file": the process's own text file; "mmf": the log server, LogOutputMMF.h), and the start and end of
// logging from the command line (`TLogSession`). The log server shares the record, the levels,
// the option classes and `TLoggerQueue`.
//
// Command-line switches (a leading "-" or "/", any case, the whole argument):
//   nolog -> no logging; internallog -> own file; log, infolog -> log server writing a file;
//   log2 -> log server console. Without a log server program `CvLogger` beside the program the
//   server modes fall back to the own file. Without a switch nothing is logged.
// Log file: <home>/<program>/Logs/LOG_<program>_<yy mm dd hh nn ss z>.txt
//
// Exceptions: every `cvp::Exception` carries the stack of its origin. The handler at the top of
// a thread, an event loop or a command logs what it catches with `Log::CaughtException` (or runs
// its body through `RunLogged`), which writes the exception and its stack once per exception object.
#include "platform/Exception.h"

#include <cstdint>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace cvp {

class TLogFileWriter;

enum TuLogLevel : uint8_t {
    ulogINDIRECT = 0,
    ulogAUXILIARY = 1,
    ulogTRACE = 2,
    ulogDEBUG = 3,
    ulogINFO = 4,
    ulogWARNING = 5,
    ulogERROR = 6,
    ulogFATAL = 7
};
// "", "AUX", "TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL"; "" above 7.
const char* LogLevelName(uint8_t level);

enum TLogVerbosity : uint8_t { lvError = 0, lvWarning = 1, lvDetail = 2, lvDebug = 3, lvPanic = 4 };
// A record of level L passes when bit L of the mask is set.
uint8_t VerbosityMask(TLogVerbosity verbosity);

enum TLogDataOutput : uint8_t { ldoNoLog = 0, ldoInternalFile = 1, ldoMemory = 2, ldoFile = 3, ldoConsole = 4 };

enum TLogFileMode : uint8_t { lfmOverwrite = 0, lfmAppend = 1 };

struct TLogInfo {
    TuLogLevel Level = ulogINDIRECT;
    std::string ThreadName;
    uint32_t ThreadID = 0;  // 0: the main (UI) thread
    std::string Value;
    double Time = 0;  // local TDateTime

    // "dd.mm.yyyy hh:nn:ss.zzz <LEVEL> [name,id]: text"; a time that is no valid date is written
    // as "??.??.???? ??:??:??.???".
    std::string AsString() const;
    // The same line appended to out.
    void AppendTo(std::string& out) const;
};

// The id that records carry for the calling thread: 0 on the main thread, else the kernel's id.
uint32_t LogThreadId();

CVP_DECLARE_EXCEPTION(ELoggerStartError, Exception);

// ---- option classes ------------------------------------------------------------------------

// One published property of an option object, as the options record carries it.
struct TLogOptionProperty {
    enum : int32_t {
        tkInteger = 1,
        tkChar = 2,
        tkEnumeration = 3,
        tkString = 5,
        tkSet = 6,
        tkWChar = 9,
        tkUString = 18
    };
    int32_t Kind = 0;
    std::string Name;
    int32_t Ordinal = 0;  // kinds 1, 2, 3, 6, 9
    std::string Text;     // kinds 5, 18
};

class TLogFileOptions {
public:
    virtual ~TLogFileOptions() = default;
    virtual const char* ClassName() const = 0;
    virtual std::unique_ptr<TLogFileOptions> Clone() const = 0;
    // The properties in declaration order.
    virtual std::vector<TLogOptionProperty> Save() const = 0;
    // Sets the property of that name; false when there is none or the kind differs.
    virtual bool Load(const TLogOptionProperty& property) = 0;
};

class TLogFilePlainTextOptions : public TLogFileOptions {
public:
    explicit TLogFilePlainTextOptions(std::string fileName = {}) : FileName(std::move(fileName)) {}
    std::string FileName;
    TLogFileMode Mode = lfmAppend;
    bool OpenFolder = false;

    const char* ClassName() const override { return "TLogFilePlainTextOptions"; }
    std::unique_ptr<TLogFileOptions> Clone() const override;
    std::vector<TLogOptionProperty> Save() const override;
    bool Load(const TLogOptionProperty& property) override;
};

class TLogFileMemoryOptions : public TLogFileOptions {
public:
    explicit TLogFileMemoryOptions(int32_t count = 0, std::string fileName = {})
        : Count(count), FileName(std::move(fileName)) {}
    int32_t Count;
    std::string FileName;

    const char* ClassName() const override { return "TLogFileMemoryOptions"; }
    std::unique_ptr<TLogFileOptions> Clone() const override;
    std::vector<TLogOptionProperty> Save() const override;
    bool Load(const TLogOptionProperty& property) override;
};

class TLogFileConsoleOptions : public TLogFileOptions {
public:
    bool KeepOpen = false;

    const char* ClassName() const override { return "TLogFileConsoleOptions"; }
    std::unique_ptr<TLogFileOptions> Clone() const override;
    std::vector<TLogOptionProperty> Save() const override;
    bool Load(const TLogOptionProperty& property) override;
};

// A fresh option object of the class of that name, or null for an unknown name (the log server
// builds its output from the class name that the options record carries).
std::unique_ptr<TLogFileOptions> CreateLogFileOptions(std::string_view className);

struct TLoggerOptions {
    std::string ServerApp;  // full path of the log server program
    std::string Server;     // "<protocol>://<name>"
    std::string Client;
    TLogVerbosity Verbosity = lvError;
    std::unique_ptr<TLogFileOptions> Log;

    TLoggerOptions() = default;
    TLoggerOptions(const TLoggerOptions& other);
    TLoggerOptions& operator=(const TLoggerOptions&) = delete;
    // The part of Server before "://".
    std::string Protocol() const;
};

// ---- outputs ---------------------------------------------------------------------------------

class TLogOutput {
public:
    explicit TLogOutput(const TLoggerOptions& options);
    virtual ~TLogOutput() = default;
    TLogOutput(const TLogOutput&) = delete;
    TLogOutput& operator=(const TLogOutput&) = delete;

    virtual bool Connect() = 0;
    virtual bool IsConnected() = 0;
    virtual bool Send(const TLogInfo& info) = 0;

    using TCreator = std::function<std::unique_ptr<TLogOutput>(const TLoggerOptions&)>;
    // The registry of outputs by protocol; "file" and "mmf" are always there.
    static void RegisterOutput(const std::string& proto, TCreator creator);
    static TCreator Get(std::string_view proto);

protected:
    const TLoggerOptions& FOptions;  // the logger's, not owned
    std::string FLoggerMutex;        // Server + "_" + the process id
};

// The process's own text file ("file"): appends each line with CR LF. Lines reach the file within
// kFlushIntervalMs (an ERROR or FATAL record and the lines before it at once, and everything at a
// normal exit), and the file is synced to the disk at short intervals (TLogFileWriter).
class TLogOutputLocal : public TLogOutput {
public:
    static constexpr int kFlushIntervalMs = 20;

    explicit TLogOutputLocal(const TLoggerOptions& options);
    ~TLogOutputLocal() override;
    // Creates the folder and opens the file; false when the file cannot be opened.
    bool Connect() override;
    bool IsConnected() override { return true; }
    bool Send(const TLogInfo& info) override;

private:
    std::unique_ptr<TLogFileWriter> FFile;
    std::string FLine;
};

// ---- queue, logger, guards -------------------------------------------------------------------

// First in, first out. The records live in slots that are used again: a record is copied into a
// slot whose texts already have room, and a consumer takes a whole batch of slots at once and
// hands the previous batch back, so a steady stream of records allocates nothing.
class TLoggerQueue {
public:
    // True when the queue was empty before: only then does a sleeping reader need waking.
    bool Enqueue(const TLogInfo& value);
    bool Enqueue(TLogInfo&& value);
    bool Dequeue(TLogInfo& value);
    // Every queued record in order: batch[0, count). What batch held before (records the caller
    // is done with) becomes room for later records; a batch larger than kKeptSlots is cut back
    // to that, so that a burst does not keep its memory.
    void TakeAll(std::vector<TLogInfo>& batch, std::size_t& count);
    std::size_t Count() const;

    static constexpr std::size_t kKeptSlots = 4096;

private:
    template <class T>
    bool Put(T&& value);

    mutable std::mutex FCS;
    std::vector<TLogInfo> FSlots;
    std::size_t FHead = 0;  // the first queued slot
    std::size_t FTail = 0;  // behind the last queued slot
};

class TLoggerMethodGuard;

// Ends its trace when it goes out of scope (or on `Release`).
class TTraceRec {
public:
    TTraceRec() = default;
    explicit TTraceRec(std::unique_ptr<TLoggerMethodGuard> ref);
    TTraceRec(TTraceRec&&) noexcept;
    TTraceRec& operator=(TTraceRec&&) noexcept;
    ~TTraceRec();
    void Release();

private:
    std::unique_ptr<TLoggerMethodGuard> Ref;
};

class TLogger : public std::enable_shared_from_this<TLogger> {
public:
    TLogger();
    ~TLogger();
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    // Stops the current output (waiting for the queue when options is null), takes the options,
    // and starts again when there are some. `mode` is the process's logging mode.
    void Init(std::unique_ptr<TLoggerOptions> options, TLogDataOutput mode = ldoInternalFile);
    void Log(std::string_view value, TuLogLevel level);
    [[nodiscard]] TTraceRec TraceMethod(std::string_view method, TuLogLevel level = ulogTRACE);
    [[nodiscard]] TTraceRec TraceThread(std::string_view threadClassName, uint32_t threadId,
                                        TuLogLevel level = ulogTRACE);
    TLogVerbosity Verbosity() const;
    // Whether records reach an output: an output is connected (and in the server modes the
    // worker runs).
    bool Active() const;
    const TLoggerQueue* Queue() const { return FQueue.get(); }

private:
    void Start();
    void Stop(bool waitEmpty);
    bool ActiveLocked() const;
    void Write(std::string_view value, TuLogLevel level);

    mutable std::recursive_mutex FCS;
    std::unique_ptr<TLoggerQueue> FQueue;
    std::unique_ptr<TLoggerOptions> FOptions;
    std::unique_ptr<TLogOutput> FOutput;
    TLogDataOutput FMode = ldoNoLog;
    std::thread FThread;
    std::mutex FEventLock;
    std::condition_variable FEventChanged;
    bool FTerminate = false;
    TLogInfo FRecord;  // guarded by FCS
    bool FWriting = false;
};

// ---- facade ----------------------------------------------------------------------------------

class Log {
public:
    static void Write(std::string_view text);
    static void Trace(std::string_view msg);
    static void Trace(std::string_view source, std::string_view msg);
    static void Debug(std::string_view source, std::string_view msg);
    static void Info(std::string_view source, std::string_view msg);
    static void Warning(std::string_view source, std::string_view msg);
    static void Error(std::string_view source, std::string_view msg);
    static void Fatal(std::string_view source, std::string_view msg);
    // "EXCEPTION <source> <class>: <message>" at FATAL; "EXCEPTION <source> nil" for null.
    static void Exception(std::string_view source, const std::exception* e);
    static void Exception(const std::exception* e) { Exception("", e); }

    // Logs a caught exception and, for a cvp::Exception, its stack (level 0): once per exception
    // object and thread, however often it is rethrown and caught again.
    static void CaughtException(std::string_view source, const std::exception& e);
    // Logs an exception of unknown type caught with `catch (...)`.
    static void CaughtUnknown(std::string_view source);

    // "<source> Method entered" now, "<source> Method leaved (<ms>)" at the end of scope (TRACE).
    [[nodiscard]] static TTraceRec TraceMethod(std::string_view source);
    // "<class> Thread(#<id>) execution started" / "... execution finished (<ms>)" (TRACE).
    [[nodiscard]] static TTraceRec TraceThread(std::string_view threadClassName, uint32_t threadId = LogThreadId());

    // Starts logging into "LOG_<program>_<yy mm dd hh nn ss z>.txt" in LogFolder(); a file log
    // claims its name (see ClaimFileName).
    static void Initialize(TLogDataOutput output);
    // Creates the file "<stem>.txt" as this process's own and returns its name; when another
    // program started in the same millisecond holds that name, "<stem>_<process id>.txt". The
    // plain name when neither can be created (the writer then reports why).
    static std::string ClaimFileName(const std::string& stem);
    static void Finalize();
    static TLogDataOutput Mode();
    // <home>/<program>/Logs/ with a trailing delimiter, computed once.
    static std::string LogFolder();
    static std::string FileName();
    // Stops logging, copies the log file to fileName, continues logging into it.
    static void MoveToPath(const std::string& fileName);
    static bool Active();
    static void FlushBuffers() {}

    // The logger itself (for the log transport and tests).
    static std::shared_ptr<TLogger> Logger();
};

// Runs body; an exception that leaves it is logged with `Log::CaughtException` and swallowed.
// Returns false when that happened. For the top of threads, event loops and commands.
template <class F>
bool RunLogged(std::string_view source, F&& body) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        Log::CaughtException(source, e);
    } catch (...) {
        Log::CaughtUnknown(source);
    }
    return false;
}

// ---- start-up from the command line ----------------------------------------------------------

// Whether args (without the program name) hold the switch name with "-" or "/", any case.
bool FindCmdLineSwitch(const std::vector<std::string>& args, std::string_view name);
// The logging mode the switches ask for; server modes become ldoInternalFile when
// serverProgram does not exist.
TLogDataOutput LogModeFromSwitches(const std::vector<std::string>& args, const std::filesystem::path& serverProgram);
// Where the log server program is expected: beside the running program.
std::filesystem::path LogServerProgram();

// Logging for the life of a program's main: the constructor reads the switches, installs the crash
// reporter (reports into the log folder) unless "nolog" is given, initialises logging and logs the
// command line and "----- Started [x64] ..."; the destructor logs "----- Finished ..." and ends logging.
class TLogSession {
public:
    TLogSession(int argc, const char* const* argv);
    ~TLogSession();
    TLogSession(const TLogSession&) = delete;
    TLogSession& operator=(const TLogSession&) = delete;
};

}  // namespace cvp
