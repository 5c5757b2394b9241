#!/usr/bin/python3
"""kelvorin --find and kelvorin --export csv, run as a user runs them, without a display.

    records_command_test.py PROGRAM

A copy of the program in a folder of its own keeps its results log beside it, written here
by hand in the record format, so that nothing of the program's own writing is taken for the
reference. The export is read back with Python's csv module. Each command must leave the
log exactly as it was.
"""

import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message)


def check(condition, message):
    if not condition:
        fail(message)


def record(date, name, eye, k1, k2, length, a, row):
    """One record as Save writes it: the name in 25 characters, the fields at their widths."""
    field = (name + " " * 25)[:25]
    return f"{date}  {field}  {eye}  K1={k1}  K2={k2}  L={length}  A={a}  IOL: {row}"


LINES = [
    record("14.12.2025", "Ivanov", "OD", "43,00", "43,25", "23,00", "118,20", "22,50  -0,40"),
    record("15.12.2025", "  Anna  Maria Müller", "OS", "44,50", "  ,  ", "24,10", "118,40",
           ""),
    record("16.12.2025", "Иванов Иван", "OD", "4 ,5 ", "43,00", "22,95", "118,20", "  "),
    record("17.12.2025", 'Smith, "Jo"', "OS", "42,00", "42,50", "23,40", "118,70",
           "21,00  +0,10"),
    record("18.12.2025", "=HYPERLINK(\"x\")", "OD", "43,00", "43,00", "23,00", "118,20", ""),
    record("1/3/27", "Straßmann", "OD", "43,00", "43,00", "23,00", "118,20", ""),
    record("19.12.2025", "Ivanova", "OS", "43,00", "43,00", "23,00", "118,20", "22,50  -0,40")[:60],
    "checked by the night nurse",
    "",
    record("20.12.2025", "ΟΔΥΣΣΕΥΣ", "OS", "43,00", "43,00", "23,00", "118,20", "22,00  +0,00"),
]

# name, date, k1, k2, iol, predicted_refraction, status for each line above.
EXPECTED = [
    ("Ivanov", "2025-12-14", "43", "43.25", "22.5", "-0.4", "record"),
    ("  Anna  Maria Müller", "2025-12-15", "44.5", "", "", "", "record"),
    ("Иванов Иван", "2025-12-16", "", "43", "", "", "record: not a number in k1"),
    ('Smith, "Jo"', "2025-12-17", "42", "42.5", "21", "0.1", "record"),
    ("'=HYPERLINK(\"x\")", "2025-12-18", "43", "43", "", "", "record"),
    ("Straßmann", "", "43", "43", "", "", "record"),
    ("", "", "", "", "", "", "piece"),
    ("", "", "", "", "", "", "foreign"),
    ("", "", "", "", "", "", "empty"),
    ("ΟΔΥΣΣΕΥΣ", "2025-12-20", "43", "43", "22", "0", "record"),
]


class Installation:
    def __init__(self, program, root):
        self.folder = os.path.join(root, "program")
        os.mkdir(self.folder)
        os.chmod(self.folder, 0o755)
        self.program = os.path.join(self.folder, "kelvorin")
        shutil.copy2(program, self.program)
        self.log = os.path.join(self.folder, "Results.txt")

    def write_log(self, lines):
        self.remove_log()
        with open(self.log, "wb") as out:
            out.write("".join(line + "\r\n" for line in lines).encode("utf-8"))
        os.chmod(self.log, 0o644)

    def remove_log(self):
        if os.path.isdir(self.log) and not os.path.islink(self.log):
            os.rmdir(self.log)
        elif os.path.lexists(self.log):
            os.remove(self.log)

    def run(self, *arguments, user=None, stdout=subprocess.PIPE):
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        environment["LC_ALL"] = "C.UTF-8"
        command = [self.program, *arguments]
        if user is not None:
            command = ["setpriv", "--reuid=" + user, "--regid=nogroup", "--clear-groups",
                       "--"] + command
        return subprocess.run(command, stdout=stdout, stderr=subprocess.PIPE, timeout=120,
                              env=environment, check=False)


