#include "engine/annotation/GlyphSource.h"

#include "engine/annotation/FreeTypeGlyphSource.h"

namespace cvp {

namespace {

std::shared_ptr<IGlyphSource>& Current() {
    static std::shared_ptr<IGlyphSource> source;
    return source;
}

}  // namespace

IGlyphSource& GlyphSource() {
    auto& s = Current();
    if (!s) s = std::make_shared<TFreeTypeGlyphSource>();
    return *s;
}

std::shared_ptr<IGlyphSource> SetGlyphSource(std::shared_ptr<IGlyphSource> source) {
    auto previous = std::move(Current());
    Current() = std::move(source);
    return previous;
}

}  // namespace cvp
