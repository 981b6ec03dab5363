// The main window's bars: the main menu with its command lines, the tool bars, the snap buttons,
// the recent files, the command buttons made from the registered commands' images, and the hooks
// that enable items and put shortcuts on them.
#include "engine/forms/main/FormMain.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/forms/main/BarManager.h"
#include "engine/forms/VirtualKeys.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"
#include "infrastructure/QtText.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>

#include <algorithm>
#include <array>

namespace cvp {

namespace {

// Compares upper-case copies, so letter case is ignored in both texts. It is a substring test, not
// a word test, and an empty part matches every text.
bool ContainsNoCase(const std::string& text, const std::string& part) {
    return utf8::Upper(text).find(utf8::Upper(part)) != std::string::npos;
}

// A small image with a letter, for the built-in buttons that have no picture of their own.
QIcon LetterIcon(const QString& letters, QColor colour) {
    // Starts transparent so that the corners outside the rounded frame show the bar behind them.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(colour.lighter(170));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    QFont f = p.font();
    f.setBold(true);
    // Two letters such as "CP" need the smaller font to fit inside the 28-pixel frame.
    f.setPixelSize(letters.size() > 1 ? 13 : 18);
    p.setFont(f);
    p.setPen(colour.darker(200));
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, letters);
    return QIcon(pm);
}

// One row of a menu table, in display order. The pointers refer to string literals, so nothing is
// owned or freed.
struct TMenuEntry {
    const char* Name;
    const char* Caption;
    // Null makes the row a nested drop-down instead of a button; its ShortCut and NeedsFile are
    // then ignored.
    const char* Command;
    const char* ShortCut;  // as Qt reads it
    bool BeginGroup;
    // The button starts disabled; SetBarItemStatus or UpdateBarItemsStatus can enable it later.
    bool NeedsFile;
};

// The snap buttons: name, caption, command line, snap type (-1: the automatic mode), shown.
struct TSnapButton {
    const char* Name;
    const char* Caption;
    const char* Command;
    int Type;
    bool Shown;
    const char* Letter;
};
// Read both when the buttons are built and when their pressed state is refreshed by name. The
// array size must be kept equal to the number of rows: a size too large would leave entries with
// null names.
constexpr std::array<TSnapButton, 10> SnapButtons{{
    {"bbtnSnapAuto", "Автоматический режим привязки", "SNAP AUTO", -1, true, "A"},
    {"bbtnSnapKeypoint", "Привязка к ключевой точке", "SNAP KEYPOINT", stKeyPoint, true, "K"},
    {"bbtnSnapNearest", "Привязка к ближайней точке", "SNAP NEAREST", stNearest, true, "N"},
    {"bbtnSnapMidPoint", "Привязка к середине", "SNAP MIDDLE", stMiddle, true, "M"},
    {"bbtnSnapCenterPoint", "Привязка к центру", "SNAP CENTER", stCenter, true, "C"},
    {"bbtnSnapIntersectionPoint", "Привязка к пересечению", "SNAP INTERSECTION", stIntersection, true, "X"},
    {"bbtnSnapPort", "Привязка к порту", "SNAP PORT", stPort, true, "P"},
    {"bbtnSnapAxe", "Привязка к оси", "SNAP AXE", stAxe, true, "O"},
    {"bbtnSnapCloudPoint", "Привязка к облакам точек", "SNAP CLOUDPOINT", stCloudPoint, false, "CP"},
    {"bbtnSnapAxeFromCloud", "Привязка к оси по облаку", "SNAP AXEFROMCLOUD", stAxeFromCloud, false, "CA"},
}};

}  // namespace