def log_state(path):
    with open(path, "rb") as log:
        return log.read(), os.stat(path).st_mtime_ns


def test_export(kelvorin, root):
    kelvorin.write_log(LINES)
    before = log_state(kelvorin.log)
    result = kelvorin.run("--export", "csv", "--date-format", "dd.MM.yyyy")
    check(result.returncode == 0, f"export: exit status {result.returncode}: {result.stderr}")
    check(result.stderr == b"", f"export: said {result.stderr!r}")
    text = result.stdout.decode("utf-8")
    check(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""),
          "export: a line end other than CR LF")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    check(rows[0] == ["line", "date_text", "date", "name", "eye", "k1", "k2", "axial_length",
                      "a_constant", "iol", "predicted_refraction", "status"],
          f"export: header {rows[0]}")
    check(len(rows) == len(LINES) + 1, f"export: {len(rows) - 1} rows for {len(LINES)} lines")
    header = rows[0]
    for number, (row, expected) in enumerate(zip(rows[1:], EXPECTED), start=1):
        got = dict(zip(header, row))
        name, date, k1, k2, iol, refraction, status = expected
        check(got["line"] == str(number), f"export line {number}: numbered {got['line']}")
        check((got["name"], got["date"], got["k1"], got["k2"], got["iol"],
               got["predicted_refraction"], got["status"]) == expected,
              f"export line {number}: {got}")
        if status.startswith("record"):
            check(got["date_text"] == LINES[number - 1][:LINES[number - 1].index("  ")],
                  f"export line {number}: date text {got['date_text']!r}")
            check(got["eye"] in ("OD", "OS"), f"export line {number}: eye {got['eye']!r}")
        else:
            check(got["date_text"] == LINES[number - 1],
                  f"export line {number}: the line is not kept whole: {got['date_text']!r}")
    check(log_state(kelvorin.log) == before, "export changed the log")

    output = os.path.join(root, "log.csv")
    written = kelvorin.run("--export", "csv", "--date-format", "dd.MM.yyyy", "--output", output)
    check(written.returncode == 0 and written.stdout == b"",
          f"export to a file: {written.returncode} {written.stdout!r} {written.stderr!r}")
    with open(output, "rb") as exported:
        check(exported.read() == result.stdout, "export to a file differs from standard output")

    # The answer never goes into the log, whichever way it is asked to.
    refused = kelvorin.run("--export", "csv", "--output", kelvorin.log)
    check(refused.returncode == 1 and refused.stderr.count(b"\n") == 1,
          f"export into the log: {refused.returncode} {refused.stderr!r}")
    with open(kelvorin.log, "ab") as into_log:
        appended = kelvorin.run("--export", "csv", stdout=into_log)
    check(appended.returncode == 1, f"export appended to the log: {appended.returncode}")
    check(log_state(kelvorin.log) == before, "an export into the log changed it")


def test_find(kelvorin):
    kelvorin.write_log(LINES)
    before = log_state(kelvorin.log)
    for text, lines in (("ivanov", [0]), ("IVAN", [0]), ("иВАН", [2]), ("STRASS", [5]),
                        ("οδυσσευς", [9]), ("a  m", [1]), ("smith, \"jo", [3])):
        result = kelvorin.run("--find", text)
        expected = "".join(LINES[i] + "\n" for i in lines)
        expected += f"{len(lines)} record{'s' if len(lines) != 1 else ''} found\n"
        check(result.returncode == 0, f"find {text!r}: exit status {result.returncode}")
        check(result.stdout.decode("utf-8") == expected,
              f"find {text!r}: printed {result.stdout!r}")
    # The piece holds "Ivanova", but it is no saved record; the note is no record either.
    for text in ("Ivanova", "nurse", "Petrov"):
        result = kelvorin.run("--find", text)
        check(result.returncode == 1 and result.stdout == b"0 records found\n",
              f"find {text!r}: {result.returncode} {result.stdout!r}")
    check(log_state(kelvorin.log) == before, "find changed the log")


