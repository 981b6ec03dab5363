#pragma once
// `TServerOutputConsole`: writes each record as a line ("\n") to the standard output the server
// inherited from the planner: its terminal, or whatever file or pipe it was started with. When the
// server has no standard output it writes to its controlling terminal (/dev/tty), and without one
// the records are lost. No terminal window is opened; `KeepOpen` has no effect here.
#include "logserver/uServer.Output.h"

namespace cvp {

class TServerOutputConsole : public TServerFormatOutput {
public:
    explicit TServerOutputConsole(const TLogFileOptions& options);
    ~TServerOutputConsole() override;
    // Lines gather until `Flush` (or 64 KiB) and go out in one write.
    void Write(const TLogInfo& info) override;
    void Flush() override;

private:
    std::string FBuffer;
    int FHandle = -1;
    bool FOwned = false;
};

}  // namespace cvp
