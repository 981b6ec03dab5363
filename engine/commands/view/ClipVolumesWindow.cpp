/*
 * Builds the controls of the clip volume window and ties them to the panel model. A user action
 * calls one model method, and Refresh then copies the model's whole state back, so the controls
 * show what the model accepted rather than what was typed or clicked. Setting a control from code
 * emits many of the same signals as the user does, so FRefreshing marks that time and the affected
 * handlers return at once. Until Bind supplies a model the handlers do nothing; showEvent binds
 * the shared panel if nobody did so earlier.
 */
#include "engine/commands/view/ClipVolumesWindow.h"

#include "engine/commands/view/ClipVolumeCommands.h"
#include "engine/commands/view/FormClipVolumes.h"
#include "infrastructure/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace cvp {

namespace {}  // namespace

TClipVolumesWindow::TClipVolumesWindow(QWidget* parentForm) : TAppChildForm(parentForm) {
    setWindowTitle(Q(TClipVolumesForm::CaptionText));
    auto* top = new QVBoxLayout(this);

    // A checkable group box disables its children while unchecked, so switching clipping off also
    // greys the three boxes, the buttons and the name row. FParams is a separate group, and
    // Refresh enables it by its own rule.
    FSwitches = new QGroupBox(Q("Активность "), this);
    FSwitches->setCheckable(true);
    auto* sw = new QVBoxLayout(FSwitches);
    FModel = new QCheckBox(Q("Отсекать графику модели"), FSwitches);
    FClouds = new QCheckBox(Q("Отсекать облака точек"), FSwitches);
    FShow = new QCheckBox(Q("Отображать границы"), FSwitches);
    for (QCheckBox* b : {FModel, FClouds, FShow}) sw->addWidget(b);
    auto* bar = new QHBoxLayout;
    const char* hints[5] = {"По модели", "По облаку точек", "По элементу", "По двум точкам", "По четырем точкам"};
    const char* texts[5] = {"М", "О", "Э", "2", "4"};
    for (int i = 0; i < 5; ++i) {
        FButtons[static_cast<std::size_t>(i)] = new QToolButton(FSwitches);
        FButtons[static_cast<std::size_t>(i)]->setText(Q(texts[i]));
        FButtons[static_cast<std::size_t>(i)]->setToolTip(Q(hints[i]));
        // The first two buttons are plain clicks. The last three can stay down, which lets Refresh
        // show which way of defining the box is in progress.
        FButtons[static_cast<std::size_t>(i)]->setCheckable(i >= 2);
        bar->addWidget(FButtons[static_cast<std::size_t>(i)]);
    }
    bar->addStretch();
    sw->addLayout(bar);
    auto* names = new QHBoxLayout;
    names->addWidget(new QLabel(Q("Имя:"), FSwitches));
    FName = new QComboBox(FSwitches);
    FName->setEditable(true);
    names->addWidget(FName, 1);
    FNew = new QPushButton(Q("+"), FSwitches);
    FNew->setToolTip(Q("Добавить"));
    FDelete = new QPushButton(Q("−"), FSwitches);
    FDelete->setToolTip(Q("Удалить"));
    FSave = new QPushButton(Q("✓"), FSwitches);
    FSave->setToolTip(Q("Сохранить"));
    for (QPushButton* b : {FNew, FDelete, FSave}) {
        b->setFixedWidth(28);
        names->addWidget(b);
    }
    sw->addLayout(names);
    top->addWidget(FSwitches);

    FParams = new QGroupBox(this);
    auto* grid = new QGridLayout(FParams);
    const char* groups[3] = {" Центр ", " Размеры ", " Углы поворота "};
    const char* labels[9] = {"X",           "Y", "Z", "Длина", "Ширина", "Высота", "Вокруг оси X", "Вокруг оси Y",
                             "Вокруг оси Z"};
    for (int i = 0; i < 9; ++i) {
        // Each group takes four grid rows, a heading and three values. For i = 4 the heading is in
        // row 4 and the value in row 4 + 1 + 1 = 6.
        if (i % 3 == 0) grid->addWidget(new QLabel(Q(groups[i / 3]), FParams), (i / 3) * 4, 0, 1, 2);
        auto* e = new QDoubleSpinBox(FParams);
        e->setDecimals(2);
        // The default range of a spin box is 0 to 99.99, which would clamp ordinary co-ordinates
        // and refuse negative ones.
        e->setRange(-1e9, 1e9);
        e->setSingleStep(i < 6 ? 10 : 1);
        FEdits[static_cast<std::size_t>(i)] = e;
        grid->addWidget(new QLabel(Q(labels[i]), FParams), (i / 3) * 4 + 1 + i % 3, 0);
        grid->addWidget(e, (i / 3) * 4 + 1 + i % 3, 1);
        // The index is cast straight to TParam here and in Refresh, so the order of the labels
        // must follow that enumeration.
        connect(e, &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            if (FRefreshing || !FModel_) return;
            FModel_->EditValue(static_cast<TClipVolumesForm::TParam>(i), v);
            Refresh();
        });
    }
    top->addWidget(FParams);
    top->addStretch();

    // Wraps a model setter as a slot for toggled. That signal also comes from setChecked, so
    // without the FRefreshing test each refresh would write the switches back into the model.
    auto sw_ = [this](auto&& f) {
        return [this, f](bool v) {
            if (FRefreshing || !FModel_) return;
            f(*FModel_, v);
            Refresh();
        };
    };
    connect(FSwitches, &QGroupBox::toggled, this, sw_([](TClipVolumesForm& m, bool v) { m.SetClipActive(v); }));
    connect(FModel, &QCheckBox::toggled, this, sw_([](TClipVolumesForm& m, bool v) { m.SetClipModel(v); }));
    connect(FClouds, &QCheckBox::toggled, this, sw_([](TClipVolumesForm& m, bool v) { m.SetClipClouds(v); }));
    connect(FShow, &QCheckBox::toggled, this, sw_([](TClipVolumesForm& m, bool v) { m.SetShowVolume(v); }));
    // The order must match the hints and texts of the buttons. The clicked signal is not emitted
    // by setChecked, so these handlers need no FRefreshing test.
    const std::array<void (TClipVolumesForm::*)(), 5> clicks = {
        &TClipVolumesForm::ClickFitted, &TClipVolumesForm::ClickFromClouds, &TClipVolumesForm::ClickFromElement,
        &TClipVolumesForm::ClickFrom2Points, &TClipVolumesForm::ClickFrom4Points};
    for (std::size_t i = 0; i < 5; ++i)
        connect(FButtons[i], &QToolButton::clicked, this, [this, f = clicks[i]] {
            if (!FModel_) return;
            (FModel_->*f)();
            Refresh();
        });
    // Fires for typing and also for the setEditText call in Refresh, hence the guard.
    connect(FName, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (FRefreshing || !FModel_) return;
        FModel_->NameChanged(t.toStdString());
        Refresh();
    });
    FName->lineEdit()->installEventFilter(this);
    connect(FName, &QComboBox::textActivated, this, [this](const QString& t) {
        if (!FModel_) return;
        FModel_->NameChosen(t.toStdString());
        Refresh();
    });
    connect(FNew, &QPushButton::clicked, this, [this] {
        if (!FModel_) return;
        FModel_->ClickNew();
        Refresh();
    });
    connect(FSave, &QPushButton::clicked, this, [this] {
        if (!FModel_) return;
        FModel_->ClickSave();
        Refresh();
    });
    connect(FDelete, &QPushButton::clicked, this, [this] {
        if (!FModel_) return;
        FModel_->ClickDelete();
        Refresh();
    });
    Events.NeedFile = false;
}

