/*
 * Turns key-ins into work on the application: opening, saving and closing drawings, storing and
 * loading file sets, and showing windows and panels. RegisterAppCommands fills the command manager
 * from a table of rows plus one hand-built definition for FilesManager, and a procedure later
 * receives the words of the key-in together with its definition. Windows and panels share two
 * small procedures that read the class to show from that definition. FilesManager relies on the
 * enabled test running before the launch, because the test stores the typed line from which the
 * path is cut.
 */
#include "engine/commands/view/AppCommands.h"

#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/KeyInParameter.h"
#include "engine/commands/view/ViewWindow.h"
#include "infrastructure/uloc.h"
#include "platform/AtomicFile.h"
#include "platform/Utf8.h"

#include <filesystem>
#include <fstream>

namespace cvp {

using namespace commands;

namespace fs = std::filesystem;

namespace {

// Stands for the set's own folder inside a set file, so a folder moved together with its drawings
// still opens. FileSetLines writes it and FileSetPaths replaces it; changing the text makes
// existing sets unreadable.
constexpr const char* DirMacro = "$(DIR)";
// Windows virtual-key codes; the last one is the backquote key on a US keyboard.
constexpr std::uint16_t VkDelete = 0x2E, VkF5 = 0x74, VkOem3 = 0xC0;

// Letters must be given in upper case, where the character equals its virtual-key code ('S' is
// 0x53). The cast to an unsigned byte stops a negative char from spreading ones over the modifier
// bits.
std::uint16_t Key(char c, std::uint16_t mods = 0) {
    return static_cast<std::uint16_t>(mods | static_cast<std::uint8_t>(c));
}

// Gives the folder without a closing slash: "/w/a.qvws" gives "/w". A bare file name gives an
// empty string, which FileSetLines has to allow for.
std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

std::string Upper(const std::string& s) { return utf8::Upper(s); }

// Used for paths that were typed or read from a set, which may be stale, unlike those chosen in a
// dialog.
void OpenExisting(const std::string& path) {
    // With the error code, a path that cannot be examined counts as not a file instead of
    // throwing. Folders and missing files are dropped here without a message.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return;
    App().Ui().ProcessEvents();
    App().OpenFile(path, false, false, true);
}

// "Dialog OpenFile" and "Dialog RestoreFile": one chosen file, the folder kept in "LastFileDir".
void OpenDialog(bool restore) {
    TCADApplication& app = App();
    const std::string key = app.AppSettingsRegistryKey();
    // Until a folder has been stored the dialog starts in the program's own folder.
    const std::string dir = app.Store().ReadStringDef(key, "LastFileDir", app.AppExeDirectory());
    const std::optional<std::string> name = app.Ui().OpenFileDialog("", "Qvdr files|*.qvdr", dir);
    // A cancelled dialog leaves the stored folder as it was.
    if (!name || name->empty()) return;
    app.Ui().ProcessEvents();
    if (restore)
        app.RestoreFile(*name);
    else
        app.OpenFile(*name, false, false, true);
    // The result of the open or restore is not looked at, so the folder is remembered even when
    // the drawing did not load.
    app.Store().WriteString(key, "LastFileDir", FolderOf(*name));
}

void SaveActiveAs() {
    TCADApplication& app = App();
    TPLFile* f = app.ActiveFile();
    if (!f) return;
    app.SaveFileAs(f->FileId(), "");  // asks for the name
}

// The rest of the line after the word that follows the key, as typed (blanks kept); quotes round
// the whole rest are dropped.
std::string RestAfterWord(const std::string& line, const std::string& key) {
    // With the key "FilesManager" and the line "FilesManager Open /a/b c.qvdr", i starts at 12,
    // moves to 13 over the blank, to 17 over "Open" and to 18 over one more blank, leaving "/a/b
    // c.qvdr". The key is measured and not compared, so its letter case does not matter.
    std::string s = utf8::Trim(line);
    // Also covers a definition whose line was never stored: the caller then falls back on the
    // split words.
    if (s.size() < key.size()) return {};
    std::size_t i = key.size();
    while (i < s.size() && s[i] == ' ') ++i;
    while (i < s.size() && s[i] != ' ') ++i;  // the word
    // Just one blank is skipped here, so that further blanks stay part of the path.
    if (i < s.size()) ++i;                    // one blank after it
    std::string rest = s.substr(i);
    // The length test keeps a lone quote, which is both first and last character, from being cut
    // as a pair.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    return rest;
}

// The first word picks the operation and an unknown word does nothing. Operations on the active
// drawing fetch it anew and quietly stop when there is none.
void FilesManager(const TStringArray& pars, TCommandDef& cd) {
    if (pars.empty()) return;
    TCADApplication& app = App();
    // Raised once here, so the word may be typed in any letter case.
    const std::string w = Upper(pars[0]);
    if (w == "OPEN") {
        if (pars.size() < 2) return;
        // Splitting a line into words loses the exact blanks in a path, so the line kept by
        // TFileCommandDef is preferred. A definition of another type gives null and leads to the
        // fallback.
        const auto* def = dynamic_cast<TFileCommandDef*>(&cd);
        std::string path = def ? RestAfterWord(def->LastText, cd.Name) : std::string();
        // Reached when there is no stored line or nothing followed the word in it; the path is
        // then made from the words after OPEN.
        if (path.empty()) path = KeyInText(TStringArray(pars.begin() + 1, pars.end()));
        OpenExisting(path);
    } else if (w == "SAVEACTIVE") {
        TPLFile* f = app.ActiveFile();
        if (!f) return;
        // A drawing with a name is saved under it, changed or not; only one without asks for a name.
        if (!f->FileName().empty())
            app.SaveFile(f->FileId());
        else
            SaveActiveAs();
    } else if (w == "SAVEASACTIVE") {
        SaveActiveAs();
    } else if (w == "SAVEALL") {
        for (TPLFile* f : app.Files.GetAllFiles()) app.SaveFile(f->FileId());
    } else if (w == "CLOSEACTIVE") {
        if (TPLFile* f = app.ActiveFile()) app.CloseFile(f->FileId(), true, false, false);
    } else if (w == "CLOSE") {
        if (pars.size() < 2) return;
        // The name is looked up in upper case. The id is then checked against the open files, so a
        // name that matches none closes nothing.
        const std::int32_t id = app.Files.FileIDByName(Upper(pars[1]));
        if (app.FileByID(id)) app.CloseFile(id, true, false, false);
    } else if (w == "CLOSEALL") {
        // Works on the main group of the file list as a whole, not file by file as SAVEALL does.
        app.DeleteGroup(&app.FileListMainGroup(), false, false);
    } else if (w == "COMPRESS") {
        if (TPLFile* f = app.ActiveFile()) app.CompressFile(f->FileId());
    }
}

// Reads the whole set before opening the first drawing, so the set file is no longer being read
// while drawings load.
void OpenFilesSet() {
    TCADApplication& app = App();
    const std::string key = app.AppSettingsRegistryKey();
    const std::string dir = app.Store().ReadString(key, "LastFileSetDir");
    const std::optional<std::string> name = app.Ui().OpenFileDialog("", "Quorvel workspace files|*.qvws", dir);
    if (!name || name->empty()) return;
    const std::string folder = FolderOf(*name);
    // Stored before the drawings are opened, so a failure among them does not lose the folder.
    app.Store().WriteString(key, "LastFileSetDir", folder);
    // A set that cannot be opened gives no lines, and the loops below then do nothing.
    std::ifstream in(*name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Sets with CR LF line ends may be read where only LF ends a line. A CR left in place
        // would become part of the file name and the drawing would not be found.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    for (const std::string& path : FileSetPaths(lines, folder)) {
        // A missing drawing is logged by name and the rest of the set still opens; OpenExisting
        // alone would drop it silently.
        std::error_code ec;
        if (fs::is_regular_file(path, ec))
            OpenExisting(path);
        else
            app.ToErrorLog("Файл \"" + path + "\" не найден!");
    }
}

void SaveFilesSet() {
    TCADApplication& app = App();
    const std::optional<std::string> name = app.Ui().SaveFileDialog("", "Quorvel workspace files|*.qvws", "", "qvws");
    if (!name || name->empty()) return;
    const std::string folder = FolderOf(*name);
    std::vector<std::string> names;
    // A drawing without a name adds an empty line, which FileSetPaths skips when the set is read
    // back.
    for (TPLFile* f : app.Files.GetAllFiles()) names.push_back(f->FileName());
    std::string text;
    for (const std::string& l : FileSetLines(names, folder)) text += l + '\n';
    // A failed write ends in a message to the user, and the chosen folder is still remembered
    // below.
    try {
        WriteFileAtomically(*name, text);
    } catch (const EAtomicFileError& e) {
        app.Ui().ShowMessage(TMessageKind::Error, "", e.UserText());
    }
    app.Store().WriteString(app.AppSettingsRegistryKey(), "LastFileSetDir", folder);
}

// Ownership moves to the manager. The pointer that comes back may be null, so callers that go on
// filling the definition have to test it.
TCommandDef* Register(TCommandManager& cm, std::unique_ptr<TCommandDef> cd) {
    return cm.RegisterCommand(std::move(cd), true);
}

TCommandDef* Action(TCommandManager& cm, const char* key, const char* cat, const char* desc, bool file,
                    TLaunchCommandProcedure cp) {
    // The description goes through the translation table, while the key and category are passed as
    // written; the key is what users type and must not change with the language.
    auto cd = TCommandDef::CreateActionDef(key, cat, LocStrings().L(desc), file);
    cd->CP = std::move(cp);
    return Register(cm, std::move(cd));
}

// The window class is taken from the definition, so one procedure serves all the window rows. A
// class for which no form is returned shows nothing.
void ShowToolWindow(TCommandDef& cd) {
    if (IToolWindow* w = App().GetDialogForm(cd.DFClass, true)) w->Show();
}

void ShowDockedPanel(TCommandDef& cd) {
    TCADApplication& app = App();
    TUserForm* c = app.GetComponent(cd.DFClass, "");
    // The panel procedure belongs to the host and may be unset; the definition is marked visible
    // in either case.
    if (app.CommandManager().AddUserPanelProcedure)
        app.CommandManager().AddUserPanelProcedure(cd.DPName, cd.Description, c, true, true);
    cd.DPVisible = true;
}

void ForViews3D(const std::function<void(IViewWindow&)>& fn) {
    // Views that have no view window are passed over.
    for (const auto& v : App().Views3D())
        if (IViewWindow* w = ViewWindowOf(v.get())) fn(*w);
}

}  // namespace

// Made on first use and shared by the whole program. The actions read the hooks when they run, so
// the host may set them before or after the registration.
TAppActionHooks& AppActionHooks() {
    static TAppActionHooks hooks;
    return hooks;
}

bool TFileCommandDef::IsCommandEnabled(const std::string& com_text, std::string& err_msg) {
    // Kept before any test is made, since the launch that follows reads it. It is overwritten on
    // the next question, so it must not be used later than that launch.
    LastText = com_text;
    // Opening has to work with no drawing at all; the other words need an active one.
    if (Upper(com_text).find("FILESMANAGER OPEN") != std::string::npos) return true;
    // The application pointer may be null here, which counts as having no active drawing.
    TCADApplication* app = CADApplication();
    if (app && app->HasActiveFile()) return true;
    err_msg.clear();
    return false;
}

// With the folder "/w", "/w/a/b.qvdr" becomes "$(DIR)/a/b.qvdr", while "/work/c.qvdr" is kept in
// full. The order of the names is kept, and so are empty names.
std::vector<std::string> FileSetLines(const std::vector<std::string>& fullNames, const std::string& setFolder) {
    std::string prefix = setFolder;
    // Without the closing slash "/w" would also match the start of "/work/c.qvdr".
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::string> lines;
    for (const std::string& n : fullNames) {
        // An empty folder gives an empty prefix that would match every name, hence the first test.
        // The comparison is exact, so a folder spelled differently leaves the full path in the
        // set.
        if (!setFolder.empty() && n.size() > prefix.size() && n.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(std::string(DirMacro) + "/" + n.substr(prefix.size()));
        else
            lines.push_back(n);
    }
    return lines;
}

// Reverses FileSetLines: with the folder "/w", "$(DIR)/a.qvdr" becomes "/w/a.qvdr". Lines without
// the marker pass through unchanged, and nothing is checked for existence here.
std::vector<std::string> FileSetPaths(const std::vector<std::string>& lines, const std::string& setFolder) {
    std::vector<std::string> paths;
    for (std::string l : lines) {
        if (l.empty()) continue;
        // The search goes on behind the inserted folder, at position 2 for "/w" put in at 0. A
        // folder whose own name contains the marker would otherwise be expanded again without end.
        for (std::size_t p = l.find(DirMacro); p != std::string::npos; p = l.find(DirMacro, p + setFolder.size()))
            l.replace(p, std::char_traits<char>::length(DirMacro), setFolder);
        paths.push_back(l);
    }
    return paths;
}

namespace {

using TActionProc = void (*)(const TStringArray&, TCommandDef&);

// One key-in of the application: an action with its own procedure, a tool window (Class) or a
// docked panel (Class shown in Panel); a short cut (0 when none) takes the key-in's description.
struct TAppAction {
    const char* Key;
    const char* Category;
    const char* Description;
    bool FileRequired;
    // A plain function pointer, so the rows can use only lambdas without captures; what they need
    // comes from the definition or from App().
    TActionProc Proc;
    std::uint16_t ShortCut = 0;
    const char* Class = nullptr;
    // Read only for rows that have a Class.
    bool Modal = false;
    // A row with a Panel needs a Class too, since ShowDockedPanel gets the form to dock by that
    // class.
    const char* Panel = nullptr;
    std::vector<TParameterDef> Parameters = {};
};

TAppAction Do(const char* key, const char* cat, const char* desc, bool file, TActionProc proc,
              std::uint16_t shortCut = 0, std::vector<TParameterDef> parameters = {}) {
    // Class and Panel stay null, which makes the registration loop leave the window fields of the
    // definition alone.
    return {key, cat, desc, file, proc, shortCut, nullptr, false, nullptr, std::move(parameters)};
}

TAppAction Window(const char* key, const char* cat, const char* desc, bool file, const char* cls, bool modal = false,
                  std::uint16_t shortCut = 0) {
    // The fields follow the order of TAppAction, where the short cut comes before the class, not
    // the order of the arguments. Panel and Parameters keep their defaults.
    return {key, cat, desc, file, [](const TStringArray&, TCommandDef& d) { ShowToolWindow(d); }, shortCut, cls, modal};
}

TAppAction Panel(const char* key, const char* cat, const char* desc, const char* panel, const char* cls,
                 std::uint16_t shortCut = 0) {
    // No drawing is required, so the panels can be opened in an empty application.
    return {key,      cat, desc,  false, [](const TStringArray&, TCommandDef& d) { ShowDockedPanel(d); },
            shortCut, cls, false, panel};
}

void ViewWindowToolbar(const TStringArray& pars, TCommandDef&) {
    if (pars.empty()) return;
    const std::string& w = pars[0];
    const bool show = w == "Top" || w == "Bottom" || w == "Left" || w == "Right";
    const TViewPanelSide side = w == "Top"     ? TViewPanelSide::Top
                                : w == "Left"  ? TViewPanelSide::Left
                                : w == "Right" ? TViewPanelSide::Right
                                               : TViewPanelSide::Bottom;
    ForViews3D([&](IViewWindow& v) { v.SetToolBar(show, side); });
}

void ViewWindowScrollbar(const TStringArray& pars, TCommandDef&) {
    if (pars.empty()) return;
    // Any word other than "on" hides the bars, in whatever letter case it is typed.
    const bool on = Upper(pars[0]) == "ON";
    ForViews3D([&](IViewWindow& v) { v.SetScrollBars(on); });
}

void NewFile(const TStringArray&, TCommandDef&) {
    // Calling an unset std::function would throw, so the hook is tested first.
    if (!AppActionHooks().NewFileDialog) return;
    const std::optional<TNewFileChoice> c = AppActionHooks().NewFileDialog();
    // A cancelled dialog and a choice without a path both create nothing.
    if (!c || c->Path.empty()) return;
    App().CreateFile(c->Path, c->Is2D ? ft2D : ft3D, c->Template, nullptr);
}

}  // namespace

void RegisterAppCommands(TCommandManager& cm) {
    // The categories are string literals, so the table can hold plain pointers to them.
    const char* files = "Операции с файлами";
    const char* settings = "Настройки";
    const char* elements = "Операции с элементами";
    const char* basic = "Основные";
    const char* cells = "Блоки";
    const char* viewWindows = "Видовые окна";
    auto& loc = LocStrings();

    {
        // Built by hand because Action makes a plain definition, and this one needs the type that
        // keeps the typed line.
        auto cd = std::make_unique<TFileCommandDef>();
        cd->Name = "FilesManager";
        cd->Category = files;
        cd->Description = loc.L("Управление файлами приложения");
        // Left off so that "Open" can run with no drawing; IsCommandEnabled makes the finer
        // decision for each word.
        cd->FileRequired = false;
        cd->CP = FilesManager;
        cd->Parameters = {
            Param("Действие",
                  {"Open", "SaveActive", "SaveAsActive", "SaveAll", "CloseActive", "Close", "CloseAll", "Compress"},
                  {"Открыть файл...", "Сохранить файл", "Сохранить как...", "Сохранить все", "Закрыть файл",
                   "Закрыть файл по имени", "Закрыть все", "Сжать файл"})};
        // Each short cut carries the key-in with its word, so four keys lead to one definition.
        // The rows of the table below have a key-in of their own for each key.
        cd->DefaultShortCuts = {
            TAppShortCut::Create(Key('Q', scCtrl), "FilesManager CloseActive", loc.L("Закрыть файл")),
            TAppShortCut::Create(Key('S', scCtrl), "FilesManager SaveActive", loc.L("Сохранить файл")),
            TAppShortCut::Create(Key('S', scCtrl | scAlt), "FilesManager SaveAsActive", loc.L("Сохранить как...")),
            TAppShortCut::Create(Key('S', scCtrl | scShift), "FilesManager SaveAll", loc.L("Сохранить все"))};
        Register(cm, std::move(cd));
    }

    // "Reference Files" takes Ctrl+R: Ctrl+S saves the active drawing.
    const TAppAction actions[] = {
        Do("Dialog NewFile", files, "Новый файл...", false, NewFile, Key('N', scCtrl)),
        Do(
            "Dialog OpenFile", files, "Открыть файл...", false,
            [](const TStringArray&, TCommandDef&) { OpenDialog(false); }, Key('O', scCtrl)),
        Do("Dialog RestoreFile", files, "Восстановить файл...", false,
           [](const TStringArray&, TCommandDef&) { OpenDialog(true); }),
        Do("Dialog OpenFilesSet", files, "Открыть набор файлов...", false,
           [](const TStringArray&, TCommandDef&) { OpenFilesSet(); }),
        Do("Dialog SaveFilesSet", files, "Сохранить набор файлов...", true,
           [](const TStringArray&, TCommandDef&) { SaveFilesSet(); }),
        Window("Dialog ColorTable", settings, "Цветовая таблица", true, "TFormCT", true, Key('T', scCtrl | scAlt)),
        Window("Dialog LineStyles", settings, "Стили линий", true, "TLineStylesForm"),
        Window("Dialog TextStyles", settings, "Стили текста", true, "TTextStylesForm"),
        Window("Dialog DimensionStyles", settings, "Стили размеров", true, "TDimensionStylesForm"),
        Window("Dialog CalloutStyles", settings, "Стили выносок", true, "TCalloutStylesForm"),
        Window("Dialog TableStyles", settings, "Стили таблиц", true, "TTableStylesForm"),
        Window("Dialog TableCellStyles", settings, "Стили ячеек", true, "TTableCellStylesForm"),
        Window("Dialog ValueFormats", settings, "Форматы значений", true, "TValueFormatsForm"),
        Window("Dialog DesignUnits", settings, "Единицы измерения", true, "TDesignUnitsForm"),
        Window("Dialog Settings", settings, "Установки", false, "TForm_settings", true),
        Window("Dialog ShortCuts", settings, "Горячие клавиши", false, "TShortCutsForm"),
        Window("Dialog MouseButtons", settings, "Определение кнопок", false, "TMButtonsForm"),
        Do(
            "Select All", elements, "Выделить все элементы", true,
            [](const TStringArray&, TCommandDef&) { App().SelectAllContent(); }, Key('A', scCtrl)),
        Do(
            "Delete Elements", elements, "Удалить элементы", true,
            [](const TStringArray&, TCommandDef&) {
                // A delete that finds nothing is explained to the user, except in points mode,
                // where the message is held back.
                if (!App().ElementsManager().DeleteSelElements() && !App().CommandManager().PointsMode)
                    App().CommandManager().InfoMessage("Нет выделенных элементов: удалять нечего");
            },
            VkDelete),
        Do(
            "Undo", elements, "Откатить изменения", true,
            [](const TStringArray&, TCommandDef&) { App().Listener().UndoEvent(); }, Key('Z', scCtrl)),
        Do(
            "Redo", elements, "Вернуть изменения", true,
            [](const TStringArray&, TCommandDef&) { App().Listener().RedoEvent(); }, Key('Z', scCtrl | scShift)),
        Do(
            "Command ChangeMode", elements, "Изменить режим команды", true,
            [](const TStringArray&, TCommandDef&) { App().Listener().CommandChangeModeEvent(); }, VkOem3),
        Window("Dialog Print", basic, "Печать", false, "TPrintForm", false, Key('P', scCtrl)),
        Window("Dialog Snapshot", basic, "Сохранить изображение", false, "TSnapshotForm"),
        Window("Dialog CellsLibraries", cells, "Библиотеки блоков", false, "TFormCLibs"),
        Window("Dialog CellsManager", cells, "Менеджер блоков", false, "TCellsManagerForm"),
        Window("Dialog Commands", basic, "Команды", false, "TForm_cm", false,
               static_cast<std::uint16_t>(scCtrl | VkF5)),
        Panel("Files and Groups", basic, "Файлы и группы", "dockfiles", "TFilesManagerForm"),
        Panel("Reference Files", basic, "Связанные файлы", "dockref", "TFRefFiles", Key('R', scCtrl)),
        Panel("Dynamic Filter", basic, "Динамический фильтр", "dockfilter", "TDynamicFilterForm"),
        Panel("LevelsManager", basic, "Менеджер слоев", "docklman2", "TFormLM2", Key('L', scCtrl)),
        Do("ViewWindow Toolbar", viewWindows, "Вкл./Выкл. панели кнопок видовых окон", false, ViewWindowToolbar, 0,
           {Param("Действие", {"On", "Off", "Top", "Bottom", "Left", "Right"},
                  {"Отобразить панели кнопок окон", "Скрыть панель кнопок окон", "Расположить панель кнопок вверху",
                   "Расположить панель кнопок внизу", "Расположить панель кнопок слева",
                   "Расположить панель кнопок справа"})}),
        Do("ViewWindow Scrollbar", viewWindows, "Вкл./Выкл. полосы прокрутки окон", false, ViewWindowScrollbar, 0,
           {Param("Действие", {"On", "Off"}, {"Отобразить полосы прокрутки окон", "Скрыть полосы прокрутки окон"})}),
        Do("Correct Dialogs Position", basic, "Показать скрытые окна", false,
           [](const TStringArray&, TCommandDef&) {
               if (AppActionHooks().CorrectDialogsPosition) AppActionHooks().CorrectDialogsPosition();
           }),
        Do("Application About", "Справка", "О программе", false,
           [](const TStringArray&, TCommandDef&) {
               if (AppActionHooks().ShowAbout) AppActionHooks().ShowAbout();
           }),
        Do("Application Quit", basic, "Выход", false,
           [](const TStringArray&, TCommandDef&) {
               if (AppActionHooks().QuitApplication) AppActionHooks().QuitApplication();
           }),
    };
    for (const TAppAction& a : actions) {
        // Registration comes first and the remaining fields are filled in through the returned
        // pointer, so the manager does not see the class, panel, parameters or short cut while
        // registering.
        TCommandDef* cd = Action(cm, a.Key, a.Category, a.Description, a.FileRequired, a.Proc);
        // Without a definition there is nothing to complete; the other rows are still registered.
        if (!cd) continue;
        if (a.Class) {
            cd->DFClass = a.Class;
            cd->IsModal = a.Modal;
        }
        if (a.Panel) {
            cd->DPName = a.Panel;
            cd->IsDockable = true;
        }
        if (!a.Parameters.empty()) cd->Parameters = a.Parameters;
        // Takes the name and the already translated description from the definition, so both agree
        // with what was registered. Zero means the row has no key.
        if (a.ShortCut) cd->DefaultShortCuts.push_back(TAppShortCut::Create(a.ShortCut, cd->Name, cd->Description));
    }
}

}  // namespace cvp
