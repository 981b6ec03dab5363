// The element store of a drawing document: registration, in-place rewrite and append, deletion
// and restoring, blobs, compaction, and undo of create/modify/delete.
#include "engine/app/DocumentSupport.h"

#include "support/EngineExpect.h"

#include <atomic>
#include <numeric>
#include <thread>

namespace cvp::test {
namespace {

TEST(DocumentTest, ANewDocumentMatchesItsType) {
    const struct {
        TFileType Type;
        bool Drawing;
    } rows[] = {{ft2D, true}, {ft3D, true}, {ftCellLibrary, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.Type));
        TPLFile f(row.Type);
        // A document has either a display list or a cell list, depending on its type, and not
        // both.
        EXPECT_EQ(f.GraphicList() != nullptr, row.Drawing);
        EXPECT_EQ(f.CellList() != nullptr, !row.Drawing);
        ASSERT_EQ(f.LevelsInfo().Levels.size(), 1u);
        EXPECT_EQ(f.LevelsInfo().Levels[0].Name, "Level 0");
        EXPECT_EQ(f.LevelsInfo().ActiveLevel, 0);
        EXPECT_TRUE(f.FileSaved());
        EXPECT_EQ(f.Count(), 0);
        EXPECT_EQ(f.LastId(), 0);
        EXPECT_FALSE(f.isNeedSave());
        std::vector<std::string> names;
        for (int i = 0; i < f.Blocks().Count(); ++i) names.push_back(f.Blocks().getItem(i)->Name);
        // The names are compared in order, so a block that is added, dropped or moved fails here
        // for each of the three types.
        EXPECT_EQ(names,
                  (std::vector<std::string>{"FILE HEADER", "DESIGN UNITS", "TEXT STYLES", "COLOR TABLE", "LEVELS INFO",
                                            "DIMENSION STYLES", "CALLOUT STYLES", "TABLE STYLES", "TABLE CELL STYLES",
                                            "VALUE FORMATS", "VARLIST", "REFLIST", "IDC", "MNC", "ATC"}));
        EXPECT_EQ(f.Blocks().BlockByName("MNC")->Version, 14);
    }
}

TEST(DocumentTest, AComplexElementIsRegisteredAfterItsSubElements) {
    Doc d;
    std::vector<std::int32_t> registered;
    // The handler gets a pointer that may be null, which is recorded as -1 and would show up in
    // the comparison below.
    d.File.OnRegisterElement = [&](std::int32_t, TPLElement*& e) { registered.push_back(e ? e->ID() : -1); };
    const std::int32_t id = d.Add(Chain(2));
    // The two lines take ids 1 and 2 and the chain 3, so that its record can list parts that
    // already have ids.
    EXPECT_EQ(id, 3);
    EXPECT_EQ(d.File.GetElementComplexId(1), 3);
    EXPECT_EQ(d.File.GetElementComplexId(2), 3);
    // An owner of 0 marks an element that is not part of another.
    EXPECT_EQ(d.File.GetElementComplexId(3), 0);
    // The parts have records of their own but no entry in the display list; they are reached
    // through the chain object.
    EXPECT_EQ(d.File.GetElement(1), nullptr);
    EXPECT_EQ(d.File.GetElement(2), nullptr);
    auto* c = dynamic_cast<TPLComplexElement*>(d.File.GetElement(3));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Count(), 2);
    EXPECT_EQ(c->GetSubElementID(0), 1);
    EXPECT_EQ(c->GetSubElementID(1), 2);
    EXPECT_EQ(d.File.Count(), 3);
    // The event comes once for the whole element, with the owner's id, and not for its parts.
    EXPECT_EQ(registered, std::vector<std::int32_t>{3});
    EXPECT_TRUE(d.File.isNeedSave());
}

