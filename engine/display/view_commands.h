#pragma once
// The view commands of the transparent table that keep or change what the active view shows: the
// previous view (8123 recalls, 8124 stores), the ruler mode (8126) and the ten view memories
// (8201 to 8210 recall, 8211 to 8220 store). Each runs on the active view's context, puts the
// changed view back with its scroll offsets and updates the scroll bars.

namespace input {
class CommandTables;
}

namespace display {

class ZoomHost;

// Binds 8123, 8124, 8126 and 8201 to 8220.
void BindViewCommands(input::CommandTables& tables, ZoomHost& host);

} // namespace display