// Creates FBarManager, which the other bar methods use without a null test, so this has to run
// before them.
void TMainform::BuildBars() {
    FBarManager = std::make_unique<TBarManager>(*this);
    TBarManager& bm = *FBarManager;
    bm.Categories = {"Меню", "Основные", "Файл", "Импорт / Экспорт", "Инструменты", "Настройки", "Окна", "Помощь"};
    // An item's Description holds its command line, and this general click handler passes it on to
    // be run.
    bm.OnItemClick = [this](TBarItem& item) { OnItemClick(item.Description); };

    barMainMenu = new QMenuBar(this);
    barMainMenu->setObjectName("barMainMenu");
    setMenuBar(barMainMenu);
    // Builds one top-level menu from its table and hangs it on the menu bar. The drop-down itself
    // is filed under "Меню", while its entries take the category passed in. The returned item lets
    // a caller add more to it.
    auto menu = [&](const char* name, const char* caption, const char* category,
                    std::initializer_list<TMenuEntry> entries) -> TBarItem& {
        TBarItem& sub = bm.AddSubItem(name, caption, 2);
        sub.Category = "Меню";
        for (const TMenuEntry& e : entries) {
            if (!e.Command) {
                // A drop-down of its own, filled by the caller.
                TBarItem& inner = bm.AddSubItem(e.Name, e.Caption, 2);
                inner.Category = category;
                bm.Link(sub, inner, e.BeginGroup);
                continue;
            }
            TBarItem& b = bm.AddButton(e.Name, e.Caption, e.Command, category, 0);
            // Null and empty both mean no key; null is tested first because the second test reads
            // the text. These keys are starting values that ApplyShortCutsToBar replaces or
            // clears.
            if (e.ShortCut && *e.ShortCut) b.Action->setShortcut(QKeySequence(QString::fromUtf8(e.ShortCut)));
            if (e.NeedsFile) b.SetEnabled(false);
            bm.Link(sub, b, e.BeginGroup);
        }
        barMainMenu->addMenu(sub.Menu);
        return sub;
    };
    menu("mnFile", "&Файл", "Файл",
         {{"bbtnNewFile", "Новый файл...", "Dialog NewFile", "Ctrl+N", false, false},
          {"bbtnOpenFile", "Открыть файл...", "Dialog OpenFile", "Ctrl+O", true, false},
          {"RecentFiles", "Ранее использованные", nullptr, nullptr, false, false},
          {"bbtnCloseFile", "Закрыть файл", "FilesManager CloseActive", "Ctrl+Q", true, true},
          {"bbtnCloseAll", "Закрыть все", "FilesManager CloseAll", "", false, true},
          {"bbtnSaveFile", "Сохранить файл", "FilesManager SaveActive", "Ctrl+S", true, true},
          {"bbtnSaveAs", "Сохранить как...", "FilesManager SaveAsActive", "Ctrl+Alt+S", false, true},
          {"bbtnSaveAll", "Сохранить все", "FilesManager SaveAll", "Ctrl+Shift+S", false, true},
          {"bbtnCompress", "Сжать файл", "FilesManager Compress", "", true, true},
          {"bbtnOpenFilesSet", "Открыть набор файлов...", "Dialog OpenFilesSet", "", true, false},
          {"bbtnSaveFilesSet", "Сохранить набор файлов...", "Dialog SaveFilesSet", "", false, true},
          {"bbtnPrint", "Печать", "Dialog Print", "", true, false},
          {"bbtnExit", "Выход", "Application Quit", "", true, false}});
    // "Выход" closes the window directly.
    bm.ItemByName("bbtnExit")->OnClick = [this](TBarItem&) { close(); };
    // The drop-down exists only once the "mnFile" table has been processed, and the lookup result
    // is dereferenced without a test, so the name here must match the one in the table.
    TBarItem& recent = *bm.ItemByName("RecentFiles");
    // Ten hidden slots, numbered from 1, are made once. UpdateRecentFiles looks them up by these
    // names and only changes caption and state, so the count and the name prefix must agree in
    // both places.
    for (int i = 1; i <= 10; ++i) {
        TBarItem& r = bm.AddButton("bbtnRecentFile" + std::to_string(i), "", "FilesManager Open", "Файл", 2);
        // The caption is the argument of the command: a slot captioned with a path runs
        // "FilesManager Open" followed by that path. The caption must therefore stay the bare file
        // path.
        r.OnClick = [this](TBarItem& item) { OnItemClick(item.Description + " " + item.Caption); };
        r.SetVisible(false);
        bm.Link(recent, r);
    }

    TBarItem& tools = menu("mnTools", "&Инструменты", "Инструменты",
                           {{"bsiImport", "Импорт из", nullptr, nullptr, false, false},
                            {"bsiExport", "Экспорт в", nullptr, nullptr, true, false},
                            {"bbtnFilesAndGroups", "Файлы и группы", "Files and Groups", "", true, false},
                            {"bbtnReferenceFiles", "Связанные файлы", "Reference Files", "Ctrl+R", false, false},
                            {"bbtnDynamicFilter", "Динамический фильтр", "Dynamic Filter", "", false, false},
                            {"bbtnLevelsManager", "Менеджер слоев", "LevelsManager", "Ctrl+L", false, false},
                            {"bbtnCellsLibraries", "Библиотеки блоков", "Dialog CellsLibraries", "", true, false},
                            {"bbtnCommands", "Команды", "Dialog Commands", "Ctrl+F5", false, false},
                            {"bbtnScripts", "Редактор скриптов", "ScriptsManager", "Ctrl+F4", false, false}});
    (void)tools;
    // Both drop-downs come from the null-command rows of the Tools table above, so these lookups
    // must follow it.
    TBarItem& import = *bm.ItemByName("bsiImport");
    TBarItem& exportTo = *bm.ItemByName("bsiExport");
    import.SetVisible(false);
    // Import and export start hidden as whole drop-downs, and the buttons put in them below start
    // disabled; both states have to change before a user can run them.
    exportTo.SetVisible(false);
    for (const auto& [name, caption, cmd] :
         std::initializer_list<std::array<const char*, 3>>{{"bbtnImportDGN", "Импорт из DGN...", "Dialog ImportDGN"},
                                                           {"bbtnImportDXF", "Импорт из DXF...", "Dialog ImportDXF"}}) {
        TBarItem& b = bm.AddButton(name, caption, cmd, "Импорт / Экспорт");
        b.SetEnabled(false);
        bm.Link(import, b);
    }
    // A second level of nesting: the DGN variants sit in their own drop-down inside the export
    // one.
    TBarItem& dgn = bm.AddSubItem("bsiExportDGN", "DGN", 2);
    bm.Link(exportTo, dgn);
    // Three of the four lines add a word to the same "Dialog ExportDGN" command, so a substring
    // match on that text reaches all four buttons.
    for (const auto& [name, caption, cmd] : std::initializer_list<std::array<const char*, 3>>{
             {"bbtnExportDGN", "Только графика...", "Dialog ExportDGN"},
             {"bbtnExportDGNByLevels", "Только графика по слоям...", "Dialog ExportDGN ByLevels"},
             {"bbtnExportDGNPSDS", "С атрибутами PlantSpace DS...", "Dialog ExportDGN AttributesPSDS"},
             {"bbtnExportDGNPDS", "С атрибутами Intergraph PDS...", "Dialog ExportDGN AttributesPDS"}}) {
        TBarItem& b = bm.AddButton(name, caption, cmd, "Импорт / Экспорт");
        b.SetEnabled(false);
        bm.Link(dgn, b);
    }
    bm.ItemByName("bbtnExportDGNPSDS")->SetVisible(false);
    for (const auto& [name, caption, cmd] :
         std::initializer_list<std::array<const char*, 3>>{{"bbtnExportDWG", "DWG", "Dialog ExportDWG"},
                                                           {"bbtnExportGLTF", "glTF", "Dialog ExportGLTF"},
                                                           {"bbtnExportSAT", "ACIS SAT", "Dialog ExportSAT"}}) {
        TBarItem& b = bm.AddButton(name, caption, cmd, "Импорт / Экспорт");
        b.SetEnabled(false);
        bm.Link(exportTo, b);
    }

    // The rows down to the design units depend on an open file; those from "bbtnSettings" on do
    // not and stay enabled from the start.
    menu("mnSettings", "&Настройки", "Настройки",
         {{"bbtnColorTable", "Цветовая таблица", "Dialog ColorTable", "Ctrl+Alt+T", false, true},
          {"bbtnLineStyles", "Стили линий", "Dialog LineStyles", "", false, true},
          {"bbtnTextStyles", "Стили текста", "Dialog TextStyles", "", false, true},
          {"bbtnDimensionStyles", "Стили размеров", "Dialog DimensionStyles", "", false, true},
          {"bbtnCalloutStyles", "Стили выносок", "Dialog CalloutStyles", "", false, true},
          {"bbtnTableStyles", "Стили таблиц", "Dialog TableStyles", "", false, true},
          {"bbtnTableCellStyles", "Стили ячеек", "Dialog TableCellStyles", "", false, true},
          {"bbtnValueFormats", "Форматы значений", "Dialog ValueFormats", "", false, true},
          {"bbtnDesignUnits", "Единицы измерения", "Dialog DesignUnits", "", false, true},
          {"bbtnSettings", "Установки", "Dialog Settings", "", true, false},
          {"bbtnShortCuts", "Горячие клавиши", "Dialog ShortCuts", "", false, false},
          {"bbtnMouseButtons", "Определение кнопок мышки", "Dialog MouseButtons", "", false, false},
          {"bbtnCustomize", "Настройки интерфейса", "Dialog Customize", "", false, false}});
    // An empty table still gives a menu on the bar, just without entries.
    menu("mnWindows", "&Окна", "Окна", {});
    menu("mnHelp", "&Помощь", "Помощь",
         {{"bbtnHelp", "Справка", "Show Help", "F1", false, false},
          {"bbtnAbout", "О программе", "Application About", "", false, false}});
    // On no menu.
    bm.AddButton("bbtnRestoreFile", "Восстановить файл", "Dialog RestoreFile", "Файл");

    // The tool bars, by row.
    bm.AddBar("barCommands", "Команды", 1);
    bm.AddBar("barActiveSettings", "Активные атрибуты", 1);
    bm.AddBar("barAspects", "Аспекты", 1);
    bm.AddBar("barDesktop", "Рабочий стол", 1);
    bm.AddBar("barViewWindows", "Видовые окна", 2);
    // The only bar whose pointer is kept, because the snap buttons are linked to it right here.
    QToolBar* snaps = bm.AddBar("barSnaps", "Привязки", 2);
    for (const TSnapButton& s : SnapButtons) {
        TBarItem& b = bm.AddCheckButton(s.Name, s.Caption, s.Command, "Основные", 0);
        bm.SetGlyphs(b, LetterIcon(QString::fromUtf8(s.Letter), QColor(40, 110, 200)), QIcon());
        // The automatic mode, type -1, gets no handler of its own, so Ctrl has no special meaning
        // for it.
        if (s.Type >= 0)
            b.OnClick = [this](TBarItem& item) {
                // The click callback carries only the item, so the state of Ctrl is asked from Qt
                // at the moment of the click.
                OnSnapButtonClick(item, QApplication::keyboardModifiers() & Qt::ControlModifier);
            };
        bm.Link(snaps, b);
        // Buttons that are not shown are still created and linked, so they can be found by name
        // and their pressed state is kept up to date.
        b.SetVisible(s.Shown);
    }
}

