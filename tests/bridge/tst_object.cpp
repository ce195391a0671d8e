#include "app/supportreport.h"
#include "settings/applicationsettings.h"
#include "bridge/object.h"
#include "fakeinstrumentsdk.h"
#include "support/isolatedenvironment.h"
#include "support/logcapture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QtTest>

#include <thread>

using namespace std::chrono_literals;

// The bridge object's threading: the GUI thread never waits on the instrument.
class ObjectTest final : public QObject
{
    Q_OBJECT
private slots:
    void answersInCallOrderWhileSetIniAnswersAtOnce();
    void answersLeaveInCallOrder();
    void newDocumentDropsTheOldOnesCalls_data();
    void newDocumentDropsTheOldOnesCalls();
    void destroyingDuringAWaitEndsItPromptly();
    void untrustedPageGetsNoAnswerAndNoEffect();
    void setIniAnswersWhenTheStoreCannotBeWritten();
    void defaultStartPageIsTheLoginPage();
    void supportReportTellsWhatWasSeenWithoutSecrets();
};

void ObjectTest::answersInCallOrderWhileSetIniAnswersAtOnce()
{
    LogCapture log;
    auto sdk = std::make_unique<FakeInstrumentSdk>();
    FakeInstrumentSdk &fake = *sdk;
    fake.setOption("SerialNumber", "ABCD");
    fake.setDensities({0.5f, 1.25f, 0.0f, -0.1f});
    std::thread presser;
    std::atomic<qint64> pressedAt{0};
    QElapsedTimer clock;
    clock.start();
    fake.setOnRegister([&] {
        presser = std::thread([&] {
            std::this_thread::sleep_for(300ms);
            pressedAt = clock.nsecsElapsed();
            fake.deliverEvent(sdk::ButtonPressedEvent);
        });
    });
    // Runs after the bridge is gone, when no more presser can be started: a failed check must
    // not leave the thread joinable.
    const auto joinPresser = qScopeGuard([&] {
        if (presser.joinable())
            presser.join();
    });
    Object bridge(std::move(sdk));

    QFuture<QString> scan = bridge.doOneScan();
    QFuture<QString> serial = bridge.getDeviceID();
    const qint64 before = clock.elapsed();
    QCOMPARE(bridge.setIni(QStringLiteral("Colour"), QStringLiteral("cyan")), QStringLiteral("Colour=cyan"));
    // Well before the press; the write itself goes through to the disk.
    QVERIFY(clock.elapsed() - before < 200);
    QVERIFY(!scan.isFinished());
    QCOMPARE(ApplicationSettings().text(QStringLiteral("Colour")), QStringLiteral("cyan"));

    qint64 answeredAt = 0;
    scan.then(this, [&](const QString &) { answeredAt = clock.nsecsElapsed(); });
    QTRY_VERIFY(answeredAt != 0);
    QCOMPARE(scan.result(), QStringLiteral("0.500000|1.250000|0.000000|-0.100000"));
    // Within a poll interval, with room for a loaded machine.
    QVERIFY2(answeredAt - pressedAt < 100'000'000, qPrintable(QString::number(answeredAt - pressedAt)));
    QTRY_COMPARE(serial.result(), QStringLiteral("ABCD"));
    const QStringList calls = fake.journal();
    QVERIFY(calls.indexOf(QStringLiteral("GetDensities 1")) < calls.indexOf(QStringLiteral("GetOptionD 1 SerialNumber")));
}

void ObjectTest::answersLeaveInCallOrder()
{
    LogCapture log;
    auto sdk = std::make_unique<FakeInstrumentSdk>();
    FakeInstrumentSdk &fake = *sdk;
    Object bridge(std::move(sdk));
    // As the web channel does: it takes up each answer once the slot has returned, and hands on
    // at once one that is already there.
    QList<int> answered;
    for (int call = 0; call <= 200; ++call) {
        if (call % 20 == 0)
            QThread::msleep(5); // lets the calls before finish their work meanwhile
        // The last call, of a kind that answered at once, turns slow: the GUI thread stops waiting
        // for its answer, which must still come, through the event loop.
        if (call == 200)
            fake.setOptionDelay(2ms);
        const auto record = [&answered, call](const QString &) { answered.append(call); };
        if (call % 50 == 49)
            bridge.doOneScanNow().then(this, record);
        else
            bridge.getOption(QStringLiteral("SerialNumber")).then(this, record);
    }
    QTRY_COMPARE(answered.size(), 201);
    for (int call = 0; call <= 200; ++call)
        QCOMPARE(answered.at(call), call);
}

void ObjectTest::newDocumentDropsTheOldOnesCalls_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("neverDone");
    QTest::newRow("scan wait") << "doOneScan" << "TriggerMeasurement 1";
    QTest::newRow("calibration wait") << "doCalibrate" << "Calibrate 1";
}

