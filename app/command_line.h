#pragma once

// The program's command line, read before Qt starts: --help, --version, the installation
// check --verify, finding (--find) and exporting (--export csv) the saved cases, and the
// outcomes report --outcomes are answered without a window system, and the window takes no
// argument.

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelvorin {

enum class CommandLineAction {
    RunWindow,
    ShowHelp,
    ShowVersion,
    // The installation check, with its report also written to a file if asked.
    Verify,
    // The outcomes report of operated eyes read from a CSV file.
    Outcomes,
    // The saved records whose patient name contains a text.
    Find,
    // The whole results log as data, to standard output or a file.
    Export,
    // An argument the program does not know; the window does not start.
    Refuse,
};

// Why a line is refused.
enum class Refusal {
    None,
    Unknown,            // an option or argument the program does not know
    MissingFile,        // an option without its file name, text, format or pattern
    ReportWithoutCheck, // --report without --verify
    WithoutOutcomes,    // --plot without --outcomes
    UnknownExport,      // --export with another format than csv
    UnknownPicture,     // --plot FILE whose name ends neither in .png nor .svg
    OutcomesWithCheck,  // --outcomes together with --verify or --report
    WithoutExport,      // --output without --export or --outcomes, --date-format without
                        // --export csv of the log
    TwoActions,         // more than one of --verify, --find, --export csv and --outcomes
};

// kelvorin --outcomes FILE [--export csv] [--output FILE] [--plot OUT.png|OUT.svg].
struct OutcomesRequest {
    std::string InputFile; // "-" for standard input
    bool Csv = false;      // --export csv: the figures as CSV instead of the text report
    std::optional<std::string> OutputFile;
    std::optional<std::string> PlotFile;

    bool operator==(const OutcomesRequest&) const = default;
};

struct CommandLineRequest {
    CommandLineAction Action = CommandLineAction::RunWindow;
    // The first argument not understood, for the error line.
    std::string Refused;
    Refusal Why = Refusal::None;
    // --report FILE (or --report=FILE): where --verify also writes its report.
    std::optional<std::string> ReportFile;
    std::optional<OutcomesRequest> Outcomes;
    // --find TEXT: the text the patient names are searched for.
    std::optional<std::string> FindText;
    // --export csv of the log: where it goes instead of standard output (--output FILE), and
    // the short date pattern its dates are read with (--date-format PATTERN).
    std::optional<std::string> OutputFile;
    std::optional<std::string> DateFormat;

    bool operator==(const CommandLineRequest&) const = default;
};

// The arguments after the program's name. One argument not understood refuses the whole
// line, wherever it stands; otherwise --help wins over --version, and that over the actions
// --verify, --find, --export csv and --outcomes, of which one line asks for one at most
// (--export csv with --outcomes is the form of the outcomes report).
CommandLineRequest ParseCommandLine(std::span<const std::string_view> arguments);

// What the program answers to its command line before any window.
struct CommandLineAnswer {
    // The exit status when the program is to end here (0 after help or version, 2 after an
    // argument not understood); nothing when the window or the check is to run.
    std::optional<int> Status;
    // The texts for standard output and standard error.
    std::string Out;
    std::string Err;
    // The installation check is to run, and where its report also goes.
    bool Verify = false;
    std::optional<std::string> ReportFile;
    // The outcomes report is to be made.
    std::optional<OutcomesRequest> Outcomes;
    // --find or --export csv of the log is to run, as the request says.
    std::optional<CommandLineRequest> Records;
};

// Answers what the command line asks for. The texts are returned rather than written so
// that the program needs no C++ streams: their set-up at start-up costs every window.
CommandLineAnswer AnswerCommandLine(int argc, const char* const* argv);

// Writes text to stream and flushes it. When that fails (a full disk, a closed pipe, a
// stream closed by the caller), says so on standard error, naming what was written, and
// returns false: an answer that did not arrive must not look like one that did.
bool WriteOutput(std::FILE* stream, std::string_view text, std::string_view what);

} // namespace kelvorin
