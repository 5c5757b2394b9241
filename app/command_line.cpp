/*
 * Turns the program's arguments into an answer for the caller to act on, and writes texts so that
 * a failed write is noticed. Parsing comes first and yields a request without printing or ending
 * anything; the answer is then built from it as an exit status with texts, or as the wish to run
 * the check. An answer with neither a status nor Verify lets the window start.
 */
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

// The help is in two halves because the shared log's path goes between them: a line break before
// it and a comma after it give it a line of its own.
constexpr std::string_view kHelpBeforeLog =
    "Usage: kelvorin [--help | --version | --verify [--report FILE]]\n"
    "Chooses the power of the posterior-chamber intraocular lens to implant, by the SRK II\n"
    "formula, in one window. Calc reads the fields with a decimal comma; Save appends one\n"
    "line per case to Results.txt in the program's folder. Installed, that is a link to\n";
constexpr std::string_view kHelpAfterLog =
    ",\nkept for the group kelvorin: see kelvorin(1).\n"
    "\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
    "      --verify       check this installation and print a report (see kelvorin(1))\n"
    "      --report FILE  with --verify, also write the report to FILE\n";

} // namespace

// The loop only notes the known options, and the choice among them comes after it. So --help
// --bogus is refused although --help came first, and --version --help shows the help.
CommandLineRequest ParseCommandLine(std::span<const std::string_view> arguments) {
    constexpr std::string_view kReport = "--report";
    const auto refuse = [](std::string_view argument, Refusal why) {
        return CommandLineRequest{CommandLineAction::Refuse, std::string(argument), why, {}};
    };
    bool help = false;
    bool version = false;
    bool verify = false;
    std::optional<std::string> reportFile;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A bare -- ends the options. As no other arguments are taken, whatever follows it, even
        // --help or a second --, reaches the last branch and is refused.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            help = true;
        } else if (!optionsEnded && argument == "--version") {
            version = true;
        } else if (!optionsEnded && argument == "--verify") {
            verify = true;
        } else if (!optionsEnded && argument == kReport) {
            // The next argument is the file name whatever it looks like: --report --verify takes
            // --verify as the name, leaves verify false and is refused after the loop.
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                return refuse(argument, Refusal::MissingFile);
            }
            reportFile = std::string(arguments[++i]);
        } else if (!optionsEnded && argument.starts_with("--report=")) {
            // The 1 counts the equals sign: --report= has 8 + 1 characters and names no file,
            // while --report=a.txt gives a.txt from position 9.
            if (argument.size() == kReport.size() + 1) {
                return refuse(kReport, Refusal::MissingFile);
            }
            reportFile = std::string(argument.substr(kReport.size() + 1));
        } else {
            return refuse(argument, Refusal::Unknown);
        }
    }
    if (help) {
        return {CommandLineAction::ShowHelp, {}, Refusal::None, {}};
    }
    if (version) {
        return {CommandLineAction::ShowVersion, {}, Refusal::None, {}};
    }
    if (reportFile && !verify) {
        return refuse(kReport, Refusal::ReportWithoutCheck);
    }
    if (verify) {
        return {CommandLineAction::Verify, {}, Refusal::None, reportFile};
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
        return {
            0, std::string(kHelpBeforeLog).append(kSharedLog).append(kHelpAfterLog), {}, false, {}};
    case CommandLineAction::ShowVersion:
        return {0, std::string("kelvorin ").append(kVersion).append("\n"), {}, false, {}};
    case CommandLineAction::Verify:
        return {std::nullopt, {}, {}, true, request.ReportFile};
    case CommandLineAction::Refuse:
        break;
    }
    const std::string_view listed = " (kelvorin --help lists the options)\n";
    if (request.Why == Refusal::MissingFile) {
        return {kUsageError,
                {},
                "kelvorin: option '--report' needs a file name" + std::string(listed),
                false,
                {}};
    }
    if (request.Why == Refusal::ReportWithoutCheck) {
        return {kUsageError,
                {},
                "kelvorin: option '--report' goes with --verify" + std::string(listed),
                false,
                {}};
    }
    // One line, so that whatever started the program can show it as it stands: a control
    // character in the argument cannot break it or move the terminal's cursor.
    std::string shown = request.Refused;
    for (char& c : shown) {
        // Without the cast, bytes from 0x80 up, as in UTF-8 text, would be negative where char is
        // signed and would be replaced too.
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
            c = '?';
        }
    }
    const bool option = shown.starts_with('-');
    return {kUsageError,
            {},
            "kelvorin: " + std::string(option ? "unknown option '" : "unexpected argument '") +
                shown + "'" + std::string(listed),
            false,
            {}};
}

bool WriteOutput(std::FILE* stream, std::string_view text, std::string_view what) {
    // Cleared so that a value left by an earlier call is not given as the reason.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    int error = written ? 0 : errno;
    // A short text may stay in the stream's buffer until here, so a full disk can show only at the
    // flush. The first error is kept, as it is the cause.
    if (std::fflush(stream) != 0 && error == 0) {
        error = errno;
    }
    // ferror also catches a failure from before this call; EIO is named when no reason was
    // recorded.
    if (!written || std::ferror(stream) != 0 || error != 0) {
        std::fprintf(stderr, "kelvorin: cannot write %.*s: %s\n", static_cast<int>(what.size()),
                     what.data(), std::strerror(error != 0 ? error : EIO));
        return false;
    }
    return true;
}

} // namespace kelvorin
