#pragma once
// The link-status table: four flag digits (in use, required, has unlinked parts, primitive),
// "=" and the TDataLinkType ordinal the main window's tree images are chosen by.

#include <QStringList>

// Builds the table; called once while the program starts. Until then every status reads 0.
void InitLinkStatusTable();

namespace QvLinkStatus {

// The table's 16 lines, or null before InitLinkStatusTable.
const QStringList* table();
// The ordinal for a four-digit key; 0 without the table or for an unknown key.
int lookUp(const QString& key);
// The same for the key's digits as bits (in use 8, required 4, unlinked parts 2, primitive 1),
// without building the key text: tree images are refreshed on every use change.
int lookUp(unsigned bits);

}  // namespace QvLinkStatus
