#include "main.h"

#include "common/quitSignals.h"
#include "common/resultCode.h"
#include "common/sysParam.h"
#include "ui/dialogs/firstRegistrationDialog.h"
#include "ui/mainDialog.h"
#include "ui/mainWindowGeometry.h"
#include "ui/platformFonts.h"
#include "ui/uiSeam.h"

#include <QApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMutex>
#include <QResizeEvent>
#include <QTextStream>
#include <QTime>
#include <QTimer>
#include <QTranslator>

#include <atomic>

// ---------------------------------------------------------------------------
// Log handler
// ---------------------------------------------------------------------------
namespace {

struct LogState {
    QMutex mutex;             // the program's one mutex: file opening and writes
    QMutex setupMutex;        // guards only the one-time set-up
    std::atomic<bool> setupDone{false};
    QString filePath;
    QFile file;
};

LogState &logState()
{
    static LogState *const s_state = new LogState; // lives until the process ends
    return *s_state;
}

// Set while this thread is inside the handler: Qt may log from within our own
// file calls, and re-entering would take the non-recursive mutex twice.
thread_local bool t_inHandler = false;

bool passesFilter(QtMsgType type, int level)
{
    if (level == 0)
        return true;
    if (type == QtDebugMsg)
        return false;
    if (level == 4)
        return true;
    if (type == QtInfoMsg)
        return false;
    if (level == 1)
        return true;
    if (type == QtWarningMsg)
        return false;
    if (level == 2)
        return true;
    return type != QtCriticalMsg;
}

QString lineFormat(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("%1 [DEBUG] %2 Line:%3  %4\n");
    case QtCriticalMsg:
        return QStringLiteral("%1 [ERR] %2 Line:%3  %4\n");
    case QtFatalMsg:
        return QStringLiteral("%1 [FATAL] %2 Line:%3  %4\n");
    case QtInfoMsg:
        return QStringLiteral("%1 [INFO] %2 Line:%3  %4\n");
    case QtWarningMsg:
    default:
        return QStringLiteral("%1 [WARN] %2 Line:%3  %4\n");
    }
}

void ensureSetup(LogState &state)
{
    if (state.setupDone.load(std::memory_order_acquire))
        return;
    QMutexLocker locker(&state.setupMutex);
    if (state.setupDone.load(std::memory_order_relaxed))
        return;
    const QString dir = logDirectoryPath();
    if (!QDir(dir).exists())
        QDir().mkpath(dir); // the user's data folder may not exist yet either
    removeOldLogFiles(dir);
    state.filePath = dir + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
    state.setupDone.store(true, std::memory_order_release);
}

} // namespace

QString logDirectoryPath()
{
    return SysParam::instance()->getLogDirPath() + QLatin1Char('/');
}

void removeOldLogFiles(const QString &directory)
{
    const QDate today = QDate::currentDate();
    QStringList keepNames;
    for (int i = 0; i < 7; ++i)
        keepNames << today.addDays(-i).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");

    const QDir dir(directory);
    QStringList keepPaths;
    for (const QFileInfo &info : dir.entryInfoList(keepNames, QDir::Files | QDir::NoSymLinks))
        keepPaths << info.absoluteFilePath();
    for (const QFileInfo &info : dir.entryInfoList(QStringList() << QStringLiteral("*.log"),
                                                   QDir::Files | QDir::NoSymLinks)) {
        if (!keepPaths.contains(info.absoluteFilePath()))
            QFile::remove(info.absoluteFilePath());
    }
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (t_inHandler)
        return;
    const int level = SysParam::instance()->getLogLevelSelector();
    if (!passesFilter(type, level))
        return;

    t_inHandler = true;
    LogState &state = logState();
    ensureSetup(state);

    const QString line = lineFormat(type)
                             .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss:zzz")))
                             .arg(QString::fromLatin1(context.function ? context.function : ""))
                             .arg(context.line)
                             .arg(message);
    {
        QMutexLocker locker(&state.mutex);
        if (!state.file.isOpen()) {
            state.file.setFileName(state.filePath);
            state.file.open(QIODevice::WriteOnly | QIODevice::Append);
        }
        // An unopenable file drops the message; writing to the closed file
        // would make Qt warn from inside this handler.
        if (state.file.isOpen()) {
            QTextStream stream(&state.file);
            stream << line;
        }
    }
    t_inHandler = false;
}