TEST(DocumentTest, EveryRecordOfANestedElementHoldsItsOwnerAndItsOwnBytes) {
    // a chain inside a cell inside a cell: sub-elements of three levels
    RegisterNamedCell();
    auto middle = std::make_unique<NamedCell>("middle");
    // The sub-elements are moved in from the innermost outwards, and the whole tree is registered
    // by a single call further down.
    middle->AddSubElement(Chain(2), true);
    auto outer = std::make_unique<NamedCell>("outer");
    outer->AddSubElement(std::move(middle), true);
    Doc d;
    const std::int32_t id = d.Add(std::move(outer));
    // ids in the order of insertion, the sub-elements before their owner: the outer cell's line,
    // the middle cell's line, the chain's two lines, the chain, the middle cell, the outer cell
    ASSERT_EQ(id, 7);
    // The array is indexed by id, and its entry 0 is unused because ids start at 1. The chain, for
    // example, is 5: it owns 3 and 4 and belongs to the middle cell, 6.
    const std::int32_t owners[] = {0, 7, 6, 5, 5, 6, 7, 0};
    for (std::int32_t e = 1; e <= id; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(d.File.GetElementComplexId(e), owners[e]);
        // the record is what the element read from it writes
        std::unique_ptr<TPLElement> back = d.File.getElementFromFile(e);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->ComplexId(), owners[e]);
        TMemoryStream again;
        back->WriteToStream(again, CurrentRecordVersion);
        // Equal bytes show that the stored record already has its final id and owner, although the
        // owner's id comes after those of its parts.
        EXPECT_EQ(again.Bytes(), RecordBytes(d.File, e));
    }
    // nothing written twice: the store holds exactly the live records
    std::int64_t live = 0;
    for (std::int32_t e = 1; e <= id; ++e) live += d.File.GetElementSize(e);
    // A record stored once without its owner and again with it would leave dead bytes behind, and
    // the block would be larger than this sum.
    EXPECT_EQ(d.File.Blocks().BlockByName("MNC")->Data.Size(), live);
}

TEST(DocumentTest, AnAppendedElementIsStoredAsARegisteredOneWithoutADisplayObject) {
    Doc registered, appended;
    registered.Add(Line(-1, -1, 0, 0));
    registered.Add(Chain(3, 1, 2));
    int events = 0;
    // Both handlers raise the same counter, so a zero at the end rules out either event.
    appended.File.OnBeforeRegisterElement = [&](std::int32_t, std::unique_ptr<TPLElement>&) { ++events; };
    appended.File.OnRegisterElement = [&](std::int32_t, TPLElement*&) { ++events; };
    // These elements are built with the same arguments as the registered ones, which makes a byte
    // comparison of the two stores possible.
    auto line = Line(-1, -1, 0, 0);
    auto chain = Chain(3, 1, 2);
    EXPECT_EQ(appended.File.AppendElement(*line), 1);
    EXPECT_EQ(appended.File.AppendElement(*chain), 5);
    // the element stays the caller's, with the ids it was given
    EXPECT_EQ(chain->ID(), 5);
    EXPECT_EQ(dynamic_cast<TPLComplexElement&>(*chain).GetSubElementID(2), 4);
    // The element is in the store, but there is no object for it in the display list.
    EXPECT_EQ(appended.File.GetElement(5), nullptr);
    EXPECT_EQ(events, 0);
    // the store, the counts and the range are those of registering
    for (const char* block : {"IDC", "MNC", "ATC"}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(appended.File.Blocks().BlockByName(block)->Data.Bytes(),
                  registered.File.Blocks().BlockByName(block)->Data.Bytes());
    }
    EXPECT_EQ(appended.File.LastId(), registered.File.LastId());
    EXPECT_EQ(appended.File.Count(), registered.File.Count());
    ExpectNear(appended.File.FileRange(), registered.File.FileRange());
    EXPECT_TRUE(appended.File.isNeedSave());
}

