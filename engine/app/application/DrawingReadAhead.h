#pragma once
// A drawing read on a thread of its own while the application's thread does other work (the
// program makes its window meanwhile). The thread reads the file into a document that uses
// nothing of the application: what the reading says (message boxes, log lines) is kept, its
// progress is held for the application's thread to show. The application takes the document when
// it opens that path (TCADApplication::SetReadAhead) and lists, shows and activates it on its own
// thread as any drawing it opens, telling then what the reading said. Given the drawings the
// window's views will make of the document (DrawWith), the reading also captures the draw batches
// those drawings ask for, beside its building of the display list.
#include "engine/app/seams/AppUi.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cvp {

class TPLFile;
struct TDocumentDrawing;

class TDrawingReadAhead {
public:
    // What the reading said, in its order: a message box, or a line of the log (error log when
    // Error) when Box is false.
    struct TSaid {
        bool Box = false;
        bool Error = false;
        TMessageKind Kind{};
        std::string Text;
    };
    struct TRead {
        // Null when the file did not read.
        std::unique_ptr<TPLFile> Doc;
        std::vector<TSaid> Said;
    };

    // Starts reading path into a document of the file id given (the id the application will give
    // it), as OpenFile reads it. onProgress, when given, is called on the reading thread after each
    // progress step the reading reports.
    TDrawingReadAhead(std::string path, bool readOnly, std::int32_t fileId, std::function<void()> onProgress = {});
    // Waits for the reading when nobody took it.
    ~TDrawingReadAhead();
    TDrawingReadAhead(const TDrawingReadAhead&) = delete;
    TDrawingReadAhead& operator=(const TDrawingReadAhead&) = delete;

    // The application's thread, before Take, once: the document's first drawings. Their batches
    // are captured while the reading builds the display list (after it, when it has built it).
    void DrawWith(std::vector<TDocumentDrawing> drawings);

    const std::string& Path() const { return FPath; }
    bool ReadOnly() const { return FReadOnly; }
    std::int32_t FileId() const { return FFileId; }
    // The application's thread: waits for the end of the reading, meanwhile showing its progress
    // on ui and letting ui process events; rethrows what the reading threw. Once. The reading
    // waits for no drawings from then on.
    TRead Take(IAppUi& ui);

private:
    class TUi;
    // The reading thread, after the load: waits for the drawings when read is true, until they
    // are given or nobody will give them, then for their batches.
    void EndFollowing(TPLFile& doc, bool read);
    // Nobody gives drawings from now on.
    void CloseDrawings();
    std::string FPath;
    bool FReadOnly;
    std::int32_t FFileId;
    std::unique_ptr<TUi> FUi;
    std::mutex FDrawingsLock;
    std::condition_variable FDrawingsChanged;
    // The document being read while it takes drawings (null before and after).
    TPLFile* FFollowing = nullptr;
    std::vector<TDocumentDrawing> FDrawings;
    bool FDrawingsGiven = false;
    bool FDrawingsClosed = false;
    std::future<TRead> FRead;
};

}  // namespace cvp
