#pragma once

// How screen readers meet the window's own controls where Qt's interfaces do not fit: a
// caption as the static text it shows, a result as a value shown under a name of its own,
// the link as a link they can follow, the eye box named by its caption, and the memo as a
// list of rows.

#include <QAccessible>
#include <QStringList>

#include <vector>

namespace kelvorin {

class TMemo;

// Registers the interfaces with Qt's accessibility; the first control made does it, once.
void InstallAccessibleControls();

// What screen readers are told of a list's rows that read as `told` when they last heard
// of them and read as `now`: each row that reads differently (NameChanged), each row that
// went, from the last (ObjectDestroyed), and each row that came, from the first
// (ObjectCreated), in this order. A row is known by its place in the list.
struct RowChange {
    QAccessible::Event Kind;
    int Row;
    friend bool operator==(const RowChange&, const RowChange&) = default;
};
std::vector<RowChange> RowChanges(const QStringList& told, const QStringList& now);

// Tells screen readers of the memo's rows as RowChanges says.
void TellMemoRows(TMemo& memo, const QStringList& told, const QStringList& now);

} // namespace kelvorin
