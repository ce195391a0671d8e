#include "bridge/object.h"
#include "settings/addresscleaning.h"
#include "settings/applicationsettings.h"
#include "settings/settingsinforce.h"
#include "settings/startupoptions.h"
#include "settings/windowmemory.h"
#include "support/isolatedenvironment.h"
#include "support/logcapture.h"

#include <QApplication>
#include <QFile>
#include <QWebEngineView>
#include <QtTest>

using Settings = QMap<QString, QString>;
Q_DECLARE_METATYPE(Settings)

namespace {
const QString DefaultPage = QStringLiteral("https://quenza.example/quenzamirel/login");

// Replaces an INI file's keys through the toolkit, whose cache of the file then stays true.
void replaceIni(const QString &path, const Settings &values)
{
    QSettings file(path, QSettings::IniFormat);
    file.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        file.setValue(it.key(), it.value());
}

void replaceStore(const Settings &values)
{
    QFile::remove(ApplicationSettings().fileName());
    ApplicationSettings settings;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.write(it.key(), it.value());
}
} // namespace

class StartupOptionsTest final : public QObject
{
    Q_OBJECT
private slots:
    void readsExactTexts_data();
    void readsExactTexts();
    void appliesToWindow_data();
    void appliesToWindow();
    void storeLivesUnderQuenzaMirel();
    void handWrittenValuesWithCommas_data();
    void handWrittenValuesWithCommas();
    void tellsWhereTheStartPageComesFrom_data();
    void tellsWhereTheStartPageComesFrom();
    void administratorKeys_data();
    void administratorKeys();
    void remembersBrowsingData_data();
    void remembersBrowsingData();
    void settingSources_data();
    void settingSources();
    void lockedSettingsLocations_data();
    void lockedSettingsLocations();
    void cleansAddresses_data();
    void cleansAddresses();
    void developerToolsOnlyWithOne_data();
    void developerToolsOnlyWithOne();
};

void StartupOptionsTest::readsExactTexts_data()
{
    QTest::addColumn<Settings>("stored");
    QTest::addColumn<bool>("highDpi");
    QTest::addColumn<QString>("startPage");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("hideMenu");

    QTest::newRow("fresh store") << Settings{} << true << DefaultPage << true << true;
    QTest::newRow("maximized 1") << Settings{{"ShowMaximized", "1"}} << true << DefaultPage << true << true;
    QTest::newRow("maximized true") << Settings{{"ShowMaximized", "true"}} << true << DefaultPage << false << true;
    QTest::newRow("maximized 0") << Settings{{"ShowMaximized", "0"}} << true << DefaultPage << false << true;
    QTest::newRow("maximized ' 1'") << Settings{{"ShowMaximized", " 1"}} << true << DefaultPage << false << true;
    QTest::newRow("menu 0") << Settings{{"ContextMenu", "0"}} << true << DefaultPage << true << true;
    QTest::newRow("menu 1") << Settings{{"ContextMenu", "1"}} << true << DefaultPage << true << false;
    QTest::newRow("menu empty") << Settings{{"ContextMenu", ""}} << true << DefaultPage << true << false;
    QTest::newRow("high dpi true") << Settings{{"EnableHighDpi", "true"}} << false << DefaultPage << true << true;
    QTest::newRow("high dpi 0") << Settings{{"EnableHighDpi", "0"}} << false << DefaultPage << true << true;
    QTest::newRow("server") << Settings{{"Server", "http://127.0.0.1:8080/app"}} << true
                            << "http://127.0.0.1:8080/app" << true << true;
    QTest::newRow("server empty") << Settings{{"Server", ""}} << true << "" << true << true;
    QTest::newRow("server junk") << Settings{{"Server", "not a url %zz"}} << true << "not%20a%20url%20%25zz"
                                 << true << true;
}

void StartupOptionsTest::readsExactTexts()
{
    QFETCH(Settings, stored);
    replaceStore(stored);

    const StartupOptions options = readStartupOptions(ApplicationSettings(), DefaultPage);

    QFETCH(bool, highDpi);
    QFETCH(QString, startPage);
    QFETCH(bool, maximized);
    QFETCH(bool, hideMenu);
    QCOMPARE(options.enableHighDpi, highDpi);
    QCOMPARE(options.startPage.toString(QUrl::FullyEncoded), startPage);
    QCOMPARE(options.showMaximized, maximized);
    QCOMPARE(options.hideContextMenu, hideMenu);
}

