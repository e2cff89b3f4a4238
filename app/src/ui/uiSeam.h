#ifndef UISEAM_H
#define UISEAM_H

#include <QDate>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QDrag;
class QUrl;
class QWidget;

// Everything modal or external that the user interface does goes through the
// installed seam: message boxes, own dialogs run with exec(), file and folder
// choosers, drags, the system browser, detached programs and today's date. The real
// seam calls Qt; tests install one that answers at once and records.
class UiSeam
{
public:
    virtual ~UiSeam();

    // The installed seam, or the real one when none is installed.
    static UiSeam *instance();
    // Installs a seam (not owned); null goes back to the real one.
    static void install(UiSeam *seam);

    // As QMessageBox's static functions of the same icon.
    virtual QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                                const QString &text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);
    // Runs a dialog (a QMessageBox the caller built included) modally.
    virtual int execDialog(QDialog *dialog);

    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter);
    virtual QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                         const QString &filter);
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, const QString &defaultSuffix = QString());
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                         QFileDialog::Options options);

    // Runs a drag as QDrag::exec does: its own loop, which waits for the person.
    virtual Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supportedActions);

    virtual bool openUrl(const QUrl &url);
    // Starts a program on its own; an empty working directory keeps the caller's.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory = QString());
    virtual QDate currentDate();

    // Shorthands of message().
    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};

#endif // UISEAM_H
