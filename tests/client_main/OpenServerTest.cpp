// Server databases through the main window: Database > Open Server... hands its URI to the same
// open as Database > Open, a URI from Bug.cfg or the command line is opened as a URI (never
// taken for a missing file), and no message shows the password inside it. No server is needed:
// an unreachable one must fail with the engine's message, masked.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "client/list/BugListView.h"
#include "client/main/InfoBar.h"
#include "client/main/MainActions.h"
#include "client/main/SaveLoginDefaults.h"
#include "client/main/SessionCommands.h"
#include "client/main/StartDatabase.h"
#include "client/server/OpenServerDialog.h"
#include "client/server/ServerDataSource.h"
#include "tests/client_main/MainWindowFixture.h"

namespace tarnwick::test {

namespace {

// Nothing listens on port 1: the connection is refused at once.
const QString kUnreachable =
    QStringLiteral("postgresql://nobody:s3cret@127.0.0.1:1/none?sslmode=disable&password=s3cret");
const QString kOpenFailed = QStringLiteral("Open database failed!");

// What the engine says when a session of its own cannot open the data source.
QString EngineOpenFailure(const QString& dataSource) {
    QString text;
    const auto session = Create<IExeContext>(CLSID_ExeContext, IID_IExeContext);
    Attempt([&] { Check(session->OpenAccessDB(ToBstr(dataSource).Get())); },
            [&](const EngineFailure& failure) { text = failure.text; });
    session->Close();
    return text;
}

bool AnyContains(const QStringList& texts, const QString& part) {
    for (const QString& text : texts)
        if (text.contains(part)) return true;
    return false;
}

} // namespace

class OpenServerTest : public QObject {
    Q_OBJECT
    ClientTestEnvironment environment_;
    std::unique_ptr<MainWindowFixture> fixture_;

    // A window on the demo database, nobody logged in, no messages so far.
    MainWindow& startWithDemoOpen() {
        fixture_->writeConfig(true);
        MainWindow& window = fixture_->start();
        if (!window.sessionCommands().databaseOpen()) qFatal("the demo database did not open");
        fixture_->messages.texts.clear();
        return window;
    }
    OpenServerDialog* triggerOpenServer(MainWindow& window) {
        window.actions().openServer->trigger();
        return window.sessionCommands().openServerDialog();
    }
    // The messages a failed open of kUnreachable shows, in order.
    QStringList expectedOpenFailure() const {
        return {MaskedInText(EngineOpenFailure(kUnreachable), kUnreachable), kOpenFailed};
    }

  private slots:
    void init() { fixture_ = std::make_unique<MainWindowFixture>(environment_); }
    void cleanup() {
        fixture_->stop();
        fixture_.reset();
    }