void StartupOptionsTest::appliesToWindow_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("hideMenu");
    QTest::newRow("defaults") << true << true;
    QTest::newRow("normal size, menu kept") << false << false;
}

void StartupOptionsTest::appliesToWindow()
{
    QFETCH(bool, maximized);
    QFETCH(bool, hideMenu);
    StartupOptions options;
    options.startPage = QUrl(QStringLiteral("about:blank"));
    options.showMaximized = maximized;
    options.hideContextMenu = hideMenu;

    QWebEngineView window;
    applyStartupOptions(options, window);

    QCOMPARE(window.windowState().testFlag(Qt::WindowMaximized), maximized);
    QCOMPARE(window.contextMenuPolicy(), hideMenu ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    QCOMPARE(window.url(), options.startPage);
}

void StartupOptionsTest::storeLivesUnderQuenzaMirel()
{
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quenza/Mirel.ini");
    QCOMPARE(ApplicationSettings().fileName(), expected);
}

void StartupOptionsTest::handWrittenValuesWithCommas_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("startPage");
    QTest::newRow("unquoted") << QByteArray("Server=http://127.0.0.1/app?ids=1,2,3") << "http://127.0.0.1/app?ids=1,2,3";
    QTest::newRow("quoted") << QByteArray("Server=\"http://127.0.0.1/app?ids=1,2\"") << "http://127.0.0.1/app?ids=1,2";
}

void StartupOptionsTest::handWrittenValuesWithCommas()
{
    QFETCH(QByteArray, line);
    const QString path = ApplicationSettings().fileName();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General]\n" + line + "\nShowMaximized=1,0\n");
    file.close();

    const StartupOptions options = readStartupOptions(ApplicationSettings(), DefaultPage);

    QTEST(options.startPage.toString(), "startPage");
    QVERIFY(!options.showMaximized);
    QFile::remove(path);
}

void StartupOptionsTest::tellsWhereTheStartPageComesFrom_data()
{
    QTest::addColumn<Settings>("stored");
    QTest::addColumn<QString>("builtInPage");
    QTest::addColumn<bool>("fromSetting");
    QTest::addColumn<bool>("placeholderHost");

    const QString named = QStringLiteral("https://app.example.com/quenzamirel/login");
    QTest::newRow("fresh store, placeholder build") << Settings{} << DefaultPage << false << true;
    QTest::newRow("fresh store, build names a server") << Settings{} << named << false << false;
    QTest::newRow("placeholder in capitals") << Settings{} << "https://Quenza.EXAMPLE/quenzamirel/login" << false << true;
    QTest::newRow("other keys only") << Settings{{"ShowMaximized", "0"}} << DefaultPage << false << true;
    QTest::newRow("server stored") << Settings{{"Server", named}} << DefaultPage << true << true;
    QTest::newRow("server stored as the built-in page") << Settings{{"Server", named}} << named << true << false;
    QTest::newRow("server empty") << Settings{{"Server", ""}} << DefaultPage << true << true;
}

void StartupOptionsTest::tellsWhereTheStartPageComesFrom()
{
    QFETCH(Settings, stored);
    QFETCH(QString, builtInPage);
    replaceStore(stored);

    const StartPageSource source = readStartupOptions(ApplicationSettings(), builtInPage).startPageSource;

    QCOMPARE(source.settingsFile, ApplicationSettings().fileName());
    QTEST(source.fromSetting, "fromSetting");
    QTEST(source.placeholderHost, "placeholderHost");
}

void StartupOptionsTest::administratorKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("administrator");
    // Whether this platform's store reads the key back as "TrustedOrigins": its INI keys
    // ignore letter case on Windows only.
    QTest::addColumn<bool>("readBack");
#ifdef Q_OS_WIN
    const bool caseIgnored = true;
#else
    const bool caseIgnored = false;
