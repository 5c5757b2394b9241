// Loading the printing module from the program's folder: the module built beside this test,
// the reason Print gives when what lies there is missing or is not the module, and the
// module loaded once it is back.

#include "base/errors.h"
#include "printing/printing_module.h"
#include "printing/printing_module_loader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

namespace kelvorin::test {

class PrintingModuleLoaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // A print server named that is not there, whatever this machine has: the module's
        // answers come from libcups without waiting on any server.
        qputenv("CUPS_SERVER", "/nonexistent/kelvorin-test-cups.sock");
    }

    void moduleBesideTheProgramGivesThePrintingSupport() {
        const auto backend = LoadPrintingModule(KELVORIN_PRINTING_MODULE_DIR);
        QVERIFY(backend != nullptr);
        // The server named does not answer.
        QCOMPARE(backend->DefaultPrinterName(), std::nullopt);
        QCOMPARE(backend->InstalledPrinterNames(), std::nullopt);
    }

    void unusableModuleIsReportedUntilItIsBack_data() {
        // What stands where the module should be: "nothing", "text", "another library",
        // "cut short" (the module's first 1000 bytes), "changed" (the module with one byte
        // changed near its end) or "foreign" (a module of another interface version,
        // recorded as the one the program was built with, so that its entry is looked for).
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("reason");

        QTest::newRow("no module") << "nothing"
                                   << "is missing";
        QTest::newRow("a file that is no library") << "text"
                                                   << "is damaged";
        QTest::newRow("another library") << "another library"
                                         << "is damaged";
        QTest::newRow("module cut short") << "cut short"
                                          << "is damaged: 1000 bytes instead of";
        QTest::newRow("module changed") << "changed"
                                        << "is not the printing module built with this program";
        QTest::newRow("module of another interface version")
            << "foreign" << QString("has no entry ") + kMakePrinterBackendEntry + ": ";
    }

    void unusableModuleIsReportedUntilItIsBack() {
        QFETCH(QString, standing);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString module = folder.filePath(kPrintingModuleFile);
        const QString built = QString(KELVORIN_PRINTING_MODULE_DIR) + '/' + kPrintingModuleFile;
        PrintingModuleRecord expected = kBuiltPrintingModule;
        QByteArray foreignHash;
        if (standing == "text") {
            QFile file(module);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("not a library\n") > 0);
        } else if (standing == "another library") {
            const QString qtCore =
                QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6";
            QVERIFY(QFile::link(qtCore, module));
        } else if (standing == "cut short" || standing == "changed") {
            QFile original(built);
            QVERIFY(original.open(QIODevice::ReadOnly));
            QByteArray bytes = original.readAll();
            if (standing == "cut short") {
                bytes.truncate(1000);
            } else {
                bytes[bytes.size() - 100] = static_cast<char>(bytes[bytes.size() - 100] ^ 0x01);
            }
            QFile file(module);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        } else if (standing == "foreign") {
            QVERIFY(QFile::copy(KELVORIN_FOREIGN_PRINTING_MODULE, module));
            QFile file(module);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            foreignHash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
            expected = {static_cast<std::uint64_t>(bytes.size()), foreignHash.constData()};
        }

        const auto backend = LoadPrintingModule(folder.path().toStdString(), expected);
        QVERIFY(backend != nullptr);
        // Every query fails the same way, so that Print reports it whichever it asks first,
        // and tries again.
        for (int query = 0; query < 4; ++query) {
            try {
                if (query % 3 == 0) {
                    backend->DefaultPrinterName();
                } else if (query % 3 == 1) {
                    backend->InstalledPrinterNames();
                } else {
                    backend->MakeDevice("Office");
                }
                QFAIL("the query did not fail");
            } catch (const EPrinter& error) {
                const QString message = QString::fromStdString(error.what());
                QVERIFY2(message.startsWith("The printing support could not be loaded: " + module +
                                            ' ' + reason),
                         qPrintable(message));
            }
        }

        // The program's own module put back, as a package reinstalled while the program
        // runs: the next query loads it.
        QFile::remove(module);
        QVERIFY(QFile::copy(built, module));
        expected = kBuiltPrintingModule;
        QCOMPARE(backend->DefaultPrinterName(), std::nullopt);
    }

    // The program's folder is named by whoever installed or copied it: its name is shown
    // on one line, in its order, and cut where it would push the reason out of the box.
    void folderNameIsShownAsPlainWords_data() {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("shownName");

        QTest::newRow("line break and override")
            << QString::fromUtf8("Kelvorin\n\u202eniboR") << QString::fromUtf8("Kelvorin  niboR");
        QTest::newRow("a name as long as a folder's may be")
            << QString(250, 'k') << QString(250, 'k');
    }

    void folderNameIsShownAsPlainWords() {
        QFETCH(QString, folderName);
        QFETCH(QString, shownName);
        QTemporaryDir parent;
        QVERIFY(parent.isValid());
        QVERIFY(QDir(parent.path()).mkdir(folderName));
        const QString folder = parent.filePath(folderName);

        const auto backend = LoadPrintingModule(QFile::encodeName(folder).toStdString());
        QString path = parent.filePath(shownName) + '/' + kPrintingModuleFile;
        if (path.size() > 200) {
            path = path.left(199) + QString::fromUtf8("\u2026");
        }
        try {
            backend->DefaultPrinterName();
            QFAIL("the query did not fail");
        } catch (const EPrinter& error) {
            QCOMPARE(QString::fromStdString(error.what()),
                     "The printing support could not be loaded: " + path + " is missing");
        }
    }
};

} // namespace kelvorin::test

QTEST_MAIN(kelvorin::test::PrintingModuleLoaderTest)
#include "printing_module_loader_test.moc"
