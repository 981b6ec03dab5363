#include "engine/commands/solid/SolidPanelViews.h"

#include "engine/commands/place2d/PlacePanelView.h"
#include "engine/commands/solid/ExtrudeCommand.h"
#include "engine/commands/solid/FormParams3DElement.h"
#include "engine/commands/solid/RevolveCommand.h"
#include "engine/views/AppChildForm.h"
#include "infrastructure/uloc.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace cvp {

namespace {

// The parameter panel: the rows in a placement panel view, made again when the panel is refilled,
// and the two buttons when the panel has them.
class TParams3DElementView final : public QWidget {
public:
    TParams3DElementView(TParams3DElementForm& form, QWidget* parent) : QWidget(parent), FForm(form) {
        setObjectName("Params3DElement");
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        FRowsHost = new QVBoxLayout;
        outer->addLayout(FRowsHost);
        auto* buttons = new QHBoxLayout;
        FCancel = new QPushButton(QString::fromStdString(LocStrings().L("Отмена")), this);
        FApply = new QPushButton(QString::fromStdString(LocStrings().L("Применить")), this);
        FCancel->setObjectName("Cancel");
        FApply->setObjectName("Apply");
        buttons->addWidget(FCancel);
        buttons->addWidget(FApply);
        outer->addLayout(buttons);
        outer->addStretch();
        // The main window may free the view after its model: the callbacks check that the view
        // is alive.
        const QPointer<TParams3DElementView> self(this);
        connect(FCancel, &QPushButton::clicked, this, [self] {
            if (self) self->FForm.ButtonClick(1);
        });
        connect(FApply, &QPushButton::clicked, this, [self] {
            if (self) self->FForm.ButtonClick(2);
        });
        FForm.OnRebuilt = [self] {
            if (self) self->Rebuild();
        };
        Rebuild();
    }

private:
    void Rebuild() {
        delete FRows;
        FRows = new TPlacePanelView(FForm, this);
        FRowsHost->addWidget(FRows);
        setWindowTitle(QString::fromStdString(FForm.Caption()));
        // Wide enough for the labels and fields of its rows.
        setMinimumWidth(std::max(FForm.MinWidth, FRows->sizeHint().width()));
        FCancel->setVisible(FForm.ButtonsShown());
        FApply->setVisible(FForm.ButtonsShown());
    }

    TParams3DElementForm& FForm;
    QVBoxLayout* FRowsHost = nullptr;
    TPlacePanelView* FRows = nullptr;
    QPushButton* FCancel = nullptr;
    QPushButton* FApply = nullptr;
};

}  // namespace

void RegisterSolidPanelViews() {
    RegisterUserFormView<TParams3DElementForm, TParams3DElementView>();
    RegisterUserFormView<TPExtrudeCommand::TPanel, TPlacePanelView>();
    RegisterUserFormView<TPRevolveCommand::TPanel, TPlacePanelView>();
}

}  // namespace cvp