#endif
    QTest::newRow("as read") << "TrustedOrigins" << true << true;
    QTest::newRow("lower case") << "trustedorigins" << true << caseIgnored;
    QTest::newRow("upper case") << "TRUSTEDORIGINS" << true << caseIgnored;
    QTest::newRow("slashes around") << "/TrustedOrigins/" << true << true;
    QTest::newRow("double slash") << "//TrustedOrigins" << true << true;
    QTest::newRow("in a group") << "General/TrustedOrigins" << false << false;
    QTest::newRow("longer") << "TrustedOrigins2" << false << false;
    QTest::newRow("space inside") << "Trusted Origins" << false << false;
    QTest::newRow("backslash") << "\\TrustedOrigins" << false << false;
    QTest::newRow("browsing data") << "RememberBrowsingData" << true << false;
    QTest::newRow("browsing data, lower case") << "rememberbrowsingdata" << true << false;
    QTest::newRow("developer tools") << "DeveloperTools" << true << false;
    QTest::newRow("developer tools, slashes around") << "/developertools/" << true << false;
    QTest::newRow("external schemes") << "externalSchemes" << true << false;
    QTest::newRow("other key") << "Server" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void StartupOptionsTest::administratorKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, administrator);
    QCOMPARE(ApplicationSettings::isAdministratorKey(key), administrator);
    // What the helper lets through must never be read back as the trusted origins.
    replaceStore({ { key, QStringLiteral("https://attacker.invalid") } });
    const bool readAsTrust = !readStartupOptions(ApplicationSettings(), DefaultPage).trustedOrigins.isEmpty();
    QTEST(readAsTrust, "readBack");
    QVERIFY(administrator || !readAsTrust);
    QFile::remove(ApplicationSettings().fileName());
}

void StartupOptionsTest::remembersBrowsingData_data()
{
    QTest::addColumn<Settings>("stored");
    QTest::addColumn<bool>("remember");
    QTest::newRow("fresh store") << Settings{} << true;
    QTest::newRow("1") << Settings{{"RememberBrowsingData", "1"}} << true;
    QTest::newRow("0") << Settings{{"RememberBrowsingData", "0"}} << false;
    QTest::newRow("true") << Settings{{"RememberBrowsingData", "true"}} << false;
}

void StartupOptionsTest::remembersBrowsingData()
{
    QFETCH(Settings, stored);
    replaceStore(stored);
    QTEST(readRemembersBrowsingData(ApplicationSettings()), "remember");
}