// With Ctrl held, "SNAP NEAREST" is sent as "SNAP NEAREST ON"; without it the line goes out
// unchanged.
void TMainform::OnSnapButtonClick(TBarItem& item, bool ctrl) {
    OnItemClick(ctrl ? item.Description + " ON" : item.Description);
}

// Needs the bars to be built and the commands to be registered. Existing buttons are sorted into
// categories first, so the buttons added later, which get their category directly, are not
// searched again.
void TMainform::CreateCommandButtons() {
    if (!FApp) return;
    TBarManager& bm = *FBarManager;
    TCommandManager& cm = FApp->CommandManager();
    // Replaces the categories set by BuildBars. The command manager's own follow in its order,
    // each name once.
    bm.Categories = {"Главное меню"};
    for (const TCategory& c : cm.Categories())
        if (std::find(bm.Categories.begin(), bm.Categories.end(), c.name) == bm.Categories.end())
            bm.Categories.push_back(c.name);
    // Every button with a command line takes the category of the first definition it names.
    for (const auto& item : bm.Items()) {
        if (item->Description.empty() || item->Kind == TBarItemKind::SubItem) continue;
        // The first definition whose name occurs anywhere in the line wins, so registration order
        // decides when several names match. A line that matches none keeps its category.
        for (std::size_t i = 0; i < cm.CommandsCount(); ++i)
            if (ContainsNoCase(item->Description, cm.CommandDefAt(i)->Name)) {
                item->Category = cm.CommandDefAt(i)->Category;
                break;
            }
    }
    // Rebuilt from nothing, so calling the method again does not pile up duplicates of earlier
    // lines.
    FCommandLines.clear();
    for (std::size_t i = 0; i < cm.CommandsCount(); ++i) {
        TCommandDef& def = *cm.CommandDefAt(i);
        TStringArray descr;
        const TStringArray lines = def.GetAllCommands(descr);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::string& line = lines[k];
            // Descriptions are paired with lines by index; a line beyond the end of the
            // descriptions falls back to the definition's general one.
            const std::string& text = k < descr.size() ? descr[k] : def.Description;
            // Recorded before the checks below, so the list also holds lines that get no button.
            FCommandLines.push_back(line);
            // A caption already in use means the command has a button, whether from the menus or
            // from an earlier line, and no second one is made.
            if (bm.ItemByCaption(text)) continue;
            // The image key is the line in upper case with underscores: "Dialog Print" asks for
            // "DIALOG_PRINT", and "DIALOG_PRINT_B" for the second picture.
            std::string image = utf8::Upper(line);
            for (char& ch : image)
                if (ch == ' ') ch = '_';
            const QIcon glyph = CommandImage ? CommandImage(image) : QIcon();
            // Lines without a picture get no button. This also covers an unset CommandImage, which
            // is why the call for the second picture below needs no test of its own.
            if (glyph.isNull()) continue;
            TBarItem& b = bm.AddButton(bm.UniqueName("bbtnCommand"), text, line, def.Category, 2);
            bm.SetGlyphs(b, glyph, CommandImage(image + "_B"));
        }
    }
    // Called last, when FCommandLines is complete, so a listener can read the whole list.
    if (OnCommandLinesChanged) OnCommandLinesChanged();
}

