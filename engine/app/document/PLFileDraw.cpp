// Drawing of a document into the current OpenGL interface (the drawing side of PLFile.h).
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLLine.h"
#include "engine/elements/PLLineString.h"
#include "engine/elements/PLSlab.h"
#include "engine/foundation/RangeUtils.h"
#include "platform/gl/GLApi.h"
#include "platform/gl/GLBatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <tuple>
#include <typeinfo>

namespace cvp {

namespace {

// Kinds whose drawing takes nothing from the view (no chord tolerance from the view's scale, no
// part turned towards the eye, nothing hung on the pass): what they draw once is right in every
// view drawn with the same options. Exact kinds: a derived kind draws in its own way.
bool FixedDrawing(const TPLElement& e) {
    const std::type_info& t = typeid(e);
    return t == typeid(TPLLine) || t == typeid(TPLLineString) || t == typeid(TPLSlab);
}

// What the drawing of those kinds reads of the view options and the render settings.
struct TBatchOptions {
    bool Mode, Mode2D, Fill, TransparentMode, ShowLineStyles, ShowLineWeights;
    float LineWidthScaleFactor;
    std::uint16_t Aspects;
    static TBatchOptions Of(const TViewOptions& VO, const TRenderSettings& rs) {
        return {VO.Mode,
                VO.Mode2D,
                VO.Fill,
                VO.TransparentMode,
                VO.ShowLineStyles,
                VO.ShowLineWeights,
                VO.LineWidthScaleFactor,
                rs.Aspects};
    }
    bool operator==(const TBatchOptions& o) const {
        return std::tie(Mode, Mode2D, Fill, TransparentMode, ShowLineStyles, ShowLineWeights, LineWidthScaleFactor,
                        Aspects) == std::tie(o.Mode, o.Mode2D, o.Fill, o.TransparentMode, o.ShowLineStyles,
                                             o.ShowLineWeights, o.LineWidthScaleFactor, o.Aspects);
    }
};

// What a batch took of an element: an element changed in place (recoloured, moved) without its
// record being written differs in one of these.
struct TDrawStamp {
    const TPLElement* Element = nullptr;
    TVector4F Color;
    TRange3D Range;
    float Alpha = 0;
    std::uint16_t Level = 0, LineStyle = 0;
    std::uint8_t LineWidth = 0;
    static TDrawStamp Of(const TPLElement& e) {
        const TPLDisplayHeader& d = e.DisplayHeader();
        return {&e, e.ColorValue(), e.Range(), d.AlphaValue, e.Level(), d.LineStyle, d.LineWidth};
    }
    bool operator==(const TDrawStamp& o) const {
        return Element == o.Element && Color.x == o.Color.x && Color.y == o.Color.y && Color.z == o.Color.z &&
               Color.w == o.Color.w && Range == o.Range && Alpha == o.Alpha && Level == o.Level &&
               LineStyle == o.LineStyle && LineWidth == o.LineWidth;
    }
};

// Batches kept a document: the views' different options and frame states (shaded and wireframe
// views, a clip volume in one of them, the passes of transparent drawing).
constexpr std::size_t MaxBatches = 6;

bool LevelShown(const TLevelsInfo& li, std::uint16_t level, bool needExist) {
    if (level >= li.Levels.size()) return false;
    const TLevelInfo& l = li.Levels[level];
    return l.GlobalDisplay && (!needExist || l.Exist);
}

std::uint64_t NameOf(const TPLElement& e) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&e)); }

// What the capture of a stretch of the display list made: its batch, the entries left to be drawn
// element by element, the stamps of the batch's items.
struct TCapturedPart {
    std::unique_ptr<TGLBatch> Batch;
    std::vector<std::int32_t> Rest;
    std::vector<TDrawStamp> Stamps;
};

// The list is captured in stretches of about this many entries, at most so many of them.
constexpr int CapturePart = 4096;
constexpr int MaxCaptureParts = 64;