// Records written apart on another thread, in two batches, are stored as the same elements
// appended one by one: the same store, counts, range and ids; a batch out of turn, a tree that
// does not follow its batch and an element on a level that does not exist are refused.
TEST(DocumentTest, RecordsWrittenApartAreStoredAsAppendedOnes) {
    RegisterNamedCell();
    // The elements are built afresh on each call because storing writes ids into them, and one set
    // cannot serve both documents.
    auto elements = [] {
        auto middle = std::make_unique<NamedCell>("middle");
        middle->AddSubElement(Chain(2), true);
        auto outer = std::make_unique<NamedCell>("outer");
        outer->AddSubElement(std::move(middle), true);
        std::vector<std::unique_ptr<TPLElement>> out;
        out.push_back(Line(-1, -1, 0, 0));
        out.push_back(std::move(outer));
        out.push_back(Chain(3, 1, 2));
        return out;
    };
    Doc appended, apart;
    auto one = elements(), two = elements();
    for (auto& e : one) appended.File.AppendElement(*e);
    TPLFile::TRecordBatch first, second;
    // The thread is joined at once, before either batch is read, so the batches need no lock here.
    std::thread([&] {
        apart.File.WriteRecordsApart(*two[0], 1, first);
        // The line is one record with id 1, so the outer cell's tree of seven records starts at 2
        // and ends at 8.
        apart.File.WriteRecordsApart(*two[1], 1 + TPLFile::RecordCount(*two[0]), first);
        // The first batch starts at 1 and has eight offsets, one for each record, so the second
        // batch starts at 9.
        apart.File.WriteRecordsApart(*two[2], first.FirstId + static_cast<std::int32_t>(first.Offsets.size()), second);
    }).join();
    // The document is still empty and expects id 1, while this batch begins at 9. The refusal must
    // leave the batch usable, as it is appended two lines on.
    EXPECT_THROW(apart.File.AppendRecords(second), std::logic_error);
    // The result is the last id stored, 1 + 7 = 8. The second batch adds the four records of its
    // chain and ends at 12.
    EXPECT_EQ(apart.File.AppendRecords(first), TPLFile::RecordCount(*two[0]) + TPLFile::RecordCount(*two[1]));
    EXPECT_EQ(apart.File.AppendRecords(second), appended.File.LastId());
    for (const char* block : {"IDC", "MNC", "ATC"}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(apart.File.Blocks().BlockByName(block)->Data.Bytes(),
                  appended.File.Blocks().BlockByName(block)->Data.Bytes());
    }
    // The ids are given while the records are written apart, and they must match those that
    // appending one by one gives.
    for (std::size_t i = 0; i < one.size(); ++i) EXPECT_EQ(two[i]->ID(), one[i]->ID());
    EXPECT_EQ(apart.File.Count(), appended.File.Count());
    ExpectNear(apart.File.FileRange(), appended.File.FileRange());
    EXPECT_TRUE(apart.File.isNeedSave());
    EXPECT_EQ(apart.File.GetElementComplexId(6), 7);  // the chain in the middle cell, in the outer one
    EXPECT_EQ(apart.File.GetElementComplexId(7), 8);

    // an owner written after its parts: the batch names it as theirs; an owner of a record that
    // is not stored is refused before anything is appended
    auto owner = std::make_unique<NamedCell>();
    // The list names record 1, the line already stored on its own, as a part of the new cell.
    owner->TEMP_LIST = {1};
    TPLFile::TRecordBatch owning;
    const std::int32_t ownerId = apart.File.LastId() + 1;
    apart.File.WriteRecordsApart(*owner, ownerId, owning);
    // Each pair holds a part and its owner. The first is valid; the second names ownerId + 1,
    // which is neither in the document nor in the batch.
    owning.Owners = {{1, ownerId}, {ownerId + 1, ownerId}};
    EXPECT_THROW(apart.File.AppendRecords(owning), std::logic_error);
    // The last id has not moved, so the bad pair was found before any record was added.
    EXPECT_EQ(apart.File.LastId(), ownerId - 1);
    // Without the bad pair the very same batch is accepted, and record 1, until now without an
    // owner, belongs to the cell.
    owning.Owners.pop_back();
    EXPECT_EQ(apart.File.AppendRecords(owning), ownerId);
    EXPECT_EQ(apart.File.GetElementComplexId(1), ownerId);

    TPLFile::TRecordBatch more;
    auto line = Line(0, 0, 1, 1);
    const std::int32_t next = apart.File.LastId() + 1;
    apart.File.WriteRecordsApart(*line, next, more);
    // The batch already holds this id and expects the next one, so writing it a second time is
    // refused.
    EXPECT_THROW(apart.File.WriteRecordsApart(*line, next, more), std::logic_error);
    line->SetLevel(7);
    // A fresh batch is used so that the refusal can come from the missing level 7 alone and not
    // from an id out of order.
    TPLFile::TRecordBatch elsewhere;
    EXPECT_THROW(apart.File.WriteRecordsApart(*line, next, elsewhere), std::logic_error);
}

