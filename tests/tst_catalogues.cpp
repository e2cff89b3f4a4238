/*
 * Runs lupdate over the application sources into a temporary .ts file and compares what it finds
 * with the English and Japanese catalogues, in both directions. The fresh scan and the catalogues
 * go through the same reader, so a text has the same key on both sides. The scan is done once in
 * initTestCase(), which QtTest runs before the data rows, and they share its result through
 * m_scanned. Problems are gathered before the check fails, so one run lists them all for a
 * language.
 */
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
struct Message {
    QString context;
    QString source;
    QString translation; // numerus forms joined by "|"
    QString type;        // "", "unfinished", "obsolete", "vanished"
    // Kept apart because joining hides it: the forms "a" and "" become "a|", which is not empty.
    bool emptyForm = false;
};

// Context, source and comment: what names a message.
typedef QString Key;

// *error is written only on failure, so pass in an empty string and look at it before using the
// map: after a parse error the map still holds the messages read up to that point.
QMap<Key, Message> readCatalogue(const QString &path, QString *error)
{
    QMap<Key, Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    QString comment;
    bool inMessage = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("context")) {
                // Cleared so that a context without a name does not take over the previous one's.
                context.clear();
            } else if (name == QLatin1String("name") && !inMessage) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                inMessage = true;
                message = Message();
                message.context = context;
                comment.clear();
            } else if (inMessage && name == QLatin1String("source")) {
                message.source = xml.readElementText();
            } else if (inMessage && name == QLatin1String("comment")) {
                comment = xml.readElementText();
            } else if (inMessage && name == QLatin1String("translation")) {
                message.type = xml.attributes().value(QStringLiteral("type")).toString();
                // Plain text, or one text per numerus form.
                QStringList forms;
                QString plain;
                // Runs to the closing translation tag; atEnd() also ends it when the XML is broken
                // or cut short. readElementText() consumes each numerusform whole, so only the
                // white space between forms lands in plain, and that is dropped once there are
                // forms.
                while (!(xml.isEndElement() && xml.name() == QLatin1String("translation")) && !xml.atEnd()) {
                    xml.readNext();
                    if (xml.isCharacters())
                        plain += xml.text();
                    else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                        forms << xml.readElementText();
                }
                for (const QString &form : forms)
                    message.emptyForm = message.emptyForm || form.isEmpty();
                message.translation = forms.isEmpty() ? plain : forms.join(QLatin1Char('|'));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            inMessage = false;
            // XML 1.0 does not allow the character 0x1f, so it cannot occur in the parts and "ab"
            // + "c" never gives the same key as "a" + "bc". A repeated key replaces the earlier
            // message.
            messages.insert(message.context + QChar(0x1f) + message.source + QChar(0x1f) + comment, message);
        }
    }
    if (xml.hasError())
        *error = QStringLiteral("%1: %2").arg(path, xml.errorString());
    return messages;
}

// Sorted, so a translation may reorder its arguments: "%2 of %1" matches "%1: %2". Repeats are
// kept and count, "%L1" differs from "%1", and "%n" is not matched.
QStringList placeholders(const QString &text)
{
    QStringList list;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%L?\\d+")).globalMatch(text);
    while (it.hasNext())
        list << it.next().captured();
    list.sort();
    return list;
}

// Texts that read the same in Japanese: product and brand names, the main
// form's title, which the window replaces, and the rule colour that the form
// keeps as a translatable text.
const QSet<QString> &keptAsTheyAre()
{
    static const QSet<QString> kept{
        QStringLiteral("Bramwise Kestrin"),
        QStringLiteral("KorvexLaserArbo"),
        QStringLiteral("KorvexLaserGAS"),
        QStringLiteral("KorvexLaserNano(1.6W)"),
        QStringLiteral("KorvexLaserNano(3.5W)"),
        QStringLiteral("Korvex Laser Arbo"),
        QStringLiteral("Korvex Laser GAS"),
        QStringLiteral("Korvex Laser Nano 1.6w"),
        QStringLiteral("Korvex Laser Nano 3.5w"),
        QStringLiteral("QMain"),
        QStringLiteral("background-color: rgb(224, 224, 224);"),
    };
    return kept;
}
} // namespace

// Both catalogues hold every text of every form and tr() call, each with a
// finished translation, and nothing else.
class TestCatalogues : public QObject
{
    Q_OBJECT
private:
    QMap<Key, Message> m_scanned; // what the sources ask for today

private slots:
    void initTestCase()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString scan = dir.path() + "/scan.ts";
        QProcess lupdate;
        lupdate.start(QStringLiteral(KORVEX_LUPDATE),
                      {"-silent", "-no-obsolete", "-locations", "none", QStringLiteral(KORVEX_APP_SOURCE_DIR), "-ts",
                       scan});
        // Also false when lupdate could not be started, not just after two minutes.
        QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
        QCOMPARE(lupdate.exitCode(), 0);
        QString error;
        m_scanned = readCatalogue(scan, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A scan that found next to nothing stops here, instead of having nearly every catalogue
        // entry reported as no longer in the sources.
        QVERIFY(m_scanned.size() > 100);
    }

    void complete_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "en";
        QTest::newRow("japanese") << "ja";
    }
    // The Japanese check applies to sources with three lower-case letters in a row: "INFO" is
    // exempt, "Open" is not. A single kana or kanji in the translation satisfies it.
    void complete()
    {
        QFETCH(QString, language);
        QString error;
        const QMap<Key, Message> catalogue =
            readCatalogue(QStringLiteral(KORVEX_TS_DIR) + "/korvex_desktop_" + language + ".ts", &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QStringList problems;
        auto name = [](const Message &m) { return QStringLiteral("%1 / \"%2\"").arg(m.context, m.source); };
        for (auto it = m_scanned.cbegin(); it != m_scanned.cend(); ++it) {
            if (!catalogue.contains(it.key()))
                problems << "missing: " + name(it.value());
        }
        for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it) {
            const Message &m = it.value();
            if (!m_scanned.contains(it.key()))
                problems << "no longer in the sources: " + name(m);
            // A finished translation carries no type attribute. Only the catalogue's types are
            // looked at, since lupdate marks the texts of a fresh scan as unfinished.
            if (!m.type.isEmpty())
                problems << m.type + ": " + name(m);
            if (m.translation.isEmpty() || m.emptyForm)
                problems << "empty: " + name(m);
            if (placeholders(m.translation) != placeholders(m.source))
                problems << "placeholders differ: " + name(m) + " -> \"" + m.translation + "\"";
            if (language == QLatin1String("en") && m.translation != m.source)
                problems << "English differs from the source: " + name(m);
            // A Japanese text of words is written in Japanese (capitals such as
            // log level names and key sequences stay as they are).
            if (language == QLatin1String("ja") && m.source.contains(QRegularExpression("[a-z]{3}"))
                && !keptAsTheyAre().contains(m.source)
                && !m.source.contains(QRegularExpression(QStringLiteral("^(Ctrl|Shift|Alt)\\+\\S+$")))
                && !m.translation.contains(QRegularExpression(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"))))
                problems << "not translated: " + name(m) + " -> \"" + m.translation + "\"";
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
};

QTEST_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
