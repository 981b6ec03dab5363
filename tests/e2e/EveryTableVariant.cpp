// Gives the demo's TK variant of room 001 on a running stand-in an element in every table the
// planner makes (tests/planner/reports/EveryTableVariant.h), through the information system's
// client, before the user path starts the program on it. Prints each table and its element, a tab
// between, a line each.
// Arguments: a folder for the client's own files, the server's address, the user, the password
// and the client's secret. Exit code 0 when made, 1 with the reason on stderr when not.
#include "tests/planner/reports/EveryTableVariant.h"

#include "infosystem/QsSettings.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsObjectList.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.TableManager.h"
#include "planner/views/CvP.APP.Room.h"
#include "platform/IniFile.h"
#include "workspace/uCustomRoom.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

int main(int argc, char** argv) {
    using namespace cvp;
    if (argc != 6) {
        std::cerr << "usage: cvp_every_table_variant <folder> <address> <user> <password> <client secret>\n";
        return 2;
    }
    const std::filesystem::path home = argv[1];
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    try {
        TQsAuth::GetInstance();
        Ostrand();
        TIniFile settings(QsUserSettingsFile().string());
        settings.WriteString("Connection", "ClientSecret", argv[5]);
        settings.UpdateFile();
        TQsAuth::GetInstance().SetParamsAndConnect("Демо", argv[2], argv[3], argv[4]);
        if (!TQsAuth::GetInstance().Connected()) throw std::runtime_error(std::string("no connection to ") + argv[2]);
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
        RegisterPlannerWorkClasses();
        RegisterTableCalculatedColumns();
        TQsObject* variant = nullptr;
        const std::string name = "Потоки РАО: 001 Насосная первого контура";
        TQsObject* project = ModelObject("oVEProject");
        if (!project) throw std::runtime_error("no demo project");
        const std::unique_ptr<TQsObjSearchList> variants =
            TQsCache::SearchUnder(project->guidText(), "sectionTKWasteStreamPVariant");
        for (TQsObject* v : *variants)
            if (v->name() == name) variant = v;
        if (!variant) throw std::runtime_error("no variant \"" + name + "\"");
        for (const auto& [table, element] : test::AddAnElementToEveryTable(*variant))
            std::cout << table << '\t' << element << '\n';
        TQsAuth::GetInstance().Disconnect();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
