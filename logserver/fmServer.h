#pragma once
// `TServerMainForm`: the log server itself, without a window. Creating it reads the command line,
// takes the server-alive mutex first (a second server for the same stem ends at once with an error),
// then starts the owner guard and the transport; `Run` is the main loop until the owner has ended or
// the server is closed; destroying it writes out every record that came, however long that takes,
// notes an unexpected end of the owner, ends the log with the count of records that could not be
// written (if any), packs a pending archive and removes the shared names.
//
// Records flow: transport (reader thread) -> value handler -> queue -> output thread -> output.
// AUX records are commands, run on the reader thread: {"pack":{...}}, {"success":...},
// {"save":"file"}. "pack" and "save" only accept targets inside the log folder (the folder of the
// output's file).
#include "infrastructure/CvLogs.h"
#include "logserver/uServer.Guard.h"
#include "logserver/uServer.Options.h"
#include "logserver/uServer.Output.Thread.h"
#include "logserver/uServer.Output.h"
#include "logserver/uServer.Transport.h"
#include "logserver/uServer.Zip.h"
#include "platform/Dispatcher.h"
#include "platform/NamedObjects.h"
#include "platform/Process.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TServerMainForm {
public:
    static constexpr uint32_t WM_OWNER_ENDED = 1035;

    // args: without the program name. Raises "Transport not defined" for an unknown transport.
    explicit TServerMainForm(const std::vector<std::string>& args);
    ~TServerMainForm();
    TServerMainForm(const TServerMainForm&) = delete;
    TServerMainForm& operator=(const TServerMainForm&) = delete;

    // The main loop: returns when the form is closed.
    void Run();
    // Closes the form (any thread).
    void Close();

    // Runs one AUX command (the Value of a level-1 record).
    void ExecuteCommand(const std::string& json);
    bool SuccessFinish() const { return FSuccessFinish; }

private:
    void OnSettings(std::unique_ptr<TLogFileOptions> options);
    void OnValue(const TLogInfo& value);
    void OwnerEnded();
    // Waits (bounded) until the output thread has written every queued record.
    void WaitQueueWritten();
    bool InLogFolder(const std::string& path, bool folderItself) const;
    void FormDestroy();

    TServerOptions FOptions;
    TWaitEvent FTerminate;
    TWaitEvent FServerThreadTerminate;
    TWaitEvent FMessage;
    std::unique_ptr<TLoggerQueue> FQueue;
    std::unique_ptr<TServerTransport> FTransport;
    std::unique_ptr<TLogFileOptions> FLogOptions;
    std::unique_ptr<TServerOutput> FOutput;
    std::unique_ptr<TServerOutputThread> FServerThread;
    std::unique_ptr<TServerGuardThread> FGuard;
    std::unique_ptr<TServerZip> FZip;
    std::string FLogFolder;
    TNamedMutex FStart;
    std::atomic<bool> FSuccessFinish{false};
    std::atomic<uint64_t> FQueued{0};
    std::atomic<uint64_t> FWritten{0};
    uint64_t FLostBefore = 0;  // lost by outputs that newer options records replaced

    TQueueDispatcher FDispatcher;
    std::shared_ptr<TMessageReceiver> FReceiver;
    bool FClosed = false;
};

}  // namespace cvp
