/*
 * Maps transport names to factories; "mmf" is entered when the table is first used.
 */
#include "logserver/uServer.Transport.h"

#include "logserver/uServer.Transport.MMF.h"

#include <map>
#include <mutex>

namespace cvp {

namespace {

struct TRegistry {
    std::mutex Lock;
    // std::less<> lets find take a string_view without building a string. Names must match
    // exactly, so "MMF" is not found.
    std::map<std::string, TServerTransport::TCreator, std::less<>> Creators;
};

TRegistry& Registry() {
    static TRegistry* r = [] {
        auto* reg = new TRegistry;
        reg->Creators["mmf"] = [](const TServerOptions& o) { return std::make_unique<TServerTransportMMF>(o); };
        return reg;
    }();
    return *r;
}

}  // namespace

void TServerTransport::RegisterTransport(const std::string& name, TCreator creator) {
    auto& r = Registry();
    std::lock_guard lock(r.Lock);
    // A name registered again replaces its earlier creator.
    r.Creators[name] = std::move(creator);
}

TServerTransport::TCreator TServerTransport::Get(std::string_view name) {
    auto& r = Registry();
    std::lock_guard lock(r.Lock);
    auto it = r.Creators.find(name);
    // Returned as a copy, so a later registration does not change what the caller holds.
    return it == r.Creators.end() ? TCreator() : it->second;
}

}  // namespace cvp
