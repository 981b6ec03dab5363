#include "logserver/uServer.Output.Plain.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace cvp {

TServerOutputPlain::TServerOutputPlain(const TLogFileOptions& options) : TServerFormatOutput(options) {
    auto* o = dynamic_cast<const TLogFilePlainTextOptions*>(&options);
    if (!o || o->FileName.empty()) return;
    std::error_code ec;
    std::filesystem::path path(o->FileName);
    if (o->Mode == lfmOverwrite) std::filesystem::remove(path, ec);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    FHandle = open(o->FileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_DSYNC, 0644);
}

TServerOutputPlain::~TServerOutputPlain() {
    if (FHandle >= 0) close(FHandle);
}

void TServerOutputPlain::Write(const TLogInfo& info) {
    if (FHandle < 0) return;
    std::string line = Format(info) + "\r\n";
    [[maybe_unused]] ssize_t n = write(FHandle, line.data(), line.size());
}

}  // namespace cvp
