/*
 * Checks that a temporary folder starts empty and goes with its contents, and that asking for an
 * artefact path makes its folders.
 */
#include "tests/support/TempDir.h"
#include "tests/support/Artefacts.h"

#include <fstream>
#include <gtest/gtest.h>

using cvp::test::TempDir;

TEST(TempDir, IsCreatedEmptyAndRemovedWithItsContents) {
    std::filesystem::path kept;
    {
        // The inner block destroys dir before the last check, which therefore needs the copied
        // path.
        TempDir dir;
        kept = dir.Path();
        ASSERT_TRUE(std::filesystem::is_directory(kept));
        EXPECT_TRUE(std::filesystem::is_empty(kept));
        std::filesystem::create_directories(dir / "a" / "b");
        std::ofstream(dir / "a" / "b" / "f.txt") << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(ArtefactPathTest, LiesUnderTheBuildAndMakesItsFolders) {
    const auto path = cvp::test::ArtefactPath("support/check/one.txt");
    EXPECT_EQ(path.filename(), "one.txt");
    // The three steps up drop one.txt, check and support in turn.
    EXPECT_EQ(path.parent_path().parent_path().parent_path().filename(), "artefacts");
    EXPECT_TRUE(std::filesystem::is_directory(path.parent_path()));
}
