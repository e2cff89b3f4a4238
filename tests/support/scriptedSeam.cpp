/*
 * Answers in a test's place the calls that would otherwise wait for a person or leave the program:
 * message boxes, dialogs, drags, file choosers, URLs and started programs. Constructing the object
 * installs it as the UiSeam; calls then arrive here, are recorded, and take their reply from
 * queues filled beforehand, first in, first out. An empty queue gives a fixed default instead of
 * blocking.
 */
#include "scriptedSeam.h"

#include <QDialog>
#include <QDrag>

ScriptedSeam::ScriptedSeam()
{
    UiSeam::install(this);
}

ScriptedSeam::~ScriptedSeam()
{
    UiSeam::install(nullptr);
}

// The local seam lives just for this call and installs null when it goes, so no other ScriptedSeam
// should be needed afterwards. close() delivers its event before returning, while the queued No is
// still there.
void ScriptedSeam::closeWithoutSaving(QWidget &window)
{
    ScriptedSeam seam;
    seam.answer(QMessageBox::No);
    window.close();
}

// Empties records and queues alike; date_, realStart and startResult keep their values.
void ScriptedSeam::clear()
{
    messages.clear();
    choosers.clear();
    dialogs.clear();
    urls.clear();
    drags.clear();
    started.clear();
    startedIn.clear();
    unanswered = 0;
    answers.clear();
    paths.clear();
    dialogHandlers.clear();
    dragHandlers.clear();
}

// A queued answer is returned without checking that the box offers that button.
QMessageBox::StandardButton ScriptedSeam::message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                                  const QString &text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton)
{
    messages.append(Message{icon, title, text, buttons, parent});
    if (!answers.isEmpty())
        return answers.dequeue();
    // Unscripted: what closing the box would answer.
    if (buttons.testFlag(QMessageBox::Ok) && !buttons.testFlag(QMessageBox::Cancel))
        return QMessageBox::Ok;
    // Counts only boxes that posed a choice without a script: Yes|No adds one and returns No,
    // while Ok alone has already returned.
    ++unanswered;
    if (buttons.testFlag(QMessageBox::Cancel))
        return QMessageBox::Cancel;
    if (buttons.testFlag(QMessageBox::No))
        return QMessageBox::No;
    return QMessageBox::NoButton;
}

int ScriptedSeam::execDialog(QDialog *dialog)
{
    dialogs << QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char('|') + dialog->windowTitle();
    // A message box run this way is also listed in messages, but its result comes from
    // dialogHandlers, not answers.
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        messages.append(Message{box->icon(), box->windowTitle(), box->text(), box->standardButtons(),
                                box->parentWidget()});
    if (dialogHandlers.isEmpty())
        return QDialog::Rejected;
    // The handler leaves the queue before it runs, so a dialog opened inside it takes the next
    // one.
    return dialogHandlers.dequeue()(dialog);
}

Qt::DropAction ScriptedSeam::execDrag(QDrag *drag, Qt::DropActions)
{
    drags << (drag->source() ? drag->source()->objectName() : QString());
    // Unscripted: the person lets go outside any target.
    const Qt::DropAction result = dragHandlers.isEmpty() ? Qt::IgnoreAction : dragHandlers.dequeue()(drag);
    drag->deleteLater(); // as Qt does once a drag has ended
    return result;
}

// One entry serves one chooser of whatever kind; value(0) in the callers turns an empty list into
// an empty string, as a cancelled chooser returns.
QStringList ScriptedSeam::nextPaths()
{
    return paths.isEmpty() ? QStringList() : paths.dequeue();
}

QString ScriptedSeam::getOpenFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    choosers.append(Chooser{QStringLiteral("open"), caption, dir, filter, QString()});
    return nextPaths().value(0);
}

QStringList ScriptedSeam::getOpenFileNames(QWidget *, const QString &caption, const QString &dir,
                                           const QString &filter)
{
    choosers.append(Chooser{QStringLiteral("openMany"), caption, dir, filter, QString()});
    return nextPaths();
}

QString ScriptedSeam::getSaveFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter,
                                      const QString &defaultSuffix)
{
    choosers.append(Chooser{QStringLiteral("save"), caption, dir, filter, defaultSuffix});
    return nextPaths().value(0);
}

QString ScriptedSeam::getExistingDirectory(QWidget *, const QString &caption, const QString &dir,
                                           QFileDialog::Options)
{
    choosers.append(Chooser{QStringLiteral("directory"), caption, dir, QString(), QString()});
    return nextPaths().value(0);
}

bool ScriptedSeam::openUrl(const QUrl &url)
{
    urls.append(url);
    return true;
}

bool ScriptedSeam::startDetached(const QString &program, const QStringList &arguments,
                                 const QString &workingDirectory)
{
    started.append(qMakePair(program, arguments));
    startedIn.append(workingDirectory);
    // Recorded above either way; with realStart the program really is started.
    if (realStart)
        return UiSeam::startDetached(program, arguments, workingDirectory);
    return startResult;
}

QDate ScriptedSeam::currentDate()
{
    return date_.isValid() ? date_ : QDate::currentDate();
}
