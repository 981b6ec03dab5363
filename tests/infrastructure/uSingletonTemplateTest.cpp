/*
 * Creates, frees and finalizes singletons of three classes and follows their lifetime through one
 * global list of events. Each Init and Finalyze adds a line, so the list shows both how often and
 * in what order they ran. As instances and list are shared by the whole program, the fixture
 * empties both around each test.
 */
#include "infrastructure/uSingletonTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cvp;

namespace {

std::vector<std::string> gEvents;

class TService : public TSingletonOf<TService> {
public:
    int Value = 0;

protected:
    void Init() override {
        gEvents.push_back("init service");
        // Set here and not in the initializer, so a value of 7 proves that Init ran.
        Value = 7;
    }
    void Finalyze() override { gEvents.push_back("finalyze service"); }
};

class TChildService : public TSingletonOf<TChildService, TService> {
protected:
    // Does not call the Init of TService, so creating the child adds a single line to the list.
    void Init() override { gEvents.push_back("init child"); }
    void Finalyze() override { gEvents.push_back("finalyze child"); }
};

class TOther : public TSingleton {
protected:
    void Init() override { gEvents.push_back("init other"); }
    void Finalyze() override { gEvents.push_back("finalyze other"); }
};

class TSingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Goes before the clearing: instances left from earlier would otherwise write their
        // finalyze lines into the new list.
        TSingleton::FinalizeAll();
        gEvents.clear();
    }
    void TearDown() override { TSingleton::FinalizeAll(); }
};

}  // namespace

TEST_F(TSingletonTest, OneInstancePerExactClassInitialisedOnce) {
    TService& a = TService::GetInstance();
    TService& b = TSingleton::GetInstance<TService>();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.Value, 7);
    TChildService& child = TChildService::GetInstance();
    // The child is a TService too, but it must not take the place of the TService instance.
    EXPECT_NE(static_cast<TService*>(&child), &a);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"init service", "init child"}));
}

TEST_F(TSingletonTest, FreeingRunsFinalyzeOnceAndTheNextCallMakesAFreshInstance) {
    // The mark 99 must vanish: after the freeing, a value of 7 can only come from a new object.
    TService::GetInstance().Value = 99;
    TSingleton::FreeInstance<TService>();
    EXPECT_FALSE(TSingleton::HasInstance<TService>());
    TSingleton::FreeInstance<TService>();  // nothing left to free
    EXPECT_EQ(TService::GetInstance().Value, 7);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"init service", "finalyze service", "init service"}));
}

TEST_F(TSingletonTest, TheEndDestroysInReverseOrderOfCreation) {
    TSingleton::GetInstance<TOther>();
    TService::GetInstance();
    TChildService::GetInstance();
    // Drops the three init lines, so that only the order of destruction is compared.
    gEvents.clear();
    TSingleton::FinalizeAll();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"finalyze child", "finalyze service", "finalyze other"}));
    EXPECT_FALSE(TSingleton::HasInstance<TOther>());
}
