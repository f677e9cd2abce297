// The Open Server dialog on its own: captions and names for screen readers, the URI check that
// keeps the dialog open, and Test on a session of its own against a server that cannot be
// reached (the engine's own message follows "Test Failed!", with the password masked).
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "client/adapter/EngineCall.h"
#include "client/server/OpenServerDialog.h"
#include "client/server/ServerDataSource.h"
#include "client/widgets/MessageSink.h"
#include "tests/client_support/ClientTestEnvironment.h"

namespace tarnwick::test {

namespace {

// Nothing listens on port 1: the connection is refused at once.
const QString kUnreachable =
    QStringLiteral("postgresql://nobody:s3cret@127.0.0.1:1/none?password=s3cret");

// What the engine says when a session of its own cannot open the data source.
QString EngineOpenFailure(const QString& dataSource) {
    QString text;
    const auto session = Create<IExeContext>(CLSID_ExeContext, IID_IExeContext);
    Attempt([&] { Check(session->OpenAccessDB(ToBstr(dataSource).Get())); },
            [&](const EngineFailure& failure) { text = failure.text; });
    session->Close();
    return text;
}

} // namespace

class OpenServerDialogTest : public QObject {
    Q_OBJECT
    ClientTestEnvironment environment_;
    RecordingMessageSink messages_;
    std::unique_ptr<OpenServerDialog> dialog_;

    OpenServerDialog& open(const QString& uri, const QString& mainDatabase = {}) {
        dialog_ = std::make_unique<OpenServerDialog>(messages_, mainDatabase);
        dialog_->open();
        dialog_->uriEdit()->setText(uri);
        return *dialog_;
    }

  private slots:
    void init() { messages_.texts.clear(); }
    void cleanup() { dialog_.reset(); }

    void controlsCarryTheirCaptions() {
        OpenServerDialog& dialog = open({});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Open Server"));
        const auto* label = dialog.findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Server &URI:"));
        QCOMPARE(label->buddy(), dialog.uriEdit());
        QCOMPARE(dialog.uriEdit()->accessibleName(), QStringLiteral("Server URI:"));
        QVERIFY(dialog.uriEdit()->placeholderText().startsWith("postgresql://"));
        QVERIFY(IsServerDataSource(dialog.uriEdit()->placeholderText()));
        QCOMPARE(dialog.testButton()->text(), QStringLiteral("&Test"));
        QCOMPARE(dialog.testButton()->accessibleName(), QStringLiteral("Test"));
        for (QPushButton* button : {dialog.okButton(), dialog.cancelButton()}) {
            QVERIFY(button);
            QCOMPARE(button->accessibleName(), button->text().remove('&'));
        }
        // Enter in the URI field is OK, not Test.
        QVERIFY(!dialog.testButton()->autoDefault());
        QVERIFY(dialog.helpLabel()->text().contains("~/.pgpass"));
        QVERIFY(!dialog.helpLabel()->text().contains('\n'));
        QCOMPARE(dialog.helpLabel()->accessibleName(), dialog.helpLabel()->text());
    }

    void okWithoutAServerUriKeepsTheDialogOpen_data() {
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << "";
        QTest::addRow("blanks") << "   ";
        QTest::addRow("file name") << "tracker.mdb";
        QTest::addRow("file path") << "/srv/team/tracker.mdb";
        QTest::addRow("other scheme") << "mysql://db/team";
        QTest::addRow("one slash") << "postgresql:/db/team";
    }
    void okWithoutAServerUriKeepsTheDialogOpen() {
        QFETCH(QString, text);
        OpenServerDialog& dialog = open(text);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(messages_.texts.size(), 1);
        // The message says what a server URI looks like.
        QVERIFY2(messages_.texts[0].contains("postgresql://"), qPrintable(messages_.texts[0]));
        // Test is refused the same way: a file is never probed from here.
        QTest::mouseClick(dialog.testButton(), Qt::LeftButton);
        QCOMPARE(messages_.texts.size(), 2);
        QCOMPARE(messages_.texts[1], messages_.texts[0]);
    }

    void testOnAnExistingFileIsRefused() {
        // Even a database that would open is not "a server": Test must not report success.
        OpenServerDialog& dialog = open(environment_.NewDatabase(QStringLiteral("file.mdb")));
        QTest::mouseClick(dialog.testButton(), Qt::LeftButton);
        QCOMPARE(messages_.texts.size(), 1);
        QVERIFY(!messages_.texts[0].startsWith("Test succeeded!"));
        QVERIFY(messages_.texts[0].contains("postgresql://"));
    }

    void okWithAServerUriAccepts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("uri");
        QTest::addRow("plain") << "postgresql://alice@db:5432/team"
                               << "postgresql://alice@db:5432/team";
        QTest::addRow("short scheme, blanks around") << "  postgres://db/team \t"
                                                     << "postgres://db/team";
        QTest::addRow("capitals") << "POSTGRESQL://db/team"
                                  << "POSTGRESQL://db/team";
        QTest::addRow("password kept for the open") << kUnreachable << kUnreachable;
    }
    void okWithAServerUriAccepts() {
        QFETCH(QString, text);
        QFETCH(QString, uri);
        OpenServerDialog& dialog = open(text);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.uri(), uri);
        QVERIFY(messages_.texts.isEmpty());
    }

    void cancelLeavesWithoutAUri() {
        OpenServerDialog& dialog = open(QStringLiteral("postgresql://db/team"));
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(messages_.texts.isEmpty());
    }

    void testOnAnUnreachableServerFailsWithTheEnginesMaskedText() {
        const QString engineText = EngineOpenFailure(kUnreachable);
        QVERIFY(!engineText.isEmpty());
        OpenServerDialog& dialog = open(kUnreachable);
        QTest::mouseClick(dialog.testButton(), Qt::LeftButton);
        QCOMPARE(messages_.texts.size(), 1);
        const QString shown = messages_.texts[0];
        QCOMPARE(shown, QStringLiteral("Test Failed!\n") + MaskedInText(engineText, kUnreachable));
        QVERIFY2(!shown.contains("s3cret"), qPrintable(shown));
        // The dialog stays, with the URI as it was typed.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.uri(), kUnreachable);
    }
};

} // namespace tarnwick::test

QTEST_MAIN(tarnwick::test::OpenServerDialogTest)
#include "OpenServerDialogTest.moc"
