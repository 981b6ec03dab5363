#pragma once
// The count of a widget's events of one type (its shows, its hides), for waits and checks that ask
// whether something happened rather than whether it stayed.
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace cvp::test {

class TEventCount : public QObject {
public:
    TEventCount(QWidget& w, QEvent::Type type) : FType(type) { w.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == FType) ++Count;
        return false;
    }
    int Count = 0;

private:
    QEvent::Type FType;
};

}  // namespace cvp::test
