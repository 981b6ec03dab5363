#include "engine/commands/view/AppCommands.h"

#include "engine/app/application/ElementsManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/view/ViewWindow.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"

#include <filesystem>
#include <fstream>

namespace cvp {

using namespace commands;

namespace fs = std::filesystem;

namespace {

constexpr const char* DirMacro = "$(DIR)";
constexpr std::uint16_t VkDelete = 0x2E, VkF5 = 0x74, VkOem3 = 0xC0;

std::uint16_t Key(char c, std::uint16_t mods = 0) {
    return static_cast<std::uint16_t>(mods | static_cast<std::uint8_t>(c));
}

std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

std::string Upper(const std::string& s) { return utf8::Upper(s); }

void OpenExisting(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return;
    App().Ui().ProcessEvents();
    App().OpenFile(path, false, false, true);
}

// "Dialog OpenFile" and "Dialog RestoreFile": one chosen file, the folder kept in "LastFileDir".
void OpenDialog(bool restore) {
    TCADApplication& app = App();
    const std::string key = app.AppSettingsRegistryKey();
    const std::string dir = app.Store().ReadStringDef(key, "LastFileDir", app.AppExeDirectory());
    const std::optional<std::string> name = app.Ui().OpenFileDialog("", "Qvdr files|*.qvdr", dir);
    if (!name || name->empty()) return;
    app.Ui().ProcessEvents();
    if (restore)
        app.RestoreFile(*name);
    else
        app.OpenFile(*name, false, false, true);
    app.Store().WriteString(key, "LastFileDir", FolderOf(*name));
}

void SaveActiveAs() {
    TCADApplication& app = App();
    TPLFile* f = app.ActiveFile();
    if (!f) return;
    const std::optional<std::string> name = app.Ui().SaveFileDialog("", "Quorvel Files|*.qvdr", f->FileName());
    if (!name || name->empty()) return;
    app.SaveFileAs(f->FileId(), *name);
}

// The rest of the line after the word that follows the key, as typed (blanks kept); quotes round
// the whole rest are dropped.
std::string RestAfterWord(const std::string& line, const std::string& key) {
    std::string s = utf8::Trim(line);
    if (s.size() < key.size()) return {};
    std::size_t i = key.size();
    while (i < s.size() && s[i] == ' ') ++i;
    while (i < s.size() && s[i] != ' ') ++i;  // the word
    if (i < s.size()) ++i;                    // one blank after it
    std::string rest = s.substr(i);
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    return rest;
}

void FilesManager(const TStringArray& pars, TCommandDef& cd) {
    if (pars.empty()) return;
    TCADApplication& app = App();
    const std::string w = Upper(pars[0]);
    if (w == "OPEN") {
        if (pars.size() < 2) return;
        const auto* def = dynamic_cast<TFileCommandDef*>(&cd);
        std::string path = def ? RestAfterWord(def->LastText, cd.Name) : std::string();
        if (path.empty()) {
            for (std::size_t i = 1; i < pars.size(); ++i) path += (i > 1 ? " " : "") + pars[i];
        }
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
        const std::int32_t id = app.Files.FileIDByName(Upper(pars[1]));
        if (app.FileByID(id)) app.CloseFile(id, true, false, false);
    } else if (w == "CLOSEALL") {
        app.DeleteGroup(&app.FileListMainGroup(), false, false);
    } else if (w == "COMPRESS") {
        if (TPLFile* f = app.ActiveFile()) app.CompressFile(f->FileId());
    }
}

void OpenFilesSet() {
    TCADApplication& app = App();
    const std::string key = app.AppSettingsRegistryKey();
    const std::string dir = app.Store().ReadString(key, "LastFileSetDir");
    const std::optional<std::string> name = app.Ui().OpenFileDialog("", "Quorvel workspace files|*.qvws", dir);
    if (!name || name->empty()) return;
    const std::string folder = FolderOf(*name);
    app.Store().WriteString(key, "LastFileSetDir", folder);
    std::ifstream in(*name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    for (const std::string& path : FileSetPaths(lines, folder)) {
        std::error_code ec;
        if (fs::is_regular_file(path, ec))
            OpenExisting(path);
        else
            app.ToErrorLog("Файл \"" + path + "\" не найден!");
    }
}

void SaveFilesSet() {
    TCADApplication& app = App();
    const std::optional<std::string> name = app.Ui().SaveFileDialog("", "Quorvel workspace files|*.qvws", "");
    if (!name || name->empty()) return;
    const std::string folder = FolderOf(*name);
    std::vector<std::string> names;
    for (TPLFile* f : app.Files.GetAllFiles()) names.push_back(f->FileName());
    {
        std::ofstream out(*name, std::ios::trunc);
        for (const std::string& l : FileSetLines(names, folder)) out << l << '\n';
    }
    app.Store().WriteString(app.AppSettingsRegistryKey(), "LastFileSetDir", folder);
}

TParameterDef Param(const std::string& name, TStringArray values, const TStringArray& descriptions) {
    TParameterDef p;
    p.Name = LocStrings().L(name);
    p.Values = std::move(values);
    for (const std::string& d : descriptions) p.Descriptions.push_back(LocStrings().L(d));
    return p;
}

TCommandDef* Register(TCommandManager& cm, std::unique_ptr<TCommandDef> cd) {
    return cm.RegisterCommand(std::move(cd), true);
}

TCommandDef* Action(TCommandManager& cm, const char* key, const char* cat, const char* desc, bool file,
                    TLaunchCommandProcedure cp) {
    auto cd = TCommandDef::CreateActionDef(key, cat, LocStrings().L(desc), file);
    cd->CP = std::move(cp);
    return Register(cm, std::move(cd));
}

void ShowToolWindow(TCommandDef& cd) {
    if (IToolWindow* w = App().GetDialogForm(cd.DFClass, true)) w->Show();
}

void ShowDockedPanel(TCommandDef& cd) {
    TCADApplication& app = App();
    TUserForm* c = app.GetComponent(cd.DFClass, "");
    if (app.CommandManager().AddUserPanelProcedure)
        app.CommandManager().AddUserPanelProcedure(cd.DPName, cd.Description, c, true, true);
    cd.DPVisible = true;
}

void ForViews3D(const std::function<void(IViewWindow&)>& fn) {
    for (const auto& v : App().Views3D())
        if (IViewWindow* w = ViewWindowOf(v.get())) fn(*w);
}

}  // namespace

TAppActionHooks& AppActionHooks() {
    static TAppActionHooks hooks;
    return hooks;
}

bool TFileCommandDef::IsCommandEnabled(const std::string& com_text, std::string& err_msg) {
    LastText = com_text;
    if (Upper(com_text).find("FILESMANAGER OPEN") != std::string::npos) return true;
    TCADApplication* app = CADApplication();
    if (app && app->HasActiveFile()) return true;
    err_msg.clear();
    return false;
}

std::vector<std::string> FileSetLines(const std::vector<std::string>& fullNames, const std::string& setFolder) {
    std::string prefix = setFolder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::string> lines;
    for (const std::string& n : fullNames) {
        if (!setFolder.empty() && n.size() > prefix.size() && n.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(std::string(DirMacro) + "/" + n.substr(prefix.size()));
        else
            lines.push_back(n);
    }
    return lines;
}

std::vector<std::string> FileSetPaths(const std::vector<std::string>& lines, const std::string& setFolder) {
    std::vector<std::string> paths;
    for (std::string l : lines) {
        if (l.empty()) continue;
        for (std::size_t p = l.find(DirMacro); p != std::string::npos; p = l.find(DirMacro, p + setFolder.size()))
            l.replace(p, std::char_traits<char>::length(DirMacro), setFolder);
        paths.push_back(l);
    }
    return paths;
}

void RegisterAppCommands(TCommandManager& cm) {
    const char* files = "Операции с файлами";
    const char* settings = "Настройки";
    const char* elements = "Операции с элементами";
    const char* basic = "Основные";
    const char* cells = "Блоки";
    const char* viewWindows = "Видовые окна";
    auto& loc = LocStrings();

    {
        auto cd = std::make_unique<TFileCommandDef>();
        cd->Name = "FilesManager";
        cd->Category = files;
        cd->Description = loc.L("Управление файлами приложения");
        cd->FileRequired = false;
        cd->CP = FilesManager;
        cd->Parameters = {
            Param("Действие",
                  {"Open", "SaveActive", "SaveAsActive", "SaveAll", "CloseActive", "Close", "CloseAll", "Compress"},
                  {"Открыть файл...", "Сохранить файл", "Сохранить как...", "Сохранить все", "Закрыть файл",
                   "Закрыть файл по имени", "Закрыть все", "Сжать файл"})};
        cd->DefaultShortCuts = {
            TAppShortCut::Create(Key('Q', scCtrl), "FilesManager CloseActive", loc.L("Закрыть файл")),
            TAppShortCut::Create(Key('S', scCtrl), "FilesManager SaveActive", loc.L("Сохранить файл")),
            TAppShortCut::Create(Key('S', scCtrl | scAlt), "FilesManager SaveAsActive", loc.L("Сохранить как...")),
            TAppShortCut::Create(Key('S', scCtrl | scShift), "FilesManager SaveAll", loc.L("Сохранить все"))};
        Register(cm, std::move(cd));
    }
    auto shortcut = [&](TCommandDef* cd, std::uint16_t sc) {
        if (cd) cd->DefaultShortCuts.push_back(TAppShortCut::Create(sc, cd->Name, cd->Description));
    };
    shortcut(Action(cm, "Dialog NewFile", files, "Новый файл...", false,
                    [](const TStringArray&, TCommandDef&) {
                        if (!AppActionHooks().NewFileDialog) return;
                        const std::optional<TNewFileChoice> c = AppActionHooks().NewFileDialog();
                        if (!c || c->Path.empty()) return;
                        App().CreateFile(c->Path, c->Is2D ? ft2D : ft3D, c->Template, nullptr);
                    }),
             Key('N', scCtrl));
    shortcut(Action(cm, "Dialog OpenFile", files, "Открыть файл...", false,
                    [](const TStringArray&, TCommandDef&) { OpenDialog(false); }),
             Key('O', scCtrl));
    Action(cm, "Dialog RestoreFile", files, "Восстановить файл...", false,
           [](const TStringArray&, TCommandDef&) { OpenDialog(true); });
    Action(cm, "Dialog OpenFilesSet", files, "Открыть набор файлов...", false,
           [](const TStringArray&, TCommandDef&) { OpenFilesSet(); });
    Action(cm, "Dialog SaveFilesSet", files, "Сохранить набор файлов...", true,
           [](const TStringArray&, TCommandDef&) { SaveFilesSet(); });

    struct TWindowAction {
        const char* Key;
        const char* Category;
        const char* Description;
        bool FileRequired;
        const char* Class;
        bool Modal;
        std::uint16_t ShortCut;
    };
    const TWindowAction windows[] = {
        {"Dialog ColorTable", settings, "Цветовая таблица", true, "TFormCT", true, Key('T', scCtrl | scAlt)},
        {"Dialog LineStyles", settings, "Стили линий", true, "TLineStylesForm", false, 0},
        {"Dialog TextStyles", settings, "Стили текста", true, "TTextStylesForm", false, 0},
        {"Dialog DimensionStyles", settings, "Стили размеров", true, "TDimensionStylesForm", false, 0},
        {"Dialog CalloutStyles", settings, "Стили выносок", true, "TCalloutStylesForm", false, 0},
        {"Dialog TableStyles", settings, "Стили таблиц", true, "TTableStylesForm", false, 0},
        {"Dialog TableCellStyles", settings, "Стили ячеек", true, "TTableCellStylesForm", false, 0},
        {"Dialog ValueFormats", settings, "Форматы значений", true, "TValueFormatsForm", false, 0},
        {"Dialog DesignUnits", settings, "Единицы измерения", true, "TDesignUnitsForm", false, 0},
        {"Dialog Settings", settings, "Установки", false, "TForm_settings", true, 0},
        {"Dialog ShortCuts", settings, "Горячие клавиши", false, "TShortCutsForm", false, 0},
        {"Dialog MouseButtons", settings, "Определение кнопок", false, "TMButtonsForm", false, 0},
    };
    for (const TWindowAction& w : windows) {
        TCommandDef* cd = Action(cm, w.Key, w.Category, w.Description, w.FileRequired,
                                 [](const TStringArray&, TCommandDef& d) { ShowToolWindow(d); });
        if (!cd) continue;
        cd->DFClass = w.Class;
        cd->IsModal = w.Modal;
        if (w.ShortCut) shortcut(cd, w.ShortCut);
    }

    shortcut(Action(cm, "Select All", elements, "Выделить все элементы", true,
                    [](const TStringArray&, TCommandDef&) { App().SelectAllContent(); }),
             Key('A', scCtrl));
    shortcut(Action(cm, "Delete Elements", elements, "Удалить элементы", true,
                    [](const TStringArray&, TCommandDef&) { App().ElementsManager().DeleteSelElements(); }),
             VkDelete);
    shortcut(Action(cm, "Undo", elements, "Откатить изменения", true,
                    [](const TStringArray&, TCommandDef&) { App().Listener().UndoEvent(); }),
             Key('Z', scCtrl));
    shortcut(Action(cm, "Redo", elements, "Вернуть изменения", true,
                    [](const TStringArray&, TCommandDef&) { App().Listener().RedoEvent(); }),
             Key('Z', scCtrl | scShift));
    shortcut(Action(cm, "Command ChangeMode", elements, "Изменить режим команды", true,
                    [](const TStringArray&, TCommandDef&) { App().Listener().CommandChangeModeEvent(); }),
             VkOem3);

    const TWindowAction more[] = {
        {"Dialog Print", basic, "Печать", false, "TPrintForm", false, Key('P', scCtrl)},
        {"Dialog Snapshot", basic, "Сохранить изображение", false, "TSnapshotForm", false, 0},
        {"Dialog CellsLibraries", cells, "Библиотеки блоков", false, "TFormCLibs", false, 0},
        {"Dialog CellsManager", cells, "Менеджер блоков", false, "TCellsManagerForm", false, 0},
        {"Dialog Commands", basic, "Команды", false, "TForm_cm", false, static_cast<std::uint16_t>(scCtrl | VkF5)},
    };
    for (const TWindowAction& w : more) {
        TCommandDef* cd = Action(cm, w.Key, w.Category, w.Description, w.FileRequired,
                                 [](const TStringArray&, TCommandDef& d) { ShowToolWindow(d); });
        if (!cd) continue;
        cd->DFClass = w.Class;
        if (w.ShortCut) shortcut(cd, w.ShortCut);
    }

    struct TPanelAction {
        const char* Key;
        const char* Description;
        const char* Panel;
        const char* Class;
        std::uint16_t ShortCut;
    };
    // "Reference Files" takes Ctrl+R: Ctrl+S saves the active drawing.
    const TPanelAction panels[] = {
        {"Files and Groups", "Файлы и группы", "dockfiles", "TFilesManagerForm", 0},
        {"Reference Files", "Связанные файлы", "dockref", "TFRefFiles", Key('R', scCtrl)},
        {"Dynamic Filter", "Динамический фильтр", "dockfilter", "TDynamicFilterForm", 0},
        {"LevelsManager", "Менеджер слоев", "docklman2", "TFormLM2", Key('L', scCtrl)},
    };
    for (const TPanelAction& p : panels) {
        TCommandDef* cd = Action(cm, p.Key, basic, p.Description, false,
                                 [](const TStringArray&, TCommandDef& d) { ShowDockedPanel(d); });
        if (!cd) continue;
        cd->DFClass = p.Class;
        cd->DPName = p.Panel;
        cd->IsDockable = true;
        if (p.ShortCut) shortcut(cd, p.ShortCut);
    }

    if (TCommandDef* cd = Action(cm, "ViewWindow Toolbar", viewWindows, "Вкл./Выкл. панели кнопок видовых окон", false,
                                 [](const TStringArray& pars, TCommandDef&) {
                                     if (pars.empty()) return;
                                     const std::string& w = pars[0];
                                     const bool show = w == "Top" || w == "Bottom" || w == "Left" || w == "Right";
                                     const TViewPanelSide side = w == "Top"     ? TViewPanelSide::Top
                                                                 : w == "Left"  ? TViewPanelSide::Left
                                                                 : w == "Right" ? TViewPanelSide::Right
                                                                                : TViewPanelSide::Bottom;
                                     ForViews3D([&](IViewWindow& v) { v.SetToolBar(show, side); });
                                 }))
        cd->Parameters = {Param("Действие", {"On", "Off", "Top", "Bottom", "Left", "Right"},
                                {"Отобразить панели кнопок окон", "Скрыть панель кнопок окон",
                                 "Расположить панель кнопок вверху", "Расположить панель кнопок внизу",
                                 "Расположить панель кнопок слева", "Расположить панель кнопок справа"})};
    if (TCommandDef* cd = Action(cm, "ViewWindow Scrollbar", viewWindows, "Вкл./Выкл. полосы прокрутки окон", false,
                                 [](const TStringArray& pars, TCommandDef&) {
                                     if (pars.empty()) return;
                                     const bool on = Upper(pars[0]) == "ON";
                                     ForViews3D([&](IViewWindow& v) { v.SetScrollBars(on); });
                                 }))
        cd->Parameters = {
            Param("Действие", {"On", "Off"}, {"Отобразить полосы прокрутки окон", "Скрыть полосы прокрутки окон"})};
    Action(cm, "Correct Dialogs Position", basic, "Показать скрытые окна", false,
           [](const TStringArray&, TCommandDef&) {
               if (AppActionHooks().CorrectDialogsPosition) AppActionHooks().CorrectDialogsPosition();
           });
    Action(cm, "Application About", "Справка", "О программе", false, [](const TStringArray&, TCommandDef&) {
        if (AppActionHooks().ShowAbout) AppActionHooks().ShowAbout();
    });
    Action(cm, "Application Quit", basic, "Выход", false, [](const TStringArray&, TCommandDef&) {
        if (AppActionHooks().QuitApplication) AppActionHooks().QuitApplication();
    });
}

}  // namespace cvp
