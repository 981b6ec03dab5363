/*
 * Formats each record into one reused line buffer and hands it to the file writer.
 */
#include "logserver/uServer.Output.Plain.h"

namespace cvp {

TServerOutputPlain::TServerOutputPlain(const TLogFileOptions& options) : TServerFormatOutput(options) {
    auto* o = dynamic_cast<const TLogFilePlainTextOptions*>(&options);
    // Options of another class, or an empty name, leave the file unopened.
    if (o && !o->FileName.empty()) FFile.Open(o->FileName, o->Mode == lfmOverwrite);
}

void TServerOutputPlain::Write(const TLogInfo& info) {
    FLine.clear();
    info.AppendTo(FLine);
    FLine += "\r\n";
    FFile.Append(FLine);
}

}  // namespace cvp
