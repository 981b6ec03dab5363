// Interface layout files: the byte form read back equal and refused when damaged, and the main
// window's bars saved, loaded in place of the user's bars, and merged into them.
#include "engine/forms/main/InterfaceFile.h"
#include "engine/forms/main/InterfaceLayout.h"

#include "engine/app/ApplicationSupport.h"
#include "tests/engine/forms/ToolWindowsTestSupport.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/main/FormInterfaces.h"
#include "engine/forms/main/FormMain.h"
#include "platform/Codepage.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTabWidget>
#include <QToolButton>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

namespace cvp::test {
namespace {

// Encodes a plain square in memory, so the tests have real PNG bytes and need no image files.
std::vector<std::uint8_t> Png(QColor colour, int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    // QImage::save writes to a device only if it is already open for writing.
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return {bytes.begin(), bytes.end()};
}

// An icon file holding one PNG image.
std::vector<std::uint8_t> Ico(const std::vector<std::uint8_t>& png) {
    std::vector<std::uint8_t> ico{0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    // Appends a number as four bytes, lowest first: 22 becomes 22, 0, 0, 0.
    const auto le = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) ico.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    le(static_cast<std::uint32_t>(png.size()));
    // The PNG's offset in the file: the 14 bytes above plus the two four-byte numbers written here
    // make 22, so the image starts right behind them.
    le(22);
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

// Parts refer to each other by position: an item's Caption indexes Captions, a bar's Caption
// indexes BarCaptions, and DetachingBar 1 is the second entry of Bars. Reordering a list means
// changing these numbers, and the damage tests rely on there being three captions.
TInterfaceFile SampleFile() {
    TInterfaceFile f;
    f.Captions = {"Отрезок", "Мой список", "Дуга"};
    f.BarCaptions = {"Основная", "Моя панель"};
    TQvifItem line;
    line.Caption = 0;
    line.CommandLine = "Place Line";
    line.Category = 4;
    // Between them the items carry embedded PNG, icon and glyph images and one taken from
    // resources, so each of these forms goes through the writer and the reader.
    line.Image = {isEmbedded, ifPng, Png(Qt::red, 16)};
    line.LargeImage = {isEmbedded, ifIcon, Ico(Png(Qt::blue, 16))};
    TQvifItem list;
    list.Caption = 1;
    list.DropDown = true;
    list.Detachable = true;
    list.DetachingBar = 1;
    list.Links = {{1, 0, false, true}, {2, -1, true, true}};
    list.Image = {isEmbedded, ifGlyph, Png(Qt::green, 16)};
    TQvifItem arc;
    arc.Caption = 2;
    arc.CommandLine = "Place Arc";
    arc.Image.Source = isResource;
    f.Items = {line, list, arc};
    TQvifBar builtIn;
    builtIn.Caption = 0;
    builtIn.Visible = false;
    builtIn.Docking = dsLeft;
    TQvifBar user;
    user.Caption = 1;
    user.Tag = 1;
    user.Links = {{1, 0, false, true}, {1, 1, true, true}};
    user.Row = 2;
    user.Docking = dsNone;
    // A floating bar can lie left of the screen's origin, so a negative coordinate has to come
    // back with its sign.
    user.FloatingLeft = -40;
    user.FloatingWidth = 300;
    f.Bars = {builtIn, user};
    return f;
}

TEST(InterfaceFileFormat, ReadsBackWhatItWrote) {
    FormsTestApp();
    const TInterfaceFile f = SampleFile();
    // Compares whole structures, so a field is covered as soon as the sample sets it and the
    // equality operator looks at it.
    EXPECT_EQ(ReadInterfaceFile(WriteInterfaceFile(f)), f);
    // Captions of older versions are read as the present ones.
    TInterfaceFile old = f;
    old.Captions[0] = "Объем выборки";
    // The first letter is a Latin C that only looks like the Cyrillic one; retyping the string
    // would lose the case being tested.
    old.Captions[2] = "Cоздание элемента вращения";
    // The writer stores the old captions as given; the replacement happens on reading.
    const TInterfaceFile read = ReadInterfaceFile(WriteInterfaceFile(old));
    EXPECT_EQ(read.Captions[0], "Объемы выборки");
    EXPECT_EQ(read.Captions[2], "Создание элемента вращения");
}

TEST(InterfaceFileFormat, RefusesDamagedFiles) {
    FormsTestApp();
    const std::vector<std::uint8_t> good = WriteInterfaceFile(SampleFile());
    // Every cut of the file ends in the reader's error.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // Lengths run from 0 to one byte short of the whole. The full length is left out because
        // it is the valid file.
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(ReadInterfaceFile(cut), EInterfaceFile) << n;
    }
    // Returns a copy of the valid file with some bytes overwritten. The length stays the same, so
    // the offset plus the bytes must lie within the file.
    const auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // The first item record starts after the count and the two tables.
    const TInterfaceFile f = SampleFile();
    // Finds the offset of the first item: 4 bytes for the count, then for each table 4 bytes plus
    // the length and 2 more for each string. For the sample that is 4 + 31 + 26 = 61. It follows
    // the writer's format and has to change with it.
    std::size_t tables = 4;
    for (const auto* t : {&f.Captions, &f.BarCaptions}) {
        tables += 4;
        // Strings lie in the file in code page 1251, one byte a letter. Their UTF-8 size would
        // count the Cyrillic ones double.
        for (const std::string& s : *t) tables += Utf8ToCp1251(s).size() + 2;
    }
    struct TCase {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Numbers are patched in lowest byte first, so 00 00 00 7F is a count of 2130706432. Index 3
    // is the first one past the sample's captions 0 to 2, and tables + 4 is the command line's
    // length, right behind the item's caption index.
    const TCase cases[] = {
        {"negative item count", patched(0, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"huge item count", patched(0, {0x00, 0x00, 0x00, 0x7F})},
        {"caption table longer than the file", patched(4, {0x00, 0x00, 0x10, 0x00})},
        {"caption index past the table", patched(tables, {3, 0, 0, 0})},
        {"negative caption index", patched(tables, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"command line longer than the file", patched(tables + 4, {0xFF, 0xFF, 0xFF, 0x0F})},
    };
    for (const TCase& c : cases) EXPECT_THROW(ReadInterfaceFile(c.bytes), EInterfaceFile) << c.what;

    // Embedded images whose own structure runs past the end.
    TInterfaceFile bad = SampleFile();
    // Keeps only the first item, which has no links and no detaching bar. Nothing refers to a
    // removed entry, so the image is the one reason left to refuse the file.
    bad.Items.resize(1);
    bad.Bars.clear();
    bad.BarCaptions.clear();
    std::vector<std::uint8_t> png = Png(Qt::red, 4);
    // A PNG starts with an 8-byte signature, followed by the chunk length with its highest byte
    // first, so this one byte makes the length more than two billion.
    png[8] = 0x7F;  // the first chunk's length
    bad.Items[0].Image = {isEmbedded, ifPng, png};
    bad.Items[0].LargeImage = {};
    EXPECT_THROW(ReadInterfaceFile(WriteInterfaceFile(bad)), EInterfaceFile);
    std::vector<std::uint8_t> ico = Ico(Png(Qt::red, 4));
    // Changes the offset from 22 to 127. The image's stated size is unchanged and filled the file
    // from 22 on, so from 127 it must run past the end.
    ico[18] = 0x7F;  // the image's offset
    bad.Items[0].Image = {isEmbedded, ifIcon, ico};
    EXPECT_THROW(ReadInterfaceFile(WriteInterfaceFile(bad)), EInterfaceFile);
}

// Runs a real main window on the test application. The tests change its bars through the bar
// manager, then save and load them as a layout file.
class LayoutTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        FormsTestApp();
        Form = std::make_unique<TMainform>();
        // Only "PLACE_ARC" has a picture, so an item running another command gets no image from
        // its command and shows just what was set on it.
        Form->CommandImage = [](const std::string& name) {
            return name == "PLACE_ARC" ? QIcon(QPixmap::fromImage(QImage(16, 16, QImage::Format_RGB32))) : QIcon();
        };
        Start();
        // Hands the application over to the window. AppTest::App must not be used after this, and
        // the tests go through A().
        Form->SetApplication(std::move(AppTest::App));
        Form->PrepareForm();
        // SaveInterface takes no path of its own and writes to this one, so it has to be set
        // before a test saves.
        A().AInterfaceFile = Dir.Path("files/layout.qvif");
    }
    void TearDown() override {
        // The window holds the application by now, so it is destroyed before the base fixture
        // tears down the rest.
        Form.reset();
        AppTest::TearDown();
    }
    TCADApplication& A() { return *Form->App(); }
    TBarManager& Bars() { return Form->BarManager(); }
    // A category of the window other than the main menu's.
    const std::string& Cat() { return Bars().Categories.at(1); }
    // A user bar with a button (with a PNG glyph) and a drop-down listing it.
    void MakeUserLayout() {
        // The last argument becomes the item's Tag: 1 marks what the user made, as opposed to 0
        // for built-in items.
        TBarItem& b = Bars().AddButton("u1", "Моя кнопка", "Place Line", Cat(), 1);
        const std::vector<std::uint8_t> png = Png(Qt::red, 16);
        QPixmap pm;
        // Decodes the same bytes the file tests embed, so the button carries a real picture that
        // has to be stored with the layout.
        pm.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG");
        Bars().SetGlyphs(b, QIcon(pm), QIcon());
        TBarItem& d = Bars().AddSubItem("u2", "Мой список", 1);
        d.Category = Cat();
        Bars().Link(d, b);
        QToolBar* bar = Bars().AddBar("tbUser", "Моя панель", 9);
        SetBarTag(bar, 1);
        Bars().Link(bar, b);
        Bars().Link(bar, d, true);
        // Hides a built-in bar as well, so the layout also holds a state that differs from the
        // window's own default.
        Bars().BarByName("barSnaps")->setVisible(false);
    }
    // What a user sees of the layout: user items and every bar with its links.
    std::vector<std::string> Layout() {
        // Flattens the layout into strings, so two states compare with == and a failure prints
        // readably. The button made above reads "Моя кнопка|Place Line|", then its category, then
        // "|button|glyph".
        std::vector<std::string> out;
        for (const auto& i : Bars().Items()) {
            // Built-in items are skipped here, while the loop over bars below takes in the
            // built-in bars too.
            if (i->Tag != 1) continue;
            std::string s = i->Caption + "|" + i->Description + "|" + i->Category + "|" +
                            (i->Kind == TBarItemKind::SubItem ? "list" : "button") + "|" +
                            (i->Glyph.isNull() ? "" : "glyph");
            if (i->Menu)
                for (QAction* a : i->Menu->actions()) s += "|" + a->text().toStdString();
            out.push_back(s);
        }
        for (QToolBar* b : Bars().Bars()) {
            // isHidden() tells whether the bar itself was hidden. isVisible() would be false for
            // every bar, as the window may not be shown.
            std::string s = b->windowTitle().toStdString() + "|" + std::to_string(BarTag(b)) +
                            (b->isHidden() ? "|hidden" : "|shown");
            for (QAction* a : b->actions()) s += "|" + (a->isSeparator() ? std::string("-") : a->text().toStdString());
            out.push_back(s);
        }
        return out;
    }
    std::unique_ptr<TMainform> Form;
};

TEST_F(LayoutTest, SavedLayoutLoadsBackInPlaceOfTheUsersBars) {
    MakeUserLayout();
    const std::vector<std::string> saved = Layout();
    ASSERT_TRUE(SaveInterface(Bars(), A()));
    // The user changes things, then loads the saved layout again.
    Bars().DeleteItem(Bars().ItemByName("u2"));
    // With the drop-down deleted above and the bar shown again below, this gives the load
    // something to bring back, something to remove and a visibility to restore.
    Bars().AddButton("u3", "Лишняя", "Place Arc", Cat(), 1);
    Bars().BarByName("barSnaps")->setVisible(true);
    // Guards the final comparison: if Layout() did not notice these changes, equality after
    // loading would prove nothing.
    ASSERT_NE(Layout(), saved);
    // The last argument chooses between replacing the user's bars (false) and merging the file
    // into them (true).
    ASSERT_TRUE(LoadInterface(Bars(), A(), A().AInterfaceFile, false));
    EXPECT_EQ(Layout(), saved);
    EXPECT_TRUE(Ui.Messages.empty());
    EXPECT_EQ(A().Store().ReadString(A().AppSettingsRegistryKey(), "ActiveInterface"), A().AInterfaceFile);
    // The glyph's PNG is kept as loaded for the next save: saving again writes the same file.
    std::ifstream first(A().AInterfaceFile, std::ios::binary);
    // Read completely before the next save, which writes to the same path.
    const std::string before{std::istreambuf_iterator<char>(first), {}};
    ASSERT_TRUE(SaveInterface(Bars(), A()));
    std::ifstream second(A().AInterfaceFile, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), before);
}

// Where each bar shows: docked in an area's row at a rank along it, floating at a point, or hidden.
std::vector<std::string> Places(TMainform& w, TBarManager& bm) {
    // Bars get their positions when pending layout events are handled, and x() below would be
    // stale without this.
    QApplication::processEvents();
    std::vector<std::string> out;
    for (QToolBar* b : bm.Bars()) {
        std::string s = b->windowTitle().toStdString() + "|";
        if (b->isHidden()) {
            s += "hidden";
        } else if (b->isFloating()) {
            s += "floating at " + std::to_string(b->x()) + "," + std::to_string(b->y());
        } else {
            const int row = bm.BarRow(b);
            // Counts the visible docked bars of the same area and row that start further left. A
            // rank is compared instead of a pixel position, so "area 4 row 0 rank 1" means the top
            // area's first row with one bar before it.
            int rank = 0;
            for (QToolBar* o : bm.Bars())
                if (o != b && !o->isHidden() && !o->isFloating() && w.toolBarArea(o) == w.toolBarArea(b) &&
                    bm.BarRow(o) == row && o->x() < b->x())
                    ++rank;
            s += "area " + std::to_string(w.toolBarArea(b)) + " row " + std::to_string(row) + " rank " +
                 std::to_string(rank);
        }
        out.push_back(s);
    }
    return out;
}

TEST_F(LayoutTest, BarsComeBackInTheirRowsAndFloatingBarsWhereTheyFloated) {
    MakeUserLayout();
    QToolBar* user = Bars().BarByName("tbUser");
    QToolBar* views = Bars().BarByName("barViewWindows");
    // The user puts its bar into the first row before "Активные атрибуты" and floats "Видовые окна".
    Form->resize(1500, 900);
    // Rows and positions exist only once the window is laid out on screen, so it is shown before
    // the bars are arranged.
    Form->show();
    Form->removeToolBarBreak(user);
    Form->insertToolBar(Bars().BarByName("barActiveSettings"), user);
    Bars().FloatBar(views, QPoint(300, 250));
    const std::vector<std::string> saved = Places(*Form, Bars());
    // Checks that the arrangement above took effect. Otherwise saving and loading might only
    // compare default places with each other.
    ASSERT_NE(std::find(saved.begin(), saved.end(), "Моя панель|area 4 row 0 rank 1"), saved.end())
        << ::testing::PrintToString(saved);
    ASSERT_NE(std::find(saved.begin(), saved.end(), "Видовые окна|floating at 300,250"), saved.end());
    ASSERT_TRUE(SaveInterface(Bars(), A()));

    // Moved elsewhere: the user bar on a row of its own at the bottom, the floating bar docked left.
    Form->addToolBar(Qt::BottomToolBarArea, user);
    // Turns the floating bar from a window of its own back into a plain child. Changing the flags
    // hides a widget, which is why show() is called after docking.
    views->setWindowFlags(Qt::Widget);
    Form->addToolBar(Qt::LeftToolBarArea, views);
    views->show();
    ASSERT_NE(Places(*Form, Bars()), saved);
    // The first pass has to bring the bars back from where they were moved. The second merges the
    // file saved again by the first and must leave the restored places alone.
    for (const bool add : {false, true}) {
        SCOPED_TRACE(add ? "added" : "loaded");
        ASSERT_TRUE(LoadInterface(Bars(), A(), A().AInterfaceFile, add));
        EXPECT_EQ(Places(*Form, Bars()), saved);
        // Saved again, the file holds the same places.
        ASSERT_TRUE(SaveInterface(Bars(), A()));
    }
}

// Two failures with different outcomes: a damaged file returns false with one error message, a
// missing one returns true in silence. Neither touches the bars.
TEST_F(LayoutTest, DamagedOrMissingFilesLeaveTheLayout) {
    MakeUserLayout();
    ASSERT_TRUE(SaveInterface(Bars(), A()));
    const std::vector<std::string> layout = Layout();
    std::ifstream in(A().AInterfaceFile, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string damaged = Dir.Path("files/damaged.qvif");
    // The temporary stream closes at the end of the statement, so the half file is fully on disk
    // before it is loaded.
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(LoadInterface(Bars(), A(), damaged, false));
    EXPECT_EQ(Layout(), layout);
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Kind, TMessageKind::Error);
    EXPECT_NE(Ui.Messages[0].Text.find("повреждён"), std::string::npos);
    // A refused file must not become the active layout, or the next save would go to it.
    EXPECT_NE(A().AInterfaceFile, damaged);

    Ui.Messages.clear();
    // The true returned here does not mean that a layout was read, so a caller that needs to know
    // has to check for the file itself.
    EXPECT_TRUE(LoadInterface(Bars(), A(), Dir.Path("files/none.qvif"), false));
    EXPECT_EQ(Layout(), layout);
    EXPECT_TRUE(Ui.Messages.empty());
}

// The same caption with another command yields a new, renamed item, while the same caption with
// the same command reuses the window's item.
TEST_F(LayoutTest, AddingMergesButtonsByCaptionAndCommandLine) {
    // The file: a bar with "Кнопка" running "A" and "Своя" running "C".
    Bars().AddButton("f1", "Кнопка", "A", Cat(), 1);
    Bars().AddButton("f2", "Своя", "C", Cat(), 1);
    QToolBar* bar = Bars().AddBar("tbFile", "Из файла", 9);
    SetBarTag(bar, 1);
    Bars().Link(bar, *Bars().ItemByName("f1"));
    Bars().Link(bar, *Bars().ItemByName("f2"));
    ASSERT_TRUE(SaveInterface(Bars(), A()));
    // The window: "Кнопка" runs "B"; "Своя" runs "C" as in the file.
    const std::string file = A().AInterfaceFile;
    // Points the active layout elsewhere, so the last check can tell whether merging took over the
    // path of the merged file.
    A().AInterfaceFile = Dir.Path("files/other.qvif");
    Bars().DeleteItem(Bars().ItemByName("f1"));
    Bars().DeleteItem(Bars().ItemByName("f2"));
    Bars().DeleteBar(bar);
    Bars().AddButton("w1", "Кнопка", "B", Cat(), 1);
    Bars().AddButton("w2", "Своя", "C", Cat(), 1);

    // Merges into a window that has both captions but only one matching command.
    ASSERT_TRUE(LoadInterface(Bars(), A(), file, true));
    std::vector<std::string> users;
    for (const auto& i : Bars().Items())
        if (i->Tag == 1) users.push_back(i->Caption + "=" + i->Description);
    // "Кнопка" runs B here and A in the file, so the file's item comes in under the free caption
    // "Кнопка1". "Своя" runs C in both and is not added twice.
    EXPECT_EQ(users, (std::vector<std::string>{"Кнопка=B", "Своя=C", "Кнопка1=A"}));
    QToolBar* merged = nullptr;
    for (QToolBar* b : Bars().Bars())
        if (b->windowTitle() == QString::fromUtf8("Из файла")) merged = b;
    ASSERT_NE(merged, nullptr);
    std::vector<std::string> links;
    for (QAction* a : merged->actions()) links.push_back(a->text().toStdString());
    // The merged bar must link the renamed item, not the window's own "Кнопка", or its button
    // would run the wrong command.
    EXPECT_EQ(links, (std::vector<std::string>{"Кнопка1", "Своя"}));
    // Adding does not change the active layout.
    EXPECT_EQ(A().AInterfaceFile, Dir.Path("files/other.qvif"));
}

// The result is the caption without its trailing number, plus one more than the highest number in
// use. "Кнопка12" beside "кнопка 7" gives "Кнопка8": case and the space do not matter, the
// caption's own 12 does not count, and the unused 1 to 6 are not filled. A number is added even
// when the plain caption is free.
TEST_F(LayoutTest, UniqueCaptions) {
    struct TCase {
        std::vector<const char*> present;
        const char* caption;
        const char* unique;
    };
    const TCase cases[] = {
        {{}, "Кнопка", "Кнопка1"},
        {{"Кнопка1", "Кнопка2"}, "Кнопка", "Кнопка3"},
        {{"Кнопка2", "Кнопка1"}, "Кнопка", "Кнопка3"},  // in any order
        {{"кнопка 7"}, "Кнопка12", "Кнопка8"},
        {{"Кнопка"}, "Кнопка", "Кнопка1"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        std::vector<TBarItem*> made;
        // The counter runs on across the cases, so each button gets an internal name not used
        // before.
        for (const char* p : c.present) made.push_back(&Bars().AddButton("uc" + std::to_string(n++), p, "", "", 1));
        EXPECT_EQ(GetUniqueItemCaption(Bars(), c.caption), c.unique) << c.caption;
        // Removes the case's buttons, since their captions would otherwise raise the number
        // expected by the next one.
        for (TBarItem* i : made) Bars().DeleteItem(i);
    }
    // Items made by code are never looked up.
    TBarItem& code = Bars().AddButton("uc", "Кнопка5", "", "", 2);
    EXPECT_EQ(GetUniqueItemCaption(Bars(), "Кнопка"), "Кнопка1");
    EXPECT_EQ(GetItemByCaption(Bars(), "Кнопка5"), nullptr);
    Bars().DeleteItem(&code);
}

// The layout editor over the live bars, with the bar manager in customizing mode.
class EditorTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // Starts the editor without a loaded file, which its caption reports and which makes
        // saving ask for a path.
        A().AInterfaceFile.clear();
        Form->show();
        Form->LaunchInterfaceCustomizing();
        // The editor belongs to the window and exists once customizing was launched; the fixture
        // only keeps a pointer to it.
        Ed = Form->InterfacesForm();
        ASSERT_NE(Ed, nullptr);
        QApplication::processEvents();
    }
    void TearDown() override {
        // Closing with unsaved changes asks a question. The answer has to be queued before
        // close(), and No drops the changes without a save dialog.
        Ui.Answers.push_back(TMessageAnswer::No);
        Ed->close();
        LayoutTest::TearDown();
    }
    // Gives the first row with exactly this text, or null if there is none, so a caller checks the
    // result when the row may be missing.
    QListWidgetItem* Row(QListWidget* list, const std::string& text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().toStdString() == text) return list->item(i);
        return nullptr;
    }
    // Opens the page of buttons and selects the category that new items are put into. Page 0 holds
    // the bars, so the same New button makes a bar there.
    void ShowButtons() {
        Ed->pcElements->setCurrentIndex(1);
        Ed->lbCategories->setCurrentItem(Row(Ed->lbCategories, Cat()));
    }
    // Creates a bar or a button depending on the open page. With an empty name the editor picks a
    // free caption itself.
    void NewItem(const std::string& name) {
        Ed->teDescription->setText(QString::fromStdString(name));
        Ed->btnNew->click();
    }
    // Leaves separators out, so the expected lists name only the linked items in their order on
    // the bar.
    std::vector<std::string> Links(const QToolBar* bar) {
        std::vector<std::string> out;
        for (QAction* a : bar->actions())
            if (!a->isSeparator()) out.push_back(a->text().toStdString());
        return out;
    }
    // A drag of the item from a bar entering another bar at the position and dropped there; false
    // when the bar refuses it.
    bool Drop(const TBarItem& item, QToolBar* from, QToolBar* to, QPoint at) {
        QMimeData mime;
        // The data is the item's name, a line break and the source bar's object name, which is
        // empty for an item that comes from no bar. It has to match what the bar manager reads
        // from a drag.
        mime.setData(TBarManager::DragMimeType,
                     (QString::fromStdString(item.Name) + "\n" + (from ? from->objectName() : QString())).toUtf8());
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to, &enter);
        // A target that refuses the drag on entering never gets the drop, as in a real drag, so
        // the helper stops here.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to, &drop);
        return drop.isAccepted();
    }
    TInterfacesForm* Ed = nullptr;
};

