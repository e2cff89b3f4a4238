/*
 * Puts message boxes, file dialogs, drags, process starts and the current date behind one object,
 * which callers get from instance(). That is the built-in object, which passes each request to Qt,
 * unless install() has named another. The four message shortcuts all go through message(), so the
 * choice of box is made in one place.
 */
#include "ui/uiSeam.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDrag>
#include <QProcess>
#include <QUrl>

namespace {
// Null means that the built-in object is in use.
UiSeam *s_installed = nullptr;
} // namespace

UiSeam::~UiSeam() = default;

UiSeam *UiSeam::instance()
{
    // Created at the first call and kept until the program ends. The installed pointer is looked
    // up at each call, so a pointer kept by a caller does not follow a later install().
    static UiSeam s_real;
    return s_installed ? s_installed : &s_real;
}

void UiSeam::install(UiSeam *seam)
{
    // Only the pointer is stored: the object stays its owner's and must outlive its time here.
    // Null brings the built-in one back, and an object replaced is not deleted.
    s_installed = seam;
}

QMessageBox::StandardButton UiSeam::message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    switch (icon) {
    case QMessageBox::Question:
        return QMessageBox::question(parent, title, text, buttons, defaultButton);
    case QMessageBox::Warning:
        return QMessageBox::warning(parent, title, text, buttons, defaultButton);
    case QMessageBox::Critical:
        return QMessageBox::critical(parent, title, text, buttons, defaultButton);
    // Takes Information and also NoIcon, so a message without an icon appears as an information
    // box.
    default:
        return QMessageBox::information(parent, title, text, buttons, defaultButton);
    }
}

int UiSeam::execDialog(QDialog *dialog)
{
    // Blocks until the dialog is closed, running a nested event loop, so other events are handled
    // meanwhile. The result is the dialog's own code, 0 for a rejected one.
    return dialog->exec();
}

QString UiSeam::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    // A cancelled choice comes back as an empty string.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList UiSeam::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                     const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString UiSeam::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                                const QString &defaultSuffix)
{
    if (defaultSuffix.isEmpty())
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    // The static function has no default suffix; with one, the dialog's own
    // overwrite question sees the name that will really be written.
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added only to a name without an extension: with "txt", "job" becomes "job.txt", while
    // "job.dat" stays as typed.
    dialog.setDefaultSuffix(defaultSuffix);
    // Cancelling gives an empty string, as the static function does, so callers need one test for
    // both ways.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString UiSeam::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                     QFileDialog::Options options)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

Qt::DropAction UiSeam::execDrag(QDrag *drag, Qt::DropActions supportedActions)
{
    // Returns when the drag ends; IgnoreAction means that no target took the drop.
    return drag->exec(supportedActions);
}

bool UiSeam::openUrl(const QUrl &url)
{
    // True says that the request was handed to the desktop, not that the target could be shown.
    return QDesktopServices::openUrl(url);
}

bool UiSeam::startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    // The program runs on after this one ends, and its exit code is not reported. Arguments are
    // passed on separately without a shell, so one holding blanks needs no quotes.
    return QProcess::startDetached(program, arguments, workingDirectory);
}

QDate UiSeam::currentDate()
{
    return QDate::currentDate();
}

QMessageBox::StandardButton UiSeam::information(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    // Called on this object, not on instance(), so the request stays with the object the caller
    // holds.
    return message(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton UiSeam::question(QWidget *parent, const QString &title, const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    return message(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton UiSeam::warning(QWidget *parent, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    return message(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton UiSeam::critical(QWidget *parent, const QString &title, const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    return message(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}