// Room made for elements like one at hand takes that many of them without moving the index or
// the records, and stores them as without it; a reserve the system cannot give changes nothing.
TEST(DocumentTest, RoomReservedForLikeElementsTakesThemInPlace) {
    constexpr int n = 40;
    Doc reserved, plain;
    // Each chain of three lines makes four records, so the room is for 160 records.
    reserved.File.ReserveLike(*Chain(3, 1, 2), n);
    // A count far too large and a negative one must both leave the room already made as it is.
    reserved.File.ReserveLike(*Line(0, 0, 1, 1), 1e30);
    reserved.File.ReserveLike(*Line(0, 0, 1, 1), -1);
    // The addresses are taken after the reserve and before the first append. If they are the same
    // at the end, neither buffer was reallocated.
    const std::uint8_t* index = reserved.File.Blocks().BlockByName("IDC")->Data.Bytes().data();
    const std::uint8_t* records = reserved.File.Blocks().BlockByName("MNC")->Data.Bytes().data();
    // The room faulted in ahead of the records goes as far ahead as asked; done from another
    // thread while the records are appended, it changes none of them, and it ends with the room.
    EXPECT_TRUE(reserved.File.FaultInRecordRoom(2048, 1024));
    EXPECT_TRUE(reserved.File.FaultInRecordRoom(2048, 1024));
    EXPECT_FALSE(reserved.File.FaultInRecordRoom(2048, 1024));
    // The flag is shared by two threads and so has to be atomic; it tells the faulting thread to
    // stop once the last record is in.
    std::atomic<bool> appended{false};
    std::thread faults([&] {
        while (!appended) reserved.File.FaultInRecordRoom(std::size_t{1} << 30, 256);
    });
    for (int i = 0; i < n; ++i) {
        // Two equal chains are needed, as each is given its ids by its own document.
        auto a = Chain(3, i, 2), b = Chain(3, i, 2);
        reserved.File.AppendElement(*a);
        plain.File.AppendElement(*b);
    }
    appended = true;
    // The thread must have ended before the blocks are compared and before the documents are
    // destroyed.
    faults.join();
    // The count limits the loop below: should the call never report the end of the room, the test
    // fails after 1000 rounds instead of hanging.
    int calls = 0;
    while (reserved.File.FaultInRecordRoom(std::size_t{1} << 30, 4096) && calls < 1000) ++calls;
    EXPECT_LT(calls, 1000);
    EXPECT_EQ(reserved.File.Blocks().BlockByName("IDC")->Data.Bytes().data(), index);
    EXPECT_EQ(reserved.File.Blocks().BlockByName("MNC")->Data.Bytes().data(), records);
    for (const char* block : {"IDC", "MNC", "ATC"}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(reserved.File.Blocks().BlockByName(block)->Data.Bytes(),
                  plain.File.Blocks().BlockByName(block)->Data.Bytes());
    }
    EXPECT_EQ(reserved.File.LastId(), n * 4);
}

TEST(DocumentTest, AComplexElementReadsEachOfItsPartsOnce) {
    // many parts under one element all come back, in their order
    constexpr int parts = 6000;
    Doc d;
    const std::int32_t id = d.Add(Chain(parts));
    // The lines take ids 1 to 6000 and the chain 6001.
    ASSERT_EQ(id, parts + 1);
    // The element is read from the store on each call, so changes made to its record below show up
    // in the ids.
    auto ids = [&] {
        std::vector<std::int32_t> out;
        std::unique_ptr<TPLElement> back = d.File.getElementFromFile(id);
        if (auto* c = dynamic_cast<TPLComplexElement*>(back.get()))
            for (int i = 0; i < c->Count(); ++i) out.push_back(c->GetSubElementID(i));
        return out;
    };
    std::vector<std::int32_t> expected(parts);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(ids(), expected);

    // a damaged record listing a part twice and itself as a part: each part is read once
    TMemoryStream& mnc = d.File.Blocks().BlockByName("MNC")->Data;
    // The ids of the parts begin two bytes after the two headers of the chain's record, with four
    // bytes for each id.
    const std::int64_t list = d.File.getElementPos(id) + ElementHeaderSize + DisplayHeaderSize + 2;
    // The second entry, which was 2, becomes a repeat of the first.
    mnc.SetPosition(list + 4 * 1);
    WriteValue<std::int32_t>(mnc, 1);
    // The last entry, which was 6000, becomes the chain's own id 6001. Following it would make the
    // reader enter the same record again without end.
    mnc.SetPosition(list + 4 * (parts - 1));
    WriteValue<std::int32_t>(mnc, id);
    // The later position is erased first, because erasing position 1 would shift it out of range.
    // What remains is 1, then 3 to 5999.
    expected.erase(expected.begin() + (parts - 1));
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(ids(), expected);
}

TEST(DocumentTest, AnElementOnAMissingLevelMovesToUnknown) {
    Doc d;
    auto e = Line(0, 0, 1, 1);
    // The document has level 0 alone, so level 7 does not exist.
    e->SetLevel(7);
    const std::int32_t id = d.Add(std::move(e));
    const int unknown = d.File.LevelByName("unknown");
    // The level is made on demand and takes the next free number, 1.
    ASSERT_EQ(unknown, 1);
    EXPECT_EQ(d.File.GetElement(id)->Level(), unknown);
    // The new level must be in the stored record as well as in the object, or the element would be
    // on level 7 again after loading.
    EXPECT_EQ(d.File.getElementFromFile(id)->Level(), unknown);
}

