// A drawing loaded is the same to the last bit whichever way it is read: the display list's objects
// against the one-element reader, the document's blocks against a plain zlib read of the file, and a
// save, load and save again against the first load (the fixtures, the demo drawing and its cell
// library, and a drawing made here of every 2D kind and four solid kinds).
#include "engine/app/DocumentSupport.h"

#include "engine/annotation/PLText.h"
#include "engine/app/document/PLCellList.h"
#include "engine/app/document/PLGraphicList.h"
#include "engine/app/document/UndoManager.h"
#include "engine/app/document/USERDEF.h"
#include "engine/cells/CellElementKinds.h"
#include "support/TempDir.h"

#include <bit>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace cvp::test {
namespace {

std::string Hex(double v) {
    char b[24];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
    return b;
}

std::string Hex(float v) { return Hex(static_cast<double>(v)); }

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    s.reserve(bytes.size() * 2);
    static const char digits[] = "0123456789abcdef";
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::string Hex(const TRange3D& r) {
    return Hex(r.Xmin) + Hex(r.Ymin) + Hex(r.Zmin) + Hex(r.Xmax) + Hex(r.Ymax) + Hex(r.Zmax);
}

// Every field an element object holds that its kind shows outside, its parts after it, and with
// withRecord the record it writes (writing clears its modified flag).
void DumpElement(TPLElement& e, std::ostringstream& out, int depth, bool withRecord) {
    const TPLElementHeader& h = e.ElementHeader();
    const TPLDisplayHeader& d = e.DisplayHeader();
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << "type " << int(e.ElementType()) << " id " << e.ID()
        << " complex " << e.ComplexId() << " level " << e.Level() << " aspect " << e.Aspect() << " group '"
        << h.Group.str() << "' app '" << h.AppCode.str() << "' deleted " << e.Deleted() << " readonly " << h.ReadOnly
        << " tag " << h.Tag << " size " << h.Size << " range " << Hex(e.Range()) << " color " << int(d.Color)
        << " width " << int(d.LineWidth) << " style " << d.LineStyle << " alpha " << Hex(d.AlphaValue) << " rgba "
        << Hex(e.ColorValue().x) << Hex(e.ColorValue().y) << Hex(e.ColorValue().z) << Hex(e.ColorValue().w)
        << " modified " << e.IsModified() << " visible " << e.IsVisible() << " transparent " << e.IsTransparent()
        << " file " << e.FileId() << " styles " << (e.SM() != nullptr) << " owner "
        << (e.Owner() ? e.Owner()->ID() : -1) << " geometry " << (e.Geometry() != nullptr);
    if (e.Geometry()) out << " shape " << e.Geometry()->IsInvalid() << Hex(e.Geometry()->GetRange());
    out << '\n';
    if (auto* c = dynamic_cast<TPLComplexElement*>(&e)) {
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << "parts " << c->Count() << " listed";
        for (std::int32_t id : c->TEMP_LIST) out << ' ' << id;
        out << '\n';
        for (int i = 0; i < c->Count(); ++i) DumpElement(*c->GetSubElement(i), out, depth + 1, withRecord);
    }
    if (!withRecord) return;
    TMemoryStream s;
    try {
        e.WriteToStream(s, CurrentRecordVersion);
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << "record " << Hex(s.Bytes()) << '\n';
    } catch (const std::exception& ex) {
        out << "record refused: " << ex.what() << '\n';
    }
}

std::string ElementDump(TPLElement* e, bool withRecord = false) {
    std::ostringstream out;
    if (e)
        DumpElement(*e, out, 0, withRecord);
    else
        out << "none\n";
    return out.str();
}

// The document as a whole: its header fields, levels, styles, flags, undo state, each block, each
// entry of the store and the object the display list (or the cell list) holds for it.
std::string DocumentDump(TPLFile& f, bool withRevision) {
    std::ostringstream out;
    out << "type " << f.FileType() << " compression " << f.FileCompressionLevel() << " last " << f.LastId() << " count "
        << f.Count() << " range " << Hex(f.FileRange()) << " saved " << f.FileSaved() << " needsave " << f.isNeedSave()
        << " unsaved " << f.HaveUnsavedElements() << " readonly " << f.isReadOnly() << " textnode " << f.TextNodeNum()
        << " selected " << f.SelectionCount() << " hilited " << f.HLCount() << '\n';
    out << "undo " << f.History().OperationsCount() << ' ' << f.History().IsUndoPossible() << '\n';
    out << "active level " << f.LevelsInfo().ActiveLevel << '\n';
    for (const TLevelInfo& l : f.LevelsInfo().Levels) {
        out << "level " << l.Number << " '" << l.Name << "' '" << l.Description << "' " << l.Exist << l.Locked
            << l.GlobalDisplay;
        for (bool v : l.ViewVisible) out << v;
        out << '\n';
    }
    TStylesManager& sm = f.StylesManager();
    out << "styles " << sm.TextStyles.Count() << ' ' << sm.DimensionStyles.Count() << ' ' << sm.CalloutStyles.Count()
        << ' ' << sm.ValueFormats.Count() << ' ' << sm.TableCellStyles.Count() << ' ' << sm.TableStyles.Count()
        << " vars " << f.VarList().Count() << " refs " << f.RefList().Count() << '\n';
    for (int i = 0; i < f.Blocks().Count(); ++i) {
        const TPLBlock& b = *f.Blocks().getItem(i);
        if (b.Name == "REVISION" && !withRevision) continue;
        out << "block '" << b.Name << "' '" << b.Description << "' v" << b.Version << ' ' << Hex(b.Data.Bytes())
            << '\n';
    }
    for (std::int32_t id = 1; id <= f.LastId(); ++id) {
        out << "entry " << id << " exists " << f.ElementExist(id) << " at " << f.getElementPos(id) << " size "
            << f.GetElementSize(id) << " owner " << f.GetElementComplexId(id) << " blob " << f.BlobExist(id)
            << " selected " << f.ElementSelected(id) << " hilited " << f.ElementHilited(id) << '\n';
        if (!f.CellList()) out << ElementDump(f.GetElement(id));
    }
    if (TPLCellList* cells = f.CellList()) {
        for (int i = 0; i < cells->GetCount(); ++i)
            out << "cell '" << cells->NameAt(i) << "'\n" << ElementDump(cells->CellByIndex(i));
    }
    return out.str();
}

// The file's blocks read the plain way: zlib into one buffer, one block after the other; false at
// a block that does not read (the blocks before it are kept).
bool ReadBlocksPlainly(const std::string& path, TPLBlockList& blocks) {
    TFileStream source(path, TFileStream::fmOpenRead);
    TMemoryStream image;
    if (!DecompressToMemory(source, image)) return false;
    image.SetPosition(0);
    while (image.Remaining() > 0)
        if (!blocks.TryLoadBlock(image)) return false;
    return true;
}

class DocumentReload : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAnnotationElementKinds(true);
        RegisterCellElementKinds(true);
    }

    // Loads path and checks the load three ways; a file refused counts for nothing.
    void Check(const std::string& path, TFileType type) {
        SCOPED_TRACE(path);
        Doc first(type);
        if (!first.File.LoadFromFile(path, false, false)) return;  // a damaged fixture
        ++Loaded;
        // The document's blocks hold the bytes of the file's own, in the file's order.
        TPLBlockList plain;
        ReadBlocksPlainly(path, plain);  // a damaged last block is not the load's
        ASSERT_LE(plain.Count(), first.File.Blocks().Count());
        const bool upgraded = first.File.Blocks().BlockByName("MNC") && plain.BlockByName("MNC") &&
                              plain.BlockByName("MNC")->Version != CurrentRecordVersion;
        for (int i = 0; i < plain.Count(); ++i) {
            const TPLBlock& p = *plain.getItem(i);
            const TPLBlock& d = *first.File.Blocks().getItem(i);
            SCOPED_TRACE(p.Name);
            EXPECT_EQ(d.Name, p.Name);
            EXPECT_EQ(d.Description, p.Description);
            if (!upgraded || (p.Name != "MNC" && p.Name != "IDC")) {
                EXPECT_TRUE(d.Data.Bytes() == p.Data.Bytes());
            }
        }
        const std::string loaded = DocumentDump(first.File, true);

        // Saved, loaded and saved again: the same document and the same file but for its revision.
        const std::string once = (Dir / "once.qvdr").string(), twice = (Dir / "twice.qvdr").string();
        ASSERT_TRUE(first.File.SaveToFile(once));
        Doc second(type);
        ASSERT_TRUE(second.File.LoadFromFile(once, false, false));
        const std::string reloaded = DocumentDump(second.File, false);
        EXPECT_EQ(reloaded, DocumentDump(first.File, false));
        ASSERT_TRUE(second.File.SaveToFile(twice));
        TPLBlockList a, b;
        ASSERT_TRUE(ReadBlocksPlainly(once, a));
        ASSERT_TRUE(ReadBlocksPlainly(twice, b));
        ASSERT_EQ(a.Count(), b.Count());
        for (int i = 0; i < a.Count(); ++i) {
            const TPLBlock& x = *a.getItem(i);
            const TPLBlock& y = *b.getItem(i);
            SCOPED_TRACE(x.Name);
            EXPECT_EQ(x.Name, y.Name);
            EXPECT_EQ(x.Version + (x.Name == "REVISION" ? 1 : 0), y.Version);
            EXPECT_TRUE(x.Data.Bytes() == y.Data.Bytes());
        }
        // A fresh load of the first file is the first load again.
        Doc again(type);
        ASSERT_TRUE(again.File.LoadFromFile(path, false, false));
        EXPECT_EQ(DocumentDump(again.File, true), loaded);
        // Each object of the display list is what the one-element reader makes of its record, and writes
        // the same record (last: writing clears the objects' modified flags).
        if (!first.File.CellList())
            for (std::int32_t id = 1; id <= first.File.LastId(); ++id) {
                SCOPED_TRACE(id);
                TPLElement* held = first.File.GetElement(id);
                std::unique_ptr<TPLElement> fresh;
                if (held) fresh = first.File.getElementFromFile(id);
                ASSERT_EQ(held != nullptr, fresh != nullptr);
                if (!held) continue;
                EXPECT_EQ(held->ElementHeader().Tag, fresh->ElementHeader().Tag);
                EXPECT_EQ(ElementDump(held, true), ElementDump(fresh.get(), true));
            }
    }

    TempDir Dir;
    int Loaded = 0;
};

TEST_F(DocumentReload, EveryFixtureLoadsTheSameEveryWay) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(CVP_TEST_DATA_DIR) + "/engine/app"))
        if (entry.path().extension() == ".qvdr") Check(entry.path().string(), ft3D);
    EXPECT_GE(Loaded, 10);
}

TEST_F(DocumentReload, TheDemoDrawingAndItsCellLibraryLoadTheSameEveryWay) {
    Check(CVP_DEMO_DRAWING, ft3D);
    Check(CVP_DEMO_CELLS, ftCellLibrary);
    EXPECT_EQ(Loaded, 2);
}

TEST_F(DocumentReload, ADrawingOfEveryKindLoadsTheSameEveryWay) {
    const std::string path = (Dir / "every.qvdr").string();
    {
        Doc d;
        FillEveryKind(d.File);
        d.File.SelectElement(1, false);
        ASSERT_TRUE(d.File.SaveToFile(path));
    }
    Check(path, ft3D);
    EXPECT_EQ(Loaded, 1);
}

}  // namespace
}  // namespace cvp::test