// Makes the shortcut manager the only source of keys on the bars: a command it does not know loses
// its key, including one set by the menu tables. It must run again after the shortcuts change.
void TMainform::ApplyShortCutsToBar() {
    if (!FApp) return;
    TShortCutsManager& sm = FApp->ShortCutsManager();
    for (const auto& item : FBarManager->Items()) {
        if (item->Description.empty() || item->Kind == TBarItemKind::SubItem) continue;
        // Filled in by IsCommandExist and used as an index only when that returns true.
        int ind = -1;
        if (sm.IsCommandExist(item->Description, ind))
            item->Action->setShortcut(KeySequenceFromShortCut(sm.ShortCuts[static_cast<std::size_t>(ind)].ShortCut()));
        else
            item->Action->setShortcut(QKeySequence());
    }
}

// Matches by substring, so "Dialog ExportDGN" switches every export button whose line contains it.
// A short text can reach more items than intended, so pass enough of the command line to be
// specific.
void TMainform::SetBarItemStatus(const std::string& text, bool enabled) {
    for (const auto& item : FBarManager->Items())
        if (!item->Description.empty() && ContainsNoCase(item->Description, text)) item->SetEnabled(enabled);
}

// Overwrites the enabled state of each item with a command line, including states set earlier
// through SetBarItemStatus.
void TMainform::UpdateBarItemsStatus() {
    if (!FApp) return;
    TCommandManager& cm = FApp->CommandManager();
    for (const auto& item : FBarManager->Items()) {
        if (item->Description.empty() || item->Kind == TBarItemKind::SubItem) continue;
        TCommandDef* def = cm.FindCommand(item->Description);
        std::string err;
        // A line with no matching command disables its item. The whole line is passed along with
        // the definition, so the answer can depend on the arguments; the error text is not used
        // here.
        item->SetEnabled(def && cm.IsCommandEnabled(*def, item->Description, err));
    }
}