int CaptureThreads(std::int32_t asked) {
    if (asked > 0) return asked;
    static const int n = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    return n;
}

// The entries from..to-1 captured into a batch of their own, on the calling thread. The elements
// draw only themselves, each with its own options (a copy: the drawing may count into them).
TCapturedPart CaptureStretch(const std::vector<TPLElement*>& elements, int from, int to, const TGLFrameState& frame,
                             const TRenderSettings& rs, TViewOptions VO) {
    TCapturedPart part{std::make_unique<TGLBatch>(frame), {}, {}};
    TGLBatchCapture capture(*part.Batch);
    part.Stamps.reserve(static_cast<std::size_t>(to - from));
    GLScope scope(capture);
    for (int i = from; i < to; ++i) {
        TPLElement* e = elements[static_cast<std::size_t>(i)];
        if (!e) continue;
        const bool fixed =
            FixedDrawing(*e) && e->ComplexId() < 1 && (!VO.TransparentMode || e->DisplayHeader().AlphaValue >= 1);
        bool kept = false;
        if (fixed) {
            capture.BeginItem(i, e->Level());
            try {
                e->Draw(rs, VO, false, false);
            } catch (const std::exception&) {
                capture.Refuse();
            }
            kept = capture.EndItem();
            if (kept) part.Stamps.push_back(TDrawStamp::Of(*e));
        }
        if (!kept) part.Rest.push_back(i);
    }
    return part;
}

}  // namespace

struct TPLFile::TDrawBatches {
    struct TEntry {
        TBatchOptions Options;
        std::unique_ptr<TGLBatch> Batch;
        // The entries drawn element by element: not of a fixed kind, transparent, refused.
        std::vector<std::int32_t> Rest;
        // Of the batch's items, in their order.
        std::vector<TDrawStamp> Stamps;
        std::uint64_t Used = 0;
    };
    std::uint64_t Version = 0;
    std::uint64_t Clock = 0;
    std::vector<TEntry> Entries;
    // Entries being joined on another thread (FinishFollowedBatches); last, so that it is waited
    // for before the entries go.
    std::future<void> Joining;

    // Waits for the entries being joined.
    void Settle() {
        if (Joining.valid()) Joining.get();
    }

    // The entry kept for these options under this frame state (null: none); stale when the
    // display list changed since the batches were captured (the entry found is then out of date).
    TEntry* Find(const TPLGraphicList& list, const TBatchOptions& options, const TGLFrameState& frame, bool& stale);
    // The batch of the document for these options under this frame state; built when there is
    // none or the display list changed since. The caller holds the list's lock.
    static TEntry* For(TPLFile& f, const TRenderSettings& rs, const TViewOptions& VO, const TGLFrameState& frame);
    // A new entry of the stretches captured (in the order of the list; copied by up to threads
    // threads), in place of the least used one when as many are kept as may be.
    TEntry* Keep(const TBatchOptions& options, const TGLFrameState& frame, std::vector<TCapturedPart>& captured,
                 int threads);
};

TPLFile::TDrawBatches::TEntry* TPLFile::TDrawBatches::Find(const TPLGraphicList& list, const TBatchOptions& options,
                                                           const TGLFrameState& frame, bool& stale) {
    stale = Version != list.Version();
    for (TEntry& e : Entries) {
        if (!(e.Options == options && e.Batch->Frame().SameAs(frame))) continue;
        if (stale) return nullptr;
        // An element of the list changed in place drops the batches as a change of the list does.
        // The items are in the order of the list.
        const std::vector<std::int32_t>& items = e.Batch->Items();
        std::size_t k = 0;
        bool same = true;
        list.ForEachElement(items.empty() ? 0 : items.back() + 1, [&](int i, const TPLElement& el) {
            if (k < items.size() && items[k] == i) same = same && TDrawStamp::Of(el) == e.Stamps[k++];
        });
        stale = !same || k != items.size();
        return stale ? nullptr : &e;
    }
    return nullptr;
}