    void openServerOpensOneDialog() {
        MainWindow& window = startWithDemoOpen();
        QVERIFY(window.actions().openServer->isEnabled());
        OpenServerDialog* dialog = triggerOpenServer(window);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->parentWidget(), &window);
        // A second trigger shows the same dialog rather than a second one.
        QCOMPARE(triggerOpenServer(window), dialog);
        QCOMPARE(window.findChildren<OpenServerDialog*>().size(), 1);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!window.sessionCommands().openServerDialog());
        // Cancel leaves the open database as it was.
        QVERIFY(window.sessionCommands().databaseOpen());
        QCOMPARE(window.sessionCommands().databasePath(), fixture_->database());
        QVERIFY(fixture_->messages.texts.isEmpty());
    }

    void okHandsTheUriToTheOpenAndNeverShowsThePassword() {
        MainWindow& window = startWithDemoOpen();
        OpenServerDialog* dialog = triggerOpenServer(window);
        dialog->uriEdit()->setText(kUnreachable);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // As after a failed Database > Open: the engine's message, then "Open database failed!",
        // and nothing open any more.
        QCOMPARE(fixture_->messages.texts, expectedOpenFailure());
        QVERIFY2(!AnyContains(fixture_->messages.texts, QStringLiteral("s3cret")),
                 qPrintable(fixture_->messages.texts.join('|')));
        QVERIFY(!window.sessionCommands().databaseOpen());
        QVERIFY(!window.actions().login->isEnabled());
        QVERIFY(!window.bugList()->GetBugSet());
        QVERIFY(!window.windowTitle().contains(QStringLiteral("s3cret")));
    }

    void okWithoutAUriOpensNothing() {
        MainWindow& window = startWithDemoOpen();
        OpenServerDialog* dialog = triggerOpenServer(window);
        dialog->uriEdit()->setText(QStringLiteral("elsewhere.mdb"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QCOMPARE(fixture_->messages.texts.size(), 1);
        QVERIFY(dialog->isVisible());
        // The database open before is untouched.
        QVERIFY(window.sessionCommands().databaseOpen());
        QCOMPARE(window.sessionCommands().databasePath(), fixture_->database());
    }

    void bugCfgMayHoldAUri() {
        ClientConfig written;
        written.UseDefaultDatabase = 1;
        written.UseDefaultLogin = 1;
        written.SavePassword = 1;
        written.DatabasePath = kUnreachable;
        written.LoginName = QStringLiteral("mhart");
        written.Password = QStringLiteral("mhart-demo");
        QVERIFY(written.Save(fixture_->files.config).isEmpty());
        MainWindow& window = fixture_->start();
        // The automatic login stops after the engine's message, which masks the password.
        QCOMPARE(fixture_->config.DatabasePath, kUnreachable);
        QCOMPARE(fixture_->messages.texts, expectedOpenFailure().mid(0, 1));
        QVERIFY(!AnyContains(fixture_->messages.texts, QStringLiteral("s3cret")));
        QVERIFY(!window.sessionCommands().databaseOpen());
        QCOMPARE(fixture_->currentUserID(), 0);
    }

    void commandLineNamesAFileOrAUri() {
        const QString program = QStringLiteral("tarnwick");
        QCOMPARE(StartDatabase({program}), QString());
        QCOMPARE(StartDatabase({program, kUnreachable}), kUnreachable);
        QCOMPARE(StartDatabase({program, QStringLiteral("POSTGRES://db/team")}),
                 QStringLiteral("POSTGRES://db/team"));
        QCOMPARE(StartDatabase({program, QStringLiteral("team.mdb")}),
                 QDir::current().absoluteFilePath(QStringLiteral("team.mdb")));
        QCOMPARE(StartDatabase({program, QStringLiteral("/srv/team.mdb")}),
                 QStringLiteral("/srv/team.mdb"));
        // Options are not databases; the first argument that is one counts.
        QCOMPARE(StartDatabase({program, QStringLiteral("--verbose"), QStringLiteral("/a.mdb"),
                                QStringLiteral("/b.mdb")}),
                 QStringLiteral("/a.mdb"));
    }

    void commandLineUriIsOpenedAsAUri() {
        // Bug.cfg would log into the demo database: the command line wins.
        fixture_->writeConfig(true, QStringLiteral("mhart"), QStringLiteral("mhart-demo"));
        fixture_->window = std::make_unique<MainWindow>(fixture_->messages, fixture_->config,
                                                        fixture_->files, kUnreachable);
        MainWindow& window = *fixture_->window;
        QSignalSpy changed(&window.sessionCommands(), &SessionCommands::sessionChanged);
        window.show();
        QVERIFY(changed.wait(20000));
        // The engine was asked for the URI itself: its own message, not a file that is missing
        // from the current folder.
        QCOMPARE(fixture_->messages.texts, expectedOpenFailure());
        QVERIFY(!AnyContains(fixture_->messages.texts, QStringLiteral("s3cret")));
        QVERIFY(!AnyContains(fixture_->messages.texts,
                             QDir::currentPath() + QStringLiteral("/postgres")));
        QVERIFY(!window.sessionCommands().databaseOpen());
        QCOMPARE(fixture_->currentUserID(), 0);
    }

    void commandLineFileIsOpenedWithNobodyLoggedIn() {
        fixture_->window = std::make_unique<MainWindow>(fixture_->messages, fixture_->config,
                                                        fixture_->files, fixture_->database());
        MainWindow& window = *fixture_->window;
        QSignalSpy changed(&window.sessionCommands(), &SessionCommands::sessionChanged);
        window.show();
        QVERIFY(changed.wait(20000));
        // Bug.cfg is missing: its message, and nothing else.
        QCOMPARE(fixture_->messages.texts.size(), 1);
        QVERIFY(window.sessionCommands().databaseOpen());
        QCOMPARE(window.sessionCommands().databasePath(), fixture_->database());
        QCOMPARE(fixture_->currentUserID(), 0);
        QVERIFY(window.actions().login->isEnabled());
    }

    void saveLoginKeepsAUriAndMasksItsPassword() {
        QString output, problems;
        QTextStream out(&output), errors(&problems);
        const int status = SaveLoginDefaults(
            {kUnreachable, QStringLiteral("--login"), QStringLiteral("mhart")}, out, errors);
        QCOMPARE(status, 1);
        errors.flush();
        QVERIFY2(problems.contains(MaskedInText(EngineOpenFailure(kUnreachable), kUnreachable)),
                 qPrintable(problems));
        QVERIFY(!problems.contains(QStringLiteral("s3cret")));
        QVERIFY(output.isEmpty());
    }
};

} // namespace tarnwick::test

QTEST_MAIN(tarnwick::test::OpenServerTest)
#include "OpenServerTest.moc"
