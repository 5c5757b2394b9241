/*
 * Turns the program's arguments into an answer that main acts on before any window exists.
 * AnswerCommandLine hands the arguments to ParseCommandLine, which first reads them one by one and
 * then judges the combination; the result is one request naming an action or the reason for
 * refusing. From it come either finished texts with an exit status, or the fields telling main
 * which command to run. A refusal travels as an ordinary request, and nothing is printed until the
 * answer is back in main, which writes its text through WriteOutput.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace kelvorin {

namespace {

// Set by the build: the project's version, the shared log that Results.txt beside the
// installed program links to, and the administrator's configuration file.
constexpr std::string_view kVersion = KELVORIN_VERSION;
constexpr std::string_view kSharedLog = KELVORIN_SHARED_LOG;
constexpr std::string_view kConfigFile = KELVORIN_CONFIG_FILE;

// The exit status of a command line not understood, as for any command-line tool.
constexpr int kUsageError = 2;

// The help is cut where the two paths set by the build go in, so the pieces only read well joined
// in order: this one ends just before the log's path, and the next opens with the comma that
// follows it.
constexpr std::string_view kHelpBeforeLog =
    "Usage: kelvorin [--help | --version | --verify [--report FILE] | --find TEXT\n"
    "                 | --export csv [--output FILE] [--date-format PATTERN]]\n"
    "       kelvorin --outcomes FILE [--export csv] [--output FILE] [--plot OUT.png|OUT.svg]\n"
    "Chooses the power of the posterior-chamber intraocular lens to implant, by the SRK II\n"
    "formula, in one window. Calc reads the fields with a decimal comma; Save appends one\n"
    "line per case to Results.txt in the program's folder. Installed, that is a link to\n";
constexpr std::string_view kHelpAfterLog =
    ",\nkept for the group kelvorin: see kelvorin(1). The setting date-format in\n";
constexpr std::string_view kHelpAfterConfig =
    "\ngives every save one date form (yyyy-MM-dd recommended); without it each user's\n"
    "short date format is used.\n"
    "\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
    "      --verify       check this installation and print a report (see kelvorin(1))\n"
    "      --report FILE  with --verify, also write the report to FILE\n"
    "      --find TEXT    print the saved records whose patient name contains TEXT, in\n"
    "                     any case, oldest first; exit 1 when there is none\n"
    "      --export csv   write the whole results log as CSV to standard output\n"
    "      --output FILE  with --export csv, write it to FILE instead\n"
    "      --date-format PATTERN\n"
    "                     with --export csv, read the dates as PATTERN writes them\n"
    "                     (yyyy-MM-dd, dd.MM.yy, M/d/yy, ...): for a log saved under\n"
    "                     another date form\n"
    "      --outcomes FILE  report the accuracy of Calc's predictions on operated eyes\n"
    "                     read from the CSV file FILE (- for standard input), and the\n"
    "                     personal A-constant of each lens model (see kelvorin(1))\n"
    "      --export csv   with --outcomes, write the figures as CSV\n"
    "      --output FILE  with --outcomes, write the report or CSV to FILE\n"
    "      --plot FILE    with --outcomes, also draw the errors into FILE (.png or .svg)\n";

// An option that takes a value, as "--name VALUE" or "--name=VALUE". Returns whether argument
// (at index i) is that option; the value is empty when none was given.
bool TakeValue(std::span<const std::string_view> arguments, std::size_t& i, std::string_view name,
               std::optional<std::string>& value) {
    const std::string_view argument = arguments[i];
    // The next argument is taken as it stands, even when it begins with a dash: "--outcomes -"
    // gives "-", and "--find --verify" searches for "--verify". Moving i past it keeps the
    // caller's loop from reading it again. With nothing following, the value is set but empty,
    // which the callers refuse.
    if (argument == name) {
        value = i + 1 < arguments.size() ? std::string(arguments[++i]) : std::string();
        return true;
    }
    // The equals sign must follow the name at once, so "--finder=x" is not taken for --find.
    // "--find=" gives an empty value, just as a missing one does.
    if (argument.starts_with(name) && argument.size() > name.size() &&
        argument[name.size()] == '=') {
        value = std::string(argument.substr(name.size() + 1));
        return true;
    }
    return false;
}

// Ignores case for A to Z only, by lowering the letters of text; end is compared as it stands and
// so must be given in lower case. "Plot.PNG" ends with ".png" this way.
bool EndsWith(std::string_view text, std::string_view end) {
    // A shorter text cannot match, and without this test the subtraction below would wrap round,
    // both sizes being unsigned.
    if (text.size() < end.size()) {
        return false;
    }
    for (std::size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != end[i]) {
            return false;
        }
    }
    return true;
}

CommandLineRequest Request(CommandLineAction action, std::string refused = {},
                           Refusal why = Refusal::None) {
    CommandLineRequest request;
    request.Action = action;
    request.Refused = std::move(refused);
    request.Why = why;
    return request;
}

// What an option without its value needed.
std::string_view ValueNeeded(std::string_view option) {
    if (option == "--find") {
        return "a text to search for";
    }
    if (option == "--export") {
        return "a format: csv";
    }
    if (option == "--date-format") {
        return "a date pattern such as yyyy-MM-dd";
    }
    return "a file name";
}

// One line, so that whatever started the program can show it as it stands: a control
// character in the argument cannot break it or move the terminal's cursor.
std::string Shown(std::string text) {
    for (char& c : text) {
        // Through unsigned char, since a plain char may be signed: the bytes of a UTF-8 name above
        // 0x7f would then count as below 0x20 and turn into question marks.
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
            c = '?';
        }
    }
    return text;
}

// Why the line is refused, for the one line on standard error.
std::string RefusalText(const CommandLineRequest& request) {
    // Needed for text the user typed. The cases below that use Refused directly hold one of the
    // parser's own option names.
    const std::string shown = Shown(request.Refused);
    switch (request.Why) {
    case Refusal::MissingFile:
        return "option '" + request.Refused + "' needs " +
               std::string(ValueNeeded(request.Refused));
    case Refusal::ReportWithoutCheck:
        return "option '--report' goes with --verify";
    case Refusal::WithoutOutcomes:
        return "option '" + request.Refused + "' goes with --outcomes";
    case Refusal::UnknownExport:
        return "--export knows the format csv, not '" + shown + "'";
    case Refusal::UnknownPicture:
        return "--plot writes a .png or .svg file, not '" + shown + "'";
    case Refusal::OutcomesWithCheck:
        return "option '--outcomes' does not go with --verify or --report";
    case Refusal::WithoutExport:
        return "option '" + request.Refused + "' goes with " +
               (request.Refused == "--output" ? "--export csv or --outcomes" : "--export csv");
    case Refusal::TwoActions:
        return "--verify, --find, --export csv and --outcomes go one at a time, so '" +
               request.Refused + "' is refused";
    case Refusal::None:
    case Refusal::Unknown:
        break;
    }
    return (shown.starts_with('-') ? "unknown option '" : "unexpected argument '") + shown + "'";
}

} // namespace

// Works in two passes. The loop only records what was given and refuses what it cannot read; the
// combinations are judged afterwards, when all options are known, so their order on the line does
// not decide whether they go together. A value given twice keeps the last: "--find a --find b"
// looks for b.
CommandLineRequest ParseCommandLine(std::span<const std::string_view> arguments) {
    constexpr std::string_view kReport = "--report";
    const auto refuse = [](std::string_view argument, Refusal why) {
        return Request(CommandLineAction::Refuse, std::string(argument), why);
    };
    // The outcomes report's options; --export csv is the form of its figures, or without
    // --outcomes the export of the results log.
    std::optional<std::string> outcomesFile;
    std::optional<std::string> exportFormat;
    std::optional<std::string> outputFile;
    std::optional<std::string> plotFile;
    // Gives nothing when the argument is none of these four, a refusal when its value is missing,
    // and otherwise a default request that merely says the option was taken. As i is passed by
    // reference, it then stands on the last argument used up.
    const auto takeOutcomesOption = [&](std::size_t& i) -> std::optional<CommandLineRequest> {
        for (auto [name, value] :
             {std::pair{"--outcomes", &outcomesFile}, std::pair{"--export", &exportFormat},
              std::pair{"--output", &outputFile}, std::pair{"--plot", &plotFile}}) {
            if (TakeValue(arguments, i, name, *value)) {
                if ((*value)->empty()) {
                    return refuse(name, Refusal::MissingFile);
                }
                return CommandLineRequest{};
            }
        }
        return std::nullopt;
    };
    // Finding saved cases, and the date form an export of the log reads its dates with.
    std::optional<std::string> findText;
    std::optional<std::string> dateFormat;
    bool help = false;
    bool version = false;
    bool verify = false;
    std::optional<std::string> reportFile;
    // The actions in the order given, for the one that comes second.
    std::vector<std::string_view> actions;
    // Once "--" has been seen, each branch but the last is closed, so whatever follows is refused,
    // even a second "--"; a lone "--" still opens the window.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            help = true;
        } else if (!optionsEnded && argument == "--version") {
            version = true;
        } else if (!optionsEnded && argument == "--verify") {
            verify = true;
            actions.push_back("--verify");
        } else if (!optionsEnded && argument == kReport) {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                return refuse(argument, Refusal::MissingFile);
            }
            reportFile = std::string(arguments[++i]);
        } else if (!optionsEnded && argument.starts_with("--report=")) {
            // "--report=" is nine characters, one more than the eight of --report, so that length
            // means nothing follows the sign.
            if (argument.size() == kReport.size() + 1) {
                return refuse(kReport, Refusal::MissingFile);
            }
            reportFile = std::string(argument.substr(kReport.size() + 1));
        } else if (const auto outcomes = optionsEnded ? std::nullopt : takeOutcomesOption(i)) {
            if (outcomes->Action == CommandLineAction::Refuse) {
                return *outcomes;
            }
        } else if (!optionsEnded && TakeValue(arguments, i, "--find", findText)) {
            if (findText->empty()) {
                return refuse("--find", Refusal::MissingFile);
            }
            actions.push_back("--find");
        } else if (!optionsEnded && TakeValue(arguments, i, "--date-format", dateFormat)) {
            if (dateFormat->empty()) {
                return refuse("--date-format", Refusal::MissingFile);
            }
        } else {
            return refuse(argument, Refusal::Unknown);
        }
    }
    // Asked only after the loop, so an unknown argument anywhere still refuses the line, but
    // before the checks of combinations, so "--help --plot x.gif" prints the help.
    if (help) {
        return Request(CommandLineAction::ShowHelp);
    }
    if (version) {
        return Request(CommandLineAction::ShowVersion);
    }
    if (exportFormat && *exportFormat != "csv") {
        return refuse(*exportFormat, Refusal::UnknownExport);
    }
    if (plotFile && !EndsWith(*plotFile, ".png") && !EndsWith(*plotFile, ".svg")) {
        return refuse(*plotFile, Refusal::UnknownPicture);
    }
    // Stands before the general check for two actions, so that --outcomes with --verify gets the
    // message naming both; --report is not an action and would not be caught there.
    if (outcomesFile && (verify || reportFile)) {
        return refuse("--outcomes", Refusal::OutcomesWithCheck);
    }
    // --export csv is an action of its own only without --outcomes.
    if (outcomesFile) {
        // Both are added after the loop and so stand behind --verify and --find wherever they were
        // typed: "--export csv --find Smith" is refused with --export as the second action.
        actions.push_back("--outcomes");
    } else if (exportFormat) {
        actions.push_back("--export");
    }
    // Repeating one action is asking for it once; two different ones are refused.
    for (const std::string_view action : actions) {
        // Comparing with the first is enough: if none differs from it, all are the same. An empty
        // list passes, and after this loop at most one action is left.
        if (action != actions.front()) {
            return refuse(action, Refusal::TwoActions);
        }
    }
    if (!outcomesFile && plotFile) {
        return refuse("--plot", Refusal::WithoutOutcomes);
    }
    if (!outcomesFile && !exportFormat && outputFile) {
        return refuse("--output", Refusal::WithoutExport);
    }
    // With --outcomes this is refused even beside --export csv, which then no longer means an
    // export of the log.
    if (dateFormat && (outcomesFile || !exportFormat)) {
        return refuse("--date-format", Refusal::WithoutExport);
    }
    if (outcomesFile) {
        CommandLineRequest request = Request(CommandLineAction::Outcomes);
        request.Outcomes =
            OutcomesRequest{*outcomesFile, exportFormat.has_value(), outputFile, plotFile};
        return request;
    }
    if (reportFile && !verify) {
        return refuse(kReport, Refusal::ReportWithoutCheck);
    }
    if (verify) {
        CommandLineRequest request = Request(CommandLineAction::Verify);
        request.ReportFile = reportFile;
        return request;
    }
    if (findText) {
        CommandLineRequest request = Request(CommandLineAction::Find);
        request.FindText = findText;
        return request;
    }
    if (exportFormat) {
        CommandLineRequest request = Request(CommandLineAction::Export);
        request.OutputFile = outputFile;
        request.DateFormat = dateFormat;
        return request;
    }
    return {};
}

CommandLineAnswer AnswerCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    const CommandLineRequest request = ParseCommandLine(arguments);
    CommandLineAnswer answer;
    switch (request.Action) {
    case CommandLineAction::RunWindow:
        // Status stays empty, as it does for the actions handed on below; main opens the window
        // when it finds neither a status nor any of those commands set.
        return answer;
    case CommandLineAction::ShowHelp:
        answer.Status = 0;
        answer.Out = std::string(kHelpBeforeLog)
                         .append(kSharedLog)
                         .append(kHelpAfterLog)
                         .append(kConfigFile)
                         .append(kHelpAfterConfig);
        return answer;
    case CommandLineAction::ShowVersion:
        answer.Status = 0;
        answer.Out = std::string("kelvorin ").append(kVersion).append("\n");
        return answer;
    case CommandLineAction::Verify:
        answer.Verify = true;
        answer.ReportFile = request.ReportFile;
        return answer;
    case CommandLineAction::Outcomes:
        answer.Outcomes = request.Outcomes;
        return answer;
    case CommandLineAction::Find:
    case CommandLineAction::Export:
        answer.Records = request;
        return answer;
    case CommandLineAction::Refuse:
        break;
    }
    answer.Status = kUsageError;
    answer.Err = "kelvorin: " + RefusalText(request) + " (kelvorin --help lists the options)\n";
    return answer;
}

bool WriteOutput(std::FILE* stream, std::string_view text, std::string_view what) {
    // Cleared first because a short write need not set errno, and an old value would then be given
    // as the reason.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    int error = written ? 0 : errno;
    // After fwrite the text may still lie in the stream's buffer, so a full disk may show only
    // here. An error from the write itself is kept, as it came first.
    if (std::fflush(stream) != 0 && error == 0) {
        error = errno;
    }
    // The stream's error mark also stays set from an earlier failure, so text lost before this
    // call is reported as well. When no error number is known, the message falls back on EIO.
    if (!written || std::ferror(stream) != 0 || error != 0) {
        std::fprintf(stderr, "kelvorin: cannot write %.*s: %s\n", static_cast<int>(what.size()),
                     what.data(), std::strerror(error != 0 ? error : EIO));
        return false;
    }
    return true;
}

} // namespace kelvorin