TPLFile::TDrawBatches::TEntry* TPLFile::TDrawBatches::For(TPLFile& f, const TRenderSettings& rs, const TViewOptions& VO,
                                                          const TGLFrameState& frame) {
    if (!f.FDrawBatches) f.FDrawBatches = std::make_shared<TDrawBatches>();
    TDrawBatches& b = *f.FDrawBatches;
    b.Settle();
    TPLGraphicList& list = *f.FGraphicList;
    const TBatchOptions options = TBatchOptions::Of(VO, rs);
    bool stale = false;
    if (TEntry* e = b.Find(list, options, frame, stale)) {
        e->Used = ++b.Clock;
        return e;
    }
    if (stale) {
        b.Entries.clear();
        b.Version = list.Version();
    }
    const int n = std::min<int>(f.FLastId, list.GetCount());
    std::vector<TPLElement*> elements(static_cast<std::size_t>(std::max(n, 0)));
    list.ForEachElement(n, [&elements](int i, TPLElement& e) { elements[static_cast<std::size_t>(i)] = &e; });
    // Stretches of the list are captured by a few threads (the calling one among them), each taking
    // the next stretch not taken, and joined in their order: the same batch as one capture of the
    // whole list.
    const int parts = std::clamp(n / CapturePart, 1, MaxCaptureParts);
    const int threads = std::min(parts, CaptureThreads(f.DrawBatchThreads));
    std::vector<TCapturedPart> captured(static_cast<std::size_t>(parts));
    std::atomic<int> next{0};
    auto capture = [&] {
        for (int k = next++; k < parts; k = next++)
            captured[static_cast<std::size_t>(k)] =
                CaptureStretch(elements, n * k / parts, n * (k + 1) / parts, frame, rs, VO);
    };
    std::vector<std::future<void>> others;
    for (int t = 1; t < threads; ++t) others.push_back(std::async(std::launch::async, capture));
    std::exception_ptr failed;
    try {
        capture();
    } catch (...) {
        failed = std::current_exception();
        next = parts;
    }
    for (std::future<void>& o : others) try {
            o.get();
        } catch (...) {
            if (!failed) failed = std::current_exception();
        }
    if (failed) std::rethrow_exception(failed);
    return b.Keep(options, frame, captured, threads);
}

TPLFile::TDrawBatches::TEntry* TPLFile::TDrawBatches::Keep(const TBatchOptions& options, const TGLFrameState& frame,
                                                           std::vector<TCapturedPart>& captured, int threads) {
    if (Entries.size() >= MaxBatches)
        Entries.erase(std::min_element(Entries.begin(), Entries.end(),
                                       [](const TEntry& x, const TEntry& y) { return x.Used < y.Used; }));
    TEntry entry{options, std::make_unique<TGLBatch>(frame), {}, {}, ++Clock};
    if (captured.size() == 1) {
        entry.Batch = std::move(captured.front().Batch);
        entry.Rest = std::move(captured.front().Rest);
        entry.Stamps = std::move(captured.front().Stamps);
    } else {
        // every stretch is copied into the new batch, by the threads
        std::vector<const TGLBatch*> all;
        std::size_t rest = 0, stamps = 0;
        for (const TCapturedPart& c : captured) {
            all.push_back(c.Batch.get());
            rest += c.Rest.size();
            stamps += c.Stamps.size();
        }
        entry.Batch->Append(all, threads);
        entry.Rest.reserve(rest);
        entry.Stamps.reserve(stamps);
        for (const TCapturedPart& c : captured) {
            entry.Rest.insert(entry.Rest.end(), c.Rest.begin(), c.Rest.end());
            entry.Stamps.insert(entry.Stamps.end(), c.Stamps.begin(), c.Stamps.end());
        }
    }
    Entries.push_back(std::move(entry));
    return &Entries.back();
}

