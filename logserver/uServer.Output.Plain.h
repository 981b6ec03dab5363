#pragma once
// `TServerOutputPlain`: a text file, each record a line with CR LF, written through to the disk.
// With `Mode` lfmOverwrite the file starts empty; with lfmAppend it is appended to. A file that
// cannot be opened or written loses its records silently.
#include "logserver/uServer.Output.h"

namespace cvp {

class TServerOutputPlain : public TServerFormatOutput {
public:
    explicit TServerOutputPlain(const TLogFileOptions& options);
    ~TServerOutputPlain() override;
    void Write(const TLogInfo& info) override;

private:
    int FHandle = -1;
};

}  // namespace cvp
