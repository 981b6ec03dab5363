/*
 * Builds the frame's whole interface in its constructor: a fixed tool bar filled by one local
 * helper that makes the buttons alike, and a stretch below it that takes the rest of the height.
 * The class keeps plain pointers to the bar and buttons, while Qt's parent links own them.
 */
#include "planner/reports/CvP.GUI.WorkFrameTechPassport.h"

#include "planner/kit/KitToolBar.h"
#include "planner/reports/CvP.Common.WorkFrameChapter.h"

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace cvp {

TCvPGUIWorkFrameTechPassport::TCvPGUIWorkFrameTechPassport(QWidget* parent) : TCvPCommonWorkFrame(parent) {
    setObjectName(QStringLiteral("TCvPGUIWorkFrameTechPassport"));
    Tools = new TKitToolBar(this);
    Tools->setObjectName(QStringLiteral("Tools"));
    Tools->setIconSize(QSize(24, 24));
    Tools->setMovable(false);
    QFont f = font();
    f.setPixelSize(12);
    Tools->setFont(f);
    Tools->setStyleSheet(QStringLiteral("QToolBar { background: palette(button); border: none; }"));
    // Captions pass through fromUtf8 because they hold Cyrillic text; object names are plain
    // ASCII. The tool bar is the button's parent and so deletes it.
    auto button = [&](const char* name, const char* caption, int image, bool enabled) {
        auto* b = new QToolButton(Tools);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolTip(b->text());
        b->setIcon(WorkFrameToolIcon(image));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setEnabled(enabled);
        Tools->addWidget(b);
        return b;
    };
    btnBaseDecisionAdjust = button("btnBaseDecisionAdjust", "Настройка базовых решений", 0, true);
    btnChapterControl = button("btnChapterControl", "Управление разделами", 1, true);
    btnExportTechPlan = button("btnExportTechPlan", "Выгрузка техпаспорта", 7, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Tools);
    layout->addStretch();
}

}  // namespace cvp
