#pragma once
// The Qt view of the measurement panel (`TMeasureForm`): its visible rows of a caption, a read-only
// value and a unit, kept in step with the model.
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

namespace cvp {

class TMeasureForm;

class TMeasureView final : public QWidget {
public:
    TMeasureView(TMeasureForm& form, QWidget* parent = nullptr);
    // Takes the model's rows into the controls.
    void Refresh();

    QLineEdit* ValueEdit(int row) const { return FValues[static_cast<std::size_t>(row)]; }
    QLabel* NameLabel(int row) const { return FNames[static_cast<std::size_t>(row)]; }

private:
    TMeasureForm& FForm;
    std::array<QLabel*, 9> FNames{}, FUnits{};
    std::array<QLineEdit*, 9> FValues{};
};

}  // namespace cvp