void resetLogHandlerState()
{
    LogState &state = logState();
    QMutexLocker setupLocker(&state.setupMutex);
    QMutexLocker locker(&state.mutex);
    if (state.file.isOpen())
        state.file.close();
    state.filePath.clear();
    state.setupDone.store(false);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
QString translationSuffix(QLocale::Language language, const QString &localeName)
{
    if (language == QLocale::Japanese || localeName.startsWith(QLatin1String("ja"), Qt::CaseSensitive))
        return QStringLiteral("_ja");
    return QStringLiteral("_en");
}

bool loadTranslation(QTranslator &translator, const QString &baseName, const QLocale &locale, QString *loadedSuffix)
{
    QString suffix = translationSuffix(locale.language(), locale.name());
    bool loaded = translator.load(baseName + suffix);
    if (!loaded) {
        suffix = QStringLiteral("_en");
        loaded = translator.load(baseName + suffix);
    }
    if (loadedSuffix)
        *loadedSuffix = loaded ? suffix : QString();
    return loaded;
}

QStringList qtTranslationDirectories(const QString &applicationDir)
{
    return {applicationDir + QStringLiteral("/translations"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
}

bool loadQtTranslation(QTranslator &translator, const QString &suffix, const QStringList &directories)
{
    // "qt" names Qt's catalogues of every module and loads them with it;
    // a Qt that ships only its base module's has "qtbase".
    for (const QString &directory : directories) {
        for (const QString &name : {QStringLiteral("qt"), QStringLiteral("qtbase")}) {
            // The exact file: Qt's own look-up would go on to shorter names.
            const QString path = QDir(directory).filePath(name + suffix + QStringLiteral(".qm"));
            if (QFileInfo(path).isFile() && translator.load(path))
                return true;
        }
    }
    return false;
}

void installTranslations(QTranslator &program, QTranslator &qt, const QString &applicationDir, const QLocale &locale,
                         const QStringList &qtDirectories)
{
    QString suffix;
    if (!loadTranslation(program, applicationDir + QStringLiteral("/translations/korvex_desktop"), locale, &suffix))
        return;
    // Qt's own texts are English already. Installed first, Qt's catalogue is
    // asked last: where both know a text, the program's reads.
    if (suffix != QLatin1String("_en") && loadQtTranslation(qt, suffix, qtDirectories))
        QCoreApplication::installTranslator(&qt);
    QCoreApplication::installTranslator(&program);
}

int initializeSettings(SysParam *settings)
{
    qDebug() << QStringLiteral("Setting initialize in.");
    if (settings->load() != RESULT_OK) {
        FirstRegistrationDialog *dialog = new FirstRegistrationDialog();
        if (UiSeam::instance()->execDialog(dialog) == 0) {
            qInfo() << QStringLiteral("First registration exit.");
            delete dialog;
            return RESULT_FIRST_RUN_CANCELLED;
        }
        qInfo() << QStringLiteral("First registration done.");
        settings->setLaserType(static_cast<quint16>(dialog->selectedLaserType()));
        delete dialog;
        // Kept at once: a run that does not end cleanly must not ask again.
        settings->save();
    }
    qInfo() << QStringLiteral("Setting initialize done.");
    return RESULT_OK;
}

int qMain(int argc, char **argv)
{
    Q_INIT_RESOURCE(resource); // the resources live in the static core library
    QApplication app(argc, argv);
    PlatformFonts::mapToInstalledFaces();

    QTranslator translator;
    QTranslator qtTranslator;
    const QString appDir = QCoreApplication::applicationDirPath();
    installTranslations(translator, qtTranslator, appDir, QLocale::system(), qtTranslationDirectories(appDir));

    SysParam *settings = SysParam::instance();
    qInstallMessageHandler(logMessageHandler);

    // Logging out, shutting down or a kill end the program as closing its
    // window does, without questions: a running job is stopped, the settings kept.
    QuitSignals quitSignals;
    int quitSignal = 0;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, [&quitSignal](int number) {
        if (quitSignal)
            return;
        quitSignal = number;
        qInfo() << QStringLiteral("Asked by the system to end (signal %1).").arg(number);
        QCoreApplication::exit(0); // every event loop, the questions' included
    });

    if (initializeSettings(settings) != RESULT_OK)
        return -1;
    // Where this run keeps and finds its files, for whoever reads the log.
    qInfo() << QStringLiteral("Settings file: %1").arg(settings->getIniFilePath());
    qInfo() << QStringLiteral("Translation catalogue: %1")
                   .arg(translator.isEmpty() ? QStringLiteral("none") : translator.filePath());
    qInfo() << QStringLiteral("Qt catalogue: %1")
                   .arg(qtTranslator.isEmpty() ? QStringLiteral("none") : qtTranslator.filePath());

    MainDialog *window = new MainDialog();
    if (window->isQuitRequested()) {
        // The update tool took over during construction: end without a window.
        qInfo() << QStringLiteral("Application exit for the update.");
        settings->save();
        delete window;
        return 0;
    }
    // A window larger than the screen would hide the control column and the status bar.
    showMainWindow(window);
    QResizeEvent resize(QSize(640, 480), window->size());
    QCoreApplication::sendEvent(window, &resize);

    if (settings->getNotifyKestrin())
        QTimer::singleShot(1000, window, SLOT(showBramwiseKestrinNoticeDialog()));

    qInfo() << QStringLiteral("Application in.");
    // A request that came while the window was built has ended its loops already.
    const int code = quitSignal ? 0 : app.exec();

    qInfo() << QStringLiteral("Application exit.");
    if (quitSignal)
        window->closeWithoutQuestions();
    settings->save();
    delete window;
    return code;
}

// ---------------------------------------------------------------------------
// SingleApplication
// ---------------------------------------------------------------------------
SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv), m_ownsLock(false)
{
    QFile lock(QStringLiteral("./semop"));
    if (!lock.exists()) {
        if (lock.open(QIODevice::ReadWrite)) {
            lock.close();
            m_ownsLock = true;
        }
    }
}

SingleApplication::~SingleApplication()
{
    if (m_ownsLock)
        QFile::remove(QStringLiteral("./semop"));
}

#ifndef KORVEX_NO_MAIN
int main(int argc, char **argv)
{
    return qMain(argc, argv);
}
#endif
