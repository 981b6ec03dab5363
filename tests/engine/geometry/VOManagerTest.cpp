/*
 * Exercises the pool that hands out vertex, normal and index arrays by kind and name, the arrays
 * themselves, and the render primitives that hold them. Ownership lies with the callers: the pool
 * finds an array only while somebody still holds it, and forgets the name when the last holder
 * lets go. Getting and filling are separate steps, so a user asks for an array, looks at Prepared
 * and calls SetData only if no other holder has filled it.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstring>

#include "engine/geometry/P_RenderMesh.h"
#include "engine/geometry/VOManager.h"
#include "platform/Exception.h"

namespace cvp {
namespace {

TEST(VOManager, EqualNamesShareOneArrayUntilTheLastHolderGoes) {
    TVOManager pool;
    ISimpleArray a = pool.GetSimpleArray(satVertex, "SPHERE_VERT_24");
    ISimpleArray b = pool.GetSimpleArray(satVertex, "SPHERE_VERT_24");
    ASSERT_EQ(a, b);
    EXPECT_FALSE(b->Prepared());
    const std::array<float, 6> data{1, 2, 3, 4, 5, 6};
    // The count is in elements, not points: six floats are two points and 24 bytes, the length
    // compared below.
    a->SetData(GL_FLOAT, 6, data.data());
    EXPECT_TRUE(b->Prepared());
    EXPECT_EQ(b->Data(), a->Data());
    EXPECT_EQ(std::memcmp(b->Data(), data.data(), sizeof data), 0);
    // The same name of another kind is another array.
    EXPECT_NE(pool.GetSimpleArray(satNormal, "SPHERE_VERT_24"), a);

    a.reset();
    EXPECT_TRUE(pool.Contains(satVertex, "SPHERE_VERT_24"));
    b.reset();
    EXPECT_FALSE(pool.Contains(satVertex, "SPHERE_VERT_24"));
    // The name starts afresh: the data set through the earlier holders does not come back with it.
    ISimpleArray c = pool.GetSimpleArray(satVertex, "SPHERE_VERT_24");
    EXPECT_FALSE(c->Prepared());
}

TEST(VOManager, UnnamedArraysAreIndividualAndNeverSharedByName) {
    TVOManager pool;
    ISimpleArray v1 = pool.GetSimpleArray(satVertex, "");
    ISimpleArray v2 = pool.GetSimpleArray(satVertex, "");
    ISimpleArray n1 = pool.GetSimpleArray(satNormal, "");
    ISimpleArray i1 = pool.GetSimpleArray(satIndices, "");
    // Each kind counts for itself, so the first normal array is n_1 although two vertex arrays
    // came before it.
    EXPECT_EQ(v1->Name(), "v_1");
    EXPECT_EQ(v2->Name(), "v_2");
    EXPECT_EQ(n1->Name(), "n_1");
    EXPECT_EQ(i1->Name(), "i_1");
    EXPECT_TRUE(v1->IsIndividual());
    EXPECT_NE(v1, v2);
    // An explicit request for the name gets an array of its own: the individual one
    // cannot be overwritten through the pool.
    ISimpleArray named = pool.GetSimpleArray(satVertex, "v_1");
    EXPECT_NE(named, v1);
    EXPECT_FALSE(named->IsIndividual());
    // The counters never go back.
    v1.reset();
    v2.reset();
    EXPECT_EQ(pool.GetSimpleArray(satVertex, "")->Name(), "v_3");
}

TEST(SimpleArray, SizeFollowsTheElementTypeAndDataIsReplaced) {
    TVOManager pool;
    ISimpleArray a = pool.GetSimpleArray(satIndices, "idx");
    std::array<std::uint16_t, 36> shorts{};
    std::array<float, 36> floats{};
    a->SetData(GL_FLOAT, 36, floats.data());
    // 36 floats of 4 bytes give 144; the same count of 2-byte shorts then gives 72, so a second
    // SetData replaces type and size together.
    EXPECT_EQ(a->Size(), 144);
    a->SetData(GL_UNSIGNED_SHORT, 36, shorts.data());
    EXPECT_EQ(a->Size(), 72);
    EXPECT_EQ(a->Count(), 36);
    EXPECT_EQ(a->Mode(), static_cast<std::uint32_t>(GL_UNSIGNED_SHORT));
    const std::array<std::uint8_t, 3> bytes{7, 8, 9};
    a->SetData(GL_UNSIGNED_BYTE, 3, bytes.data());
    EXPECT_EQ(a->Size(), 3);
    EXPECT_EQ(static_cast<const std::uint8_t*>(a->Data())[2], 9);
    EXPECT_THROW(a->SetData(0x1234, 3, bytes.data()), Exception);
    // 536870911 doubles of 8 bytes are 4294967288 bytes, past a signed 32-bit size. The source
    // holds just 3 bytes, so the refusal has to come before anything is copied.
    EXPECT_THROW(a->SetData(GL_DOUBLE, 0x7FFFFFFF / 4, bytes.data()), Exception);  // the size overflows
    EXPECT_THROW(a->SetData(GL_FLOAT, 3, nullptr), Exception);
    EXPECT_EQ(a->Size(), 3);  // unchanged by the refused calls
}

TEST(SimpleArray, OutlivesItsPool) {
    ISimpleArray a;
    {
        TVOManager pool;
        a = pool.GetSimpleArray(satVertex, "kept");
    }
    const float f[3] = {1, 2, 3};
    a->SetData(GL_FLOAT, 3, f);
    EXPECT_EQ(a->Size(), 12);
    a.reset();  // must not reach the ended pool
}

TEST(RenderMesh, DestroyingAMeshReleasesItsArraysOthersDrawOn) {
    TVOManager pool;
    auto make = [&] {
        auto mesh = std::make_unique<TP_RenderMesh>();
        auto prim = std::make_unique<TP_RenderPrimitive>(rmShaded, GL_TRIANGLE_STRIP);
        prim->va = pool.GetSimpleArray(satVertex, "BOX_VERT");
        prim->ia = pool.GetSimpleArray(satIndices, "BOX_IND");
        // The second mesh finds the vertices already set by the first and skips the upload of
        // data.
        if (!prim->va->Prepared()) {
            const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            prim->va->SetData(GL_FLOAT, 9, v);
        }
        mesh->rpa.push_back(std::move(prim));
        return mesh;
    };
    auto first = make();
    auto second = make();
    EXPECT_EQ(first->rpa[0]->va, second->rpa[0]->va);
    // One reference for each mesh; the pool's own record adds none, or the array could never go.
    EXPECT_EQ(first->rpa[0]->va.use_count(), 2);
    EXPECT_EQ(first->tm, TMatrix4x4D{});  // all zeros until its maker sets it
    first.reset();
    EXPECT_TRUE(pool.Contains(satVertex, "BOX_VERT"));
    EXPECT_EQ(second->rpa[0]->va->Size(), 36);
    second.reset();
    EXPECT_FALSE(pool.Contains(satVertex, "BOX_VERT"));
    EXPECT_FALSE(pool.Contains(satIndices, "BOX_IND"));
}

}  // namespace
}  // namespace cvp
