#include "engine/annotation/GlyphSource.h"

#include "engine/annotation/FreeTypeGlyphSource.h"

#include <mutex>

namespace cvp {

namespace {

std::shared_ptr<IGlyphSource>& Current() {
    static std::shared_ptr<IGlyphSource> source;
    return source;
}

// Text styles read on another thread may ask for the first source at the same time.
std::mutex SourceLock;

}  // namespace

IGlyphSource& GlyphSource() {
    std::lock_guard g(SourceLock);
    auto& s = Current();
    if (!s) s = std::make_shared<TFreeTypeGlyphSource>();
    return *s;
}

std::shared_ptr<IGlyphSource> SetGlyphSource(std::shared_ptr<IGlyphSource> source) {
    std::lock_guard g(SourceLock);
    auto previous = std::move(Current());
    Current() = std::move(source);
    return previous;
}

}  // namespace cvp
