#include "engine/commands/solid/SolidPanelViews.h"

#include "engine/commands/panel/CommandPanelView.h"
#include "engine/commands/solid/ExtrudeCommand.h"
#include "engine/commands/solid/FormParams3DElement.h"
#include "engine/commands/solid/RevolveCommand.h"
#include "engine/views/AppChildForm.h"
#include "infrastructure/uloc.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace cvp {

namespace {

// The parameter panel: the rows in a command panel view, made again when the panel is refilled,
// and the two buttons when the panel has them.
class TParams3DElementView final : public QWidget {
public:
    TParams3DElementView(TParams3DElementForm& form, QWidget* parent)
        : QWidget(parent), FForm(form), FLifetime(form.Lifetime()) {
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
        // The main window may free the view after its model, and the view may outlive it: the
        // callbacks check that the view is alive, the buttons that the panel is.
        const QPointer<TParams3DElementView> self(this);
        connect(FCancel, &QPushButton::clicked, this, [self] {
            if (self) self->Press(1);
        });
        connect(FApply, &QPushButton::clicked, this, [self] {
            if (self) self->Press(2);
        });
        FForm.OnRebuilt = [self] {
            if (self) self->Rebuild();
        };
        Rebuild();
    }

private:
    void Press(int tag) {
        if (!FLifetime.expired()) FForm.ButtonClick(tag);
    }
    void Rebuild() {
        delete FRows;
        FRows = new TCommandPanelView(FForm, this);
        FRowsHost->addWidget(FRows);
        // The rows' view hears of the panel going first, then this one.
        FForm.OnGone = [rows = std::move(FForm.OnGone), self = QPointer<TParams3DElementView>(this)] {
            if (rows) rows();
            if (self) DropHolderMarks(*self);
        };
        // The caption goes to the dock that holds the panel too.
        setWindowTitle(QString::fromStdString(FForm.Caption()));
        for (QWidget* p = parentWidget(); p; p = p->parentWidget())
            if (auto* dock = qobject_cast<QDockWidget*>(p)) {
                dock->setWindowTitle(windowTitle());
                break;
            }
        // Wide enough for the labels and fields of its rows.
        setMinimumWidth(std::max(FForm.MinWidth, FRows->sizeHint().width()));
        FCancel->setVisible(FForm.ButtonsShown());
        FApply->setVisible(FForm.ButtonsShown());
    }

    TParams3DElementForm& FForm;  // only while FLifetime holds but in the constructor
    std::weak_ptr<const void> FLifetime;
    QVBoxLayout* FRowsHost = nullptr;
    TCommandPanelView* FRows = nullptr;
    QPushButton* FCancel = nullptr;
    QPushButton* FApply = nullptr;
};

}  // namespace

void RegisterSolidPanelViews() {
    RegisterUserFormView<TParams3DElementForm, TParams3DElementView>();
    RegisterCommandPanelView<TPExtrudeCommand::TPanel>();
    RegisterCommandPanelView<TPRevolveCommand::TPanel>();
}

}  // namespace cvp
