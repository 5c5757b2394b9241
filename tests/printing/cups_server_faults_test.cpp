// The printer object over libcups against print servers of the test's own that misbehave
// (trickling their answers, answering and then trickling, breaking an answer off, sending
// bytes that are no answer), and against a machine with no print server at all, told apart
// from a named server that does not answer. Every case points the CUPS settings, the
// machine's own socket and port at places of its own, so that a print server running on
// this machine changes nothing.

#include "base/errors.h"
#include "printing/cups/cups_printer_backend.h"
#include "printing/printer.h"
#include "tests/support/environment_setting.h"
#include "tests/support/fake_print_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace kelvorin::test {
namespace {

using namespace std::chrono_literals;
using Then = FakePrintServer::Then;

// The CUPS settings of one case, all in the case's folder: CUPS_SERVER as given, client
// configurations only where the case writes them, localhost's IPP port refusing.
class Places {
public:
    explicit Places(const std::optional<QString>& server)
        : server_("CUPS_SERVER",
                  server ? std::optional(QFile::encodeName(*server).toStdString()) : std::nullopt)
        , home_("HOME", QFile::encodeName(folder_.path()).toStdString())
        , root_("CUPS_SERVERROOT", QFile::encodeName(folder_.path()).toStdString())
        , port_("IPP_PORT", std::to_string(refusing_.Port())) {
        places_ = PrintServerPlaces::OfThisProcess();
        places_.localSocket = Path("local.sock").toStdString();
    }

    QString Path(const QString& name) const { return folder_.filePath(name); }
    const PrintServerPlaces& Of() const { return places_; }

    void Write(const QString& name, const QByteArray& text) const {
        QDir(folder_.path()).mkpath(QFileInfo(Path(name)).path());
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private:
    QTemporaryDir folder_;
    test::RefusingPort refusing_;
    PrintServerPlaces places_;
    EnvironmentSetting server_;
    EnvironmentSetting home_;
    EnvironmentSetting root_;
    EnvironmentSetting port_;
};

// Prints a small page; the failure's message, empty when it printed.
QString PrintFailure(TPrinter& printer) {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::white);
    try {
        printer.PrintPage("", picture, QSize(25, 19));
    } catch (const EPrinter& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

const QString kUnreachable = "The print server cannot be reached";
const QString kNoDefault = "There is no default printer currently selected";

// Far beyond what any request is given, so that only the backend's own bound ends a
// request the server holds.
PrintTimes Patient() {
    return {120s, 1s, 300s, 1s};
}

} // namespace

class CupsServerFaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A server that never leaves a quarter of a second without a byte, from the first
    // request or after answering some, is told like one that is silent, within the few
    // seconds each request is given, not when the server chooses to stop. So is one whose
    // answer breaks off or cannot be read. Afterwards the printer object is free: it ends
    // at once.
    void misbehavingServerIsUnreachable_data() {
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("then");

        QTest::newRow("trickles from the first request") << 0 << int(Then::Trickle);
        QTest::newRow("answers once, then trickles") << 1 << int(Then::Trickle);
        QTest::newRow("answers twice, then trickles") << 2 << int(Then::Trickle);
        QTest::newRow("breaks its answer off") << 0 << int(Then::CloseMidAnswer);
        QTest::newRow("answers with random bytes") << 0 << int(Then::Garble);
    }

    void misbehavingServerIsUnreachable() {
        QFETCH(int, answered);
        QFETCH(int, then);
        const Places places(std::nullopt);
        const QString socket = places.Path("cups.sock");
        // The trickle lasts far longer than a request may take.
        const FakePrintServer server(socket.toStdString(), answered, static_cast<Then>(then), 60s);
        QVERIFY(server.Listening());
        places.Write("client.conf", "ServerName " + QFile::encodeName(socket) + "\n");
        auto printer = std::make_unique<TPrinter>(
            std::make_unique<CupsPrinterBackend>(places.Of()), [](const std::string&) {},
            Patient());

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(PrintFailure(*printer), kUnreachable);
        const qint64 told = clock.restart();
        printer.reset();
        const qint64 ended = clock.elapsed();

        qInfo("told after %lld ms, printer object ended %lld ms later; %d requests", told, ended,
              server.Requests());
        QVERIFY(server.Requests() > answered);
        // Generous bounds, yet far below the minute the server keeps trickling.
        QVERIFY2(told < 30000, qPrintable(QString::number(told)));
        QVERIFY2(ended < 5000, qPrintable(QString::number(ended)));
    }

    // No server named and none on this machine, neither on its socket nor on localhost's
    // port: no default printer, as on a machine without printing. A server named, in any
    // of the places CUPS reads, that does not answer cannot be reached.
    void noPrintServerAtAllIsNoDefaultPrinter_data() {
        QTest::addColumn<QString>("namedIn");
        QTest::addColumn<QString>("message");

        QTest::newRow("named nowhere") << "" << kNoDefault;
        QTest::newRow("named in CUPS_SERVER") << "environment" << kUnreachable;
        QTest::newRow("named in the user's client.conf") << ".cups/client.conf" << kUnreachable;
        QTest::newRow("named in the system's client.conf") << "client.conf" << kUnreachable;
    }

    void noPrintServerAtAllIsNoDefaultPrinter() {
        QFETCH(QString, namedIn);
        QFETCH(QString, message);
        const QTemporaryDir elsewhere;
        const QString gone = elsewhere.filePath("gone.sock");
        const Places places(namedIn == "environment" ? std::optional(gone) : std::nullopt);
        if (!namedIn.isEmpty() && namedIn != "environment") {
            places.Write(namedIn, "ServerName " + QFile::encodeName(gone) + "\n");
        }
        TPrinter printer(
            std::make_unique<CupsPrinterBackend>(places.Of()), [](const std::string&) {},
            Patient());
        QCOMPARE(PrintFailure(printer), message);
    }

    // With none named, the machine's own server on its socket is the one asked.
    void theMachinesOwnServerIsAskedWhenNoneIsNamed() {
        const Places places(std::nullopt);
        const FakePrintServer local(places.Of().localSocket, 100, Then::CloseMidAnswer);
        QVERIFY(local.Listening());
        TPrinter printer(
            std::make_unique<CupsPrinterBackend>(places.Of()), [](const std::string&) {},
            Patient());
        QCOMPARE(PrintFailure(printer), kNoDefault);
        QVERIFY(local.Requests() > 0);
    }
};

} // namespace kelvorin::test

QTEST_GUILESS_MAIN(kelvorin::test::CupsServerFaultsTest)
#include "cups_server_faults_test.moc"
