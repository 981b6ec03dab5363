#pragma once
// `TServerOutputPlain`: a text file, each record a line with CR LF. Lines are written as they come
// in groups (`Flush`) and the file is synced at short intervals and at the end (TLogFileWriter),
// not one synchronous write per record. With `Mode` lfmOverwrite the file starts empty; with
// lfmAppend it is appended to. Records that cannot be written (no file, a failed write) are counted.
#include "infrastructure/LogFileWriter.h"
#include "logserver/uServer.Output.h"

namespace cvp {

class TServerOutputPlain : public TServerFormatOutput {
public:
    explicit TServerOutputPlain(const TLogFileOptions& options);
    void Write(const TLogInfo& info) override;
    void Flush() override { FFile.Flush(); }
    uint64_t Lost() const override { return FFile.Lost(); }

private:
    TLogFileWriter FFile;
    std::string FLine;
};

}  // namespace cvp
