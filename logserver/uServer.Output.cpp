/*
 * Keeps one process-wide table that pairs an option class name with two factories: one makes the
 * options, the other the output built from them.
 */
#include "logserver/uServer.Output.h"

#include "logserver/uServer.Output.Console.h"
#include "logserver/uServer.Output.Memory.h"
#include "logserver/uServer.Output.Plain.h"
#include "platform/Utf8.h"

#include <mutex>
#include <deque>

namespace cvp {

namespace {

struct TRegistry {
    std::mutex Lock;
    // Get returns a pointer that is used after the lock is released. Adding at the end of a deque
    // leaves it valid, where a vector could move its items.
    std::deque<TServerOutput::TRegistration> Items;  // stable addresses
};

template <class TOptions, class TOutput>
void Add(TRegistry& r) {
    // A temporary options object supplies the name, so the key is what the class itself reports.
    r.Items.push_back({TOptions().ClassName(), [] { return std::make_unique<TOptions>(); },
                       [](const TLogFileOptions& o) { return std::make_unique<TOutput>(o); }});
}

// The three outputs are there from the first use on.
TRegistry& Registry() {
    // Never deleted, so the table stays usable while other statics are destroyed at exit.
    static TRegistry* r = [] {
        auto* reg = new TRegistry;
        Add<TLogFilePlainTextOptions, TServerOutputPlain>(*reg);
        Add<TLogFileMemoryOptions, TServerOutputMemory>(*reg);
        Add<TLogFileConsoleOptions, TServerOutputConsole>(*reg);
        return reg;
    }();
    return *r;
}

}  // namespace

void TServerOutput::RegisterOutput(std::string optionClass, TOptionsCreator options, TOutputCreator output) {
    auto& r = Registry();
    std::lock_guard lock(r.Lock);
    // Duplicates are kept, but Get returns the first match, so a built-in pair cannot be replaced
    // this way.
    r.Items.push_back({std::move(optionClass), std::move(options), std::move(output)});
}

const TServerOutput::TRegistration* TServerOutput::Get(std::string_view optionClass) {
    auto& r = Registry();
    std::lock_guard lock(r.Lock);
    for (const auto& item : r.Items)
        if (utf8::SameText(item.OptionClass, optionClass)) return &item;
    return nullptr;
}

}  // namespace cvp
