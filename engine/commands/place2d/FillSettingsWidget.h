#pragma once
// The Qt panel of the fill settings form: the fill-type list, the colour box with the colour's
// index and its popup button, which opens the application's colour picker. It shows a
// `TFillSettingsForm` and passes every user action to it.
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QToolButton;

namespace cvp {

class TFillSettingsForm;
class TPColorPicker;

class TFillSettingsWidget final : public QWidget {
public:
    explicit TFillSettingsWidget(QWidget* parent = nullptr);
    ~TFillSettingsWidget() override;
    // Shows that form (none: the controls are disabled).
    void Bind(TFillSettingsForm* form);
    void Refresh();
    // Opens the colour popup under the colour box.
    void OpenColorPopup();

    QComboBox* FillTypeBox() const { return FType; }
    QToolButton* ColorBox() const { return FColor; }
    QToolButton* ColorButton() const { return FButton; }
    QFrame* ColorPopup() const { return FPopup; }
    TPColorPicker* Picker() const { return FPicker; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFillSettingsForm* FForm = nullptr;
    QComboBox* FType = nullptr;
    QToolButton* FColor = nullptr;
    QToolButton* FButton = nullptr;
    QFrame* FPopup = nullptr;
    TPColorPicker* FPicker = nullptr;
};

}  // namespace cvp