void TMainform::SnapModesChanged() {
    if (!FApp) return;
    // The cast gives null when there is no snapper or it is of another type; all snap buttons are
    // then shown released.
    auto* snap = dynamic_cast<TSnapCommand*>(FApp->Snapper());
    for (const TSnapButton& s : SnapButtons) {
        TBarItem* b = FBarManager->ItemByName(s.Name);
        if (!b) continue;
        // The sign is tested before the cast, so -1 is never turned into a TSnapType.
        b->SetDown(snap && (s.Type < 0 ? snap->AutoMode() : snap->IsSnapActive(static_cast<TSnapType>(s.Type))));
    }
}

void TMainform::UpdateRecentFiles() {
    if (!FApp) return;
    // Hides all slots first, so a list that has become shorter leaves no old paths visible.
    for (int i = 1; i <= 10; ++i)
        if (TBarItem* b = FBarManager->ItemByName("bbtnRecentFile" + std::to_string(i))) b->SetVisible(false);
    for (std::size_t i = 0; i < FApp->RFiles.size(); ++i) {
        // Slots count from 1 while the list counts from 0: entry 0 goes to "bbtnRecentFile1".
        TBarItem* b = FBarManager->ItemByName("bbtnRecentFile" + std::to_string(i + 1));
        // An eleventh entry finds no slot and ends the loop, so the list may be longer than the
        // menu.
        if (!b) break;
        const std::string& path = FApp->RFiles[i];
        // This caption is also what the slot's click handler appends to its command, so it must be
        // the full path and not a shortened form.
        b->SetCaption(path);
        b->SetVisible(true);
        // A file that is already open is listed but disabled. Names are compared in upper case, so
        // "Plan.dgn" and "PLAN.DGN" count as the same file.
        bool open = false;
        for (TPLFile* f : FApp->Files.GetAllFiles())
            if (utf8::Upper(f->FileName()) == utf8::Upper(path)) open = true;
        b->SetEnabled(!open);
    }
}

}  // namespace cvp