TEST(DocumentTest, AStoredElementIsRewrittenInPlaceOrAppendedWhenItGrew) {
    Doc d;
    TVector3DArray pts{{0, 0, 0}, {1, 0, 0}};
    d.Add(std::make_unique<TPLLineString>(pts));
    d.Add(Line(5, 5, 6, 6));
    // This is a reference to the block itself, so its size can be followed through the saves
    // below.
    TMemoryStream& mnc = d.File.Blocks().BlockByName("MNC")->Data;
    const std::int64_t size0 = mnc.Size();

    auto* ls = dynamic_cast<TPLLineString*>(d.File.GetElement(1));
    ASSERT_NE(ls, nullptr);
    // Moving a vertex leaves the record as long as it was, so it is written over the old one at
    // offset 0 and the block does not grow.
    ls->SetVertex(1, {2, 0, 0});
    d.File.SaveElement(*ls, true);
    EXPECT_EQ(d.File.getElementPos(1), 0);
    EXPECT_EQ(mnc.Size(), size0);

    const std::vector<std::uint8_t> before = RecordBytes(d.File, 1);
    // A third vertex makes the record longer than its place. Writing it there would run into the
    // line stored behind it, so it goes to the end and the index is pointed at size0.
    ls->AddVertex({3, 1, 0});
    d.File.SaveElement(*ls, true);
    EXPECT_EQ(d.File.getElementPos(1), size0);
    EXPECT_GT(mnc.Size(), size0);
    // The old bytes stay until the store is compressed; the neighbour is untouched.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), mnc.Bytes().begin()));
    auto back = d.File.getElementFromFile(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dynamic_cast<TPLLineString&>(*back).VertexCount(), 3);
    ExpectNear(EndOf(d.File.getElementFromFile(2).get()), TVector3D{6, 6, 0});
}

TEST(DocumentTest, ASubElementAddedToAStoredComplexElementGetsItsOwnRecord) {
    Doc d;
    const std::int32_t id = d.Add(Chain(2));
    auto* c = dynamic_cast<TPLComplexElement*>(d.File.GetElement(id));
    // The new line has no record yet; saving the chain is what stores it.
    c->AddSubElement(Line(2, 0, 3, 0), true);
    d.File.SaveElement(*c, true);
    // The chain itself is 3, so the new part gets 4. The id of a part may therefore be higher than
    // that of its owner, and code must not rely on the order.
    EXPECT_EQ(d.File.LastId(), 4);
    EXPECT_EQ(d.File.GetElementComplexId(4), id);
    auto back = d.File.getElementFromFile(id);
    ASSERT_NE(back, nullptr);
    // Reading from the store shows that the chain's own record was rewritten with the third part
    // in its list.
    EXPECT_EQ(dynamic_cast<TPLComplexElement&>(*back).Count(), 3);
}

TEST(DocumentTest, DeletionMarksTheIndexAndRestoringBringsTheElementBack) {
    Doc d;
    const std::int32_t id = d.Add(Line(0, 0, 1, 0));
    d.Add(Line(0, 0, 2, 0));
    d.File.SelectElement(id, false);
    d.File.HiliteElement(id);
    std::vector<std::int32_t> saved;
    // The save event is raised for a deletion too, and the list records the id it comes with.
    d.File.OnSaveElement = [&](std::int32_t, std::int32_t eid) { saved.push_back(eid); };

    EXPECT_TRUE(d.File.DeleteElement(id));
    EXPECT_EQ(d.File.getElementPos(id), -1);  // offset 0 is stored as -1
    EXPECT_FALSE(d.File.ElementExist(id));
    EXPECT_EQ(d.File.GetElement(id), nullptr);
    EXPECT_EQ(d.File.Count(), 1);
    // The deleted element was both selected and highlighted, so both counts must fall with it.
    EXPECT_EQ(d.File.SelectionCount(), 0);
    EXPECT_EQ(d.File.HLCount(), 0);
    EXPECT_FALSE(d.File.ElementSelected(id));

    // A second deletion changes nothing.
    EXPECT_FALSE(d.File.DeleteElement(id));
    EXPECT_FALSE(d.File.DeleteElement(99));
    EXPECT_EQ(d.File.Count(), 1);
    // One entry means that neither the repeated deletion nor the one of the unknown id 99 raised
    // the event.
    EXPECT_EQ(saved, std::vector<std::int32_t>{id});

    // Deleting left the record's bytes in the store, so clearing the mark in the index is enough
    // to read the line again.
    d.File.RestoreElement(id);
    EXPECT_EQ(d.File.getElementPos(id), 0);
    ASSERT_NE(d.File.GetElement(id), nullptr);
    ExpectNear(EndOf(d.File.GetElement(id)), TVector3D{1, 0, 0});
    EXPECT_EQ(d.File.Count(), 2);
    // Restoring a live element must not raise the count a second time.
    d.File.RestoreElement(id);
    EXPECT_EQ(d.File.Count(), 2);
}

