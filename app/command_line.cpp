#include "app/command_line.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace kelvorin {

namespace {

// Set by the build: the project's version, and the shared log that Results.txt beside the
// installed program links to.
constexpr std::string_view kVersion = KELVORIN_VERSION;
constexpr std::string_view kSharedLog = KELVORIN_SHARED_LOG;

// The exit status of a command line not understood, as for any command-line tool.
constexpr int kUsageError = 2;

constexpr std::string_view kHelpBeforeLog =
    "Usage: kelvorin [--help | --version | --verify [--report FILE]]\n"
    "       kelvorin --outcomes FILE [--export csv] [--output FILE] [--plot OUT.png|OUT.svg]\n"
    "Chooses the power of the posterior-chamber intraocular lens to implant, by the SRK II\n"
    "formula, in one window. Calc reads the fields with a decimal comma; Save appends one\n"
    "line per case to Results.txt in the program's folder. Installed, that is a link to\n";
constexpr std::string_view kHelpAfterLog =
    ",\nkept for the group kelvorin: see kelvorin(1).\n"
    "\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
    "      --verify       check this installation and print a report (see kelvorin(1))\n"
    "      --report FILE  with --verify, also write the report to FILE\n"
    "      --outcomes FILE  report the accuracy of Calc's predictions on operated eyes\n"
    "                     read from the CSV file FILE (- for standard input), and the\n"
    "                     personal A-constant of each lens model (see kelvorin(1))\n"
    "      --export csv   with --outcomes, write the figures as CSV\n"
    "      --output FILE  with --outcomes, write the report or CSV to FILE\n"
    "      --plot FILE    with --outcomes, also draw the errors into FILE (.png or .svg)\n";

} // namespace

namespace {

// An option that takes a value, as "--name VALUE" or "--name=VALUE". Returns whether argument
// (at index i) is that option; the value is empty when none was given.
bool TakeValue(std::span<const std::string_view> arguments, std::size_t& i, std::string_view name,
               std::optional<std::string>& value) {
    const std::string_view argument = arguments[i];
    if (argument == name) {
        value = i + 1 < arguments.size() ? std::string(arguments[++i]) : std::string();
        return true;
    }
    if (argument.starts_with(name) && argument.size() > name.size() &&
        argument[name.size()] == '=') {
        value = std::string(argument.substr(name.size() + 1));
        return true;
    }
    return false;
}

bool EndsWith(std::string_view text, std::string_view end) {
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

} // namespace

CommandLineRequest ParseCommandLine(std::span<const std::string_view> arguments) {
    constexpr std::string_view kReport = "--report";
    const auto refuse = [](std::string_view argument, Refusal why) {
        return CommandLineRequest{CommandLineAction::Refuse, std::string(argument), why, {}, {}};
    };
    // The outcomes report's options; --export csv is the form of its figures.
    std::optional<std::string> outcomesFile;
    std::optional<std::string> exportFormat;
    std::optional<std::string> outputFile;
    std::optional<std::string> plotFile;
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
    bool help = false;
    bool version = false;
    bool verify = false;
    std::optional<std::string> reportFile;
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
        } else if (!optionsEnded && argument == kReport) {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                return refuse(argument, Refusal::MissingFile);
            }
            reportFile = std::string(arguments[++i]);
        } else if (!optionsEnded && argument.starts_with("--report=")) {
            if (argument.size() == kReport.size() + 1) {
                return refuse(kReport, Refusal::MissingFile);
            }
            reportFile = std::string(argument.substr(kReport.size() + 1));
        } else if (const auto outcomes = optionsEnded ? std::nullopt : takeOutcomesOption(i)) {
            if (outcomes->Action == CommandLineAction::Refuse) {
                return *outcomes;
            }
        } else {
            return refuse(argument, Refusal::Unknown);
        }
    }
    if (help) {
        return {CommandLineAction::ShowHelp, {}, Refusal::None, {}, {}};
    }
    if (version) {
        return {CommandLineAction::ShowVersion, {}, Refusal::None, {}, {}};
    }
    if (exportFormat && *exportFormat != "csv") {
        return refuse(*exportFormat, Refusal::UnknownExport);
    }
    if (plotFile && !EndsWith(*plotFile, ".png") && !EndsWith(*plotFile, ".svg")) {
        return refuse(*plotFile, Refusal::UnknownPicture);
    }
    if (!outcomesFile) {
        for (auto [name, given] : {std::pair{"--export", exportFormat.has_value()},
                                   std::pair{"--output", outputFile.has_value()},
                                   std::pair{"--plot", plotFile.has_value()}}) {
            if (given) {
                return refuse(name, Refusal::WithoutOutcomes);
            }
        }
    } else if (verify || reportFile) {
        return refuse("--outcomes", Refusal::OutcomesWithCheck);
    } else {
        return {CommandLineAction::Outcomes,
                {},
                Refusal::None,
                {},
                OutcomesRequest{*outcomesFile, exportFormat.has_value(), outputFile, plotFile}};
    }
    if (reportFile && !verify) {
        return refuse(kReport, Refusal::ReportWithoutCheck);
    }
    if (verify) {
        return {CommandLineAction::Verify, {}, Refusal::None, reportFile, {}};
    }
    return {};
}