def test_unreadable_logs(kelvorin, root):
    """Both commands on a log they cannot read: exit 2 and one line on standard error."""
    def expect_refused(what, user=None):
        for arguments in (("--find", "Ivanov"), ("--export", "csv")):
            result = kelvorin.run(*arguments, user=user)
            check(result.returncode == 2,
                  f"{arguments[0]} on {what}: exit status {result.returncode}")
            check(result.stderr.count(b"\n") == 1 and
                  result.stderr.startswith(b"kelvorin: cannot read the results log "),
                  f"{arguments[0]} on {what}: said {result.stderr!r}")
            check(result.stdout == b"", f"{arguments[0]} on {what}: printed {result.stdout!r}")

    kelvorin.remove_log()
    expect_refused("a missing log")
    os.mkdir(kelvorin.log)
    expect_refused("a folder")
    kelvorin.remove_log()
    os.mkfifo(kelvorin.log)
    expect_refused("a pipe, which no one writes into")
    kelvorin.remove_log()
    elsewhere = os.path.join(root, "elsewhere.txt")
    with open(elsewhere, "w", encoding="utf-8") as other:
        other.write(LINES[0] + "\r\n")
    shared = os.path.join(root, "shared")
    os.mkdir(shared)
    os.symlink(elsewhere, os.path.join(shared, "Results.txt"))
    os.symlink(os.path.join(shared, "Results.txt"), kelvorin.log)
    expect_refused("a link planted behind the link beside the program")
    kelvorin.remove_log()
    kelvorin.write_log(LINES)
    os.chmod(kelvorin.log, 0o600)
    if os.geteuid() == 0:
        expect_refused("a log this user may not read", user="nobody")
    else:
        os.chmod(kelvorin.log, 0o000)
        expect_refused("a log this user may not read")
    os.chmod(kelvorin.log, 0o644)


def test_million_lines(kelvorin):
    # "Patient 0000000" has 15 characters: ten blanks bring it to the field's 25.
    line = record("14.12.2025", "@", "OD", "43,00", "43,25", "23,00", "118,20",
                  "22,50  -0,40").replace("@" + " " * 24, "Patient {:07d}" + " " * 10)
    count = 1_000_000
    with open(kelvorin.log, "wb") as out:
        out.write("".join(line.format(i) + "\r\n" for i in range(count)).encode("ascii"))
    found = kelvorin.run("--find", "PATIENT 0123")
    check(found.returncode == 0 and found.stdout.endswith(b"\n1000 records found\n"),
          f"find in 1,000,000 lines: {found.returncode} {found.stdout[-40:]!r}")
    exported = kelvorin.run("--export", "csv", "--date-format", "dd.MM.yyyy")
    check(exported.returncode == 0, f"export of 1,000,000 lines: {exported.returncode}")
    rows = exported.stdout.count(b"\r\n") - 1
    check(rows == count, f"export of 1,000,000 lines: {rows} rows")
    last = (f"{count},14.12.2025,2025-12-14,Patient {count - 1:07d},OD,43,43.25,23,118.2,22.5,"
            "-0.4,record\r\n")
    check(exported.stdout.endswith(last.encode("ascii")),
          f"export of 1,000,000 lines: the last row {exported.stdout[-100:]!r}")


def main():
    program = sys.argv[1]
    root = tempfile.mkdtemp()
    os.chmod(root, 0o755)
    try:
        kelvorin = Installation(program, root)
        test_export(kelvorin, root)
        test_find(kelvorin)
        test_unreadable_logs(kelvorin, root)
        test_million_lines(kelvorin)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if FAILURES:
        print(f"{len(FAILURES)} failures")
        return 1
    print("all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
