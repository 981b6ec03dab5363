#pragma once
// A drawing read on a thread of its own while the application's thread does other work (the
// program makes its window meanwhile). The thread reads the file into a document that uses
// nothing of the application: what the reading says (message boxes, log lines) is kept, its
// progress is held for the application's thread to show. The application takes the document when
// it opens that path (TCADApplication::SetReadAhead) and lists, shows and activates it on its own
// thread as any drawing it opens, telling then what the reading said. Given the states the
// window's views will draw the document with (DrawWith), the thread also captures, once the
// document is read, the draw batches those drawings ask for.
#include "engine/app/seams/AppUi.h"
#include "engine/foundation/Types3D.h"
#include "platform/gl/GLBatch.h"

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
    // What a view will draw the document with: the settings (their line styles the ones held
    // here), the view's options, the frame state it draws its contents under, the filter mode.
    struct TDrawingState {
        TRenderSettings Render;
        std::shared_ptr<TLineStylesCollection> LineStyles;
        TViewOptions Options;
        TGLFrameState Frame;
        bool FilterMode = false;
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

    // The application's thread, before Take: the states the document's first drawings will be under.
    // The reading thread captures their batches once the document is read (at once when it is).
    void DrawWith(std::vector<TDrawingState> states);

    const std::string& Path() const { return FPath; }
    bool ReadOnly() const { return FReadOnly; }
    std::int32_t FileId() const { return FFileId; }
    // The application's thread: waits for the end of the reading, meanwhile showing its progress
    // on ui and letting ui process events; rethrows what the reading threw. Once. The states given
    // by then are the last: the reading waits for no more.
    TRead Take(IAppUi& ui);

private:
    class TUi;
    // The read document's batches for the states given, after waiting for them until they are
    // given or nobody will give them.
    void CaptureBatches(TPLFile& doc);
    // Nobody gives states from now on.
    void CloseStates();
    std::string FPath;
    bool FReadOnly;
    std::int32_t FFileId;
    std::unique_ptr<TUi> FUi;
    std::mutex FStatesLock;
    std::condition_variable FStatesChanged;
    std::vector<TDrawingState> FStates;
    bool FStatesGiven = false;
    bool FStatesClosed = false;
    std::future<TRead> FRead;
};

}  // namespace cvp
