/*
 * A timer walks the visible top-level windows on the UI thread and turns each into tab-separated
 * lines: first the window itself, then its menu items, list rows, buttons, docks and texts, each
 * line carrying the window's id in hex. Small helpers keep captions on one line and turn widget
 * rectangles into screen coordinates. The collected text is compared with the previous one, and
 * only a difference writes the snapshot file. Windows absent from the previous round also get a
 * line in a log.
 */
#include "infrastructure/ExploreProbe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace cvp {

namespace {

// Tabs separate the fields and line ends separate the records, so neither may survive inside a
// text: "a\nb" becomes "a / b". The cut to 500 characters comes last and so also bounds what the
// replacements added.
QString Clean(QString s) {
    s.replace('\t', ' ').replace('\r', ' ').replace('\n', " / ");
    return s.left(500);
}

// A caption without its accelerator marks ("&&" stays one "&").
QString Plain(const QString& text) {
    QString s = Clean(text);
    // The doubled mark is parked as \x01 while the single ones are removed: "Save && &Exit"
    // becomes "Save & Exit". Removing '&' first would lose both kinds.
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
    return s;
}

// The class of a widget made here ("cvp::TName" or "TName" without its namespace), "" for Qt's own.
QString OwnClass(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    // Without a namespace lastIndexOf gives -1, so mid(0) keeps the whole name.
    name = name.mid(name.lastIndexOf(':') + 1);
    return name.startsWith('T') ? name : QString();
}

// The rectangle is given in w's own coordinates; only its corner is mapped to the screen, the size
// stays as it is.
QString Rect(const QWidget* w, const QRect& local) {
    const QPoint at = w->mapToGlobal(local.topLeft());
    return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(local.width()).arg(local.height());
}

QString Rect(const QWidget* w) { return Rect(w, w->rect()); }

// The order of the tests matters: file dialogs and message boxes are QDialogs too, so they must be
// recognised before the general dialog test, which would otherwise claim the modal ones.
QString Kind(const QWidget* w) {
    if (auto* f = qobject_cast<const QFileDialog*>(w))
        return f->acceptMode() == QFileDialog::AcceptSave ? "save" : "open";
    if (qobject_cast<const QMessageBox*>(w)) return "message";
    if (qobject_cast<const QMainWindow*>(w)) return "main";
    if (w->windowType() == Qt::Popup) return "popup";
    // a modal window takes the input; a modeless dialog is a tool window as any other
    if (w->windowModality() != Qt::NonModal || (qobject_cast<const QDialog*>(w) && w->isModal())) return "dialog";
    return "tool";
}

// The texts a message or dialog says: a message box's text and its details, else its labels.
QStringList Texts(const QWidget* w) {
    QStringList texts;
    if (auto* box = qobject_cast<const QMessageBox*>(w)) {
        texts << box->text();
        if (!box->informativeText().isEmpty()) texts << box->informativeText();
        return texts;
    }
    // The search goes through all levels of children, so hidden pages also turn up and have to be
    // left out by isVisible().
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().trimmed().isEmpty()) texts << l->text();
    return texts;
}

