#ifndef SCRIPTEDSEAM_H
#define SCRIPTEDSEAM_H

#include "ui/uiSeam.h"

#include <QList>
#include <QPair>
#include <QQueue>
#include <QUrl>

#include <functional>

// The seam the tests install: answers every modal question and chooser at
// once from a script and records what the program showed, opened and started.
// Installed for its lifetime.
class ScriptedSeam : public UiSeam
{
public:
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QWidget *parent;
    };
    struct Chooser {
        QString kind; // "open", "openMany", "save", "directory"
        QString caption;
        QString dir;
        QString filter;
        QString defaultSuffix;
    };
    // Runs in place of exec(); returns the dialog's result.
    typedef std::function<int(QDialog *)> DialogHandler;
    // Runs in place of a drag's own loop (drops it as the person would);
    // returns the drag's result.
    typedef std::function<Qt::DropAction(QDrag *)> DragHandler;

    ScriptedSeam();
    ~ScriptedSeam() override;

    // Closes a window, answering No to its save question.
    static void closeWithoutSaving(QWidget &window);

    // Script
    void answer(QMessageBox::StandardButton button) { answers.enqueue(button); }
    void choose(const QString &path) { paths.enqueue(QStringList{path}); }
    void chooseMany(const QStringList &list) { paths.enqueue(list); }
    void onDialog(const DialogHandler &handler) { dialogHandlers.enqueue(handler); }
    void onDrag(const DragHandler &handler) { dragHandlers.enqueue(handler); }
    void setStartResult(bool ok) { startResult = ok; }
    // Really start the program (a stand-in tool) besides recording it.
    void setRealStart(bool on) { realStart = on; }
    void setDate(const QDate &date) { date_ = date; }

    // Records
    QList<Message> messages;
    QList<Chooser> choosers;
    QStringList dialogs; // class name and window title of every dialog run, "Class|Title"
    QList<QUrl> urls;
    QStringList drags; // object name of every drag's source
    QList<QPair<QString, QStringList>> started;
    QStringList startedIn; // the working directory of each start, as started
    int unanswered = 0; // questions asked with no scripted answer left

    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    QString lastTitle() const { return messages.isEmpty() ? QString() : messages.last().title; }
    void clear();

    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    int execDialog(QDialog *dialog) override;
    Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supportedActions) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter) override;
    QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) override;
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                            const QString &defaultSuffix) override;
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                 QFileDialog::Options options) override;
    bool openUrl(const QUrl &url) override;
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory = QString()) override;
    QDate currentDate() override;

private:
    QStringList nextPaths();

    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QStringList> paths;
    QQueue<DialogHandler> dialogHandlers;
    QQueue<DragHandler> dragHandlers;
    bool startResult = true;
    bool realStart = false;
    QDate date_;
};

#endif // SCRIPTEDSEAM_H
