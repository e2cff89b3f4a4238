#ifndef MAIN_H
#define MAIN_H

#include <QApplication>
#include <QLocale>
#include <QString>
#include <QtGlobal>

class QTranslator;
class SysParam;

// Start-up and the log handler.
int qMain(int argc, char **argv);
int initializeSettings(SysParam *settings);

// Suffix of the translation catalogue: "_ja" for a Japanese system locale, else "_en".
QString translationSuffix(QLocale::Language language, const QString &localeName);
// Loads baseName + suffix, falling back to baseName + "_en"; true when one loaded.
bool loadTranslation(QTranslator &translator, const QString &baseName, const QLocale &locale);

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