TEST_F(EditorTest, EveryCategoryNameFitsTheCategoryList) {
    // Added after the editor opened, hence the hide and show below, which make it fill the
    // category list again.
    Bars().Categories.push_back("Редактирование 3D элементов");
    Ed->hide();
    Ed->show();
    Ed->pcElements->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_NE(Row(Ed->lbCategories, "Редактирование 3D элементов"), nullptr);
    for (int i = 0; i < Ed->lbCategories->count(); ++i) {
        const QString name = Ed->lbCategories->item(i)->text();
        EXPECT_GE(Ed->lbCategories->viewport()->width(), Ed->lbCategories->fontMetrics().horizontalAdvance(name) + 6)
            << name.toStdString();
    }
    EXPECT_EQ(ClippedTexts(*Ed), std::vector<std::string>{});
}

TEST_F(EditorTest, ANewBarFloatsBesideTheEditor) {
    struct Case {
        int left, top, barLeft;
    };
    // The bar goes 100 pixels left of the editor when there is room: 400 gives 300. From 60 that
    // would be -40, off the screen, so the bar is placed to the right at 560.
    for (const Case& c : {Case{400, 300, 300}, Case{60, 200, 560}}) {
        SCOPED_TRACE(c.left);
        Ed->move(c.left, c.top);
        QApplication::processEvents();
        Ed->pcElements->setCurrentIndex(0);
        Ed->teDescription->setText("");
        Ed->btnNew->click();
        QToolBar* bar = Ed->ShownBar();
        ASSERT_NE(bar, nullptr);
        QApplication::processEvents();
        EXPECT_TRUE(bar->isFloating());
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(BarTag(bar), 1);
        // The bar starts at half the editor's height, with halves rounded up: a height of 401
        // gives 201 pixels below the editor's top.
        EXPECT_EQ(bar->pos(), QPoint(c.barLeft, c.top + static_cast<int>(std::lround(Ed->height() / 2.0))));
        EXPECT_EQ(Form->toolBarArea(bar), Qt::TopToolBarArea) << "the window's layout still lists it";
    }
}