void TClipVolumesWindow::Bind(TClipVolumesForm* model) {
    FModel_ = model;
    // The model has one OnChanged handler, so binding replaces an earlier one. With a null model
    // the controls keep their last state, because Refresh returns at once.
    if (FModel_) FModel_->OnChanged = [this] { Refresh(); };
    Refresh();
}

bool TClipVolumesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FName->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FModel_) {
            FModel_->NameChosen(FName->currentText().toStdString());
            Refresh();
            return true;
        }
    }
    return TAppChildForm::eventFilter(watched, event);
}

void TClipVolumesWindow::showEvent(QShowEvent* event) {
    // ClipVolumesForm can still be null here; the window then stays unbound and tries again at the
    // next show.
    if (!FModel_) Bind(ClipVolumesForm());
    TAppChildForm::showEvent(event);
}

void TClipVolumesWindow::Refresh() {
    if (!FModel_ || FRefreshing) return;
    FRefreshing = true;
    const TClipVolumesForm& m = *FModel_;
    FSwitches->setChecked(m.ClipActive);
    FModel->setChecked(m.ClipModel);
    FClouds->setChecked(m.ClipClouds);
    FShow->setChecked(m.ShowVolume);
    // Buttons 2, 3 and 4 stand for tagFromElement and the two tags after it: for i = 3 the
    // comparison is with tagFromElement + 1.
    for (std::size_t i = 2; i < 5; ++i)
        FButtons[i]->setChecked(m.DownButton() == static_cast<std::int32_t>(i) + TClipVolumesForm::tagFromElement - 2);
    FParams->setEnabled(m.ParametersPanelEnabled() && m.ParametersEnabled());
    // The spin boxes round to two decimals and report the change, so FRefreshing also keeps the
    // rounded numbers from replacing the model's exact ones.
    for (int i = 0; i < 9; ++i)
        FEdits[static_cast<std::size_t>(i)]->setValue(m.Shown(static_cast<TClipVolumesForm::TParam>(i)));
    // The list is made again only when the names change: a list made again while an item is being
    // chosen drops the choice, and a current item other than the text makes the combo choose again
    // when its edit loses the focus.
    const QString text = QString::fromStdString(m.NameText);
    QStringList names;
    for (const std::string& n : m.Names()) names.push_back(QString::fromStdString(n));
    QStringList shown;
    for (int i = 0; i < FName->count(); ++i) shown.push_back(FName->itemText(i));
    if (shown != names) {
        FName->clear();
        FName->addItems(names);
    }
    // A text that is no saved name gives index -1, which leaves no item chosen. The text is set
    // last because changing the index overwrites the edit.
    FName->setCurrentIndex(FName->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    FName->setEditText(text);
    FNew->setEnabled(m.AddEnabled());
    FDelete->setEnabled(m.DeleteEnabled());
    FSave->setEnabled(m.SaveEnabled());
    FRefreshing = false;
}

void RegisterClipVolumesWindow() { RegisterToolWindowClass<TClipVolumesWindow>("TClipVolumesForm"); }

}  // namespace cvp
