/*
 * Checks the shared tables of keys and values that are loaded from DataScheme.ini. Each test
 * writes the file, creates the tables, loads them, reads them through the accessor functions and
 * frees them at the end; that order matters because the tables belong to the process, not to a
 * test object. The cases cover lookup regardless of case, values that list alternatives, entries
 * added at run time, and loading that fails because a section or the file is absent.
 */
#include "QsClientFixture.h"

#include "infosystem/uQsDataScheme.h"
#include "infosystem/uOstrand.h"

#include <fstream>

namespace cvp::test {
struct TSchemeClass {
    std::string Guid, Name;
};
}  // namespace cvp::test

// The specialization stands outside cvp::test because C++ accepts it only in a namespace that
// encloses cvp's template, and it must come before TEntityHelper<TSchemeClass> is first used.
template <>
struct cvp::TEntityKindTraits<cvp::test::TSchemeClass> {
    static constexpr bool GuidAlias = true;
    static constexpr bool NameAlias = true;
    static constexpr bool Removable = false;
    static constexpr bool RequiredConsts = true;
    static std::string GuidText(const cvp::test::TSchemeClass& e) { return e.Guid; }
    static std::string Name(const cvp::test::TSchemeClass& e) { return e.Name; }
};

namespace cvp::test {
namespace {

std::filesystem::path SchemeFile() {
    return std::filesystem::path(HostValueText(QsHostValue::CommonFolder, int64_t{4})) / "DataScheme.ini";
}

using DataSchemeTest = QsClientTest;

TEST_F(DataSchemeTest, TablesReadNamesWithoutRegardToCase) {
    test::WriteFileText(SchemeFile(),
                        "[Classes]\r\nRoom=8f3b834c-b924-eb11-80d7-bc647091e19f\r\n"
                        "Project=aaaa|bbbb\r\nEmpty=\r\n"
                        "[Attributes]\r\nsite=d1b39072-b924-eb11-80d7-bc647091e19f\r\n"
                        "[Objects]\r\nOIAE=c15988a3-b924-eb11-80d7-bc647091e19f\r\n[Other]\r\nx=y\r\n");
    CreateDataSchemeTables();
    LoadDataSchemeConsts();
    EXPECT_EQ(DataSchemeClasses()["room"], "8f3b834c-b924-eb11-80d7-bc647091e19f");
    EXPECT_EQ(DataSchemeClasses()["ROOM"], DataSchemeClasses()["Room"]);
    EXPECT_EQ(DataSchemeClasses()["Project"], "aaaa|bbbb");
    // A key with nothing after '=' still exists and reads as empty text; only an absent key
    // throws.
    EXPECT_EQ(DataSchemeClasses()["Empty"], "");
    EXPECT_EQ(DataSchemeAttributes()["Site"], "d1b39072-b924-eb11-80d7-bc647091e19f");
    EXPECT_EQ(DataSchemeObjects()["oiae"], "c15988a3-b924-eb11-80d7-bc647091e19f");
    try {
        DataSchemeClasses()["folderTK"];
        FAIL() << "no exception";
    } catch (const EConstKeyError& e) {
        EXPECT_EQ(e.Message(), "Не могу найти значение для параметра FOLDERTK");
    }
    // The key x stands under [Other], directly behind [Objects], so finding it here would mean
    // that reading ran past the section's end.
    EXPECT_THROW(DataSchemeObjects()["x"], EConstKeyError);

    // Entries added by the program stand beside the loaded ones.
    DataSchemeObjects().Table()->AddConstDef("_Root", QsDataScheme::kRootGuid);
    EXPECT_EQ(DataSchemeObjects()["_root"], QsDataScheme::kRootGuid);

    FreeDataSchemeTables();
    // Freed tables fail with another exception type than an absent key does.
    EXPECT_THROW(DataSchemeClasses()["Room"], EVariantError);
}

TEST_F(DataSchemeTest, AlternativesBindToTheFirstKnownEntity) {
    test::WriteFileText(SchemeFile(), "[Classes]\r\nProject=aaaa|Проект ВЭ|bbbb\r\n[Attributes]\r\n[Objects]\r\n");
    CreateDataSchemeTables();
    LoadDataSchemeConsts();
    std::string value = DataSchemeClasses()["project"];
    EXPECT_EQ(value, "aaaa|Проект ВЭ|bbbb");

    TEntityHelper<TSchemeClass> classes;
    // "aaaa" matches neither entity, so the second alternative decides and picks g-project by its
    // name. "bbbb" would match g-other, but it comes later in the list.
    TSchemeClass* project = classes.AddEntity(std::make_unique<TSchemeClass>(TSchemeClass{"g-project", "Проект ВЭ"}));
    classes.AddEntity(std::make_unique<TSchemeClass>(TSchemeClass{"g-other", "bbbb"}));
    EXPECT_TRUE(classes.ResolveRequiredConst("Project", value));
    EXPECT_EQ(classes.GetEntity("Project"), project);
    // The whole text with its bars works as a key too, not only the constant's name.
    EXPECT_EQ(classes.GetEntity(value), project);
    FreeDataSchemeTables();
}

TEST_F(DataSchemeTest, EmptyObjectsSectionLoadsMissingSectionIsCode7) {
    test::WriteFileText(SchemeFile(), "[Classes]\r\nRoom=g\r\n[Attributes]\r\n[Objects]\r\n");
    CreateDataSchemeTables();
    LoadDataSchemeConsts();
    DataSchemeObjects().Table()->AddConstDef("_dataScheme", QsDataScheme::kObjectGuid);
    EXPECT_EQ(DataSchemeObjects()["_dataScheme"], QsDataScheme::kObjectGuid);
    EXPECT_THROW(DataSchemeObjects()["OIAE"], EConstKeyError);

    // The first text lacks only the [Objects] header, the second has no section at all; both are
    // loaded over tables that are already filled.
    for (const std::string& text : {std::string("[Classes]\r\nRoom=g\r\n[Attributes]\r\n"), std::string("")}) {
        test::WriteFileText(SchemeFile(), text);
        try {
            LoadDataSchemeConsts();
            FAIL() << "no exception";
        } catch (const EQsInitException& e) {
            int32_t code = 0;
            std::string caption, message;
            TQsExceptionManager::ParseExceptionMessage(e.Message(), code, caption, message);
            EXPECT_EQ(code, 7);
        }
    }
    std::filesystem::remove(SchemeFile());
    EXPECT_THROW(LoadDataSchemeConsts(), EQsInitException);
    FreeDataSchemeTables();
}

}  // namespace
}  // namespace cvp::test