TEST_F(EditorTest, ShowsTheLiveBarsAndMakesButtonsWithFreeCaptions) {
    EXPECT_TRUE(Bars().Customizing());
    EXPECT_EQ(ClippedTexts(*Ed), std::vector<std::string>{});
    EXPECT_EQ(Ed->lbInterfaceFile->text().toStdString(), "Файл интерфейса: не загружен");
    // One row per bar after the main menu's, which stays grayed.
    EXPECT_EQ(Ed->chlbToolbars->count(), static_cast<int>(Bars().Bars().size()) + 1);
    QListWidgetItem* menu = Ed->chlbToolbars->item(0);
    // The editor puts the state back at once, so the menu's row cannot be checked or unchecked by
    // the user.
    menu->setCheckState(Qt::Checked);
    EXPECT_EQ(menu->checkState(), Qt::PartiallyChecked);
    // Unchecking a bar hides it.
    QListWidgetItem* snaps = Row(Ed->chlbToolbars, "Привязки");
    ASSERT_NE(snaps, nullptr);
    snaps->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(Bars().BarByName("barSnaps")->isHidden());

    ShowButtons();
    // Two unnamed buttons in a row must get different captions, since items are looked up by
    // caption.
    NewItem("");
    NewItem("");
    ASSERT_NE(GetItemByCaption(Bars(), "Новая кнопка1"), nullptr);
    TBarItem* second = GetItemByCaption(Bars(), "Новая кнопка2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Tag, 1);
    EXPECT_EQ(second->Category, Cat());
    EXPECT_EQ(Ed->ShownItem(), second);
    // A built-in item is listed but not edited.
    for (int i = 0; i < Ed->lbButtons->count(); ++i) {
        TBarItem* item = Ed->ItemOfRow(Ed->lbButtons->item(i));
        // Only Tag 0, a built-in item, is of interest here. The first such row is selected and the
        // loop ends.
        if (item->Tag != 0) continue;
        Ed->lbButtons->setCurrentRow(i);
        EXPECT_FALSE(Ed->peCommand->isEnabled());
        EXPECT_FALSE(Ed->btnDelete->isEnabled());
        EXPECT_FALSE(Ed->cgbSubItem->isEnabled());
        break;
    }
}

TEST_F(EditorTest, RenamingToATakenCaptionIsRefusedAndDeleteTakesTheRowsOwnItem) {
    ShowButtons();
    // A built-in item in the same category holds the caption that the rename below runs into.
    TBarItem& builtIn = Bars().AddButton("bi", "Встроенная", "Place Line", Cat(), 0);
    NewItem("Своя");
    TBarItem* own = GetItemByCaption(Bars(), "Своя");
    ASSERT_EQ(Ed->ShownItem(), own);
    Ed->teDescription->setText("Встроенная");
    // Brings the Save button up to date with the new text. click() does nothing on a disabled
    // button, so without this the refusal might never be reached.
    Ed->UpdateSaveButton();
    Ed->btnSave->click();
    // A refused rename leaves the item as it was and gives a single warning.
    EXPECT_EQ(own->Caption, "Своя");
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Kind, TMessageKind::Warning);
    // A command line and a new name are stored.
    Ed->teDescription->setText("Моя");
    Ed->peCommand->setText("Place Arc");
    Ed->UpdateSaveButton();
    EXPECT_TRUE(Ed->btnSave->isEnabled());
    Ed->btnSave->click();
    EXPECT_EQ(own->Caption, "Моя");
    EXPECT_EQ(own->Description, "Place Arc");
    Ed->btnDelete->click();
    EXPECT_EQ(GetItemByCaption(Bars(), "Моя"), nullptr);
    // Compared by address: deleting the user's row must leave this very built-in item in place,
    // not just one with its caption.
    EXPECT_EQ(GetItemByCaption(Bars(), "Встроенная"), &builtIn);
}

