#include "logserver/fmServer.h"

#include "logserver/uServer.Output.Memory.h"
#include "logserver/uServer.Transport.MMF.h"
#include "platform/DateTime.h"
#include "platform/ScopeGuard.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace cvp {

namespace {

constexpr int kQueueWaitMs = 30000;

TLogInfo ServerRecord(TuLogLevel level, std::string text) {
    TLogInfo info;
    info.Level = level;
    info.ThreadName = "CVLOGGER";
    info.ThreadID = 0;
    info.Value = std::move(text);
    info.Time = NowDateTime();
    return info;
}

std::string FileNameOf(const TLogFileOptions* options) {
    if (auto* p = dynamic_cast<const TLogFilePlainTextOptions*>(options)) return p->FileName;
    if (auto* m = dynamic_cast<const TLogFileMemoryOptions*>(options)) return m->FileName;
    return {};
}

}  // namespace

TServerMainForm::TServerMainForm(const std::vector<std::string>& args)
    : FReceiver(std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) {
          if (m.Msg == WM_OWNER_ENDED) OwnerEnded();
      })) {
    FOptions.LoadCmd(args);
    if (FOptions.OwnerHandle != 0) {
        std::weak_ptr<TMessageReceiver> to = FReceiver;
        FGuard = std::make_unique<TServerGuardThread>(static_cast<pid_t>(FOptions.OwnerHandle), FTerminate,
                                                      [this, to] { FDispatcher.PostMessage(to, WM_OWNER_ENDED); });
    }
    TServerTransport::TCreator create = TServerTransport::Get(FOptions.Transport);
    if (!create) {
        FTerminate.Set();
        FGuard.reset();
        throw Exception("Transport not defined");
    }
    // First, and exclusive: a second server for a stem that has one ends here, before it touches
    // the buffer or the event of the running one.
    std::string alive = FOptions.ServerName + "_" + std::to_string(FOptions.OwnerHandle);
    if (TNamedMutex::IsHeld(alive) || !FStart.Create(alive, true)) {
        FTerminate.Set();
        FGuard.reset();
        throw Exception("A log server runs already for " + FOptions.ServerName);
    }
    FQueue = std::make_unique<TLoggerQueue>();
    FTransport = create(FOptions);
    FTransport->OnSettings = [this](TServerTransport&, std::unique_ptr<TLogFileOptions> o) {
        OnSettings(std::move(o));
    };
    FTransport->OnValue = [this](TServerTransport&, const TLogInfo& v) { OnValue(v); };
    ScopeFail stop([this, alive] {
        FTerminate.Set();
        FGuard.reset();
        FTransport.reset();
        FStart.Close();
        TNamedMutex::Unlink(alive);
    });
    // Records the client writes before the reader runs wait in the buffer.
    FTransport->Start();
}

TServerMainForm::~TServerMainForm() {
    try {
        FormDestroy();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "CvLogger: %s\n", e.what());
    }
}

void TServerMainForm::Run() {
    while (!FClosed) FDispatcher.WaitAndProcess(500);
}

void TServerMainForm::Close() {
    FDispatcher.Post([this] { FClosed = true; });
}

void TServerMainForm::OnSettings(std::unique_ptr<TLogFileOptions> options) {
    const TServerOutput::TRegistration* reg = TServerOutput::Get(options->ClassName());
    if (!reg) throw EOutputError(std::string("Can not find output for ") + options->ClassName());
    // The running output thread uses the old output: stop it before replacing the output.
    FServerThreadTerminate.Set();
    FServerThread.reset();
    FServerThreadTerminate.Reset();
    if (FOutput) {
        FOutput->Flush();
        FLostBefore += FOutput->Lost();
    }
    FOutput.reset();
    FLogOptions = std::move(options);
    FOutput = reg->CreateOutput(*FLogOptions);
    std::string file = FileNameOf(FLogOptions.get());
    FLogFolder = file.empty() ? std::string() : std::filesystem::path(file).parent_path().string();
    FServerThread =
        std::make_unique<TServerOutputThread>(FServerThreadTerminate, FMessage, *FQueue, *FOutput, FWritten);
    FMessage.Set();  // records queued for the old output go to the new one
}

void TServerMainForm::OnValue(const TLogInfo& value) {
    if (value.Level == ulogAUXILIARY) {
        ExecuteCommand(value.Value);
        return;
    }
    ++FQueued;
    // The output thread empties the queue before it sleeps: wake it only for the first record.
    if (FQueue->Enqueue(value)) FMessage.Set();
}

