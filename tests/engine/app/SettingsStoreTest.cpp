/*
 * Checks one set of expectations against two settings stores, one held in memory and one built on
 * a folder. Each parameterised test reaches its store through ISettingsStore, so both kinds must
 * agree on case, value kinds, defaults and subkeys. A last test stands apart: it writes through
 * one folder store and reads through a second on the same folder, which the memory store could not
 * pass.
 */
#include "engine/app/seams/SettingsStore.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace cvp {
namespace {

// One kind of store under test. The name becomes the suffix of the test instance, and make
// receives the fixture's folder, which the memory store ignores.
struct TStoreCase {
    const char* name;
    std::function<std::unique_ptr<ISettingsStore>(const std::filesystem::path&)> make;
};

class SettingsStoreTest : public ::testing::TestWithParam<TStoreCase> {
protected:
    // Declared before the store because make needs its path, and because members are destroyed in
    // reverse order: the folder outlives the store that uses it.
    test::TempDir dir;
    std::unique_ptr<ISettingsStore> store = GetParam().make(dir.Path());
};

const char* const Key = "\\Software\\Tavrel\\RuZovovez\\Settings";

TEST_P(SettingsStoreTest, ValuesOfEachKindRoundTripCaseBlind) {
    store->WriteString(Key, "Path", "C:\\Данные\nдве строки");
    store->WriteInteger(Key, "Count", -17);
    store->WriteBool(Key, "Flag", true);
    store->WriteFloat(Key, "Zoom", 1.2);
    store->WriteBinary(Key, "Blob", {0, 255, 16});
    EXPECT_EQ(store->ReadString("\\software\\TAVREL\\ruzovovez\\settings", "path"), "C:\\Данные\nдве строки");
    EXPECT_EQ(store->ReadInteger(Key, "COUNT"), -17);
    EXPECT_TRUE(store->ReadBool(Key, "Flag"));
    // Compared exactly, so a store that rounds the number through a short text form fails here.
    EXPECT_EQ(store->ReadFloat(Key, "Zoom"), 1.2);
    EXPECT_EQ(store->ReadBinary(Key, "Blob"), (std::vector<std::uint8_t>{0, 255, 16}));
    EXPECT_EQ(store->ReadString(Key, "Missing"), "");
    EXPECT_EQ(store->ValueNames(Key).size(), 5u);
    // A value keeps its first spelling when rewritten under another case.
    store->WriteInteger(Key, "count", 3);
    EXPECT_EQ(store->ReadInteger(Key, "Count"), 3);
    EXPECT_EQ(store->ValueNames(Key).size(), 5u);
}

TEST_P(SettingsStoreTest, WrongKindAndMissingValuesRaise) {
    store->WriteString(Key, "s", "12");
    store->WriteInteger(Key, "i", 1);
    store->WriteBinary(Key, "b", {1, 2});
    // The text "12" would parse as a number, but a read does not convert between kinds.
    EXPECT_THROW(store->ReadInteger(Key, "s"), ERegistryException);
    EXPECT_THROW(store->ReadString(Key, "i"), ERegistryException);
    EXPECT_THROW(store->ReadFloat(Key, "b"), ERegistryException);  // not 8 bytes
    EXPECT_THROW(store->ReadInteger(Key, "none"), ERegistryException);
    EXPECT_THROW(store->ReadInteger("\\No\\Such\\Key", "i"), ERegistryException);
    // A default read of a value of another kind raises too, and writes nothing.
    EXPECT_THROW(store->ReadIntegerDef(Key, "s", 5), ERegistryException);
    EXPECT_EQ(store->ReadString(Key, "s"), "12");
}

TEST_P(SettingsStoreTest, DefaultReadsWriteTheDefaultOnlyWhenMissing) {
    EXPECT_EQ(store->ReadIntegerDef(Key, "DataMB", 2), 2);
    EXPECT_EQ(store->ReadFloatDef(Key, "MouseWheelZoom", 1.2), 1.2);
    EXPECT_FALSE(store->ReadBoolDef(Key, "UseEscapeAsReset", false));
    EXPECT_EQ(store->ReadStringDef(Key, "Name", "x"), "x");
    EXPECT_EQ(store->ReadInteger(Key, "DataMB"), 2);
    EXPECT_EQ(store->ReadFloat(Key, "MouseWheelZoom"), 1.2);
    // The default false was written by ReadBoolDef above, and a flag reads back as the integer 0,
    // so the two kinds share a stored form.
    EXPECT_EQ(store->ReadInteger(Key, "UseEscapeAsReset"), 0);
    // The first read stored 2, so the new default 0 is ignored.
    EXPECT_EQ(store->ReadIntegerDef(Key, "DataMB", 0), 2);
    EXPECT_EQ(store->ReadStringDef(Key, "Name", "y"), "x");
}

TEST_P(SettingsStoreTest, SubkeysListOnceInFirstWriteOrderAndDeleteWithTheirSubtree) {
    const std::string keys = SettingsPath(Key, "ShortCuts");
    // "75" comes twice and must be listed once; "16467\Deep" lies one level lower and must not
    // show among the direct subkeys. The order 16467, 75, 8 is that of the first writes, neither
    // numeric nor alphabetical.
    for (const char* name : {"16467", "75", "16467\\Deep", "8", "75"})
        store->WriteString(SettingsPath(keys, name), "Command", name);
    store->WriteString(SettingsPath(Key, "MouseShortCuts\\12"), "Command", "Add Selection");
    EXPECT_EQ(store->SubKeyNames(keys), (std::vector<std::string>{"16467", "75", "8"}));
    EXPECT_EQ(store->SubKeyNames(Key), (std::vector<std::string>{"ShortCuts", "MouseShortCuts"}));
    EXPECT_TRUE(store->KeyExists(keys));
    // No value was written to this key itself: a key exists as soon as something lies below it.
    EXPECT_TRUE(store->KeyExists("\\Software\\Tavrel"));

    // A trailing backslash names the same key.
    EXPECT_TRUE(store->DeleteKey(keys + "\\"));
    EXPECT_FALSE(store->KeyExists(keys));
    EXPECT_FALSE(store->ValueExists(SettingsPath(keys, "16467\\Deep"), "Command"));
    EXPECT_TRUE(store->SubKeyNames(keys).empty());
    // The sibling branch must survive the deletion.
    EXPECT_TRUE(store->KeyExists(SettingsPath(Key, "MouseShortCuts")));
    // False tells the caller that there was nothing left to delete.
    EXPECT_FALSE(store->DeleteKey(keys));

    EXPECT_TRUE(store->DeleteValue(SettingsPath(Key, "MouseShortCuts\\12"), "Command"));
    EXPECT_FALSE(store->ValueExists(SettingsPath(Key, "MouseShortCuts\\12"), "Command"));
    EXPECT_FALSE(store->DeleteValue(SettingsPath(Key, "MouseShortCuts\\12"), "Command"));
}

INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreTest,
                         ::testing::Values(TStoreCase{"Memory",
                                                      [](const std::filesystem::path&) {
                                                          return std::make_unique<TMemorySettingsStore>();
                                                      }},
                                           TStoreCase{"Registry",
                                                      [](const std::filesystem::path& p) {
                                                          return std::make_unique<TRegistrySettingsStore>(p);
                                                      }}),
                         [](const ::testing::TestParamInfo<TStoreCase>& info) { return std::string(info.param.name); });

TEST(RegistrySettingsStoreTest, WhatOneStoreWritesAnotherOnTheSameFolderReads) {
    test::TempDir dir;
    {
        // The inner block destroys this store before the second is built, so only what reached the
        // folder can be read back.
        TRegistrySettingsStore a(dir.Path());
        a.WriteFloat(Key, "MouseWheelZoom", 1.5);
        a.WriteString(SettingsPath(Key, "ShortCuts\\16467"), "Command", "FilesManager SaveActive");
    }
    TRegistrySettingsStore b(dir.Path());
    EXPECT_EQ(b.ReadFloat(Key, "MouseWheelZoom"), 1.5);
    EXPECT_EQ(b.SubKeyNames(SettingsPath(Key, "ShortCuts")), (std::vector<std::string>{"16467"}));
}

}  // namespace
}  // namespace cvp
