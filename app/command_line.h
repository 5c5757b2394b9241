#pragma once

// The program's command line, read before Qt starts: --help and --version are answered
// without a window system, and the window takes no argument at all.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelvorin {

enum class CommandLineAction {
    RunWindow,
    ShowHelp,
    ShowVersion,
    // An argument the program does not know; the window does not start.
    Refuse,
};

struct CommandLineRequest {
    CommandLineAction Action = CommandLineAction::RunWindow;
    // The first argument not understood, for the error line.
    std::string Refused;

    bool operator==(const CommandLineRequest&) const = default;
};

// The arguments after the program's name. One argument not understood refuses the whole
// line, wherever it stands; otherwise --help wins over --version.
CommandLineRequest ParseCommandLine(std::span<const std::string_view> arguments);

// What the program answers to its command line before any window.
struct CommandLineAnswer {
    // The exit status when the program is to end here (0 after help or version, 2 after an
    // argument not understood); nothing when the window is to run.
    std::optional<int> Status;
    // The texts for standard output and standard error.
    std::string Out;
    std::string Err;
};

// Answers what the command line asks for. The texts are returned rather than written so
// that the program needs no C++ streams: their set-up at start-up costs every window.
CommandLineAnswer AnswerCommandLine(int argc, const char* const* argv);

} // namespace kelvorin
