// CvCAD: the CAD engine's drawing application. Arguments: the drawing files to open.
#include "engine/main/CvCADProgram.h"
#include "infrastructure/EmptyPasteGuard.h"
#include "infrastructure/ExploreProbe.h"
#include "infrastructure/QtTranslations.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    // Comes first because the message box and the windows need a living QApplication; being
    // declared before program, it is also destroyed after it.
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("CvCAD");
    QApplication::setApplicationDisplayName("CvCAD");
    cvp::LoadQtTranslations();
    cvp::InstallEmptyPasteGuard();
    cvp::InstallExploreProbe();
    std::vector<std::string> files;
    // Starts at 1 because argv[0] is by convention the program's name.
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    cvp::TCvCADProgram program(files);
    std::string error;
    // Start opens the drawings before the event loop runs; on failure the loop is never entered.
    if (!program.Start(error)) {
        QMessageBox::critical(nullptr, "CvCAD", QString::fromStdString(error));
        return 1;
    }
    return QApplication::exec();
}