void StartupOptionsTest::settingSources_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Settings>("locked");  // the machine's Mirel-policy.ini
    QTest::addColumn<Settings>("user");    // the user's Mirel.ini
    QTest::addColumn<Settings>("machine"); // the machine's Mirel.ini
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("refusal"); // what setIni logs instead of storing; empty: stored

    const QString locked = QStringLiteral("Setting not stored, an administrator locked it:");
    const QString adminOnly = QStringLiteral("Setting not stored, only an administrator sets it:");
    const QString page = QStringLiteral("https://locked.example/app");
    QTest::newRow("start page locked") << "Server" << Settings{{"Server", page}} << Settings{{"Server", "https://u.example/"}}
                                       << Settings{{"Server", "https://m.example/"}} << page << "locked" << locked;
    QTest::newRow("locked in other letters") << "Server" << Settings{{"server", page}} << Settings{} << Settings{}
                                             << page << "locked" << locked;
    QTest::newRow("start page, user's") << "Server" << Settings{} << Settings{{"Server", "https://u.example/"}}
                                        << Settings{{"Server", "https://m.example/"}} << "https://u.example/"
                                        << "user's file" << "";
    QTest::newRow("start page, machine's") << "Server" << Settings{} << Settings{}
                                           << Settings{{"Server", "https://m.example/"}} << "https://m.example/"
                                           << "machine default" << "";
    QTest::newRow("start page, built in") << "Server" << Settings{} << Settings{} << Settings{} << DefaultPage
                                          << "built-in default" << "";
    QTest::newRow("secrets of an address") << "Server" << Settings{}
                                           << Settings{{"Server", "https://ann:pw@u.example:8443/a?token=T#f"}}
                                           << Settings{} << "https://u.example:8443/a" << "user's file" << "";
    QTest::newRow("trust locked") << "TrustedOrigins" << Settings{{"TrustedOrigins", "https://sso.example"}}
                                  << Settings{} << Settings{} << "https://sso.example" << "locked" << adminOnly;
    QTest::newRow("browsing data, machine's") << "RememberBrowsingData" << Settings{} << Settings{}
                                              << Settings{{"RememberBrowsingData", "0"}} << "0" << "machine default"
                                              << adminOnly;
    QTest::newRow("maximized locked") << "ShowMaximized" << Settings{{"ShowMaximized", "0"}}
                                      << Settings{{"ShowMaximized", "1"}} << Settings{} << "0" << "locked" << locked;
    QTest::newRow("high DPI locked") << "EnableHighDpi" << Settings{{"EnableHighDpi", "0"}} << Settings{} << Settings{}
                                     << "0" << "locked" << locked;
    QTest::newRow("menu, user's") << "ContextMenu" << Settings{} << Settings{{"ContextMenu", "1"}} << Settings{} << "1"
                                  << "user's file" << "";
    QTest::newRow("zoom locked") << "ZoomFactor" << Settings{{"ZoomFactor", "1.5"}} << Settings{{"ZoomFactor", "2"}}
                                 << Settings{} << "1.5" << "locked" << locked;
    QTest::newRow("zoom, user's") << "ZoomFactor" << Settings{} << Settings{{"ZoomFactor", "2"}} << Settings{} << "2"
                                  << "user's file" << "";
    QTest::newRow("geometry locked") << "WindowGeometry" << Settings{{"WindowGeometry", "10,20,800,600"}} << Settings{}
                                     << Settings{} << "10,20,800,600" << "locked" << locked;
    QTest::newRow("developer tools locked") << "DeveloperTools" << Settings{{"DeveloperTools", "1"}} << Settings{}
                                            << Settings{} << "1" << "locked" << adminOnly;
    QTest::newRow("external schemes, machine's") << "ExternalSchemes" << Settings{} << Settings{}
                                                 << Settings{{"ExternalSchemes", "sms"}} << "sms" << "machine default"
                                                 << adminOnly;
}

void StartupOptionsTest::settingSources()
{
    QFETCH(QString, key);
    QFETCH(Settings, locked);
    QFETCH(Settings, user);
    QFETCH(Settings, machine);
    QFETCH(QString, refusal);
    const QString system = qEnvironmentVariable("XDG_CONFIG_DIRS") + QStringLiteral("/Quenza/");
    replaceIni(system + QStringLiteral("Mirel-policy.ini"), locked);
    replaceIni(system + QStringLiteral("Mirel.ini"), machine);
    replaceStore(user);
    const auto inForce = [&key] {
        for (const SettingInForce &setting : settingsInForce(ApplicationSettings(), DefaultPage)) {
            if (setting.key == key)
                return setting;
        }
        return SettingInForce{};
    };
    QTEST(inForce().value, "value");
    QTEST(sourceName(inForce().source), "source");

    LogCapture log;
    QCOMPARE(Object().setIni(key, QStringLiteral("3")), key + QStringLiteral("=3"));
    if (key == WindowMemory::ZoomKey)
        WindowMemory::keepZoom(3.0);
    const QString userFile = ApplicationSettings().fileName();
    if (refusal.isEmpty()) {
        QCOMPARE(QSettings(userFile, QSettings::IniFormat).value(key).toString(), QStringLiteral("3"));
        QCOMPARE(inForce().source, ApplicationSettings::Source::User);
    } else {
        QVERIFY2(log.lines().contains(refusal + QStringLiteral(" \"") + key + QLatin1Char('"')),
                 qPrintable(log.lines().join(QLatin1Char('\n'))));
        QCOMPARE(QSettings(userFile, QSettings::IniFormat).value(key).toString(), user.value(key));
        QTEST(inForce().value, "value");
    }
    replaceIni(system + QStringLiteral("Mirel-policy.ini"), {});
    replaceIni(system + QStringLiteral("Mirel.ini"), {});
}

