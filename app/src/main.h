#ifndef MAIN_H
#define MAIN_H

#include <QApplication>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QTranslator;
class SysParam;

// Start-up and the log handler.
int qMain(int argc, char **argv);
int initializeSettings(SysParam *settings);

// Suffix of the translation catalogue: "_ja" for a Japanese system locale, else "_en".
QString translationSuffix(QLocale::Language language, const QString &localeName);
// Loads baseName + suffix, falling back to baseName + "_en"; true when one
// loaded. loadedSuffix, when given, receives the suffix of the one that loaded.
bool loadTranslation(QTranslator &translator, const QString &baseName, const QLocale &locale,
                     QString *loadedSuffix = nullptr);

// Where Qt's own catalogues are looked for: beside the program's (a Qt that
// came with the program puts them there), then where this Qt keeps its own.
QStringList qtTranslationDirectories(const QString &applicationDir);
// Loads Qt's own catalogue of a language suffix ("_ja") from the first
// directory that holds a whole one; true when one loaded.
bool loadQtTranslation(QTranslator &translator, const QString &suffix, const QStringList &directories);
// The start-up's catalogues: the program's from applicationDir/translations
// and, when that one is not English, Qt's own of the same language, so that
// file choosers and the buttons of questions speak it too. Installs what loads.
void installTranslations(QTranslator &program, QTranslator &qt, const QString &applicationDir, const QLocale &locale,
                         const QStringList &qtDirectories);

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
QString logDirectoryPath();
void removeOldLogFiles(const QString &directory);
// Forgets the handler's one-time set-up and closes its file, so that a test can
// run the first message of a run again.
void resetLogHandlerState();

// Lock-file guard against a second instance; the start-up does not use it.
class SingleApplication : public QApplication
{
public:
    SingleApplication(int &argc, char **argv);
    ~SingleApplication() override;

private:
    bool m_ownsLock;
};

#endif // MAIN_H