TEST_F(EditorTest, ConvertingAButtonKeepsItsPlacesAndDeletingADetachingBarClearsIt) {
    MakeUserLayout();
    // The layout was made after the editor opened, so its lists are filled again before a row is
    // looked up.
    Ed->FormShow();
    ShowButtons();
    TBarItem* button = Bars().ItemByName("u1");
    Ed->lbButtons->setCurrentItem(Row(Ed->lbButtons, "Моя кнопка"));
    ASSERT_EQ(Ed->ShownItem(), button);
    // A drop-down runs no command of its own, so the command field is locked. The item itself
    // changes only on saving.
    Ed->cgbSubItem->setChecked(true);
    EXPECT_FALSE(Ed->peCommand->isEnabled());
    EXPECT_TRUE(Ed->btnSave->isEnabled());
    Ed->btnSave->click();
    // Conversion replaces the item by a new one and removes "u1", so the pointer taken before must
    // not be used from here on and the item is looked up again.
    TBarItem* converted = GetItemByCaption(Bars(), "Моя кнопка");
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->Kind, TBarItemKind::SubItem);
    EXPECT_EQ(Bars().ItemByName("u1"), nullptr);
    // Its places on the user bar and in the drop-down stay.
    EXPECT_EQ(Links(Bars().BarByName("tbUser")), (std::vector<std::string>{"Моя кнопка", "Мой список"}));
    const QList<QAction*> menu = Bars().ItemByName("u2")->Menu->actions();
    ASSERT_EQ(menu.size(), 1);
    // The drop-down must hold the new item's action; a link to the replaced item would be left
    // without its button.
    EXPECT_EQ(menu[0], converted->Action);
    EXPECT_EQ(Ed->lbButtons->currentItem()->text().toStdString(), "Моя кнопка");

    // Two drop-downs torn off as one user bar; deleting the bar leaves both without one.
    Ed->pcElements->setCurrentIndex(0);
    NewItem("Отрыв");
    QToolBar* detach = nullptr;
    for (QToolBar* b : Bars().Bars())
        if (b->windowTitle() == QString::fromUtf8("Отрыв")) detach = b;
    ASSERT_NE(detach, nullptr);
    // Both drop-downs share one bar, so deleting it has to clear every item that refers to it, not
    // just the first one found.
    SetDetachingBar(*converted, detach);
    SetDetachingBar(*Bars().ItemByName("u2"), detach);
    Ed->chlbToolbars->setCurrentItem(Row(Ed->chlbToolbars, "Отрыв"));
    ASSERT_TRUE(Ed->btnDelete->isEnabled());
    Ed->btnDelete->click();
    EXPECT_EQ(DetachingBar(Bars(), *converted), nullptr);
    EXPECT_EQ(DetachingBar(Bars(), *Bars().ItemByName("u2")), nullptr);
    EXPECT_EQ(Row(Ed->chlbToolbars, "Отрыв"), nullptr);
}