namespace {

// Normal drawing in a mode that draws the fixed kinds from batches.
bool BatchedMode(const TViewOptions& VO, bool filter_mode) {
    return !VO.SelectionMode && !VO.ConstructionMode && !filter_mode && !VO.GraphicsMode && !VO.ImageMode &&
           !VO.HiddenLines && !VO.Silhouette;
}

// What the first pass of a normal drawing sets before it asks for its batch.
TViewOptions FirstPassOptions(TViewOptions VO) {
    VO.ElementsCount = 0;
    VO.TrianglesCount = 0;
    VO.TransparentCount = 0;
    VO.PassNumber = 0;
    return VO;
}

TGLFrameState FirstPassFrame(TGLFrameState frame) {
    frame.CullFace = false;
    return frame;
}

}  // namespace

bool TPLFile::DrawsBatches(const TViewOptions& VO, bool filter_mode) const {
    return FGraphicList && BatchedMode(VO, filter_mode) &&
           std::min<int>(FLastId, FGraphicList->GetCount()) >= std::max(1, DrawBatchMinElements);
}

// --- batches captured beside a load -----------------------------------------------------------

// Follows a build of the display list: the entries built are kept as they come, in stretches of
// the list; once the drawings are named, a few threads capture each stretch built for each of
// them (one capture for drawings that ask for the same batch). The build's thread publishes a
// stretch when it is complete, the threads take the next one not taken; Finish joins them.
class TPLFile::TBatchFollower final : public IListBuildObserver {
public:
    TBatchFollower(int threads, int minEntries) : FThreads(threads), FMinEntries(std::max(1, minEntries)) {}
    ~TBatchFollower() override { Stop(); }

    void Built(int i, int count, TPLElement* e) override {
        if (FElements.empty()) {
            std::lock_guard g(FLock);
            FElements.resize(static_cast<std::size_t>(count));
            FCount = count;
            FStretch = std::max(CapturePart, (count + MaxCaptureParts - 1) / MaxCaptureParts);
            StartIfReady();
        }
        if (i >= FCount) return;
        // Entries of stretches not yet published are the build's alone.
        FElements[static_cast<std::size_t>(i)] = e;
        if ((i + 1) % FStretch == 0 || i + 1 == FCount) {
            {
                std::lock_guard g(FLock);
                FBuilt = i + 1;
            }
            FChanged.notify_all();
        }
    }
    void Abandoned() override { Stop(); }

    void Follow(std::vector<TDocumentDrawing> drawings) {
        std::lock_guard g(FLock);
        if (FNamed || FStopped) return;
        FNamed = true;
        for (TDocumentDrawing& d : drawings) {
            TKey k;
            k.Render = d.Render;
            k.LineStyles = std::move(d.LineStyles);
            k.Render.LineStyles = k.LineStyles.get();
            k.Options = FirstPassOptions(d.Options);
            k.Frame = FirstPassFrame(d.Frame);
            k.Batch = TBatchOptions::Of(k.Options, k.Render);
            if (!BatchedMode(k.Options, d.FilterMode)) continue;
            const bool asked = std::any_of(FKeys.begin(), FKeys.end(), [&k](const TKey& o) {
                return o.Batch == k.Batch && o.Frame.SameAs(k.Frame);
            });
            if (!asked) FKeys.push_back(std::move(k));
        }
        StartIfReady();
    }

    // Waits for the captures of the list complete with count entries; false when the build
    // stopped short, a capture failed or none was asked for.
    bool Finish(int count) {
        {
            std::lock_guard g(FLock);
            if (count != FCount || count < FMinEntries) FStopped = true;
        }
        FChanged.notify_all();
        Join();
        return !FStopped && !FFailed && FStarted;
    }
    // Gives each drawing's batch to batches, of the list at version. Reads no element.
    void Keep(TDrawBatches& batches, std::uint64_t version) {
        if (batches.Version != version) {
            batches.Entries.clear();
            batches.Version = version;
        }
        for (std::size_t s = 0; s < FKeys.size(); ++s)
            batches.Keep(FKeys[s].Batch, FKeys[s].Frame, FParts[s], FThreads);
    }

