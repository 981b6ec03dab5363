// The application object's settings in the settings store and the auto-save.
#include "engine/app/application/AppVariables.h"
#include "engine/app/application/StringListText.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/annotation/LineTypeKeywords.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "infrastructure/uloc.h"
#include "platform/DateTime.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <bit>
#include <ctime>

namespace cvp {

namespace {

// Loads the application's settings from the store into the render, application and style settings,
// the history lists and the variables, and writes them back from there in two parts: general
// settings, and line widths with line styles. Loading also converts two older layouts, deletes
// their stored form and sets up the auto-save timer. Each timer tick then compares the active
// file's last save with the loaded period and, when due, makes an optional backup and saves. The
// time helpers turn system time into the day-based local time which that comparison uses, and
// back.
const TLineStyle DefaultLineStyles[] = {
    {"Solid", "Сплошная", 0xFFFF, 0xFFFF, 1},
    {"Dashed", "Штриховая(кор.штрихи)", 0xEEEE, 0xEEEE, 1},
    {"DashDot", "Штрихпунктирная", 0xFFCC, 0xFFCC, 1},
    {"Dot", "Пунктирная", 0x8888, 0x8888, 1},
    {"LargeDash", "Штриховая", 0xFCFC, 0xFCFC, 1},
    {"LargeShortDash", "Штриховая(дл. и кор. штрихи)", 0xFF3C, 0xFF3C, 1},
    {"DashDotDot", "Штриховая(кор.штрих 2 точки)", 0xFCCC, 0xFCCC, 1},
    {"ExtraLargeDash", "Штриховая(дл.штрихи)", 0xFFF0, 0xFFF0, 1},
};

// The factor is the number of millimetres in the unit. These four must stay first in the list and
// stay four: WriteAppSettings treats everything from index 4 on as a custom unit.
TDesignUnitsCollection DefaultDesignUnits() {
    return {{LocStrings().L("Миллиметры"), LocStrings().L("мм"), 1},
            {LocStrings().L("Сантиметры"), LocStrings().L("см"), 10},
            {LocStrings().L("Метры"), LocStrings().L("м"), 1000},
            {LocStrings().L("Километры"), LocStrings().L("км"), 1000000}};
}

// Packs x into the low byte, y into the second and z into the third; the fourth component is
// dropped. Components are expected in 0..1, so (1, 0, 1) gives 0xFF00FF. The mask only keeps a
// component out of its neighbour's byte, it does not clamp: 2.0 becomes 510 and leaves 254.
std::int32_t ColorValue(const TVector4F& v) {
    const auto c = [](float x) { return static_cast<std::int32_t>(std::nearbyint(x * 255.0f)) & 0xFF; };
    return c(v.x) | (c(v.y) << 8) | (c(v.z) << 16);
}

// Builds the value from little-endian bytes whatever the host's byte order, so 00 00 80 3F gives
// 1.0. The caller must make sure that four bytes are there from i on.
float SingleAt(const std::vector<std::uint8_t>& b, std::size_t i) {
    const std::uint32_t u = std::uint32_t{b[i]} | (std::uint32_t{b[i + 1]} << 8) | (std::uint32_t{b[i + 2]} << 16) |
                            (std::uint32_t{b[i + 3]} << 24);
    return std::bit_cast<float>(u);
}

// The auto-save period in whole minutes (halves to even), at least one minute.
std::uint32_t AutoSaveInterval(double minutes) {
    const double m = std::nearbyint(minutes);
    // The upper limit keeps the product within 32 bits: 71582 * 60000 is 4294920000, while one
    // minute more would overflow. A period of 2.5 rounds to 2 and gives 120000 ms; 0.4 rounds to 0
    // and is raised to 60000 ms.
    return static_cast<std::uint32_t>(std::max(1.0, std::min(m, 71582.0))) * 60000u;
}

}  // namespace

double LocalDateTime(std::chrono::system_clock::time_point t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    // std::tm has no field for milliseconds, so they are split off here and passed on separately:
    // 1500 ms becomes second 1 and 500 ms.
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    const TDateTimeParts p{local.tm_year + 1900, local.tm_mon + 1,           local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec,         static_cast<int>(ms % 1000)};
    return EncodeDateTime(p);
}

std::chrono::system_clock::time_point LocalTimePoint(double dateTime) {
    const TDateTimeParts p = DecodeDateTime(dateTime);
    std::tm local{};
    local.tm_year = p.Year - 1900;
    local.tm_mon = p.Month - 1;
    local.tm_mday = p.Day;
    local.tm_hour = p.Hour;
    local.tm_min = p.Minute;
    local.tm_sec = p.Second;
    // A negative value lets mktime work out whether daylight saving applies on that date. With the
    // zero left by the initialisation, summer times would be taken as standard time and come out
    // shifted.
    local.tm_isdst = -1;
    const std::time_t secs = std::mktime(&local);
    return std::chrono::system_clock::from_time_t(secs) + std::chrono::milliseconds(p.MilliSecond);
}

void TCADApplication::ReadAppSettings() {
    ISettingsStore& st = *FServices.Store;
    const std::string& key = FAppSettingsRegKey;
    // For these three lists a missing value leaves the list as it is in memory instead of emptying
    // it.
    if (st.ValueExists(key, "Files")) RFiles = SplitDelimited(st.ReadString(key, "Files"), '|');
    if (st.ValueExists(key, "AutoCellLibs")) AutoLoadedLibs = SplitDelimited(st.ReadString(key, "AutoCellLibs"), '|');
    if (st.ValueExists(key, "LastCMD")) RCommands = SplitDelimited(st.ReadString(key, "LastCMD"), '~');
    AInterfaceFile =
        st.ValueExists(key, "ActiveInterface")
            ? st.ReadString(key, "ActiveInterface")
            : (std::filesystem::path(FAppExeDirectory) / "Interfaces" / (LocStrings().L("Стандартный") + ".qvif"))
                  .string();

    RenderSettings.GeometryTolerance = static_cast<float>(st.ReadFloatDef(key, "GeometryTolerance", 5));
    // The level of detail and, further down, the scale are not read from the store; every load
    // resets them to 1.
    RenderSettings.Lod = 1;
    RenderSettings.Aspects = static_cast<std::uint16_t>(st.ReadIntegerDef(key, "ASPECTS", 1));
    RenderSettings.DrawType = static_cast<TDrawType>(st.ReadIntegerDef(key, "DrawType", 1));
    RenderSettings.SelectionColor =
        ColorToVector4F(static_cast<TColor>(st.ReadIntegerDef(key, "SelectionColor", 0xFF00FF)));
    RenderSettings.HiliteColor =
        ColorToVector4F(static_cast<TColor>(st.ReadIntegerDef(key, "HighlightColor", 0xFFFF00)));
    RenderSettings.GridColor = ColorToVector4F(static_cast<TColor>(st.ReadIntegerDef(key, "GridColor", 0xFFFFFF)));
    RenderSettings.Scale = 1.0;

    AppSettings.BackupPeriod = st.ReadFloatDef(key, "BACKUPPERIOD", 5);
    AppSettings.Opengl11 = st.ReadBoolDef(key, "OPENGL11", false);
    AppSettings.AutoSave = st.ReadBoolDef(key, "AUTOSAVE", false);
    AppSettings.BackupFiles = st.ReadBoolDef(key, "BACKUPFILES", false);
    // The timer is optional. Its interval is set before it is enabled, so that it does not start
    // with an earlier period; with nothing stored the period is 5 minutes but auto-save stays off.
    if (FAutoSaveTimer) {
        if (AppSettings.AutoSave) {
            FAutoSaveTimer->SetInterval(AutoSaveInterval(AppSettings.BackupPeriod));
            FAutoSaveTimer->SetEnabled(true);
        } else {
            FAutoSaveTimer->SetEnabled(false);
        }
    }
    AppSettings.GridSize = st.ReadFloatDef(key, "GridSize", 1);
    AppSettings.DynamicGridSize = st.ReadBoolDef(key, "DynamicGridSize", true);
    // The mask limits a stored number to 0..3 before the cast, so 6 becomes 2.
    AppSettings.GridOrientation = static_cast<TGridOrientation>(st.ReadIntegerDef(key, "GridOrientation", 0) & 3);

    RenderSettings.LineWidthsMapping = DefaultLineWidthsMapping;
    if (st.ValueExists(key, "PrintTable")) {
        // the old table of ten: the line widths after them print 1 mm wide
        RenderSettings.LineWidthsMapping.fill(1.0f);
        const std::vector<std::uint8_t> b = st.ReadBinary(key, "PrintTable");
        // Only complete four-byte entries are read. A value of 10 bytes fills entries 0 and 1, and
        // the others keep 1.0.
        for (std::size_t i = 0; i < 10 && (i + 1) * 4 <= b.size(); ++i) {
            RenderSettings.LineWidthsMapping[i] = SingleAt(b, i * 4);
        }
        // The old table takes precedence over LineWidthsMapping, so it has to go once it is read,
        // or it would override the newer value on later loads.
        st.DeleteValue(key, "PrintTable");
    } else if (st.ValueExists(key, "LineWidthsMapping")) {
        const std::vector<std::uint8_t> b = st.ReadBinary(key, "LineWidthsMapping");
        LineWidthsMappingFromBytes(b.data(), b.size(), RenderSettings.LineWidthsMapping);
    }

    AppStyles.LineStyles.clear();
    const std::string lsKey = SettingsPath(key, "LineStyles");
    if (st.KeyExists(lsKey)) {
        const std::size_t n = st.SubKeyNames(lsKey).size();
        // Styles are fetched by number, not in the order in which the store lists the subkeys,
        // because the number is the position in the list. A missing number is skipped.
        for (std::size_t i = 0; i < n; ++i) {
            const std::string sk = SettingsPath(lsKey, std::to_string(i));
            if (!st.KeyExists(sk)) continue;
            TLineStyle ls;
            ls.Name = st.ReadString(sk, "Name");
            std::uint16_t pattern = 0;
            // A name that is a line type keyword determines the pattern, and the stored
            // LinePattern is then ignored. The pattern must be settled before AltLinePattern is
            // read, since it serves as that value's default.
            if (ParseLineTypeKeyword(ls.Name, pattern))
                ls.Pattern = pattern;
            else
                ls.Pattern = static_cast<std::uint16_t>(st.ReadIntegerDef(sk, "LinePattern", 0xFFFF));
            ls.Description = st.ReadString(sk, "Description");
            ls.AltPattern = static_cast<std::uint16_t>(st.ReadIntegerDef(sk, "AltLinePattern", ls.Pattern));
            ls.ScaleFactor = st.ReadIntegerDef(sk, "ScaleFactor", 1);
            AppStyles.LineStyles.push_back(std::move(ls));
        }
    } else {
        AppStyles.LineStyles.assign(std::begin(DefaultLineStyles), std::end(DefaultLineStyles));
        const std::string oldKey = SettingsPath(key, "CustomLineStyles");
        if (st.KeyExists(oldKey)) {
            std::size_t k = 0;
            for (const std::string& name : st.SubKeyNames(oldKey)) {
                const std::string sk = SettingsPath(oldKey, name);
                // The eight default styles occupy indexes 0 to 7, so the first converted style (k
                // = 0) grows the list to 9 and lands at index 8 as "Style1". The reference is
                // taken after the resize, which may move the elements.
                AppStyles.LineStyles.resize(k + 9);
                TLineStyle& ls = AppStyles.LineStyles[k + 8];
                ls.Name = "Style" + std::to_string(k + 1);
                ls.Description = name;
                ls.Pattern = static_cast<std::uint16_t>(st.ReadIntegerDef(sk, "LineDef", 0xFFFF));
                ++k;
            }
            st.DeleteKey(oldKey);
        }
        for (TLineStyle& ls : AppStyles.LineStyles) {
            ls.AltPattern = ls.Pattern;
            ls.ScaleFactor = 1;
        }
    }

    AppStyles.DesignUnits = DefaultDesignUnits();
    const std::string unitsKey = SettingsPath(key, "CustomUnits");
    for (const std::string& name : st.SubKeyNames(unitsKey)) {
        const std::string sk = SettingsPath(unitsKey, name);
        AppStyles.DesignUnits.push_back({name, st.ReadString(sk, "ShortName"), st.ReadFloatDef(sk, "UVal", 1)});
    }

    Variables.clear();
    const std::string varsKey = SettingsPath(key, "Vars");
    for (const std::string& name : st.ValueNames(varsKey))
        Variables.push_back(TCFGVar{name, st.ReadString(varsKey, name), {}, false, false});
    // These two come from the running program at every load, and must be added after the clear
    // above, which would drop them.
    AddVar("AppName", EngineAppCode, FAppExeName, true, true);
    AddVar("AppPath", EngineAppCode, FAppExeDirectory, true, true);
}

// Variables and custom units are deleted and written anew, so that removed entries do not return
// on the next load. Line widths and styles are left to WriteLinesSettings.
void TCADApplication::WriteAppSettings() {
    ISettingsStore& st = *FServices.Store;
    const std::string& key = FAppSettingsRegKey;
    st.WriteFloat(key, "GeometryTolerance", RenderSettings.GeometryTolerance);
    st.WriteInteger(key, "DrawType", static_cast<std::int32_t>(RenderSettings.DrawType));
    st.WriteInteger(key, "SelectionColor", ColorValue(RenderSettings.SelectionColor));
    st.WriteInteger(key, "HighlightColor", ColorValue(RenderSettings.HiliteColor));
    st.WriteInteger(key, "GridColor", ColorValue(RenderSettings.GridColor));
    st.WriteBool(key, "OPENGL11", AppSettings.Opengl11);
    st.WriteBool(key, "AUTOSAVE", AppSettings.AutoSave);
    st.WriteBool(key, "BACKUPFILES", AppSettings.BackupFiles);
    st.WriteFloat(key, "BACKUPPERIOD", AppSettings.BackupPeriod);
    st.WriteFloat(key, "GridSize", AppSettings.GridSize);
    st.WriteBool(key, "DynamicGridSize", AppSettings.DynamicGridSize);
    st.WriteInteger(key, "GridOrientation", static_cast<std::int32_t>(AppSettings.GridOrientation));

    // Shortens the list in memory as well as in the store, keeping the first ten commands.
    if (RCommands.size() > 10) RCommands.resize(10);
    st.WriteString(key, "LastCMD", JoinDelimited(RCommands, '~'));

    const std::string varsKey = SettingsPath(key, "Vars");
    st.DeleteKey(varsKey);
    // Variables carrying another application code are not stored, so the next load, which clears
    // the list, does not bring them back from here.
    for (const TCFGVar& v : Variables)
        if (v.AppName.empty() || v.AppName == EngineAppCode) st.WriteString(varsKey, v.Name, v.Def);

    const std::string unitsKey = SettingsPath(key, "CustomUnits");
    st.DeleteKey(unitsKey);
    for (std::size_t i = 4; i < AppStyles.DesignUnits.size(); ++i) {
        const TDesignUnit& u = AppStyles.DesignUnits[i];
        const std::string sk = SettingsPath(unitsKey, u.Name);
        st.WriteString(sk, "ShortName", u.ShortName);
        st.WriteFloat(sk, "UVal", u.KWU);
    }

    // Passes the grid on to the 3D and 2D views, so they follow the new settings without a reload.
    const TViewGrid grid{AppSettings.GridSize, AppSettings.DynamicGridSize, AppSettings.GridOrientation,
                         RenderSettings.GridColor};
    for (auto* list : {&FViews3D, &FViews2D})
        for (auto& v : *list) v->SetGrid(grid);
}

void TCADApplication::WriteLinesSettings() {
    ISettingsStore& st = *FServices.Store;
    const std::string& key = FAppSettingsRegKey;
    const auto bytes = LineWidthsMappingToBytes(RenderSettings.LineWidthsMapping);
    st.WriteBinary(key, "LineWidthsMapping", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // The old layout is converted whenever LineStyles is absent, as after writing an empty list; a
    // leftover old key would then bring its styles back.
    st.DeleteKey(SettingsPath(key, "CustomLineStyles"));
    // The whole list is written anew, so no style of an earlier, longer list is read back.
    const std::string lsKey = SettingsPath(key, "LineStyles");
    st.DeleteKey(lsKey);
    for (std::size_t i = 0; i < AppStyles.LineStyles.size(); ++i) {
        const TLineStyle& ls = AppStyles.LineStyles[i];
        const std::string sk = SettingsPath(lsKey, std::to_string(i));
        st.WriteString(sk, "Name", ls.Name);
        st.WriteString(sk, "Description", ls.Description);
        st.WriteInteger(sk, "LinePattern", ls.Pattern);
        st.WriteInteger(sk, "AltLinePattern", ls.AltPattern);
        st.WriteInteger(sk, "ScaleFactor", ls.ScaleFactor);
    }
}

// Gives a name beside the original, "Plan.qvdr" becoming "Plan.~qvdr". The extension is compared
// without regard to case; any other extension, or none, yields no name and therefore no backup.
std::optional<std::string> TCADApplication::BackupFileName(const std::string& fileName) {
    const std::filesystem::path p(fileName);
    if (utf8::Upper(p.extension().string()) != ".QVDR") return std::nullopt;
    std::filesystem::path b = p;
    b.replace_extension(".~qvdr");
    return b.string();
}

void TCADApplication::AutoSaveTimerTick() {
    TPLFile* f = ActiveFile();
    if (!f || f->isReadOnly()) return;
    const double lastSave = LocalDateTime(f->LastSave());
    // Both times count days, and 1440 minutes make a day. With a period of 5, a file saved one
    // minute ago is passed over until a later tick; exactly 5 minutes is not yet enough.
    if ((FServices.Clock->Now() - lastSave) * 1440.0 <= AppSettings.BackupPeriod) return;
    if (!f->isNeedSave()) return;
    if (AppSettings.BackupFiles) {
        if (const auto backup = BackupFileName(f->FileName())) {
            std::error_code ec;
            // Copying before SaveFile makes the backup hold the previously saved state. The name
            // is the same each time, hence the overwriting, and the error code form keeps a failed
            // copy from throwing, so the save still takes place.
            std::filesystem::copy_file(f->FileName(), *backup, std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
    SaveFile(f->FileId());
}

}  // namespace cvp