CommandLineAnswer AnswerCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    const CommandLineRequest request = ParseCommandLine(arguments);
    switch (request.Action) {
    case CommandLineAction::RunWindow:
        return {};
    case CommandLineAction::ShowHelp:
        return {0,  std::string(kHelpBeforeLog).append(kSharedLog).append(kHelpAfterLog),
                {}, false,
                {}, {}};
    case CommandLineAction::ShowVersion:
        return {0, std::string("kelvorin ").append(kVersion).append("\n"), {}, false, {}, {}};
    case CommandLineAction::Verify:
        return {std::nullopt, {}, {}, true, request.ReportFile, {}};
    case CommandLineAction::Outcomes:
        return {std::nullopt, {}, {}, false, {}, request.Outcomes};
    case CommandLineAction::Refuse:
        break;
    }
    const std::string_view listed = " (kelvorin --help lists the options)\n";
    const auto refused = [&](const std::string& line) {
        return CommandLineAnswer{kUsageError, {}, "kelvorin: " + line + std::string(listed),
                                 false,       {}, {}};
    };
    // One line, so that whatever started the program can show it as it stands: a control
    // character in the argument cannot break it or move the terminal's cursor.
    std::string shown = request.Refused;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
            c = '?';
        }
    }
    switch (request.Why) {
    case Refusal::MissingFile:
        if (request.Refused == "--export") {
            return refused("option '--export' needs a format: csv");
        }
        return refused("option '" + request.Refused + "' needs a file name");
    case Refusal::ReportWithoutCheck:
        return refused("option '--report' goes with --verify");
    case Refusal::WithoutOutcomes:
        return refused("option '" + request.Refused + "' goes with --outcomes");
    case Refusal::UnknownExport:
        return refused("--export knows the format csv, not '" + shown + "'");
    case Refusal::UnknownPicture:
        return refused("--plot writes a .png or .svg file, not '" + shown + "'");
    case Refusal::OutcomesWithCheck:
        return refused("option '--outcomes' does not go with --verify or --report");
    case Refusal::None:
    case Refusal::Unknown:
        break;
    }
    const bool option = shown.starts_with('-');
    return refused(std::string(option ? "unknown option '" : "unexpected argument '") + shown +
                   "'");
}

bool WriteOutput(std::FILE* stream, std::string_view text, std::string_view what) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    int error = written ? 0 : errno;
    if (std::fflush(stream) != 0 && error == 0) {
        error = errno;
    }
    if (!written || std::ferror(stream) != 0 || error != 0) {
        std::fprintf(stderr, "kelvorin: cannot write %.*s: %s\n", static_cast<int>(what.size()),
                     what.data(), std::strerror(error != 0 ? error : EIO));
        return false;
    }
    return true;
}

} // namespace kelvorin