    void Stop() {
        {
            std::lock_guard g(FLock);
            FStopped = true;
        }
        FChanged.notify_all();
        Join();
    }

private:
    struct TKey {
        TRenderSettings Render;
        std::shared_ptr<TLineStylesCollection> LineStyles;
        TViewOptions Options;
        TGLFrameState Frame;
        TBatchOptions Batch{};
    };
    // Under the lock: the threads start once the drawings are named and the count is known.
    void StartIfReady() {
        if (FStarted || FStopped || FKeys.empty() || FCount < FMinEntries) return;
        FStarted = true;
        FStretches = (FCount + FStretch - 1) / FStretch;
        FParts.resize(FKeys.size());
        for (std::vector<TCapturedPart>& p : FParts) p.resize(static_cast<std::size_t>(FStretches));
        const int threads = std::min(FStretches, FThreads);
        for (int t = 0; t < threads; ++t) FWorkers.emplace_back([this] { Work(); });
    }
    void Work() {
        for (;;) {
            int k = 0;
            {
                std::unique_lock l(FLock);
                FChanged.wait(l, [this] {
                    return FStopped || FFailed || FNext >= FStretches || (FNext + 1) * FStretch <= FBuilt ||
                           FBuilt == FCount;
                });
                if (FStopped || FFailed || FNext >= FStretches) return;
                k = FNext++;
            }
            const int from = k * FStretch, to = std::min(FCount, from + FStretch);
            try {
                for (std::size_t s = 0; s < FKeys.size(); ++s)
                    FParts[s][static_cast<std::size_t>(k)] =
                        CaptureStretch(FElements, from, to, FKeys[s].Frame, FKeys[s].Render, FKeys[s].Options);
            } catch (const std::exception&) {
                {
                    std::lock_guard g(FLock);
                    FFailed = true;
                }
                FChanged.notify_all();
                return;
            }
        }
    }
    void Join() {
        for (std::thread& t : FWorkers)
            if (t.joinable()) t.join();
        FWorkers.clear();
    }

    const int FThreads, FMinEntries;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<TPLElement*> FElements;
    int FCount = 0, FStretch = CapturePart, FStretches = 0;
    // Entries published, the next stretch to take (under the lock).
    int FBuilt = 0, FNext = 0;
    bool FNamed = false, FStarted = false, FStopped = false, FFailed = false;
    std::vector<TKey> FKeys;
    // Of each key, its stretches' captures.
    std::vector<std::vector<TCapturedPart>> FParts;
    std::vector<std::thread> FWorkers;
};

void TPLFile::FollowLoadWithBatches() {
    FBatchFollower = std::make_shared<TBatchFollower>(CaptureThreads(DrawBatchThreads), DrawBatchMinElements);
}

IListBuildObserver* TPLFile::BatchFollower() const { return FBatchFollower.get(); }

void TPLFile::FollowDrawings(std::vector<TDocumentDrawing> drawings) {
    if (FBatchFollower) FBatchFollower->Follow(std::move(drawings));
}

void TPLFile::FinishFollowedBatches() {
    const std::shared_ptr<TBatchFollower> follower = std::move(FBatchFollower);
    if (!follower) return;
    if (!FGraphicList) {
        follower->Stop();
        return;
    }
    std::lock_guard<TPLGraphicList> g(*FGraphicList);
    if (!follower->Finish(std::min<int>(FLastId, FGraphicList->GetCount()))) return;
    if (!FDrawBatches) FDrawBatches = std::make_shared<TDrawBatches>();
    TDrawBatches& b = *FDrawBatches;
    b.Settle();
    // The stretches are joined into the batches beside what the document's new owner does first;
    // its first drawing waits for them. A join that fails leaves the drawing to capture its own.
    b.Joining = std::async(std::launch::async, [follower, &b, version = FGraphicList->Version()] {
        try {
            follower->Keep(b, version);
        } catch (const std::exception&) {
            b.Entries.clear();
        }
    });
}