class TExploreProbe final : public QObject {
public:
    explicit TExploreProbe(std::string file) : FFile(std::move(file)) {
        // The timer runs in the event loop, so snapshots go on while a modal dialog runs its own
        // nested loop. The first one comes 200 ms after the start.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { Snapshot(); });
        timer->start(200);
    }

private:
    void Snapshot() {
        QString body;
        // Collects the ids of this round; it replaces FShown at the end, so a window that was
        // hidden in between counts as new when it returns.
        QSet<WId> shown;
        QStringList journal;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->width() < 2 || w->height() < 2) continue;
            const WId id = w->winId();
            const QString hex = QStringLiteral("0x%1").arg(id, 0, 16);
            const QString kind = Kind(w);
            shown.insert(id);
            body += QStringLiteral("window\t%1\t%2\t%3\t%4\t%5\n")
                        .arg(hex, w->metaObject()->className(), Rect(w), Clean(w->windowTitle()), kind);
            if (auto* menu = qobject_cast<QMenu*>(w)) {
                for (QAction* a : menu->actions())
                    if (a->isVisible() && !a->isSeparator())
                        body += QStringLiteral("item\t%1\t%2\t%3\t%4\t%5\n")
                                    .arg(hex, Rect(menu, menu->actionGeometry(a)), Plain(a->text()))
                                    .arg(a->isEnabled() ? 1 : 0)
                                    .arg(a->menu() ? 1 : 0);
            }
            // the rows of a drop-down list (a combo box's)
            if (kind == "popup" && !qobject_cast<QMenu*>(w))
                for (QAbstractItemView* list : w->findChildren<QAbstractItemView*>()) {
                    QAbstractItemModel* m = list->model();
                    if (!list->isVisible() || !m) continue;
                    // At most the first 100 rows are looked at, and of those only the ones that
                    // meet the viewport are written. visualRect() is relative to the viewport,
                    // which is why the viewport and not the list maps it to the screen.
                    for (int r = 0; r < m->rowCount(list->rootIndex()) && r < 100; ++r) {
                        const QModelIndex i = m->index(r, 0, list->rootIndex());
                        const QRect at = list->visualRect(i);
                        if (at.isEmpty() || !list->viewport()->rect().intersects(at)) continue;
                        body += QStringLiteral("item\t%1\t%2\t%3\t%4\t0\n")
                                    .arg(hex, Rect(list->viewport(), at), Clean(i.data().toString()))
                                    .arg(m->flags(i).testFlag(Qt::ItemIsEnabled) ? 1 : 0);
                    }
                }
            for (QMenuBar* bar : w->findChildren<QMenuBar*>())
                if (bar->isVisible())
                    for (QAction* a : bar->actions())
                        if (a->isVisible() && !a->isSeparator())
                            body += QStringLiteral("title\t%1\t%2\t%3\t%4\n")
                                        .arg(hex, Rect(bar, bar->actionGeometry(a)), Plain(a->text()))
                                        .arg(a->isEnabled() ? 1 : 0);
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                // findChildren also descends into windows that are children of w, such as a dialog
                // owned by the main window; the window() test leaves their buttons to their own
                // round.
                if (!b->isVisible() || b->window() != w) continue;
                // A button with only an icon has no text and is described by its tool tip.
                const QString text = Plain(b->text().isEmpty() ? b->toolTip() : b->text());
                body += QStringLiteral("button\t%1\t%2\t%3\t%4\n")
                            .arg(hex, Rect(b), Clean(text))
                            .arg(b->isEnabled() ? 1 : 0);
            }
            for (QLineEdit* e : w->findChildren<QLineEdit*>(QStringLiteral("peCommands")))
                if (e->isVisible()) body += QStringLiteral("keyin\t%1\t%2\n").arg(hex, Rect(e));
            // Asking for the class by name works without including the OpenGL widget's header.
            for (QWidget* v : w->findChildren<QWidget*>())
                if (v->inherits("QOpenGLWidget") && v->isVisible() && v->width() > 20 && v->height() > 20)
                    body += QStringLiteral("view\t%1\t%2\n").arg(hex, Rect(v));
            // the docks and the middles of main windows, with the classes of the parts they show
            QList<QWidget*> areas;
            for (QDockWidget* d : w->findChildren<QDockWidget*>()) areas << d;
            for (QMainWindow* m : w->findChildren<QMainWindow*>()) areas << m->centralWidget();
            // findChildren does not return w itself, so the middle of w is added here. A main
            // window without a central widget adds a null, which the loop below skips.
            if (auto* m = qobject_cast<QMainWindow*>(w)) areas << m->centralWidget();
            for (QWidget* d : areas) {
                if (!d || !d->isVisible() || d->objectName().isEmpty()) continue;
                QStringList inner;
                for (QWidget* c : d->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (c->isVisible()) inner << OwnClass(c);
                // The dock's content may be among the direct children as well; removeDuplicates()
                // then leaves one entry. Qt's own widgets gave empty names, which are dropped
                // first.
                if (auto* dock = qobject_cast<QDockWidget*>(d); dock && dock->widget() && dock->widget()->isVisible())
                    inner << OwnClass(dock->widget());
                inner.removeAll(QString());
                inner.removeDuplicates();
                body += QStringLiteral("dock\t%1\t%2\t%3\t%4\n").arg(hex, Rect(d), d->objectName(), inner.join(','));
            }
            if (auto* f = qobject_cast<QFileDialog*>(w)) {
                QStringList filters = f->nameFilters();
                // Moves the chosen filter to the front and keeps the order of the others: A, B, C
                // with B chosen becomes B, A, C.
                filters.removeAll(f->selectedNameFilter());
                filters.prepend(f->selectedNameFilter());
                if (auto* e = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); e && e->isVisible())
                    body += QStringLiteral("edit\t%1\t%2\n").arg(hex, Rect(e));
                for (const QString& filter : filters)
                    body += QStringLiteral("filter\t%1\t%2\n").arg(hex, Clean(filter));
            }
            const QStringList texts = kind == "message" || kind == "dialog" ? Texts(w) : QStringList();
            for (const QString& t : texts) body += QStringLiteral("text\t%1\t%2\n").arg(hex, Clean(t));
            // Only a window that was not there in the last round is logged, so one that stays open
            // gets a single line however many rounds pass.
            if (!FShown.contains(id))
                journal << QStringLiteral("shown\t%1\t%2\t%3\t%4")
                               .arg(w->metaObject()->className(), kind, Clean(w->windowTitle()),
                                    Clean(texts.join(" | ")));
        }
        FShown = shown;
        if (!journal.isEmpty()) {
            std::ofstream log(FFile + ".log", std::ios::app);
            for (const QString& line : journal) log << line.toStdString() << '\n';
        }
        // body does not contain the sequence number, so an unchanged screen compares equal and
        // FSeq counts only the snapshots written.
        if (body == FLast) return;
        FLast = body;
        // The inner block closes the stream, and so flushes it, before the rename. On POSIX the
        // rename replaces the old file in one step, so a reader opens either the old snapshot or
        // the new one, not a half-written one.
        const std::string temp = FFile + ".new";
        {
            std::ofstream out(temp, std::ios::trunc);
            out << "seq\t" << ++FSeq << '\n' << body.toStdString();
        }
        std::rename(temp.c_str(), FFile.c_str());
    }

    std::string FFile;
    // The body last written; it starts empty, so no file appears until there is a visible window.
    QString FLast;
    QSet<WId> FShown;
    long FSeq = 0;
};

}  // namespace

bool InstallExploreProbe() {
    const char* file = std::getenv("CVP_EXPLORE_PROBE");
    if (!file || !*file || !qApp) return false;
    // The application owns the probe as its parent and deletes it; the QPointer then turns null,
    // so a later application object gets a new probe instead of a dangling pointer. An empty
    // variable counts as unset.
    static QPointer<TExploreProbe> installed;
    if (!installed) installed = new TExploreProbe(file);
    installed->setParent(qApp);
    return true;
}

}  // namespace cvp
