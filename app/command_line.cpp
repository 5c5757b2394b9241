#include "app/command_line.h"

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
    "Usage: kelvorin [--help | --version]\n"
    "Chooses the power of the posterior-chamber intraocular lens to implant, by the SRK II\n"
    "formula, in one window. Calc reads the fields with a decimal comma; Save appends one\n"
    "line per case to Results.txt in the program's folder. Installed, that is a link to\n";
constexpr std::string_view kHelpAfterLog = ",\nkept for the group kelvorin: see kelvorin(1).\n"
                                           "\n"
                                           "  -h, --help     print this help and exit\n"
                                           "      --version  print the version and exit\n";

} // namespace

CommandLineRequest ParseCommandLine(std::span<const std::string_view> arguments) {
    CommandLineRequest request;
    bool optionsEnded = false;
    for (const std::string_view argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            request.Action = CommandLineAction::ShowHelp;
        } else if (!optionsEnded && argument == "--version") {
            if (request.Action != CommandLineAction::ShowHelp) {
                request.Action = CommandLineAction::ShowVersion;
            }
        } else {
            return {CommandLineAction::Refuse, std::string(argument)};
        }
    }
    return request;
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
        return {0, std::string(kHelpBeforeLog).append(kSharedLog).append(kHelpAfterLog), {}};
    case CommandLineAction::ShowVersion:
        return {0, std::string("kelvorin ").append(kVersion).append("\n"), {}};
    case CommandLineAction::Refuse:
        break;
    }
    // One line, so that whatever started the program can show it as it stands: a control
    // character in the argument cannot break it or move the terminal's cursor.
    std::string shown = request.Refused;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
            c = '?';
        }
    }
    const bool option = shown.starts_with('-');
    return {kUsageError,
            {},
            "kelvorin: " + std::string(option ? "unknown option '" : "unexpected argument '") +
                shown + "' (kelvorin --help lists the options)\n"};
}

} // namespace kelvorin