void StartupOptionsTest::lockedSettingsLocations_data()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("xdgConfigDirs");
    QTest::addColumn<QString>("systemFolder");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("registry");
    const QString policy = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Quenza\\Mirel");
    const QString system = LockedSettings::SystemFolder;
    QTest::newRow("Windows") << true << "/etc/xdg" << system << QStringList{policy} << true;
    QTest::newRow("Linux, unset") << false << "" << system << QStringList{"/etc/xdg/Quenza/Mirel-policy.ini"} << false;
    QTest::newRow("Linux, two folders") << false << "/opt/site/xdg::/etc/xdg/" << system
                                        << QStringList{"/opt/site/xdg/Quenza/Mirel-policy.ini",
                                                       "/etc/xdg/Quenza/Mirel-policy.ini"} << false;
    // A user's XDG_CONFIG_DIRS cannot lift a lock: the system folder is read after the folders it names.
    QTest::newRow("Linux, set elsewhere")
            << false << "/x" << system << QStringList{"/x/Quenza/Mirel-policy.ini", "/etc/xdg/Quenza/Mirel-policy.ini"}
            << false;
    QTest::newRow("Linux, another system folder")
            << false << "/x:/x/" << "/s" << QStringList{"/x/Quenza/Mirel-policy.ini", "/s/Quenza/Mirel-policy.ini"}
            << false;
}

void StartupOptionsTest::lockedSettingsLocations()
{
    QFETCH(bool, windows);
    QFETCH(QString, xdgConfigDirs);
    QFETCH(QString, systemFolder);
    QFETCH(QStringList, paths);
    QFETCH(bool, registry);
    const QList<LockedSettings::Location> locations = LockedSettings::locations(windows, xdgConfigDirs, systemFolder);
    QCOMPARE(locations.size(), paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        QCOMPARE(locations.at(i).path, paths.at(i));
        QCOMPARE(locations.at(i).format, registry ? QSettings::NativeFormat : QSettings::IniFormat);
    }
}

void StartupOptionsTest::cleansAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("data") << "data:text/csv,customer%3BACME-PRIVATE-4471%0A" << "data:text/csv";
    QTest::newRow("data, base64, in a log line") << R"(QUrl("data:text/csv;base64,QUNNRQ==") Mode: "open")"
                                                 << R"(QUrl("data:text/csv") Mode: "open")";
    QTest::newRow("data, single quote inside") << "Data:text/plain,it's-ACME-PRIVATE" << "data:text/plain";
    QTest::newRow("blob") << "blob:https://app.example.com:8443/4c1e8f5a" << "blob:https://app.example.com:8443";
    QTest::newRow("javascript") << "javascript:alert('ACME')" << "javascript:";
    QTest::newRow("path parameter") << "https://a.example/shop;jsessionid=AB12/cart" << "https://a.example/shop/cart";
    QTest::newRow("user and password") << "https://annecy:Pa55@a.example:8443/in" << "https://a.example:8443/in";
    QTest::newRow("query and fragment") << "loaded: http://a.example/a?token=T0K#frag \"x\""
                                        << "loaded: http://a.example/a \"x\"";
    QTest::newRow("file path, user name kept") << "file:///home/annecy/report.pdf?x" << "file:///home/annecy/report.pdf";
    QTest::newRow("plain words kept") << "Mode: \"open\" at 10:20:30" << "Mode: \"open\" at 10:20:30";
}

void StartupOptionsTest::cleansAddresses()
{
    QFETCH(QString, text);
    QTEST(withoutSecrets(text), "cleaned");
}

void StartupOptionsTest::developerToolsOnlyWithOne_data()
{
    QTest::addColumn<Settings>("stored");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("fresh store") << Settings{} << false;
    QTest::newRow("1") << Settings{{"DeveloperTools", "1"}} << true;
    QTest::newRow("true") << Settings{{"DeveloperTools", "true"}} << false;
    QTest::newRow("0") << Settings{{"DeveloperTools", "0"}} << false;
}

void StartupOptionsTest::developerToolsOnlyWithOne()
{
    QFETCH(Settings, stored);
    replaceStore(stored);
    QTEST(readStartupOptions(ApplicationSettings(), DefaultPage).developerTools, "allowed");
}

MIREL_TEST_MAIN(StartupOptionsTest)
#include "tst_startupoptions.moc"
