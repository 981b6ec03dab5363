#pragma once
// A widget's enabled state each time it changes, for the tests of what disables a window and when.
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <vector>

namespace cvp::test {

class TEnabledRecorder : public QObject {
public:
    explicit TEnabledRecorder(QWidget& w) : FWidget(w) { w.installEventFilter(this); }
    ~TEnabledRecorder() override { FWidget.removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::EnabledChange) States.push_back(FWidget.isEnabled());
        return false;
    }
    std::vector<bool> States;

private:
    QWidget& FWidget;
};

}  // namespace cvp::test