TEST_F(EditorTest, CustomizingMovesAButtonAndTheSavedLayoutKeepsIt) {
    MakeUserLayout();
    QToolBar* user = Bars().BarByName("tbUser");
    QToolBar* other = Bars().AddBar("tbOther", "Другая", 9);
    SetBarTag(other, 1);
    TBarItem& extra = Bars().AddButton("u4", "Третья", "Place Arc", Cat(), 1);
    Bars().Link(other, extra);
    // The bars must be visible and laid out, since the drop point is taken from a button's
    // geometry.
    user->show();
    other->show();
    QApplication::processEvents();
    TBarItem& button = *Bars().ItemByName("u1");
    // Onto the other user bar, before its button.
    const QWidget* target = other->widgetForAction(extra.Action);
    ASSERT_NE(target, nullptr);
    // One pixel inside the neighbour's top left corner counts as before it, so the moved button
    // comes first. The drop is a move: the button leaves the source bar.
    EXPECT_TRUE(Drop(button, user, other, target->geometry().topLeft() + QPoint(1, 1)));
    EXPECT_EQ(Links(user), (std::vector<std::string>{"Мой список"}));
    EXPECT_EQ(Links(other), (std::vector<std::string>{"Моя кнопка", "Третья"}));
    EXPECT_TRUE(Bars().Modified);
    // A built-in bar takes no drops.
    const std::vector<std::string> snaps = Links(Bars().BarByName("barSnaps"));
    // Refused when the drag enters, so the source bar keeps its button as well.
    EXPECT_FALSE(Drop(button, other, Bars().BarByName("barSnaps"), QPoint(1, 1)));
    EXPECT_EQ(Links(Bars().BarByName("barSnaps")), snaps);
    EXPECT_EQ(Links(other), (std::vector<std::string>{"Моя кнопка", "Третья"}));
    // No click runs while customizing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(other->widgetForAction(extra.Action), &press));

    // Saved as a file, closed without a question, and loaded back after the user moved it again.
    const std::string file = Dir.Path("files/custom.qvif");
    // Chosen without an extension; "qvif" is added, so the file becomes "files/custom.qvif".
    Ui.NextFile = Dir.Path("files/custom");
    Ed->btnIFSave->click();
    ASSERT_FALSE(Ui.SaveDialogs.empty());
    EXPECT_EQ(Ui.SaveDialogs.back().DefaultExt, "qvif");
    ASSERT_EQ(A().AInterfaceFile, file);
    EXPECT_EQ(A().Store().ReadString(A().AppSettingsRegistryKey(), "ActiveInterface"), file);
    // Saving resets both the editor's and the bar manager's change marks, and close() below asks
    // nothing because of that.
    EXPECT_FALSE(Ed->LayoutModified());
    EXPECT_FALSE(Bars().Modified);
    Ed->close();
    EXPECT_TRUE(Ui.Messages.empty());
    EXPECT_FALSE(Bars().Customizing());
    // Moves the button back directly through Qt, so the load has a real difference to undo.
    // Inserting before a null action appends at the end.
    other->removeAction(button.Action);
    user->insertAction(nullptr, button.Action);
    ASSERT_TRUE(LoadInterface(Bars(), A(), file, false));
    EXPECT_EQ(Links(Bars().BarByName("barSnaps")), snaps);
    std::vector<std::string> got;
    for (QToolBar* b : Bars().Bars())
        if (BarTag(b) == 1)
            got.push_back(b->windowTitle().toStdString() + ":" + [&] {
                std::string s;
                for (const std::string& l : Links(b)) s += l + ",";
                return s;
            }());
    // Each bar is written as its title and its links, with a comma after every one. The moved
    // button is back on "Другая" and still before "Третья".
    EXPECT_EQ(got, (std::vector<std::string>{"Моя панель:Мой список,", "Другая:Моя кнопка,Третья,"}));
}