void ObjectTest::newDocumentDropsTheOldOnesCalls()
{
    QFETCH(QString, slot);
    QFETCH(QString, neverDone);
    LogCapture log;
    auto sdk = std::make_unique<FakeInstrumentSdk>();
    FakeInstrumentSdk &fake = *sdk;
    fake.setOption("SerialNumber", "ABCD");
    Object bridge(std::move(sdk));
    QFuture<QString> waiting;
    QVERIFY(QMetaObject::invokeMethod(&bridge, slot.toLatin1().constData(), Q_RETURN_ARG(QFuture<QString>, waiting)));
    const QFuture<QString> queued = bridge.getDeviceID();
    QTRY_VERIFY(fake.hasHandler());

    QElapsedTimer elapsed;
    elapsed.start();
    bridge.startNewDocument();
    // A press arriving as the page goes must not start the work either.
    fake.deliverEvent(sdk::ButtonPressedEvent);
    const QFuture<bool> fresh = bridge.isConnected();
    QTRY_VERIFY(fresh.isFinished());
    QVERIFY2(elapsed.elapsed() < 500, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(fresh.result());
    QVERIFY(!fake.hasHandler());

    // Released on this thread, unanswered: their channel is gone by then.
    QVERIFY(waiting.isCanceled());
    QVERIFY(queued.isCanceled());
    QTest::qWait(200);
    QCOMPARE(waiting.resultCount(), 0);
    QCOMPARE(queued.resultCount(), 0);
    const QStringList calls = fake.journal();
    QVERIFY(!calls.contains(neverDone));
    QVERIFY(!calls.contains(QStringLiteral("GetOptionD 1 SerialNumber")));
}

void ObjectTest::destroyingDuringAWaitEndsItPromptly()
{
    LogCapture log;
    // The queued calls race the shutdown; repeated so that a wrong order shows.
    for (int round = 0; round < 30; ++round) {
        auto sdk = std::make_unique<FakeInstrumentSdk>();
        FakeInstrumentSdk &fake = *sdk;
        const auto journal = fake.keepJournal();
        auto bridge = std::make_unique<Object>(std::move(sdk));
        QFuture<QString> waiting = bridge->doOneScan();
        const QList<QFuture<QString>> queued{bridge->doOneScanNow(), bridge->doCalibrateNow(), bridge->doCalibrate()};
        QTRY_VERIFY(fake.hasHandler());

        QElapsedTimer elapsed;
        elapsed.start();
        bridge.reset();

        QVERIFY2(elapsed.elapsed() < 500, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY(waiting.isFinished());
        for (const QFuture<QString> &call : queued)
            QVERIFY(call.isCanceled());
        QCOMPARE(journal->last(), QStringLiteral("Register null"));
        QVERIFY(!journal->contains(QStringLiteral("TriggerMeasurement 1")));
        QVERIFY(!journal->contains(QStringLiteral("Calibrate 1")));
    }
}

void ObjectTest::untrustedPageGetsNoAnswerAndNoEffect()
{
    LogCapture log;
    auto sdk = std::make_unique<FakeInstrumentSdk>();
    FakeInstrumentSdk &fake = *sdk;
    Object bridge(std::move(sdk));
    QTRY_COMPARE(fake.journal().size(), 3); // opened at construction
    bridge.setPageTrusted(false);

    const QList<QFuture<QString>> texts{bridge.getDeviceID(), bridge.getOption(QStringLiteral("SerialNumber")),
                                        bridge.doCalibrateNow(), bridge.doOneScanNow(), bridge.doCalibrate()};
    for (const QFuture<QString> &answer : texts)
        QVERIFY(answer.isCanceled());
    QVERIFY(bridge.isConnected().isCanceled());
    QCOMPARE(bridge.setIni(QStringLiteral("Server"), QStringLiteral("https://attacker.example/")), QString());
    QTest::qWait(100);
    QCOMPARE(fake.journal().size(), 3);
    QCOMPARE(ApplicationSettings().text(QStringLiteral("Server")), QString());

    bridge.setPageTrusted(true);
    const QFuture<bool> connected = bridge.isConnected();
    QTRY_VERIFY(connected.isFinished());
    QVERIFY(connected.result());
}

void ObjectTest::setIniAnswersWhenTheStoreCannotBeWritten()
{
    const QString file = ApplicationSettings().fileName();
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));
    LogCapture log;
    Object bridge(std::make_unique<FakeInstrumentSdk>());

    QCOMPARE(bridge.setIni(QStringLiteral("Key"), QStringLiteral("value")), QStringLiteral("Key=value"));
    QVERIFY(QDir(file).removeRecursively());
}