bool TServerMainForm::InLogFolder(const std::string& path, bool folderItself) const {
    if (FLogFolder.empty() || path.empty()) return false;
    std::error_code ec;
    auto folder = std::filesystem::weakly_canonical(FLogFolder, ec);
    if (ec) return false;
    auto target = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    if (ec) return false;
    auto rel = target.lexically_relative(folder);
    if (rel.empty() || *rel.begin() == "..") return false;
    return folderItself || rel != ".";
}

void TServerMainForm::ExecuteCommand(const std::string& text) {
    nlohmann::json cmd = nlohmann::json::parse(text, nullptr, false);
    if (!cmd.is_object()) return;
    if (auto pack = cmd.find("pack"); pack != cmd.end() && pack->is_object()) {
        FZip.reset();
        auto files = pack->find("files");
        if (files == pack->end() || !files->is_array()) return;
        std::vector<std::string> names;
        for (const auto& f : *files)
            if (f.is_string()) names.push_back(f.get<std::string>());
        std::string folder =
            pack->value("folder", nlohmann::json()).is_string() ? (*pack)["folder"].get<std::string>() : "";
        std::string destination =
            pack->value("destination", nlohmann::json()).is_string() ? (*pack)["destination"].get<std::string>() : "";
        // Only log files, packed into the log folder.
        if (!InLogFolder(folder, true) || !InLogFolder(destination, false)) return;
        std::vector<std::string> inside;
        for (const auto& n : names)
            if (!std::filesystem::path(n).is_absolute() &&
                InLogFolder((std::filesystem::path(folder) / n).string(), false))
                inside.push_back(n);
        FZip = std::make_unique<TServerZip>(folder, std::move(inside), destination);
    } else if (cmd.contains("success")) {
        FSuccessFinish = true;
    } else if (auto save = cmd.find("save"); save != cmd.end() && save->is_string()) {
        auto* memory = dynamic_cast<TServerOutputMemory*>(FOutput.get());
        std::string target = save->get<std::string>();
        if (memory && (target.empty() || InLogFolder(target, false))) {
            // The records that came before the command are saved too.
            WaitQueueWritten();
            memory->SaveToFile(target);
        }
    }
}

void TServerMainForm::WaitQueueWritten() {
    auto start = std::chrono::steady_clock::now();
    while (FServerThread && FServerThread->Running() && FWritten != FQueued &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kQueueWaitMs))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void TServerMainForm::OwnerEnded() {
    // Everything the owner wrote is in the buffer: read it all, AUX included, and write it out.
    // The end of the server writes the queue out.
    if (FTransport) FTransport->Stop();
    FClosed = true;
}

void TServerMainForm::FormDestroy() {
    FTerminate.Set();
    // Every record in the buffer reaches the queue, and every queued record the output.
    if (FTransport) FTransport->Stop();
    FGuard.reset();
    if (FServerThread) {
        FServerThread->Finish();
        FServerThread->WaitFor();
        FServerThread.reset();
    }
    if (FOutput) {
        if (!FSuccessFinish) {
            if (auto* memory = dynamic_cast<TServerOutputMemory*>(FOutput.get()))
                memory->SaveToFile("");
            else
                FOutput->Write(ServerRecord(ulogERROR, "Owner process terminated unexpectedly"));
        }
        if (FZip)
            for (const std::string& note : FZip->TimeNotes()) FOutput->Write(ServerRecord(ulogWARNING, note));
        FOutput->Flush();
        if (uint64_t lost = FLostBefore + FOutput->Lost(); lost > 0) {
            std::string text = std::to_string(lost) + " log records could not be written and are lost";
            FOutput->Write(ServerRecord(ulogERROR, text));
            FOutput->Flush();
            std::fprintf(stderr, "CvLogger: %s\n", text.c_str());
        }
    } else if (std::size_t left = FQueue ? FQueue->Count() : 0; left > 0) {
        std::fprintf(stderr, "CvLogger: %zu log records are lost: no options record named an output\n", left);
    }
    FOutput.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (FZip) FZip->Pack();
    FZip.reset();
    if (auto* mmf = dynamic_cast<TServerTransportMMF*>(FTransport.get())) mmf->UnlinkNames();
    FTransport.reset();
    std::string alive = FOptions.ServerName + "_" + std::to_string(FOptions.OwnerHandle);
    if (FStart.IsOpen()) {
        FStart.Close();
        TNamedMutex::Unlink(alive);
    }
}

}  // namespace cvp
