// The demo folders of the furnished facility that the build makes (bin/ostrand-facility and, with
// the larger building, bin/ostrand-facility-large) load into a fresh store: every link of a
// generated object by its GUID resolves, every element's model link holds its node.
#include "standins/ostrand/DemoLoader.h"
#include "standins/ostrand/OstrandStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <set>
#include <nlohmann/json.hpp>

namespace cvp::test {
namespace {

using standin::DemoObjectId;
using Json = nlohmann::json;

TEST(OstrandFacilityDemo, TheFurnishedDemoLoadsAndItsElementsCarryTheirModelLinks) {
    for (const char* folder : {"ostrand-facility", "ostrand-facility-large"}) {
        SCOPED_TRACE(folder);
        TempDir dir;
        standin::OstrandStore store((dir / "store.db").string());
        ASSERT_NO_THROW(standin::LoadDemo(store, std::filesystem::path(CVP_BIN_DIR) / folder));
        // the pump room: its hand-made elements with their keys, the rest generated, all bound
        const Json children = store.ChildrenJson(DemoObjectId("room101_001"));
        EXPECT_GT(children.size(), 150u);
        std::size_t withModel = 0;
        for (const Json& child : children) {
            const Json o = store.ObjectJson(child.at("Id"));
            if (o.contains("ModelLinks") && o["ModelLinks"].size() == 1 && o["ModelLinks"][0]["Ids"].size() == 1)
                ++withModel;
        }
        EXPECT_EQ(withModel, children.size());
        const Json pump = store.ObjectJson(DemoObjectId("pumpGCN1"));
        EXPECT_EQ(pump.at("Name"), "Насос ГЦН-1");
        const Json room = store.ObjectJson(DemoObjectId("room101_001"));
        std::set<int> contentTypes;
        for (const Json& link : room.at("ModelLinks")) contentTypes.insert(link.at("ContentType").at("Id").get<int>());
        EXPECT_EQ(contentTypes, (std::set<int>{1, 2})) << "a 3D model and a floor plan";
    }
    // the larger building: about a hundred rooms over three marks, tens of thousands of elements
    const Json large =
        Json::parse(ReadFileText(std::filesystem::path(CVP_BIN_DIR) / "ostrand-facility-large" / "models.json"));
    std::size_t rooms = 0, ids = 0;
    for (const Json& m : large.at("Models"))
        if (m.at("ContentType") == 1) {
            ++rooms;
            for (const auto& [key, linked] : m.at("Objects").items()) ids += linked.size();
        }
    EXPECT_GE(rooms, 8u + 99u);
    EXPECT_GT(ids / 2, 20000u) << "the rooms' links and the elements' own";
}

}  // namespace
}  // namespace cvp::test
