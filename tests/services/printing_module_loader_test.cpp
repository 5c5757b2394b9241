// Loading the printing module from the program's folder: the module built beside this test,
// and the reason Print gives when what lies there is missing or is not the module.

#include "base/errors.h"
#include "services/printing_module.h"
#include "services/printing_module_loader.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

namespace kelvorin::test {

class PrintingModuleLoaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // No print server: the printers asked for are none, whatever this machine has.
        qputenv("CUPS_SERVER", "/nonexistent/kelvorin-test-cups.sock");
    }

    void moduleBesideTheProgramGivesThePrintingSupport() {
        const auto backend = LoadPrintingModule(KELVORIN_PRINTING_MODULE_DIR);
        QVERIFY(backend != nullptr);
        QCOMPARE(backend->DefaultPrinterName(), std::string());
        QCOMPARE(backend->InstalledPrinterNames(), std::vector<std::string>());
    }

    void unusableModuleIsReportedByPrint_data() {
        // What stands where the module should be: "nothing", "text" or "another library".
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("reasonNames");

        QTest::newRow("no module") << "nothing" << kPrintingModuleFile;
        QTest::newRow("a file that is no library") << "text" << kPrintingModuleFile;
        // A library, but not the program's: it has no entry.
        QTest::newRow("another library") << "another library" << kMakePrinterBackendEntry;
    }

    void unusableModuleIsReportedByPrint() {
        QFETCH(QString, standing);
        QFETCH(QString, reasonNames);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString module = folder.filePath(kPrintingModuleFile);
        if (standing == "text") {
            QFile file(module);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("not a library\n") > 0);
        } else if (standing == "another library") {
            const QString qtCore =
                QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6";
            QVERIFY(QFile::link(qtCore, module));
        }

        const auto backend = LoadPrintingModule(folder.path().toStdString());
        QVERIFY(backend != nullptr);
        // Every query fails the same way, so that Print reports it whichever it asks first.
        for (int query = 0; query < 3; ++query) {
            try {
                if (query == 0) {
                    backend->DefaultPrinterName();
                } else if (query == 1) {
                    backend->InstalledPrinterNames();
                } else {
                    backend->MakeDevice("Office");
                }
                QFAIL("the query did not fail");
            } catch (const EPrinter& error) {
                const QString message = QString::fromStdString(error.what());
                QVERIFY2(message.startsWith("The printing support could not be loaded: "),
                         qPrintable(message));
                QVERIFY2(message.contains(reasonNames), qPrintable(message));
            }
        }
    }
};

} // namespace kelvorin::test

QTEST_MAIN(kelvorin::test::PrintingModuleLoaderTest)
#include "printing_module_loader_test.moc"
