/*
 * Takes an outcomes request from input text through a CSV table and outcome rows to a report,
 * which is then written as CSV or plain text. Reading, parsing and row conversion can each fail
 * with a problem text, and the first failure ends the run with one line on standard error and
 * nothing written. The report goes out before the picture is drawn, so a picture that fails leaves
 * the report already delivered. Report and picture share one writing routine.
 */
#include "app/outcomes_command.h"

#include "app/outcomes_png.h"
#include "app/private_runtime_folder.h"
#include "base/output_file.h"
#include "base/write_all.h"
#include "calc/float_environment.h"
#include "outcomes/csv_reader.h"
#include "outcomes/input_text.h"
#include "outcomes/outcomes_plot.h"
#include "outcomes/outcomes_report.h"

#include <QGuiApplication>

#include <cstring>
#include <unistd.h>

namespace kelvorin {

namespace {

constexpr int kNoRowUsed = 1;
constexpr int kFailed = 2;

void Say(const std::string& line) {
    const std::string text = "kelvorin: " + line + "\n";
    // Messages go to standard error so that they never mix with a report sent to standard output.
    std::fputs(text.c_str(), stderr);
}

// Writes text to the --output file, or to standard output without one.
bool WriteAnswer(const std::optional<std::string>& file, std::string_view text) {
    if (!file) {
        return WriteOutput(stdout, text, "to standard output");
    }
    const OutputFile output = OpenOutputFile(*file);
    if (output.Descriptor < 0) {
        Say("cannot write to " + Printable(*file) + ": " + output.Problem);
        return false;
    }
    const int error = WriteAll(output.Descriptor, text).Error;
    // The close is checked too, because a file system may report a delayed write error only then.
    // It runs even after a failed write, so the descriptor is released on both paths.
    const bool closed = close(output.Descriptor) == 0;
    if (error != 0 || !closed) {
        // A failed close without a write error has no saved error number here, so it is reported
        // as EIO.
        Say("cannot write to " + Printable(*file) + ": " + std::strerror(error != 0 ? error : EIO));
        return false;
    }
    return true;
}

// The picture: SVG written here, PNG painted by Qt on the offscreen platform, which needs no
// display and is started only for it, with a runtime folder of its own where the session
// gives none.
bool DrawPlot(const std::string& file, const OutcomesReport& report, const char* programName) {
    const PlotPicture picture = LayOutOutcomesPlot(report);
    std::string bytes;
    // Only the test of the ending uses this copy: "Plot.SVG" becomes "plot.svg" and matches, while
    // the file keeps the name as given. Bytes outside A to Z pass unchanged, whatever the locale.
    const std::string lower = [&] {
        std::string text = file;
        for (char& c : text) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return text;
    }();
    if (lower.ends_with(".svg")) {
        bytes = OutcomesPlotSvg(picture);
    } else {
        // Qt picks its platform while the application object is constructed, so this must be set
        // before it. A name without the .svg ending gets PNG.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Declared before the application, so it is destroyed after it and outlasts Qt's use of
        // it.
        const PrivateRuntimeFolder runtime;
        // QGuiApplication keeps references to argc and argv, so both must live as long as it does.
        int argc = 1;
        char* argv[] = {const_cast<char*>(programName), nullptr};
        const QGuiApplication application(argc, argv);
        const QByteArray png = OutcomesPlotPng(picture);
        if (png.isEmpty()) {
            Say("cannot draw the picture for " + Printable(file));
            return false;
        }
        bytes.assign(png.constData(), static_cast<std::size_t>(png.size()));
    }
    return WriteAnswer(file, bytes);
}

} // namespace

int RunOutcomes(const OutcomesRequest& request, const char* programName) {
    // Calc's arithmetic runs in its floating-point environment.
    SetFloatEnvironment();
    const std::string shownInput =
        request.InputFile == "-" ? std::string("standard input") : Printable(request.InputFile);
    const InputText input = ReadInputText(request.InputFile);
    if (!input.Problem.empty()) {
        Say("cannot read " + shownInput + ": " + input.Problem);
        return kFailed;
    }
    const CsvReading csv = ReadCsv(input.Text);
    if (!csv.Table) {
        Say(shownInput + " is not a CSV file of outcomes: " + csv.Problem);
        return kFailed;
    }
    const OutcomeReading rows = ReadOutcomeRows(*csv.Table);
    if (!rows.Rows) {
        Say(shownInput + " is not a CSV file of outcomes: " + rows.Problem);
        return kFailed;
    }
    const OutcomesReport report = MakeOutcomesReport(*rows.Rows);
    if (request.Csv) {
        // The CSV has no place for the rows left out: they are named on standard error.
        for (const LeftOutRow& row : report.LeftOut) {
            Say(shownInput + " line " + std::to_string(row.Line) + ": " + row.Why + "; left out");
        }
    }
    const std::string answer =
        request.Csv ? OutcomesReportCsv(report) : OutcomesReportText(report, shownInput);
    if (!WriteAnswer(request.OutputFile, answer)) {
        return kFailed;
    }
    // Tested after the answer is written: a report without blocks is still delivered, but no
    // picture is attempted.
    if (report.Blocks.empty()) {
        Say("no row of " + shownInput + " could be used");
        return kNoRowUsed;
    }
    if (request.PlotFile && !DrawPlot(*request.PlotFile, report, programName)) {
        return kFailed;
    }
    return 0;
}

} // namespace kelvorin
