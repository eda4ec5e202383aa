#pragma once

#include "data/client_table.h"

namespace krb {

// Routines on working rows: the rows a screen holds in its own tables, marked with the
// edit-row columns _GYONO, _DELETEKB, _INSERTKB and _UPDATEKB before they go back to the
// data service in one request.

// Empties table and appends every packet row in order, copying as text every field of
// table not beginning with "_" from the packet's field of the same name; _GYONO counts
// from firstNo, the other "_" fields stay empty. The first row becomes current.
// A value table cannot take (not a number, out of its range) raises TableError, or, with
// LeaveEmpty, leaves that one field empty so the rest of the list still loads.
enum class UnreadableValue { Refuse, LeaveEmpty };
void LoadWorkRows(const DataPacket& packet, ClientTable& table, int firstNo,
                  UnreadableValue unreadable = UnreadableValue::Refuse);

// Overwrites target's current row (overwrite) or appends one, setting every field of
// target from source's current field of the same name as text, and posts. Raises
// TableError when source lacks a field of target.
void CopyRow(ClientTable& source, ClientTable& target, bool overwrite);

// Whether the current rows of a and b differ over a's fields from position fromField on,
// skipping "_" fields other than _DELETEKB. Text compares as text (null = empty), float by
// value (null = 0), other types as values.
bool RowDiffers(ClientTable& a, ClientTable& b, int fromField = 0);

// Whether list differs from its baseline, row by row in position: a row marked deleted,
// a row that differs, or a row past the baseline's end. Both positions are restored.
bool ListDiffers(ClientTable& list, ClientTable& baseline);

// How a grid paints a working row that is not selected.
struct WorkRowStyle
{
    bool deleted = false;  // struck through, red
    bool bold = false;     // added or changed
};
WorkRowStyle DrawWorkRowStyle(ClientTable& table);
// The same for a stored row (a position of table.Store()), without moving the cursor.
WorkRowStyle DrawWorkRowStyle(const ClientTable& table, uint32_t storedRow);
// Background of an unselected working-row cell (red, green, blue).
constexpr int kWorkRowBackground[3] = {255, 251, 240};

// Whether a field value of an edit-row flag is set (only "1" counts).
bool FlagSet(ClientTable& table, const QString& flagField);

}  // namespace krb