TEST_F(EditorTest, LargeButtonsAndTheCloseQuestion) {
    ShowButtons();
    Ed->chbxLargeIcons->setChecked(true);
    EXPECT_TRUE(Bars().LargeIcons());
    EXPECT_TRUE(A().Store().ReadBool(A().AppSettingsRegistryKey(), "InterfaceLargeIcons"));
    // The new button also gives the layout an unsaved change, which the question on closing
    // depends on.
    NewItem("Большая");
    EXPECT_EQ(Ed->lbButtons->currentItem()->sizeHint().height(), 28);
    // A cancelled "Сохранить как" keeps the changes unsaved: closing asks, and Cancel stays open.
    Ui.NextFile.reset();
    Ed->btnIFSaveAs->click();
    EXPECT_TRUE(Ed->LayoutModified());
    EXPECT_EQ(Ed->lbInterfaceFile->text().toStdString(), "Файл интерфейса: не загружен");
    // This answer serves the first close only. The fixture queues No for the second, which then
    // does close the editor.
    Ui.Answers.push_back(TMessageAnswer::Cancel);
    Ed->close();
    EXPECT_TRUE(Ed->isVisible());
    // A cancelled close must leave customizing on, or the open editor would work on bars that no
    // longer take its changes.
    EXPECT_TRUE(Bars().Customizing());
    ASSERT_FALSE(Ui.Messages.empty());
    EXPECT_EQ(Ui.Messages.back().Text, "Сохранить изменения?");
}

}  // namespace
}  // namespace cvp::test