TEST(DocumentTest, DeletingAComplexElementTakesItsSubElements) {
    Doc d;
    const std::int32_t id = d.Add(Chain(2));
    EXPECT_TRUE(d.File.DeleteElement(id));
    EXPECT_FALSE(d.File.ElementExist(1));
    EXPECT_FALSE(d.File.ElementExist(2));
    EXPECT_EQ(d.File.Count(), 0);
    // Restoring the owner is enough; its two lines come back with it and are not restored one by
    // one.
    d.File.RestoreElement(id);
    EXPECT_TRUE(d.File.ElementExist(1));
    EXPECT_TRUE(d.File.ElementExist(2));
    EXPECT_EQ(dynamic_cast<TPLComplexElement*>(d.File.GetElement(id))->Count(), 2);
}

TEST(DocumentTest, DeletingTheSelectionIsOneUndoableOperation) {
    Doc d;
    std::vector<std::string> events;
    d.File.OnStartUndoRedoOperation = [&](std::int32_t) { events.push_back("start"); };
    d.File.OnFinishUndoRedoOperation = [&](std::int32_t) { events.push_back("finish"); };
    // With nothing selected the events still come as a pair, so a caller waiting for the finish is
    // not left hanging, but no operation is kept for undo.
    EXPECT_FALSE(d.File.DeleteSelectedElements());
    EXPECT_EQ(events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(d.File.History().OperationsCount(), 0);

    const std::int32_t a = d.Add(Line(0, 0, 1, 0));
    const std::int32_t b = d.Add(Chain(2, 0, 5));
    const std::int32_t c = d.Add(Line(0, 0, 3, 0));
    d.File.SelectElement(a, false);
    d.File.SelectElement(b, false);
    EXPECT_TRUE(d.File.DeleteSelectedElements());
    EXPECT_EQ(d.File.SelectionCount(), 0);
    EXPECT_FALSE(d.File.ElementExist(a));
    EXPECT_FALSE(d.File.ElementExist(b));
    EXPECT_TRUE(d.File.ElementExist(c));
    // Two elements were deleted, one of them with parts, yet a single undo must bring them all
    // back.
    EXPECT_EQ(d.File.History().OperationsCount(), 1);

    ASSERT_TRUE(d.File.Undo());
    EXPECT_TRUE(d.File.ElementExist(a));
    EXPECT_TRUE(d.File.ElementExist(b));
    // The object in the display list has to be made again as well, not just the mark in the index
    // removed.
    EXPECT_NE(d.File.GetElement(b), nullptr);
    ASSERT_TRUE(d.File.Redo());
    EXPECT_FALSE(d.File.ElementExist(a));
    EXPECT_FALSE(d.File.ElementExist(b));
    EXPECT_EQ(d.File.Count(), 1);
}

TEST(DocumentTest, UndoAndRedoOfCreateAndModify) {
    Doc d;
    // Creation.
    std::int32_t op = d.File.StartUndoRedoOperation("create");
    // The new element has no id yet, so 0 is passed here and the real id is given to the call
    // after the operation. The number n ties the two calls together.
    std::int32_t n = d.File.SaveUndoRedoBeforeOperation(op, otNewElement, 0);
    const std::int32_t id = d.Add(Line(0, 0, 1, 0));
    d.File.SaveUndoRedoAfterOperation(op, n, id);
    ASSERT_TRUE(d.File.FinishUndoRedoOperation(op));
    // Change of the element's record.
    op = d.File.StartUndoRedoOperation("modify");
    // The state before the change has to be saved before the object is altered and written, as
    // undo puts that state back.
    n = d.File.SaveUndoRedoBeforeOperation(op, otModElement, id);
    auto* line = dynamic_cast<TPLLine*>(d.File.GetElement(id));
    line->SetEndPoint({4, 4, 0});
    d.File.SaveElement(*line, false);
    d.File.SaveUndoRedoAfterOperation(op, n, id);
    ASSERT_TRUE(d.File.FinishUndoRedoOperation(op));
    // Change of the display header of a complex element and its parts.
    const std::int32_t chain = d.Add(Chain(2, 0, 3));
    op = d.File.StartUndoRedoOperation("colour");
    // This kind of operation covers the parts too: after undo the first line, read from the store,
    // has its old colour again.
    n = d.File.SaveUndoRedoBeforeOperation(op, otFullModElement, chain);
    d.File.GetElement(chain)->SetColor(5);
    d.File.SaveElement(*d.File.GetElement(chain), true);
    d.File.SaveUndoRedoAfterOperation(op, n, chain);
    ASSERT_TRUE(d.File.FinishUndoRedoOperation(op));
    // The id is 1 + 4 - 3 = 2, the chain's first line: the colour set on the chain has reached its
    // parts.
    EXPECT_EQ(d.File.getElementFromFile(1 + chain - 3)->Color(), 5);

    // Undo runs from the newest operation back: first the colour, then the end point, then the
    // creation.
    ASSERT_TRUE(d.File.Undo());
    EXPECT_EQ(d.File.getElementFromFile(chain - 2)->Color(), 0);
    EXPECT_EQ(d.File.GetElement(chain)->Color(), 0);
    ASSERT_TRUE(d.File.Undo());
    ExpectNear(EndOf(d.File.getElementFromFile(id).get()), TVector3D{1, 0, 0});
    // The record and the object in the display list are checked apart, since undo has to put back
    // both.
    ExpectNear(EndOf(d.File.GetElement(id)), TVector3D{1, 0, 0});
    ASSERT_TRUE(d.File.Undo());
    EXPECT_FALSE(d.File.ElementExist(id));
    EXPECT_EQ(d.File.GetElement(id), nullptr);

    ASSERT_TRUE(d.File.Redo());
    EXPECT_TRUE(d.File.ElementExist(id));
    ASSERT_TRUE(d.File.Redo());
    ExpectNear(EndOf(d.File.GetElement(id)), TVector3D{4, 4, 0});
    ASSERT_TRUE(d.File.Redo());
    EXPECT_EQ(d.File.GetElement(chain)->Color(), 5);
}

TEST(DocumentTest, TheUndoBudgetKeepsTheNewestOperation) {
    Doc d;
    // The budget is smaller than any of the three operations, so each finished one pushes out the
    // one before it but is kept itself.
    d.File.History().SetUndoBufferSize(1);
    for (int i = 0; i < 3; ++i) {
        const std::int32_t id = d.Add(Line(0, 0, i + 1, 0));
        const std::int32_t op = d.File.StartUndoRedoOperation("modify");
        const std::int32_t n = d.File.SaveUndoRedoBeforeOperation(op, otModElement, id);
        d.File.SaveUndoRedoAfterOperation(op, n, id);
        d.File.FinishUndoRedoOperation(op);
    }
    EXPECT_EQ(d.File.History().OperationsCount(), 1);
    // The operation left is the last one, made for the third line.
    EXPECT_EQ(d.File.History().Operation(0)->OPA1[0].EID, 3);
}

TEST(DocumentTest, BlobSegmentsAreAddedReadAndDeleted) {
    Doc d;
    const std::int32_t a = d.Add(Line(0, 0, 1, 0));
    const std::int32_t b = d.Add(Line(0, 0, 2, 0));
    auto bytes = [](std::string s) { return TMemoryStream(std::vector<std::uint8_t>(s.begin(), s.end())); };
    auto read = [&](std::int32_t id, std::int32_t seg) {
        TMemoryStream out;
        EXPECT_TRUE(d.File.ReadBlobSegment(id, seg, out));
        return std::string(out.Bytes().begin(), out.Bytes().end());
    };

    // The higher id's blob starts at offset 0; the lower one's new blob must move it on.
    TMemoryStream s1 = bytes("second");
    ASSERT_TRUE(d.File.AddBlobSegment(b, 1, s1));
    EXPECT_EQ(d.File.getBLOBPos(b), 0);
    TMemoryStream s2 = bytes("first!");
    ASSERT_TRUE(d.File.AddBlobSegment(a, 1, s2));
    // Blobs lie in the order of their ids, not in the order they were added, so the blob of the
    // lower id goes in front and the other moves from 0 to 22.
    EXPECT_EQ(d.File.getBLOBPos(a), 0);
    EXPECT_EQ(d.File.getBLOBPos(b), 22);
    EXPECT_EQ(read(b, 1), "second");

    // Growing the lower blob shifts the one right behind it.
    TMemoryStream s3 = bytes("more");
    ASSERT_TRUE(d.File.AddBlobSegment(a, 9, s3));
    // The second segment adds 12 bytes for its 4 bytes of data, so the blob behind moves from 22
    // to 34. Its index entry has to follow, or it would be read from the wrong place.
    EXPECT_EQ(d.File.getBLOBPos(b), 34);
    EXPECT_EQ(d.File.getBLOBSize(a), 34);
    EXPECT_EQ(d.File.getBlobSegmentsCount(a), 2);
    EXPECT_EQ(d.File.getBLOBSegmentSize(a, 9), 12);
    EXPECT_EQ(read(a, 1), "first!");
    EXPECT_EQ(read(a, 9), "more");
    EXPECT_EQ(read(b, 1), "second");
    // A segment number already in use is refused; the old data is not replaced.
    EXPECT_FALSE(d.File.AddBlobSegment(a, 9, s3));

    // Reading into a longer stream overwrites its beginning only.
    TMemoryStream longer = bytes("xxxxxxxxxx");
    ASSERT_TRUE(d.File.ReadBlobSegment(a, 9, longer));
    EXPECT_EQ(std::string(longer.Bytes().begin(), longer.Bytes().end()), "morexxxxxx");

    EXPECT_TRUE(d.File.DeleteBlobSegment(a, 1));
    EXPECT_FALSE(d.File.BlobSegmentExist(a, 1));
    // Removing the first segment closes the gap, and the one behind it must still be found by its
    // number.
    EXPECT_EQ(read(a, 9), "more");
    EXPECT_EQ(d.File.getBlobSegmentsCount(a), 1);
    EXPECT_TRUE(d.File.DeleteBlobSegment(a, 9));
    // A blob goes with its last segment, so there is nothing left for the next call to delete.
    EXPECT_FALSE(d.File.BlobExist(a));
    EXPECT_FALSE(d.File.DeleteBlob(a));
    TMemoryStream none;
    EXPECT_FALSE(d.File.ReadBlobSegment(a, 9, none));
}

TEST(DocumentTest, CompressDropsDeadBytesAndKeepsEveryId) {
    Doc d;
    for (int i = 0; i < 4; ++i) d.Add(Line(0, 0, i + 1, 0));
    TMemoryStream blob(std::vector<std::uint8_t>{1, 2, 3});
    // Elements 2 and 4 get blobs so that one of them dies with its element while the other has to
    // move to the front.
    d.File.AddBlobSegment(2, 5, blob);
    d.File.AddBlobSegment(4, 5, blob);
    auto* l = dynamic_cast<TPLLine*>(d.File.GetElement(4));
    l->SetEndPoint({9, 9, 0});
    d.File.SaveElement(*l, false);
    d.File.DeleteElement(2);
    d.File.DeleteElement(3);
    const std::int64_t before = d.File.Blocks().BlockByName("MNC")->Data.Size();

    ASSERT_TRUE(d.File.Compress());
    EXPECT_EQ(d.File.LastId(), 4);
    EXPECT_LT(d.File.Blocks().BlockByName("MNC")->Data.Size(), before);
    // The index entry of a deleted element must not keep an offset into bytes that are gone.
    EXPECT_EQ(d.File.getBLOBPos(2), NoBlob);
    EXPECT_FALSE(d.File.ElementExist(2));
    ExpectNear(EndOf(d.File.GetElement(1)), TVector3D{1, 0, 0});
    // Record 4 has moved up in the store, and its id still leads to the changed end point.
    ExpectNear(EndOf(d.File.GetElement(4)), TVector3D{9, 9, 0});
    EXPECT_EQ(d.File.getBLOBPos(4), 0);
    TMemoryStream out;
    EXPECT_TRUE(d.File.ReadBlobSegment(4, 5, out));
    EXPECT_EQ(out.Bytes(), blob.Bytes());
    EXPECT_EQ(d.File.History().OperationsCount(), 0);

    // With nothing left the streams empty, but no id is handed out again.
    d.File.DeleteElement(1);
    d.File.DeleteElement(4);
    ASSERT_TRUE(d.File.Compress());
    EXPECT_EQ(d.File.Blocks().BlockByName("MNC")->Data.Size(), 0);
    EXPECT_EQ(d.File.Blocks().BlockByName("ATC")->Data.Size(), 0);
    EXPECT_EQ(d.File.LastId(), 4);
    // The last id is still 4, so the new line gets 5 even though the store was empty. An old id
    // can never come to mean another element.
    EXPECT_EQ(d.Add(Line(0, 0, 1, 1)), 5);

    TPLFile lib(ftCellLibrary);
    // A cell library is not compacted, and the call reports that by returning false.
    EXPECT_FALSE(lib.Compress());
}

TEST(DocumentTest, AnUnreadableRecordLeavesTheIndexAlone) {
    Doc d;
    d.Add(Line(0, 0, 1, 0));
    d.Add(Line(0, 0, 2, 0));
    // An element kind without a class.
    TMemoryStream& mnc = d.File.Blocks().BlockByName("MNC")->Data;
    // The element kind is the byte at offset 4 of the record.
    mnc.SetPosition(d.File.getElementPos(1) + 4);
    WriteValue<std::uint8_t>(mnc, 0);
    RecordingMessages quiet;
    // The display list is built again from the store, so the damaged record is met while loading.
    d.File.GraphicList()->GenerateList(d.File);
    EXPECT_EQ(d.File.GetElement(1), nullptr);
    EXPECT_NE(d.File.GetElement(2), nullptr);
    // The index still counts the element as existing although no object could be made for it, so
    // its bytes are not given up.
    EXPECT_TRUE(d.File.ElementExist(1));
    // One message, naming id 1, is reported, and loading goes on to element 2.
    EXPECT_EQ(d.Errors, std::vector<std::string>{"Ошибка загрузки элемента eid:1"});
}

}  // namespace
}  // namespace cvp::test
