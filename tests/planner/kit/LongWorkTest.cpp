// The long works the main window waits for: the oldest named, each asked to stop, and what waits
// for their end run on the main thread once the last one has ended, on whatever thread it ended.
#include "planner/kit/LongWork.h"
#include "platform/Dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace cvp {
namespace {

TEST(LongWork, WhatWaitsForTheWorksRunsOnTheMainThreadOnceTheLastHasEndedAnywhere) {
    const std::thread::id main = std::this_thread::get_id();
    int cancelsA = 0, cancelsB = 0, runs = 0;
    std::thread::id ranOn;
    auto a = std::make_unique<TLongWork>("создание отчёта", [&cancelsA] { ++cancelsA; });
    auto b = std::make_unique<TLongWork>("обновление проекта", [&cancelsB] { ++cancelsB; });
    auto c = std::make_unique<TLongWork>("создание вариантов тех. паспорта");  // cannot stop
    EXPECT_EQ(TLongWork::Running(), "создание отчёта") << "the oldest";
    TLongWork::WhenNoneRuns([&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    TLongWork::CancelAll();
    EXPECT_EQ(cancelsA, 1);
    EXPECT_EQ(cancelsB, 1);

    a.reset();
    c.reset();
    Dispatcher().ProcessMessages();
    EXPECT_EQ(runs, 0) << "a work still runs";
    EXPECT_EQ(TLongWork::Running(), "обновление проекта");
    std::thread([&b] { b.reset(); }).join();
    EXPECT_EQ(runs, 0) << "run on the ending thread";
    Dispatcher().ProcessMessages();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, main);
    EXPECT_TRUE(TLongWork::Running().empty());

    // With none running it is posted at once, and once only.
    TLongWork::WhenNoneRuns([&] { ++runs; });
    Dispatcher().ProcessMessages();
    Dispatcher().ProcessMessages();
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace cvp