void ObjectTest::defaultStartPageIsTheLoginPage()
{
    LogCapture log;
    const QUrl page(Object(std::make_unique<FakeInstrumentSdk>()).defaultStartPage(), QUrl::StrictMode);
    QVERIFY(page.isValid());
    QCOMPARE(page.scheme(), QStringLiteral("https"));
    QVERIFY(!page.host().isEmpty());
    QCOMPARE(page.path(), QStringLiteral("/quenzamirel/login"));
}

void ObjectTest::supportReportTellsWhatWasSeenWithoutSecrets()
{
    LogCapture log;
    auto sdk = std::make_unique<FakeInstrumentSdk>();
    FakeInstrumentSdk &fake = *sdk;
    fake.setOption("SerialNumber", "ABCD");
    fake.setOption("LastError", "LampFailed");
    fake.setCalibrationStatus(1);
    Object bridge(std::move(sdk));
    QTRY_VERIFY(bridge.instrumentStatus().connected);
    QVERIFY(bridge.instrumentStatus().serial.isEmpty()); // nobody asked yet: the report does
    const QFuture<QString> calibration = bridge.doCalibrateNow();
    QTRY_VERIFY(calibration.isFinished());

    const QString server = QStringLiteral("https://annecy42:Pa55word@app.example.com/login?token=T0KEN#frag");
    ApplicationSettings settings;
    settings.write(QStringLiteral("Server"), server);
    settings.sync();
    const QString logFile = QDir::temp().filePath(QStringLiteral("report-test.log"));
    QFile logWriter(logFile);
    QVERIFY(logWriter.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (int line = 1; line < 600; ++line)
        logWriter.write(QStringLiteral("entry %1 opened %2\n").arg(line, 4, 10, QLatin1Char('0')).arg(server).toUtf8());
    logWriter.write(R"(entry 0600 Download requested: QUrl("data:text/csv,customer%3BACME-PRIVATE-4471") Mode: "open")");
    logWriter.close();
    const SupportReportSources sources{settingsInForce(ApplicationSettings(), bridge.defaultStartPage()),
                                       settings.fileName(), &bridge, QStringLiteral("/p/profile"),
                                       QStringLiteral("/p/cache"), logFile};

    const QString report = SupportReport(sources).text();

    for (const QString &expected :
         {QStringLiteral("== Mirel ==\nVersion: "), QStringLiteral("Qt: %1 (built with %2)").arg(qVersion(), QT_VERSION_STR),
          QStringLiteral("Chromium ") + qWebEngineChromiumVersion(), QSysInfo::prettyProductName(),
          QStringLiteral("\nLanguage: "),
          QStringLiteral("Server = https://app.example.com/login  (user's file)\n"),
          QStringLiteral("ShowMaximized = 1  (built-in default)\n"), QStringLiteral("Connected at the last check: yes"),
          QStringLiteral("Serial number: ABCD (read for this report)\n"), QStringLiteral("Last calibration: ERROR at "),
          QStringLiteral("(last error: LampFailed)"), QStringLiteral("Profile: /p/profile\nCache: /p/cache\nLog: ") + logFile,
          QStringLiteral("\nentry 0101 opened https://app.example.com/login\n"),
          QStringLiteral(R"(entry 0600 Download requested: QUrl("data:text/csv") Mode: "open")")})
        QVERIFY2(report.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + report));
    QVERIFY(!report.contains(QStringLiteral("entry 0100")));
    for (const char *secret : {"Pa55word", "annecy42", "T0KEN", "frag", "ACME-PRIVATE"})
        QVERIFY2(!report.contains(QLatin1String(secret)), secret);
    QCOMPARE(SupportReport::proposedFileName(QDate(2026, 12, 8)), QStringLiteral("mirel-report-2026-12-08.txt"));

    // Written for the user alone.
    const QString saved = QDir::temp().filePath(QStringLiteral("report-test.txt"));
    QCOMPARE(SupportReport(sources).writeTo(saved), QString());
    QCOMPARE(QFileInfo(saved).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(saved);

    // During a page's button wait the report neither waits nor reads.
    fake.setOption("SerialNumber", "EFGH");
    const QFuture<QString> waiting = bridge.doCalibrate();
    QTRY_VERIFY(fake.hasHandler());
    QElapsedTimer made;
    made.start();
    const QString busy = SupportReport(sources).text();
    QVERIFY2(made.elapsed() < Object::SerialReadLimit.count(), qPrintable(QString::number(made.elapsed())));
    QVERIFY2(busy.contains(QStringLiteral("Serial number: busy with a call, last read: ABCD\n")), qPrintable(busy));
    QFile::remove(settings.fileName());
}

MIREL_TEST_MAIN(ObjectTest)
#include "tst_object.moc"