bool TPLFile::DrawBatchHeld(const TDocumentDrawing& drawing) const {
    if (!FGraphicList || !FDrawBatches) return false;
    std::lock_guard<TPLGraphicList> g(*FGraphicList);
    FDrawBatches->Settle();
    TRenderSettings rs = drawing.Render;
    rs.LineStyles = drawing.LineStyles.get();
    bool stale = false;
    return FDrawBatches->Find(*FGraphicList, TBatchOptions::Of(FirstPassOptions(drawing.Options), rs),
                              FirstPassFrame(drawing.Frame), stale) != nullptr;
}

bool TPLFile::PlacedInView(TPLElement& e, const TViewOptions& VO, bool& check) const {
    check = true;
    if (!FUseGP) return true;
    TRange3D r = e.Range();
    Range3DTransform(r, FGP);
    double dist = 0;
    if (!Range3DInFrustum(r, dist, VO.Frustum)) return false;
    e.SetVDist(dist);
    check = false;
    return true;
}

TViewInfo TPLFile::Draw(const TRenderSettings& rs, TViewOptions& ViewOptions, bool filter_mode) {
    TViewOptions& VO = ViewOptions;
    VO.ElementsCount = 0;
    VO.TrianglesCount = 0;
    FFilterDrawMode = filter_mode;
    GLApi& gl = CurrentGL();
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_NORMAL_ARRAY);
    if (!FGraphicList) return {};

    const bool selection = VO.SelectionMode;
    const bool construction = !selection && VO.ConstructionMode;
    auto shown = [&](const TPLElement& e) {
        if (filter_mode) return e.IsVisible();
        return e.ComplexId() < 1 && LevelShown(FLevelsInfo, e.Level(), !selection);
    };
    auto drawElement = [&](TPLElement& e, bool check) {
        if (selection) {
            TPLElement::LoadName(NameOf(e));
            e.Draw(rs, VO, ElementSelected(e.ID()), check);
            TPLElement::PopName();
        } else if (construction) {
            e.DrawConstruction(rs, VO, false, check);
        } else {
            e.Draw(rs, VO, ElementSelected(e.ID()) && !VO.GraphicsMode && !VO.ImageMode, check);
        }
    };
    // A failing element is drawn from a fresh copy where that may help; else it is reported.
    const bool retry = !construction && (!selection || filter_mode);
    // In a lit view each element starts from the model's up as its normal, so that what has none
    // of its own (lines, points) is not lit by whatever the element before it left.
    const bool lit = !selection && !construction && VO.Mode;
    const float up[3] = {0, 0, 1};
    auto drawEntry = [&](int i) {
        TPLElement* e = FGraphicList->GetElement(i);
        if (!e || !shown(*e)) return;
        bool check = true;
        if (!PlacedInView(*e, VO, check)) return;
        if (lit) gl.Normal3fv(up);
        try {
            drawElement(*e, check);
            return;
        } catch (const std::exception&) {}
        bool drawn = false;
        if (retry) try {
                if (std::unique_ptr<TPLElement> fresh = getElementFromFile(i + 1)) {
                    drawElement(*fresh, true);
                    drawn = true;
                }
            } catch (const std::exception&) {}
        if (!drawn) Log("Ошибка отображения EID:" + std::to_string(i + 1) + " File:" + FFileName);
    };
    // Normal drawing of a large list: the batches of the fixed kinds and the rest element by element.
    FLastBatchCalls = 0;
    const bool batched = DrawsBatches(VO, filter_mode);
    auto drawList = [&]() {
        std::lock_guard<TPLGraphicList> g(*FGraphicList);
        // Each pass has a batch of its own: the passes differ in the state the elements find.
        TDrawBatches::TEntry* batch = batched ? TDrawBatches::For(*this, rs, VO, TGLFrameState::Read(gl)) : nullptr;
        if (!batch) {
            const int n = std::min<int>(FLastId, FGraphicList->GetCount());
            for (int i = 0; i < n; ++i) drawEntry(i);
            return;
        }
        const std::function<bool(std::int32_t)> levelShown = [this](std::int32_t level) {
            return LevelShown(FLevelsInfo, static_cast<std::uint16_t>(level), true);
        };
        // Selected elements are drawn on their own, in the selection colour.
        const std::function<bool(std::int32_t)> selected = [this](std::int32_t i) { return ElementSelected(i + 1); };
        const bool anySelected = FSelectionCount > 0;
        FLastBatchCalls += batch->Batch->Draw(gl, levelShown, anySelected ? &selected : nullptr);
        if (anySelected)
            for (std::int32_t i : batch->Batch->Items())
                if (ElementSelected(i + 1)) drawEntry(i);
        for (std::int32_t i : batch->Rest) drawEntry(i);
    };
    auto drawTemps = [&]() {
        for (TPLElement* t : FTempList) {
            try {
                const bool topLevel = t->ComplexId() < 1;
                if (selection) {
                    if (!filter_mode && !(topLevel && LevelShown(FLevelsInfo, t->Level(), false))) continue;
                    TPLElement::LoadName(NameOf(*t));
                    t->Draw(rs, VO, false, false);
                    TPLElement::PopName();
                } else if (construction) {
                    if (!filter_mode && topLevel && LevelShown(FLevelsInfo, t->Level(), true))
                        t->DrawConstruction(rs, VO, false, false);
                } else if (topLevel && LevelShown(FLevelsInfo, t->Level(), !filter_mode)) {
                    t->Draw(rs, VO, false, false);
                }
            } catch (const std::exception&) {}
        }
    };

    if (selection || construction) {
        VO.PassNumber = 0;
        drawList();
        drawTemps();
    } else {
        VO.TransparentCount = 0;
        gl.Disable(GL_BLEND);
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_CULL_FACE);
        for (int pass = 0; pass < 3; ++pass) {
            if (pass == 1) {
                if (VO.TransparentCount <= 0 || !VO.TransparentMode) break;
                gl.Enable(GL_BLEND);
                gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                gl.DepthMask(GL_FALSE);
                gl.Enable(GL_CULL_FACE);
                gl.CullFace(GL_FRONT);
            } else if (pass == 2) {
                gl.CullFace(GL_BACK);
            }
            VO.PassNumber = pass;
            drawList();
            drawTemps();
        }
        gl.Disable(GL_BLEND);
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_CULL_FACE);
    }
    return TViewInfo{VO.ElementsCount, VO.TrianglesCount};
}

void TPLFile::DrawHList(const TRenderSettings& rs, TViewOptions& ViewOptions, bool filter_mode) {
    if (!FGraphicList || FHLCount == 0) return;
    std::lock_guard<TPLGraphicList> g(*FGraphicList);
    const int n = std::min<int>(FLastId, FGraphicList->GetCount());
    for (int i = 0; i < n; ++i) {
        TPLElement* e = FGraphicList->GetElement(i);
        if (!e || !ElementHilited(i + 1)) continue;
        const bool visible =
            filter_mode ? e->IsVisible() : e->ComplexId() < 1 && LevelShown(FLevelsInfo, e->Level(), false);
        if (!visible) continue;
        bool check = true;
        if (!PlacedInView(*e, ViewOptions, check)) continue;
        try {
            e->DrawConstruction(rs, ViewOptions, true, check);
        } catch (const std::exception&) {}
    }
}

}  // namespace cvp
