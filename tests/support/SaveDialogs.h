#pragma once
// Modal dialogs as a user meets them: acting on the next modal window of a type once it shows, and
// a save dialog given a name typed into it, with its questions about replacing a file answered.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp::test {

// Acts on the next modal window of the type once it shows (the modal loop of a dialog the code
// under test opens); act returns false to wait for another.
template <class T>
void WhenModal(std::function<bool(T&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* w = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || !act(*w)) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

// Puts the name into the file dialog's name field and presses Return there, as a user does (the
// name set whole: typed letter by letter, the field's completion list would take the Return).
inline void TypeAndReturn(QFileDialog& d, const std::string& name) {
    auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setText(QString::fromStdString(name));
    QTest::keyClick(edit, Qt::Key_Return);
}

// What the next save dialog did when a name was typed into it and Return pressed: the window it
// belonged to, the questions it asked about replacing a file (each answered as told), and whether,
// a replacement refused, it stayed open for another name (it is cancelled then).
struct TSaveDialogRun {
    QPointer<QFileDialog> Dialog;
    QWidget* Owner = nullptr;
    std::vector<std::string> Questions;
    bool StayedOpen = false;
};
inline std::shared_ptr<TSaveDialogRun> AnswerNextSaveDialog(std::string typed, bool replace) {
    auto run = std::make_shared<TSaveDialogRun>();
    WhenModal<QFileDialog>([run, typed, replace](QFileDialog& d) {
        run->Dialog = &d;
        run->Owner = d.parentWidget();
        WhenModal<QDialog>([run, replace](QDialog& w) {
            if (!run->Dialog) return true;  // accepted and gone
            if (auto* box = qobject_cast<QMessageBox*>(&w)) {
                run->Questions.push_back(box->text().toStdString());
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                return false;
            }
            if (&w != run->Dialog.data() || run->Questions.empty() || replace) return false;
            run->StayedOpen = true;
            run->Dialog->reject();
            return true;
        });
        TypeAndReturn(d, typed);
        return true;
    });
    return run;
}

// The dialog asked once, about a file whose name holds `name`.
inline ::testing::AssertionResult AskedOnceAbout(const TSaveDialogRun& run, const std::string& name) {
    if (run.Questions.size() != 1)
        return ::testing::AssertionFailure() << run.Questions.size() << " questions about replacing a file, not one";
    if (run.Questions[0].find(name) == std::string::npos)
        return ::testing::AssertionFailure() << "the question names another file: " << run.Questions[0];
    return ::testing::AssertionSuccess();
}

}  // namespace cvp::test
